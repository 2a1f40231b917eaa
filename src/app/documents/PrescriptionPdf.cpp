#include "documents/PrescriptionPdf.h"

#include "documents/DocumentFonts.h"
#include "models/CaseRecord.h"
#include "models/Format.h"
#include "toolkit/FilePaths.h"

#include <QtConcurrent/QtConcurrentRun>

namespace PrescriptionPdf {

using namespace PageFlow;

namespace {

const QString dash = QStringLiteral("—");

// The document face, with the emoji face for what it lacks (a name or symptom with emoji).
QFont documentFont(qreal size, bool heavy = false)
{
    QFont f = font(DocumentFonts::pdf, size, heavy);
    f.setFamilies({DocumentFonts::pdf, DocumentFonts::emoji});
    return f;
}

Style regular(qreal size, QRgb color = 0xFF000000) { return {documentFont(size), QColor::fromRgba(color)}; }
Style bold(qreal size, QRgb color = 0xFF000000) { return {documentFont(size, true), QColor::fromRgba(color)}; }

QString orDash(const QString &v) { return v.isEmpty() ? dash : v; }
QString trimmedOrDash(const QString &v) { return orDash(v.trimmed()); }

BlockPtr sectionTitle(const QString &title)
{
    RowStyle s;
    s.valign = VAlign::Center;
    s.spacing = 4;
    s.padding = QMarginsF(0, 4, 0, 2);
    auto line = std::const_pointer_cast<Block>(
        row({{text(title, bold(8, 0xFF334155))}, {rule(0.5, QColor::fromRgba(0xFFCBD5E1)), true}}, s));
    line->keepWithNext = true;
    return line;
}

TableStyle gridStyle(QMarginsF padding)
{
    TableStyle t;
    t.lineWidth = 0.5;
    t.lineColor = QColor::fromRgba(0xFFCBD5E1);
    t.cellPadding = padding;
    t.cellAlign = VAlign::Top;
    t.repeatHeader = false;
    return t;
}

BlockPtr demographicCell(const QString &label, const QString &value)
{
    return column({text(label.toUpper(), bold(6.5, 0xFF616161)), gap(1), text(value, regular(8))});
}

BlockPtr vitalCell(const QString &label, const QString &value)
{
    return column({text(label, bold(6.5, 0xFFDC2626), Align::Center), gap(1), text(value, bold(7.5), Align::Center)});
}

BlockPtr generalCell(const QString &label, const QString &value)
{
    return text({{label + QStringLiteral(": "), bold(7.5, 0xFF92400E)}, {value, regular(7.5)}});
}

BlockPtr labelled(const QString &label, const Style &labelStyle, const QString &value, const Style &valueStyle)
{
    return text({{label, labelStyle}, {value, valueStyle}});
}

BoxStyle boxStyle(QRgb fill, QRgb border, qreal radius, QMarginsF padding)
{
    BoxStyle b;
    if (fill)
        b.fill = QColor::fromRgba(fill);
    if (border) {
        b.border = QColor::fromRgba(border);
        b.borderWidth = 1;
    }
    b.radius = radius;
    b.padding = padding;
    return b;
}

} // namespace

Contact Contact::fromSettings()
{
    Contact c;
    c.helpline = qEnvironmentVariable("HALVENOR_CLINIC_HELPLINE", QStringLiteral("+91 20 4000 1234"));
    c.email = qEnvironmentVariable("HALVENOR_CLINIC_EMAIL", QStringLiteral("support@sorvanehub.in"));
    return c;
}

Document document(const Prescription &p, const DocumentValues &values, const Contact &contact)
{
    const CaseRecord record(values.caseRecord);
    const Patient none;
    const Patient &patient = p.patient ? *p.patient : none;
    auto pd = [&](const char *key) { return record.grouped(CaseRecord::patientDetails, QString::fromLatin1(key)); };
    auto vital = [&](const char *key) { return record.grouped(CaseRecord::vitals, QString::fromLatin1(key)).trimmed(); };
    auto general = [&](const char *key) {
        return trimmedOrDash(record.grouped(CaseRecord::physicalGenerals, QString::fromLatin1(key)));
    };

    const QString opdRegNo = record.topOrNull(QStringLiteral("opd_reg_no")).value_or(patient.uhid);
    QString address = patient.address;
    if (address.isEmpty())
        address = p.shippingAddress ? *p.shippingAddress : record.top(QStringLiteral("address"));
    const QString status = p.status.isEmpty() ? QStringLiteral("ACTIVE") : p.status.toUpper();

    Document doc;
    doc.pageSize = QPageSize(QPageSize::A4);
    doc.margins = QMarginsF(24, 24, 24, 24);
    QList<BlockPtr> &b = doc.blocks;

    // 1. Clinic and doctor.
    b << row({{column({text(values.clinicName.toUpper(), bold(16, 0xFF047857)), gap(2),
                       text(values.clinicAddress, regular(9, 0xFF616161)),
                       text(QStringLiteral("Helpline: ") + contact.helpline + QStringLiteral("  |  Email: ") + contact.email,
                            regular(8, 0xFF757575))})},
              {column({text(p.doctorName, bold(13), Align::Right), gap(2),
                       text(values.degreeLine, regular(9, 0xFF616161), Align::Right),
                       text(values.registrationLine, regular(8, 0xFF757575), Align::Right)})}},
             RowStyle{Justify::SpaceBetween, VAlign::Top, 0, {}, {}});
    // 2.
    b << gap(8) << rule(2, QColor::fromRgba(0xFF059669)) << gap(6);
    // 3. Title band.
    b << row({{text(QStringLiteral("HOMOEOPATHIC OPD CASE RECORD PROFORMA & PRESCRIPTION"), bold(9.5, 0xFF065F46))},
              {text(QStringLiteral("STATUS: ") + status, bold(8.5, 0xFF047857))}},
             RowStyle{Justify::SpaceBetween, VAlign::Center, 8, QColor::fromRgba(0xFFF0FDF4), QMarginsF(10, 5, 10, 5)});
    // 4. Record band.
    b << gap(4);
    b << row({{text(QStringLiteral("RX #: ") + p.prescriptionNumber, bold(8.5, 0xFF7C3AED))},
              {text(QStringLiteral("DATE: ") + Format::dateTime12h(p.date), regular(8.5))},
              {text(QStringLiteral("OPD REG NO: ") + opdRegNo, bold(8.5, 0xFF0284C7))},
              {text(QStringLiteral("UNIT: ") + trimmedOrDash(record.top(QStringLiteral("unit"))), regular(8.5))}},
             RowStyle{Justify::SpaceBetween, VAlign::Center, 8, QColor::fromRgba(0xFFF8FAFC), QMarginsF(10, 4, 10, 4)});
    b << gap(6);

    // I. Demographics.
    b << sectionTitle(QStringLiteral("I. PATIENT DEMOGRAPHICS & SOCIAL RECORD"));
    {
        const QString ageGender = QString::number(patient.age) + QStringLiteral(" Yrs / ") + patient.gender;
        QList<TableRow> rows{
            {{demographicCell(QStringLiteral("Name"), patient.name), demographicCell(QStringLiteral("Age / Gender"), ageGender),
              demographicCell(QStringLiteral("Contact"), patient.mobile),
              demographicCell(QStringLiteral("Guardian"), orDash(pd("guardian_name")))},
             {}},
            {{demographicCell(QStringLiteral("Marital Status"), orDash(pd("marital_status"))),
              demographicCell(QStringLiteral("Occupation"), orDash(pd("occupation"))),
              demographicCell(QStringLiteral("Education"), orDash(pd("education"))),
              demographicCell(QStringLiteral("Socio-Economic"), orDash(pd("socio_economic")))},
             {}},
            {{demographicCell(QStringLiteral("Religion"), orDash(pd("religion"))),
              demographicCell(QStringLiteral("Nationality"), orDash(pd("nationality"))),
              demographicCell(QStringLiteral("Address"), orDash(address)),
              demographicCell(QStringLiteral("Email"), orDash(pd("email")))},
             {}},
        };
        b << table(std::nullopt, rows, gridStyle(QMarginsF(5, 3, 5, 3)));
    }
    b << gap(6);

    // II. Vitals.
    b << sectionTitle(QStringLiteral("II. VITALS & GENERAL PHYSICAL EXAMINATION"));
    {
        struct V
        {
            const char *label, *key, *unit;
        };
        const V vitals[] = {{"BLOOD PRESSURE", "bp", " mmHg"}, {"PULSE RATE", "pulse", " bpm"}, {"TEMPERATURE", "temperature", " F"},
                            {"SPO2", "spo2", "%"},             {"BODY WEIGHT", "weight", " kg"}, {"HEIGHT", "height", " cm"}};
        TableRow r{{}, QColor::fromRgba(0xFFF8FAFC)};
        for (const V &v : vitals) {
            const QString value = vital(v.key);
            r.cells << vitalCell(QString::fromLatin1(v.label), value.isEmpty() ? dash : value + QString::fromLatin1(v.unit));
        }
        b << table(std::nullopt, {r}, gridStyle(QMarginsF(3, 3, 3, 3)));
    }
    b << gap(6);

    // III. Diagnosis.
    b << sectionTitle(QStringLiteral("III. CLINICAL EVALUATION & DIAGNOSIS"));
    {
        QList<BlockPtr> lines{labelled(QStringLiteral("CLINICAL DIAGNOSIS: "), bold(9.5, 0xFF065F46),
                                       trimmedOrDash(record.top(QStringLiteral("diagnosis"))), bold(9.5, 0xFF047857))};
        const QString assessment = record.top(QStringLiteral("assessment"));
        if (!assessment.isEmpty())
            lines << gap(2) << labelled(QStringLiteral("Assessment: "), bold(8.5, 0xFF047857), assessment, regular(8.5));
        b << box(lines, boxStyle(0xFFF0FDF4, 0xFFBBF7D0, 3, QMarginsF(6, 6, 6, 6)));
    }
    b << gap(6);

    // IV. History.
    b << sectionTitle(QStringLiteral("IV. CLINICAL HISTORY & MENTAL SYMPTOMS"));
    {
        struct H
        {
            const char *label, *key;
            QRgb color;
        };
        const H fixed[] = {{"Presenting Complaints: ", "presenting_complaints", 0xFFDC2626},
                           {"Past Medical History: ", "past_history", 0xFF2563EB},
                           {"Family History: ", "family_history", 0xFF059669},
                           {"Personal History: ", "personal_history", 0xFFD97706}};
        QList<BlockPtr> lines;
        auto add = [&](const QString &label, QRgb color, const QString &value) {
            if (!lines.isEmpty())
                lines << gap(3);
            lines << labelled(label, bold(8.5, color), trimmedOrDash(value), regular(8.5));
        };
        for (const H &h : fixed)
            add(QString::fromLatin1(h.label), h.color, record.top(QString::fromLatin1(h.key)));
        const QString mental = record.top(QStringLiteral("mental_symptoms"));
        if (!mental.isEmpty())
            add(QStringLiteral("Mental Symptoms / Mind: "), 0xFF7C3AED, mental);
        b << box(lines, boxStyle(0, 0xFFCBD5E1, 3, QMarginsF(6, 6, 6, 6)));
    }
    b << gap(6);

    // V. Physical generals.
    b << sectionTitle(QStringLiteral("V. HOMOEOPATHIC PHYSICAL GENERALS (REPERTORY GENERALS)"));
    {
        const std::pair<const char *, const char *> generals[] = {
            {"Thirst", "thirst"},         {"Appetite", "appetite"},       {"Thermal Reaction", "thermal_reaction"},
            {"Craving & Desires", "craving"}, {"Aggravations", "aggravations"}, {"Stool / Bowels", "stool"},
            {"Urine / Bladder", "urine"}, {"Perspiration", "perspiration"}, {"Sleep Pattern", "sleep"},
            {"Dreams", "dreams"}};
        QList<TableRow> rows;
        for (int i = 0; i < 10; i += 2)
            rows << TableRow{{generalCell(QString::fromLatin1(generals[i].first), general(generals[i].second)),
                              generalCell(QString::fromLatin1(generals[i + 1].first), general(generals[i + 1].second))},
                             {}};
        b << table(std::nullopt, rows, gridStyle(QMarginsF(6, 3, 6, 3)));
    }
    b << gap(6);

    // VI. Symptoms.
    if (!p.symptoms.isEmpty()) {
        b << sectionTitle(QStringLiteral("VI. DIAGNOSED SYMPTOMS & PRESENTING SIGNS"));
        b << box({text(p.symptoms.join(QStringLiteral("   •   ")), bold(8.5, 0xFF047857))},
                 boxStyle(0xFFF0FDF4, 0, 0, QMarginsF(6, 4, 6, 4)));
        b << gap(6);
    }

    // VII. Medicines.
    b << sectionTitle(QStringLiteral("VII. PRESCRIBED HOMOEOPATHIC MEDICINES (Rx)"));
    if (p.medicines.isEmpty()) {
        b << text(QStringLiteral("No medicines prescribed."), regular(8.5, 0xFF757575));
    } else {
        const Style head = bold(8, 0xFFFFFFFF);
        TableRow header{{text(QStringLiteral("#"), head, Align::Center), text(QStringLiteral("MEDICINE NAME"), head, Align::Center),
                         text(QStringLiteral("POTENCY"), head, Align::Center),
                         text(QStringLiteral("DOSAGE / INSTRUCTIONS"), head, Align::Left),
                         text(QStringLiteral("DAYS"), head, Align::Center)},
                        QColor::fromRgba(0xFF059669)};
        QList<TableRow> rows;
        const Style body = regular(8);
        for (int i = 0; i < p.medicines.size(); ++i) {
            const PrescribedMedicine &m = p.medicines[i];
            rows << TableRow{{text(QString::number(i + 1), body, Align::Center), text(m.name, body, Align::Left),
                              text(m.potency, body, Align::Center), text(m.dose, body, Align::Left),
                              text(QString::number(m.days) + QStringLiteral(" days"), body, Align::Center)},
                             {}};
        }
        TableStyle t;
        t.lineWidth = 1;
        t.lineColor = Qt::black;
        t.cellPadding = QMarginsF(6, 3, 6, 3);
        t.cellAlign = VAlign::Center;
        t.repeatHeader = true;
        b << table(header, rows, t);
    }
    b << gap(6);

    // VIII. Advice and notes.
    if (!p.advice.isEmpty() || !p.notes.isEmpty()) {
        b << sectionTitle(QStringLiteral("VIII. DOCTOR ADVICE, DIET REGIMEN & NOTES"));
        QList<BlockPtr> lines;
        if (!p.advice.isEmpty())
            lines << labelled(QStringLiteral("Dietary Regimen & Advice: "), bold(8, 0xFF92400E), p.advice, regular(8, 0xFF78350F));
        if (!p.notes.isEmpty()) {
            if (!lines.isEmpty())
                lines << gap(2);
            lines << labelled(QStringLiteral("Clinical Notes & Follow-up: "), bold(8, 0xFF78350F), p.notes, regular(8));
        }
        b << box(lines, boxStyle(0xFFFFFBEB, 0xFFFDE68A, 3, QMarginsF(6, 6, 6, 6)));
        b << gap(8);
    }

    // Total and signature.
    b << gap(4);
    {
        BoxStyle total = boxStyle(0xFFECFDF5, 0xFFBBF7D0, 4, QMarginsF(10, 5, 10, 5));
        total.fitContent = true;
        BoxStyle line;
        line.fixedWidth = 140;
        line.align = Align::Center;
        line.border = QColor::fromRgba(0xFF9E9E9E);
        line.borderWidth = 0.8;
        line.borderBottomOnly = true;
        line.padding = QMarginsF(0, 0, 0, 2.8);
        b << row({{box({text(QStringLiteral("TOTAL AMOUNT:"), bold(7.5, 0xFF616161)), gap(1),
                        text(QStringLiteral("INR ") + Format::twoDecimals(p.totalAmount), bold(12, 0xFF047857))},
                       total)},
                  {column({box({text(p.doctorName, bold(10), Align::Center)}, line), gap(2),
                           text(QStringLiteral("Authorized Doctor Signature"), bold(7, 0xFF757575), Align::Center),
                           text(values.degreeLine, regular(7, 0xFF616161), Align::Center),
                           text(values.registrationLine, regular(6.5, 0xFF757575), Align::Center)})}},
                 RowStyle{Justify::SpaceBetween, VAlign::Bottom, 8, {}, {}});
    }
    b << gap(8);

    // Closing.
    b << rule(1, QColor::fromRgba(0xFFE2E8F0), 16);
    b << text(QStringLiteral("Digitally generated OPD Case Record & Prescription. Legal medical record under CC(H) and "
                             "Clinical Establishments Act."),
              regular(7, 0xFF9E9E9E), Align::Center);
    return doc;
}

Result build(const Prescription &p, const DocumentValues &values, const Contact &contact)
{
    DocumentFonts::ensureLoaded();
    QString error;
    auto bytes = toPdf(document(p, values, contact), &error);
    return {std::move(bytes), error};
}

QFuture<Result> buildAsync(const Prescription &p, const DocumentValues &values)
{
    DocumentFonts::ensureLoaded();
    // Copies only: the worker shares nothing the screen may change.
    Prescription copy = p;
    if (p.patient)
        copy.patient = std::make_shared<Patient>(*p.patient);
    return QtConcurrent::run([copy = std::move(copy), values, contact = Contact::fromSettings()] {
        return build(copy, values, contact);
    });
}

QString fileName(const QString &prescriptionNumber)
{
    return QStringLiteral("Prescription_") + FilePaths::safeName(prescriptionNumber) + QStringLiteral(".pdf");
}

QString jobName(const QString &prescriptionNumber) { return QStringLiteral("Prescription_") + prescriptionNumber; }

} // namespace PrescriptionPdf
