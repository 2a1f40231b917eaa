#pragma once
// An entry of the symptom master (/admin/symptoms).

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Values read as text whatever their JSON type; a missing or null one as empty.
struct Symptom
{
    QString id;
    QString name;
    QString prescribedCount; // "prescribed_count", else "times_prescribed"; "0" when neither
    QJsonObject raw;

    static std::optional<Symptom> fromJson(const QJsonValue &entry, QString *error = nullptr);
    static std::optional<QList<Symptom>> listFromJson(const QJsonValue &array, QString *error = nullptr);
};
