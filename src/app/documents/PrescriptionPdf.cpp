/*
 * Lays out the prescription PDF as a flow of PageFlow blocks. Each section function reads one
 * shared Sources (the prescription, its parsed case record and its patient) and returns its
 * blocks. document() joins them in a fixed order on an A4 page with margins of 24 on each side.
 * build() makes sure the fonts are registered and renders through toPdf, returning the bytes and
 * any error text. buildAsync copies the prescription and its patient and runs build on a worker
 * thread, and empty values are printed as a dash throughout.
 */
#include "documents/PrescriptionPdf.h"

#include "documents/DocumentFonts.h"
#include "models/CaseRecord.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "toolkit/FilePaths.h"

#include <QtConcurrent/QtConcurrentRun>

namespace PrescriptionPdf {

using namespace PageFlow;

namespace {

// Printed wherever a value is empty, so no cell or line is left blank.
const QString dash = QStringLiteral("—");

// The document face, with the emoji face for what it lacks (a name or symptom with emoji).
QFont documentFont(qreal size, bool heavy = false)
{
    // setFamilies gives a fallback list: a character missing from the document face is looked up
    // in the emoji face.
    QFont f = font(DocumentFonts::pdf, size, heavy);
    f.setFamilies({DocumentFonts::pdf, DocumentFonts::emoji});
    return f;
}

// Colours are QRgb values read as ARGB, with alpha in the top byte, so any value passed here must
// carry 0xFF there to print opaque.
Style regular(qreal size, QRgb color = 0xFF000000) { return {documentFont(size), QColor::fromRgba(color)}; }
Style bold(qreal size, QRgb color = 0xFF000000) { return {documentFont(size, true), QColor::fromRgba(color)}; }

QString orDash(const QString &v) { return v.isEmpty() ? dash : v; }
// Trimming first makes whitespace-only values dash too: "  " gives the dash here, but stays "  "
// through orDash.
QString trimmedOrDash(const QString &v) { return orDash(v.trimmed()); }

BlockPtr sectionTitle(const QString &title)
{
    RowStyle s;
    s.valign = VAlign::Center;
    s.spacing = 4;
    s.padding = QMarginsF(0, 4, 0, 2);
    // row() hands back a pointer to a const block; the cast is needed only to set keepWithNext,
    // which keeps the title on the same page as the block that follows.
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
    // These grids are built with no header row, so repeating one would have nothing to repeat.
    t.repeatHeader = false;
    return t;
}

BlockPtr demographicCell(const QString &label, const QString &value)
{
    // The label is uppercased and printed raw; only the value goes through DisplayText::cleaned.
    return column({text(label.toUpper(), bold(6.5, 0xFF616161)), gap(1), text(DisplayText::cleaned(value), regular(8))});
}

BlockPtr vitalCell(const QString &label, const QString &value)
{
    return column({text(label, bold(6.5, 0xFFDC2626), Align::Center), gap(1), text(value, bold(7.5), Align::Center)});
}

BlockPtr generalCell(const QString &label, const QString &value)
{
    // The label takes a ": " suffix and the value is passed through DisplayText::isolated.
    return text({{label + QStringLiteral(": "), bold(7.5, 0xFF92400E)}, {DisplayText::isolated(value), regular(7.5)}});
}

BlockPtr labelled(const QString &label, const Style &labelStyle, const QString &value, const Style &valueStyle)
{
    return text({{label, labelStyle}, {DisplayText::isolated(value), valueStyle}});
}

BoxStyle boxStyle(QRgb fill, QRgb border, qreal radius, QMarginsF padding)
{
    BoxStyle b;
    // A zero QRgb means no fill, or no border; the border width is set only when a border colour
    // is given.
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
    // qEnvironmentVariable returns the given default when the variable is unset.
    c.helpline = qEnvironmentVariable("HALVENOR_CLINIC_HELPLINE", QStringLiteral("+91 20 4000 1234"));
    c.email = qEnvironmentVariable("HALVENOR_CLINIC_EMAIL", QStringLiteral("support@sorvanehub.in"));
    return c;
}

namespace {

// What every section reads: the prescription, its case record and its patient.
struct Sources
{
    const Prescription &p;
    const DocumentValues &values;
    // The record is held by value, built from values.caseRecord, while the other members are
    // references; a Sources must not outlive the prescription, values or patient it refers to.
    const CaseRecord record;
    const Patient &patient;

