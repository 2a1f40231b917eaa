#pragma once
// An entry of the admin's branch master (/admin/branches); not the `Branch` of the picker.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Values read as text whatever their JSON type; a missing or null one takes the default named.
struct BranchRecord
{
    QString id;        // empty when missing
    QString name;      // empty when missing
    QString address;   // empty when missing
    QString status;    // "active" when missing
    std::optional<QString> createdAt; // "created_at"; none when missing
    QString visits;    // "visits_count", else "visits"; "0" when neither
    QJsonObject raw;

    bool isActive() const { return status.toLower() == QLatin1String("active"); }

    static std::optional<BranchRecord> fromJson(const QJsonValue &entry, QString *error = nullptr);
    static std::optional<QList<BranchRecord>> listFromJson(const QJsonValue &array, QString *error = nullptr);
};
