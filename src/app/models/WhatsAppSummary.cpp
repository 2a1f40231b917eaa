/*
 * Builds the WhatsApp message for a prescription line by line and wraps it in a click-to-chat link
 * for the patient's mobile. text() reads diagnosis and vitals through CaseRecord, formats the date
 * and total through Format, and isolates each outside value with DisplayText. link() only passes
 * the finished text and the mobile number on to ChatLinks.
 */
#include "models/WhatsAppSummary.h"

#include "models/CaseRecord.h"
#include "models/ChatLinks.h"
#include "models/DisplayText.h"
#include "models/Format.h"

namespace WhatsAppSummary {

QString text(const Prescription &p, const QJsonObject &caseRecord, const QString &clinicName)
{
    // The message is outside text joined with ours, read in the patient's chat.
    using DisplayText::isolated;
    // The case record is wrapped once and read from for both the diagnosis and the vitals line.
    const CaseRecord record(caseRecord);
    const Patient empty;
    // With no patient a default Patient stands in, so the patient lines still print, using its
    // default values.
    const Patient &patient = p.patient ? *p.patient : empty;

    // Each medicine becomes one bullet, e.g. "• name (30) - dose for 5d"; days is a number written
    // with QString::number, so it is not isolated.
    QStringList medicines;
    for (const PrescribedMedicine &m : p.medicines)
        medicines.append(QStringLiteral("• ") + isolated(m.name) + QStringLiteral(" (") + isolated(m.potency) + QStringLiteral(") - ")
                         + isolated(m.dose) + QStringLiteral(" for ") + QString::number(m.days) + QLatin1Char('d'));

    QString out;
    // Every line, empty ones included, ends in a newline; the final trimmed() drops the last one.
    auto line = [&out](const QString &l) { out += l + QLatin1Char('\n'); };
    line(QStringLiteral("📋 *") + isolated(clinicName.toUpper()) + QStringLiteral(" - OPD CASE RECORD & RX*"));
    line(QStringLiteral("*Prescription #:* ") + isolated(p.prescriptionNumber));
    line(QStringLiteral("*Patient:* ") + isolated(patient.name) + QStringLiteral(" (UHID: ") + isolated(patient.uhid) + QLatin1Char(')'));
    line(QStringLiteral("*Age/Sex:* ") + QString::number(patient.age) + QStringLiteral(" Yrs / ") + isolated(patient.gender));
    line(QStringLiteral("*Date:* ") + Format::dateDdMmmYyyy(p.date));
    line({});
    const QString diagnosis = record.top(QStringLiteral("diagnosis"));
    line(QStringLiteral("🏥 *Diagnosis:* ") + (diagnosis.isEmpty() ? QStringLiteral("Clinical Consultation") : isolated(diagnosis)));
    // The vitals line is written only when "bp" is present; a missing pulse or temperature then
    // shows as a dash.
    if (const auto bp = record.inGroupOrNull(CaseRecord::vitals, QStringLiteral("bp"))) {
        const QString dash = QStringLiteral("—");
        line(QStringLiteral("💓 *BP:* ") + isolated(*bp) + QStringLiteral(" | *Pulse:* ")
             + isolated(record.inGroupOrNull(CaseRecord::vitals, QStringLiteral("pulse")).value_or(dash)) + QStringLiteral(" | *Temp:* ")
             + isolated(record.inGroupOrNull(CaseRecord::vitals, QStringLiteral("temperature")).value_or(dash)));
    }
    line({});
    line(QStringLiteral("💊 *Prescribed Medicines:*"));
    // With no medicines the join is empty, so the heading is followed by a blank line.
    line(medicines.join(QLatin1Char('\n')));
    line({});
    // The advice line is left out entirely when there is no advice.
    if (!p.advice.isEmpty())
        line(QStringLiteral("💡 *Advice:* ") + isolated(p.advice));
    line(QStringLiteral("*Doctor:* ") + isolated(p.doctorName));
    line(QStringLiteral("*Total:* ₹") + Format::twoDecimals(p.totalAmount));
    line(QStringLiteral("Wishing you a speedy recovery!"));
    // Trimming also removes any leading whitespace from the first line.
    return out.trimmed();
}

std::optional<QString> link(const Prescription &p, const QJsonObject &caseRecord, const QString &clinicName)
{
    // A prescription without a patient is passed on as an empty number, the same as a patient who
    // has no mobile.
    return ChatLinks::whatsApp(p.patient ? p.patient->mobile : QString(), text(p, caseRecord, clinicName));
}

} // namespace WhatsAppSummary
