#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct Patient;
using PatientPtr = std::shared_ptr<Patient>;

// A registered patient.
struct Patient
{
    // Where a patient object was found; each place has its own reading rules.
    enum class Context {
        PatientList, // an entry of /patients "patients": uhid, name and mobile required
        QueueEntry,  // "patient" of a /queue appointment: uhid, name, mobile default empty
        OrderEntry,  // "patient" of an /orders order: as QueueEntry, visits 1 and dues 0 always
    };

    QString id;        // the server's id, or "p_" + milliseconds while only local
    QString uhid;
    QString name;
    int age = 30;
    QString gender = QStringLiteral("Female");
    QString mobile;    // ten digits; also matches a local patient with the server's copy
    QString address;
    QDateTime registeredOn;
    int totalVisits = 1;
    double duesAmount = 0;

    static std::optional<PatientPtr> fromJson(const QJsonValue &entry, Context context = Context::PatientList,
                                              QString *error = nullptr);
    // The /patients "patients" list; one unreadable entry (or no array) gives nullopt.
    static std::optional<QList<PatientPtr>> listFromJson(const QJsonValue &array, QString *error = nullptr);

    // Puts the patient in place of the first element with its id, or appends it.
    static void mergeInto(QList<PatientPtr> &shared, const PatientPtr &patient);

    // An array or object as compact JSON text, for the byte readers (models/ReplyReaders.h).
    static QByteArray jsonText(const QJsonValue &value);
};
