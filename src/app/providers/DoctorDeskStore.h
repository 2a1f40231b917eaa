#pragma once
// The doctor's direct prescription and the profile's "Consult Now": the patient search of its
// dialog and the booking that goes straight to the server (no local queue entry, no
// notification: the refresh brings it).

#include "models/Appointment.h"
#include "models/Patient.h"
#include "providers/Store.h"
#include "services/WriteResult.h"

#include <QList>
#include <QString>

#include <optional>

class DoctorDeskStore : public Store
{
    Q_OBJECT
public:
    static inline const QString searchFailedText =
        QStringLiteral("Could not search the patients. Check the connection and try again.");

    explicit DoctorDeskStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The patients of the newest search; a failed search keeps what was found before.
    const Remote<QList<PatientPtr>> &patients() const { return found; }

    // Letters, digits, "_" and white space of ASCII only, trimmed; empty means no search.
    static QString cleanQuery(const QString &text);
    // Searches for the cleaned text; answers false (and reads nothing) when it is empty.
    QCoro::Task<bool> searchPatients(QString text);

    // Books a visit for the patient at the active branch with the signed-in doctor (none when
    // no user id is held, or the signed-in user is no doctor). Accepted only when the reply says "status" "success" or "success"
    // true; an accepted reply that says neither is a failure with the server's words, else
    // ApiText::refused. When the answer is lost, the queue read back says whether it was booked.
    QCoro::Task<WriteResult> bookDirect(QString patientId);

    // The appointment id a booking's reply names, when it names one; a numeric id in its
    // integer text ("61").
    static std::optional<QString> bookedAppointmentId(const WriteResult &booking);

    // A consultation on a visit the server knows: books one (bookDirect), reads the queue and
    // calls the booked visit in. `visit` is the called visit as the clinic state holds it; none
    // when the booking was refused (then `booking` says why) or the visit cannot be found.
    struct VisitStart {
        WriteResult booking;
        AppointmentPtr visit;
    };
    QCoro::Task<VisitStart> startVisit(PatientPtr patient);

private:
    Remote<QList<PatientPtr>> found;
    RequestTicket searches;
};
