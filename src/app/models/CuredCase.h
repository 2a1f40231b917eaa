#pragma once
// The diagnose search's answer (/doctor/cured-patients "patients"): the patients the server
// counts as cured cases of a symptom, each with the whole history of their visits. Every value
// is read in its text form (a number as its integer text when it is whole: 9876543210, not
// 9876543210.0). A patient's "visits" that is present must be a list of objects (their count
// is shown); inside a visit a list of the wrong kind reads as none and a record that is no
// object is left out, as the cards always read them.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct CuredMedicine
{
    QString name;                // empty when missing
    QString potency;             // "-" when missing
    QString dose;                // "-" when missing
    std::optional<QString> days; // none when missing

    bool operator==(const CuredMedicine &) const = default;
};

struct CuredRemedy
{
    QString name;
    std::optional<QString> remarks; // none when missing or null

    bool operator==(const CuredRemedy &) const = default;
};

struct CuredVisit
{
    std::optional<QString> date; // as the server wrote it; none: no date shown
    QString branchName = QStringLiteral("Main Branch");
    QString doctorName;
    QString diagnosis;
    QString notes;
    QString advice;
    QStringList symptoms; // text forms; null entries text as "null", as the server sent them
    QList<CuredMedicine> medicines;
    QList<CuredRemedy> remedies;

    bool operator==(const CuredVisit &) const = default;
};

struct CuredPatient
{
    QString name;
    QString uhid;
    QString mobile;
    QString age = QStringLiteral("30");
    QString gender = QStringLiteral("Female");
    QList<CuredVisit> visits;
    QJsonObject raw;

    bool operator==(const CuredPatient &) const = default;

    static std::optional<CuredPatient> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // An array of patient objects; one that does not read makes the whole list unreadable.
    static std::optional<QList<CuredPatient>> listFromJson(const QJsonValue &array, QString *error = nullptr);
};