    // detail keeps the raw text, vital trims it, and general trims it and turns empty into the
    // dash.
    QString detail(const char *key) const { return record.grouped(CaseRecord::patientDetails, QString::fromLatin1(key)); }
    QString vital(const char *key) const { return record.grouped(CaseRecord::vitals, QString::fromLatin1(key)).trimmed(); }
    QString general(const char *key) const
    {
        return trimmedOrDash(record.grouped(CaseRecord::physicalGenerals, QString::fromLatin1(key)));
    }
};

// The clinic and the doctor, the green rule, the title band and the record band.
QList<BlockPtr> letterhead(const Sources &s, const Contact &contact)
{
    // The patient's UHID is used only when topOrNull returns no value for the OPD number.
    const QString opdRegNo = s.record.topOrNull(QStringLiteral("opd_reg_no")).value_or(s.patient.uhid);
    // A prescription with no status is printed as ACTIVE; any other status is uppercased.
    const QString status = s.p.status.isEmpty() ? QStringLiteral("ACTIVE") : s.p.status.toUpper();
    QList<BlockPtr> b;
    // The clinic block and the doctor block are pushed to opposite edges by Justify::SpaceBetween.
    b << row({{column({text(DisplayText::cleaned(s.values.clinicName.toUpper()), bold(16, 0xFF047857)), gap(2),
                       text(DisplayText::cleaned(s.values.clinicAddress), regular(9, 0xFF616161)),
                       text(QStringLiteral("Helpline: ") + contact.helpline + QStringLiteral("  |  Email: ") + contact.email,
                            regular(8, 0xFF757575))})},
              {column({text(DisplayText::cleaned(s.p.doctorName), bold(13), Align::Right), gap(2),
                       text(DisplayText::cleaned(s.values.degreeLine), regular(9, 0xFF616161), Align::Right),
                       text(DisplayText::cleaned(s.values.registrationLine), regular(8, 0xFF757575), Align::Right)})}},
             RowStyle{Justify::SpaceBetween, VAlign::Top, 0, {}, {}});
    b << gap(8) << rule(2, QColor::fromRgba(0xFF059669)) << gap(6);
    b << row({{text(QStringLiteral("HOMOEOPATHIC OPD CASE RECORD PROFORMA & PRESCRIPTION"), bold(9.5, 0xFF065F46))},
              {text(QStringLiteral("STATUS: ") + DisplayText::isolated(status), bold(8.5, 0xFF047857))}},
             RowStyle{Justify::SpaceBetween, VAlign::Center, 8, QColor::fromRgba(0xFFF0FDF4), QMarginsF(10, 5, 10, 5)});
    b << gap(4);
    // The unit is trimmed and shows the dash when blank; the date always goes through
    // Format::dateTime12h.
    b << row({{text(QStringLiteral("RX #: ") + DisplayText::isolated(s.p.prescriptionNumber), bold(8.5, 0xFF7C3AED))},
              {text(QStringLiteral("DATE: ") + Format::dateTime12h(s.p.date), regular(8.5))},
              {text(QStringLiteral("OPD REG NO: ") + DisplayText::isolated(opdRegNo), bold(8.5, 0xFF0284C7))},
              {text(QStringLiteral("UNIT: ") + DisplayText::isolated(trimmedOrDash(s.record.top(QStringLiteral("unit")))), regular(8.5))}},
             RowStyle{Justify::SpaceBetween, VAlign::Center, 8, QColor::fromRgba(0xFFF8FAFC), QMarginsF(10, 4, 10, 4)});
    b << gap(6);
    return b;
}

QList<BlockPtr> demographics(const Sources &s)
{
    const Patient &patient = s.patient;
    QString address = patient.address;
    // Fallback order is the patient's own address, then the shipping address when one is set, then
    // the case record's address. A shipping address that is set but empty wins and ends as the
    // dash.
    if (address.isEmpty())
        address = s.p.shippingAddress ? *s.p.shippingAddress : s.record.top(QStringLiteral("address"));
    // The age is printed even when zero, for example "0 Yrs / " plus the gender for the default
    // patient.
    const QString ageGender = QString::number(patient.age) + QStringLiteral(" Yrs / ") + DisplayText::isolated(patient.gender);
    // Three rows of four cells each; the empty second member of each TableRow gives the row no
    // background.
    const QList<TableRow> rows{
        {{demographicCell(QStringLiteral("Name"), patient.name), demographicCell(QStringLiteral("Age / Gender"), ageGender),
          demographicCell(QStringLiteral("Contact"), patient.mobile),
          demographicCell(QStringLiteral("Guardian"), orDash(s.detail("guardian_name")))},
         {}},
        {{demographicCell(QStringLiteral("Marital Status"), orDash(s.detail("marital_status"))),
          demographicCell(QStringLiteral("Occupation"), orDash(s.detail("occupation"))),
          demographicCell(QStringLiteral("Education"), orDash(s.detail("education"))),
          demographicCell(QStringLiteral("Socio-Economic"), orDash(s.detail("socio_economic")))},
         {}},
        {{demographicCell(QStringLiteral("Religion"), orDash(s.detail("religion"))),
          demographicCell(QStringLiteral("Nationality"), orDash(s.detail("nationality"))),
          demographicCell(QStringLiteral("Address"), orDash(address)),
          demographicCell(QStringLiteral("Email"), orDash(s.detail("email")))},
         {}},
    };
    return {sectionTitle(QStringLiteral("I. PATIENT DEMOGRAPHICS & SOCIAL RECORD")),
            table(std::nullopt, rows, gridStyle(QMarginsF(5, 3, 5, 3))), gap(6)};
}

QList<BlockPtr> vitalSigns(const Sources &s)
{
    struct V
    {
        const char *label, *key, *unit;
    };
    const V shown[] = {{"BLOOD PRESSURE", "bp", " mmHg"}, {"PULSE RATE", "pulse", " bpm"}, {"TEMPERATURE", "temperature", " F"},
                       {"SPO2", "spo2", "%"},             {"BODY WEIGHT", "weight", " kg"}, {"HEIGHT", "height", " cm"}};
    TableRow r{{}, QColor::fromRgba(0xFFF8FAFC)};
    for (const V &v : shown) {
        const QString value = s.vital(v.key);
        // The unit is added only to a present value: "120/80" becomes "120/80 mmHg", while an
        // empty value gives the bare dash.
        r.cells << vitalCell(QString::fromLatin1(v.label),
                             value.isEmpty() ? dash : DisplayText::isolated(value) + QString::fromLatin1(v.unit));
    }
    return {sectionTitle(QStringLiteral("II. VITALS & GENERAL PHYSICAL EXAMINATION")),
            table(std::nullopt, {r}, gridStyle(QMarginsF(3, 3, 3, 3))), gap(6)};
}

QList<BlockPtr> diagnosis(const Sources &s)
{
    // The diagnosis line is always printed; the assessment is added only when its untrimmed text
    // is non-empty.
    QList<BlockPtr> lines{labelled(QStringLiteral("CLINICAL DIAGNOSIS: "), bold(9.5, 0xFF065F46),
                                   trimmedOrDash(s.record.top(QStringLiteral("diagnosis"))), bold(9.5, 0xFF047857))};
    const QString assessment = s.record.top(QStringLiteral("assessment"));
    if (!assessment.isEmpty())
        lines << gap(2) << labelled(QStringLiteral("Assessment: "), bold(8.5, 0xFF047857), assessment, regular(8.5));
    return {sectionTitle(QStringLiteral("III. CLINICAL EVALUATION & DIAGNOSIS")),
            box(lines, boxStyle(0xFFF0FDF4, 0xFFBBF7D0, 3, QMarginsF(6, 6, 6, 6))), gap(6)};
}

QList<BlockPtr> history(const Sources &s)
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
    // A gap goes before every line but the first, so the box never starts with empty space.
    auto add = [&](const QString &label, QRgb color, const QString &value) {
        if (!lines.isEmpty())
            lines << gap(3);
        lines << labelled(label, bold(8.5, color), trimmedOrDash(value), regular(8.5));
    };
    // The four fixed histories always print, with the dash when blank; the mental symptoms line
    // appears only when present.
    for (const H &h : fixed)
        add(QString::fromLatin1(h.label), h.color, s.record.top(QString::fromLatin1(h.key)));
    const QString mental = s.record.top(QStringLiteral("mental_symptoms"));
    if (!mental.isEmpty())
        add(QStringLiteral("Mental Symptoms / Mind: "), 0xFF7C3AED, mental);
    return {sectionTitle(QStringLiteral("IV. CLINICAL HISTORY & MENTAL SYMPTOMS")),
            box(lines, boxStyle(0, 0xFFCBD5E1, 3, QMarginsF(6, 6, 6, 6))), gap(6)};
}

QList<BlockPtr> physicalGenerals(const Sources &s)
{
    const std::pair<const char *, const char *> generals[] = {
        {"Thirst", "thirst"},         {"Appetite", "appetite"},       {"Thermal Reaction", "thermal_reaction"},
        {"Craving & Desires", "craving"}, {"Aggravations", "aggravations"}, {"Stool / Bowels", "stool"},
        {"Urine / Bladder", "urine"}, {"Perspiration", "perspiration"}, {"Sleep Pattern", "sleep"},
        {"Dreams", "dreams"}};
    QList<TableRow> rows;
    // The ten generals are paired in order into five rows of two: 0 with 1, 2 with 3 and so on.
    // The bound 10 must match the array, and an odd count would read past its end.
    for (int i = 0; i < 10; i += 2)
        rows << TableRow{{generalCell(QString::fromLatin1(generals[i].first), s.general(generals[i].second)),
                          generalCell(QString::fromLatin1(generals[i + 1].first), s.general(generals[i + 1].second))},
                         {}};
    return {sectionTitle(QStringLiteral("V. HOMOEOPATHIC PHYSICAL GENERALS (REPERTORY GENERALS)")),
            table(std::nullopt, rows, gridStyle(QMarginsF(6, 3, 6, 3))), gap(6)};
}

// Only when the visit names symptoms.
QList<BlockPtr> symptoms(const Sources &s)
{
    // With no symptoms the section title is left out as well.
    if (s.p.symptoms.isEmpty())
        return {};
    QStringList shown;
    for (const QString &symptom : s.p.symptoms)
        shown << DisplayText::isolated(symptom);
    // All symptoms share one text block, joined with a spaced bullet.
    return {sectionTitle(QStringLiteral("VI. DIAGNOSED SYMPTOMS & PRESENTING SIGNS")),
            box({text(shown.join(QStringLiteral("   •   ")), bold(8.5, 0xFF047857))},
                boxStyle(0xFFF0FDF4, 0, 0, QMarginsF(6, 4, 6, 4))),
            gap(6)};
}

QList<BlockPtr> medicines(const Sources &s)
{
    const BlockPtr title = sectionTitle(QStringLiteral("VII. PRESCRIBED HOMOEOPATHIC MEDICINES (Rx)"));
    // Unlike the optional sections, the title still prints here, followed by a notice that nothing
    // was prescribed.
    if (s.p.medicines.isEmpty())
        return {title, text(QStringLiteral("No medicines prescribed."), regular(8.5, 0xFF757575)), gap(6)};
    const Style head = bold(8, 0xFFFFFFFF);
    const TableRow header{{text(QStringLiteral("#"), head, Align::Center), text(QStringLiteral("MEDICINE NAME"), head, Align::Center),
                           text(QStringLiteral("POTENCY"), head, Align::Center),
                           text(QStringLiteral("DOSAGE / INSTRUCTIONS"), head, Align::Left),
                           text(QStringLiteral("DAYS"), head, Align::Center)},
                          QColor::fromRgba(0xFF059669)};
    QList<TableRow> rows;
    const Style body = regular(8);
    for (int i = 0; i < s.p.medicines.size(); ++i) {
        const PrescribedMedicine &m = s.p.medicines[i];
        // Rows are numbered from 1, and "days" is appended to the count even when it is 0.
        rows << TableRow{{text(QString::number(i + 1), body, Align::Center), text(DisplayText::cleaned(m.name), body, Align::Left),
                          text(DisplayText::cleaned(m.potency), body, Align::Center), text(DisplayText::cleaned(m.dose), body, Align::Left),
                          text(QString::number(m.days) + QStringLiteral(" days"), body, Align::Center)},
                         {}};
    }
    TableStyle t;
    t.lineWidth = 1;
    t.lineColor = Qt::black;
    t.cellPadding = QMarginsF(6, 3, 6, 3);
    t.cellAlign = VAlign::Center;
    // The header row repeats on each page a long medicine list runs onto.
    t.repeatHeader = true;
    return {title, table(header, rows, t), gap(6)};
}

// Only when the doctor gave advice or notes.
QList<BlockPtr> adviceAndNotes(const Sources &s)
{
    // The section is left out only when both the advice and the notes are empty.
    if (s.p.advice.isEmpty() && s.p.notes.isEmpty())
        return {};
    QList<BlockPtr> lines;
    if (!s.p.advice.isEmpty())
        lines << labelled(QStringLiteral("Dietary Regimen & Advice: "), bold(8, 0xFF92400E), s.p.advice, regular(8, 0xFF78350F));
    if (!s.p.notes.isEmpty()) {
        // The gap separates the notes from the advice only when both are present.
        if (!lines.isEmpty())
            lines << gap(2);
        lines << labelled(QStringLiteral("Clinical Notes & Follow-up: "), bold(8, 0xFF78350F), s.p.notes, regular(8));
    }
    return {sectionTitle(QStringLiteral("VIII. DOCTOR ADVICE, DIET REGIMEN & NOTES")),
            box(lines, boxStyle(0xFFFFFBEB, 0xFFFDE68A, 3, QMarginsF(6, 6, 6, 6))), gap(8)};
}

// The total at the left, the doctor's signature line at the right.
QList<BlockPtr> totalAndSignature(const Sources &s)
{
    BoxStyle total = boxStyle(0xFFECFDF5, 0xFFBBF7D0, 4, QMarginsF(10, 5, 10, 5));
    // fitContent keeps the total's box to the width of its text instead of the whole cell.
    total.fitContent = true;
    BoxStyle line;
    // The signature line is a box of fixed width with only a bottom border, so the doctor's name
    // sits on the line.
    line.fixedWidth = 140;
    line.align = Align::Center;
    line.border = QColor::fromRgba(0xFF9E9E9E);
    line.borderWidth = 0.8;
    line.borderBottomOnly = true;
    line.padding = QMarginsF(0, 0, 0, 2.8);
    // VAlign::Bottom lines up the total box with the bottom of the taller signature column.
    return {gap(4),
            row({{box({text(QStringLiteral("TOTAL AMOUNT:"), bold(7.5, 0xFF616161)), gap(1),
                       text(QStringLiteral("INR ") + Format::twoDecimals(s.p.totalAmount), bold(12, 0xFF047857))},
                      total)},
                 {column({box({text(DisplayText::cleaned(s.p.doctorName), bold(10), Align::Center)}, line), gap(2),
                          text(QStringLiteral("Authorized Doctor Signature"), bold(7, 0xFF757575), Align::Center),
                          text(s.values.degreeLine, regular(7, 0xFF616161), Align::Center),
                          text(s.values.registrationLine, regular(6.5, 0xFF757575), Align::Center)})}},
                RowStyle{Justify::SpaceBetween, VAlign::Bottom, 8, {}, {}}),
            gap(8)};
}

QList<BlockPtr> closingLine()
{
    return {rule(1, QColor::fromRgba(0xFFE2E8F0), 16),
            text(QStringLiteral("Digitally generated OPD Case Record & Prescription. Legal medical record under CC(H) and "
                                "Clinical Establishments Act."),
                 regular(7, 0xFF9E9E9E), Align::Center)};
}

} // namespace

Document document(const Prescription &p, const DocumentValues &values, const Contact &contact)
{
    // A default Patient stands in when the prescription has none, so every section reads patient
    // fields without null checks.
    const Patient none;
    const Sources s{p, values, CaseRecord(values.caseRecord), p.patient ? *p.patient : none};
    Document doc;
    doc.pageSize = QPageSize(QPageSize::A4);
    doc.margins = QMarginsF(24, 24, 24, 24);
    // The order here is the page order; symptoms and adviceAndNotes may add no blocks at all.
    doc.blocks << letterhead(s, contact) << demographics(s) << vitalSigns(s) << diagnosis(s) << history(s) << physicalGenerals(s)
               << symptoms(s) << medicines(s) << adviceAndNotes(s) << totalAndSignature(s) << closingLine();
    return doc;
}

Result build(const Prescription &p, const DocumentValues &values, const Contact &contact)
{
    // The result is not checked: rendering goes ahead with whichever faces did register.
    DocumentFonts::ensureLoaded();
    QString error;
    // toPdf returns the bytes and fills error through the pointer; both go back to the caller
    // together.
    auto bytes = toPdf(document(p, values, contact), &error);
    return {std::move(bytes), error};
}

QFuture<Result> buildAsync(const Prescription &p, const DocumentValues &values)
{
    // Fonts are registered here, on the calling thread, before the worker starts.
    DocumentFonts::ensureLoaded();
    // Copies only: the worker shares nothing the screen may change.
    Prescription copy = p;
    // A plain copy would still point at the same Patient through the shared pointer, so the
    // patient is copied into a new one.
    if (p.patient)
        copy.patient = std::make_shared<Patient>(*p.patient);
    // The contact details are read from the environment now, on the calling thread, and captured
    // by value.
    return QtConcurrent::run([copy = std::move(copy), values, contact = Contact::fromSettings()] {
        return build(copy, values, contact);
    });
}

QString fileName(const QString &prescriptionNumber)
{
    // Only the file name passes the number through FilePaths::safeName; jobName below uses it
    // unchanged.
    return QStringLiteral("Prescription_") + FilePaths::safeName(prescriptionNumber) + QStringLiteral(".pdf");
}

QString jobName(const QString &prescriptionNumber) { return QStringLiteral("Prescription_") + prescriptionNumber; }

} // namespace PrescriptionPdf
