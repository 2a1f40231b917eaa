/*
 * Builds the ordered member lists for saving a consultation. caseRecord lays out the fixed
 * case-record keys, withSymptoms sets the symptom list into that record, and body puts the fixed
 * request keys first and merges the record after them. putMember is the shared step: it replaces a
 * key in its existing slot or appends it, so each key is sent once and keeps its first position.
 * asMap gives the same record as a QJsonObject, where the key order is lost.
 */
#include "models/ConsultationSave.h"

#include <QJsonArray>

#include <algorithm>

namespace ConsultationSave {

namespace {

// Sets `key` in place when the members have it, else appends it.
void putMember(Members &members, const QString &key, const QJsonValue &value)
{
    // Linear search; only the first member with the key is replaced.
    auto it = std::find_if(members.begin(), members.end(), [&key](const auto &member) { return member.first == key; });
    if (it != members.end())
        it->second = value;
    else
        members.append({key, value});
}

} // namespace

const QStringList &caseRecordKeys()
{
    static const QStringList keys{
        QStringLiteral("guardian_name"),  QStringLiteral("marital_status"),   QStringLiteral("email"),
        QStringLiteral("religion"),       QStringLiteral("nationality"),      QStringLiteral("socio_economic"),
        QStringLiteral("occupation"),     QStringLiteral("education"),        QStringLiteral("address"),
        QStringLiteral("diagnosis"),      QStringLiteral("assessment"),       QStringLiteral("presenting_complaints"),
        QStringLiteral("past_history"),   QStringLiteral("family_history"),   QStringLiteral("personal_history"),
        QStringLiteral("height"),         QStringLiteral("weight"),           QStringLiteral("temperature"),
        QStringLiteral("pulse"),          QStringLiteral("respiratory_rate"), QStringLiteral("bp"),
        QStringLiteral("spo2"),           QStringLiteral("thirst"),           QStringLiteral("appetite"),
        QStringLiteral("thermal_reaction"), QStringLiteral("craving"),        QStringLiteral("aggravations"),
        QStringLiteral("stool"),          QStringLiteral("urine"),            QStringLiteral("perspiration"),
        QStringLiteral("sleep"),          QStringLiteral("dreams"),           QStringLiteral("mental_symptoms"),
        QStringLiteral("built"),          QStringLiteral("nutrition"),        QStringLiteral("pallor"),
        QStringLiteral("icterus"),        QStringLiteral("cyanosis"),         QStringLiteral("oedema"),
        QStringLiteral("clubbing"),       QStringLiteral("lymphadenopathy"),  QStringLiteral("oral"),
        QStringLiteral("skin"),           QStringLiteral("unit"),
    };
    return keys;
}

Members caseRecord(const QHash<QString, QString> &values, const QList<CaseRemedy> &remedies)
{
    Members map;
    // values.value gives an empty QString for an absent key, so every key is always sent, as ""
    // when unset; caseRecordKeys fixes the order on the wire.
    for (const QString &key : caseRecordKeys())
        map.append({key, values.value(key).trimmed()});
    if (!remedies.isEmpty()) {
        QJsonArray list;
        for (const CaseRemedy &r : remedies)
            list.append(QJsonObject{{QStringLiteral("name"), r.name}, {QStringLiteral("remarks"), r.remarks}});
        map.append({QStringLiteral("remedies"), list});
    }
    return map;
}

Members withSymptoms(Members caseRecord, const QStringList &symptoms)
{
    // The record is taken by value, so the caller's list is untouched; calling this twice replaces
    // the earlier symptoms instead of adding a second key.
    putMember(caseRecord, QStringLiteral("symptoms"), QJsonArray::fromStringList(symptoms));
    return caseRecord;
}

QJsonObject asMap(const Members &caseRecord)
{
    QJsonObject map;
    // insert overwrites, so a key repeated in the list ends here with its last value.
    for (const auto &[key, value] : caseRecord)
        map.insert(key, value);
    return map;
}

Members body(const QString &appointmentId, const QString &notes, const QString &advice,
             const QList<PrescribedMedicine> &medicines, const Members &caseRecord, double totalAmount)
{
    QJsonArray lines;
    for (const PrescribedMedicine &medicine : medicines)
        lines.append(medicine.toJson());
    Members members{{QStringLiteral("appointment_id"), appointmentId},
                    {QStringLiteral("notes"), notes},
                    {QStringLiteral("advice"), advice},
                    {QStringLiteral("total_amount"), totalAmount},
                    {QStringLiteral("medicines"), lines}};
    // A record key such as "notes" overwrites the body's value in its fixed slot instead of adding
    // a duplicate; other record keys follow "medicines" in record order.
    for (const auto &[key, value] : caseRecord)
        putMember(members, key, value);
    return members;
}

} // namespace ConsultationSave
