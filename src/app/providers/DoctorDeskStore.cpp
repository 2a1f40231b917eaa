/*
 * Serves the doctor's patient search and a direct booking. Search text is cut down to ASCII
 * letters, digits, underscore and white space before it is sent, and any failed search reports
 * searchFailedText. bookDirect notes the queue's appointment ids, books at the active branch,
 * shapes the answer through ClinicDetail::frontDeskOutcome and confirms it with
 * WriteCheck::confirmedBy. startVisit builds on it. After an accepted booking it refreshes the
 * clinic's data and finds the booked visit: by the reply's id, else by the patient's new entry,
 * else by the patient's pending one. It then calls approveAppointment on that visit.
 */
#include "providers/DoctorDeskStore.h"

#include "models/JsonRead.h"
#include "providers/ClinicProvider.h"
#include "providers/ClinicProviderPrivate.h"
#include "providers/WriteCheck.h"
#include "services/ApiService.h"

#include <QPointer>
#include <QSet>

DoctorDeskStore::DoctorDeskStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(found, searches);
}

QString DoctorDeskStore::cleanQuery(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        // White space of any kind survives the cleaning, as the trimming below expects.
        if (ascii || c.isSpace())
            kept.append(c);
    }
    // Example: " ab-c 42! " keeps " abc 42 ", which trims to "abc 42".
    return kept.trimmed();
}

QCoro::Task<bool> DoctorDeskStore::searchPatients(QString text)
{
    const QString query = cleanQuery(text);
    // Nothing is sent and the previous results stay.
    if (query.isEmpty())
        co_return false;
    auto read = [](QString q) -> QCoro::Task<ReadResult<QList<PatientPtr>>> {
        auto request = ApiService::getPatients(q);
        ReadResult<QList<PatientPtr>> answer = co_await std::move(request);
        if (!answer)
            co_return ReadResult<QList<PatientPtr>>::failed(searchFailedText);
        co_return ReadResult<QList<PatientPtr>>::ok(std::move(*answer));
    };
    auto loading = load(found, searches, read(query));
    co_await std::move(loading);
    co_return true;
}

std::optional<QString> DoctorDeskStore::bookedAppointmentId(const WriteResult &booking)
{
    const QJsonObject &reply = booking.reply;
    auto idText = [](const QJsonValue &v) -> std::optional<QString> {
        if (v.isDouble())
            return JsonRead::textForm(v);
        // A blank string counts as no id, so the next key is tried.
        if (v.isString() && !v.toString().trimmed().isEmpty())
            return v.toString().trimmed();
        return std::nullopt;
    };
    // Keys are tried in order: appointment_id, appointmentId, then appointment.id. Example:
    // {"appointment": {"id": " A7 "}} gives "A7".
    for (const QString &key : {QStringLiteral("appointment_id"), QStringLiteral("appointmentId")})
        if (auto id = idText(reply.value(key)))
            return id;
    const QJsonValue appointment = reply.value(QStringLiteral("appointment"));
    if (appointment.isObject())
        return idText(appointment.toObject().value(QStringLiteral("id")));
    return std::nullopt;
}

QCoro::Task<WriteResult> DoctorDeskStore::bookDirect(QString patientId)
{
    ClinicProvider *provider = clinic();
    // Nothing is sent without a provider or an active branch.
    if (!provider || !provider->activeBranch())
        co_return WriteResult::failed(ApiText::cannotReach);
    QPointer<ClinicProvider> guarded(provider);
    const QString branchId = provider->activeBranch()->id;
    // Any other role books without a doctor.
    const std::optional<QString> doctorId =
        provider->currentRole() == QLatin1String("doctor") ? provider->userId() : std::nullopt;
    // These ids, taken before the request, let newBooking tell a new entry from one already
    // queued.
    QSet<QString> heldIds;
    for (const AppointmentPtr &a : provider->appointments())
        if (a)
            heldIds.insert(a->id);
    auto request = ApiService::bookAppointment(patientId, branchId, false, doctorId);
    WriteResult answered = co_await std::move(request);
    WriteResult result = ClinicDetail::frontDeskOutcome(std::move(answered));
    // A visit of the patient the queue did not hold before is this booking.
    AppointmentPtr booked;
    // A guarded pointer, since the provider may go away while the confirmation waits.
    auto confirming = WriteCheck::confirmedBy(guarded, std::move(result),
                                              [=] { return WriteCheck::newBooking(branchId, patientId, heldIds); }, &booked);
    co_return co_await std::move(confirming);
}

QCoro::Task<DoctorDeskStore::VisitStart> DoctorDeskStore::startVisit(PatientPtr patient)
{
    QPointer<DoctorDeskStore> self(this);
    VisitStart started;
    QPointer<ClinicProvider> provider = clinic();
    if (!patient || !provider) {
        started.booking = WriteResult::failed(ApiText::cannotReach);
        co_return started;
    }
    const QString patientId = patient->id;
    auto ofPatient = [&](const AppointmentPtr &a) { return a && a->patient && a->patient->id == patientId; };
    // Only this patient's entries are noted, for the second way of finding the visit.
    QSet<QString> before;
    for (const AppointmentPtr &a : provider->appointments())
        if (ofPatient(a))
            before.insert(a->id);

    auto booking = bookDirect(patientId);
    started.booking = co_await std::move(booking);
    // A refused booking returns with no visit; booking says why.
    if (!self || !provider || !started.booking.accepted)
        co_return started;
    // The id is taken from the reply before the refresh.
    const std::optional<QString> bookedId = bookedAppointmentId(started.booking);
    // The refresh brings the booked visit into the provider's appointments, since no local entry
    // was made.
    auto refresh = provider->refreshActiveData();
    co_await std::move(refresh);
    if (!self || !provider)
        co_return started;

    // The visit this booking made: the one the reply names, else the patient's entry that was
    // not there before, else the patient's waiting one.
    const auto find = [&](auto matches) -> AppointmentPtr {
        // The first match in the provider's order wins.
        for (const AppointmentPtr &a : provider->appointments())
            if (a && matches(a))
                return a;
        return nullptr;
    };
    AppointmentPtr target;
    if (bookedId)
        target = find([&](const AppointmentPtr &a) { return a->id == *bookedId; });
    if (!target)
        target = find([&](const AppointmentPtr &a) { return ofPatient(a) && !before.contains(a->id); });
    if (!target)
        target = find([&](const AppointmentPtr &a) { return ofPatient(a) && a->isPending(); });
    // The booking stands, but no visit is returned.
    if (!target)
        co_return started;
    // The id is kept across the await, not the pointer, and looked up again afterwards. So visit
    // is the entry as the clinic state holds it after the call.
    const QString targetId = target->id;
    // A refused call still opens the visit: the doctor is already at it.
    auto approving = provider->approveAppointment(targetId);
    co_await std::move(approving);
    if (!self || !provider)
        co_return started;
    started.visit = find([&](const AppointmentPtr &a) { return a->id == targetId; });
    co_return started;
}
