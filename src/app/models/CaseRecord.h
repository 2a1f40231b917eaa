#pragma once
// The OPD case record ("proforma") of a prescription, read in either of its shapes: flat
// (every key at the top level, as the consultation screen saves it) or grouped (the
// social record, the vitals and the physical generals inside "patient_details",
// "vitals" and "physical_generals", as the server's history may send it).

#include <QJsonObject>
#include <QString>

#include <optional>

class CaseRecord
{
public:
    static inline const QString patientDetails = QStringLiteral("patient_details");
    static inline const QString vitals = QStringLiteral("vitals");
    static inline const QString physicalGenerals = QStringLiteral("physical_generals");

    CaseRecord() = default;
    explicit CaseRecord(QJsonObject map) : m(std::move(map)) {}

    const QJsonObject &map() const { return m; }
    bool isEmpty() const { return m.isEmpty(); }
    bool operator==(const CaseRecord &) const = default;

    // A key of a group: read in the group when the group is a map holding a value that is
    // not null, else at the top level. Text form; missing reads as empty.
    QString grouped(const QString &group, const QString &key) const;
    // A top-level key, text form; missing or null reads as empty, or as nullopt.
    QString top(const QString &key) const;
    std::optional<QString> topOrNull(const QString &key) const;
    // Only inside the group (no top-level fallback).
    QString inGroup(const QString &group, const QString &key) const;
    std::optional<QString> inGroupOrNull(const QString &group, const QString &key) const;
    // The group when it is a map, else an empty one.
    QJsonObject group(const QString &group) const;
    // The group is a map with at least one key.
    bool hasGroup(const QString &name) const { return !group(name).isEmpty(); }

    // The value's text form: a text as it is, 72 as "72", 98.6 as "98.6"; null and
    // missing give nullopt.
    static std::optional<QString> textOf(const QJsonValue &v);

private:
    QJsonObject m;
};
