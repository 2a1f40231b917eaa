#pragma once
// A staff account of the server's user list, and the one rule for a doctor's title.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// "Dr. " in front of a name, unless it already starts with "Dr." (case-sensitive, dot included).
QString withDoctorTitle(const QString &name);

// A branch an account is assigned to: a "branches" element is a branch id (number or text)
// or a map with "id" and "name".
struct AssignedBranch
{
    QString id;
    QString name; // empty when the element is a bare id
};

// One entry of /admin/users. Values are read as text whatever their JSON type (7 reads "7"),
// a missing or null one as empty; the map as the server sent it stays in `raw` for the keys
// this record does not name.
struct StaffUser
{
    QString id;
    QString name;
    QString email;
    QString mobile;
    QString role;   // as the server wrote it; compare through isRole()
    QString status; // as the server wrote it; empty when missing
    QList<AssignedBranch> branches; // "branches": not a list reads as none
    QJsonObject raw;

    bool hasId() const { return !id.isEmpty(); }
    // Every field is read from `raw`.
    friend bool operator==(const StaffUser &a, const StaffUser &b) { return a.raw == b.raw; }
    // "role" lower-cased equals `role` (nothing trimmed: "doctor " is no doctor).
    bool isRole(const QString &role) const;
    // A doctor the desk may book with: role "doctor" and status "active", both lower-cased.
    bool isActiveDoctor() const;
    // The drop-down text: the name ("Unknown Doctor" without one) with the doctor's title.
    QString doctorLabel() const;

    // An entry must be a JSON object; nullopt otherwise.
    static std::optional<StaffUser> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // One entry that is no object makes the whole list unreadable.
    static std::optional<QList<StaffUser>> listFromJson(const QJsonValue &array, QString *error = nullptr);

    // The active doctors in list order.
    static QList<StaffUser> activeDoctors(const QList<StaffUser> &staff);
    // The doctor a booking sends: the chosen one while it is still active, else the first
    // active doctor; none without active doctors.
    static std::optional<QString> bookingDoctorId(const QList<StaffUser> &activeDoctors,
                                                  const std::optional<QString> &chosen);
};
