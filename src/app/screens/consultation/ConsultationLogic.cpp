/*
 * Holds the consultation rules that need no widget. A table of case-record sections is built once
 * from small field builders. `initialValue` gives each field its first text from the patient or
 * the visit date. `readMedicine` and `readRemedy` check what the dialogs typed, and the totals and
 * their texts are computed from the prescribed lines. `submit` hands a `Draft` to
 * `ClinicProvider::addNewPrescription` as a coroutine, and the past-visit helpers merge held
 * prescriptions with the server's visits for display.
 */
#include "screens/consultation/ConsultationLogic.h"

#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Consultation {

namespace {

// Builds a plain field that is sent in the map, with `Initial::Fixed` left as the source, so
// `fixed` is its first text and an empty `fixed` starts the box empty.
CaseField text(int line, const QString &caption, const QString &key, const QString &fixed = {})
{
    CaseField f;
    f.line = line;
    f.caption = caption;
    f.key = key;
    f.fixed = fixed;
    return f;
}

// A reference field is shown but never sent: `inMap` is false, `key` is only its own id, and
// `initial` picks which patient or visit value fills it.
CaseField reference(int line, const QString &caption, const QString &id, Initial initial)
{
    CaseField f = text(line, caption, id);
    f.inMap = false;
    f.initial = initial;
    return f;
}

// This helper, `twoLines` and `hinted` each take the field by value and return the changed copy,
// so they nest, as in `number(reference(...))`.
CaseField number(CaseField f)
{
    f.isNum = true;
    return f;
}

CaseField twoLines(CaseField f)
{
    f.maxLines = 2;
    return f;
}

CaseField hinted(CaseField f, const QString &hint)
{
    f.hint = hint;
    return f;
}

// The options are taken by value and "Select..." is put first, so index 0 is always the
// placeholder; `fixed` is shown only when it is one of the options (see `dropDownShown`).
CaseField dropDown(int line, const QString &caption, const QString &key, const QString &fixed, QStringList options)
{
    CaseField f = text(line, caption, key, fixed);
    options.prepend(selectOption);
    f.options = options;
    return f;
}

// Fields sharing a `line` sit in one row; for example row 2 holds name (stretch 2), age and sex
// (stretch 1 each), so the name gets half the row.
QList<CaseSection> buildSections()
{
    CaseField regNo = reference(1, QStringLiteral("OPD REG. NO."), QStringLiteral("opd_reg_no"), Initial::Uhid);
    // The registration number and date are filled from the visit and cannot be edited.
    regNo.enabled = false;
    CaseField date = reference(1, QStringLiteral("DATE"), QStringLiteral("opd_date"), Initial::OpenedOn);
    date.enabled = false;
    CaseField name = reference(2, QStringLiteral("NAME"), QStringLiteral("patient_name"), Initial::PatientName);
    name.stretch = 2;
    // Unlike the reference fields, the address is built with `text`, so it stays in the map while
    // still starting from the patient's address.
    CaseField address = twoLines(text(5, QStringLiteral("ADDRESS"), QStringLiteral("address")));
    address.initial = Initial::PatientAddress;

    return {
        {QStringLiteral("OPD PATIENT INFORMATION"),
         {regNo, date, text(1, QStringLiteral("UNIT"), QStringLiteral("unit"), QStringLiteral("Unit 1")), name,
          number(reference(2, QStringLiteral("AGE"), QStringLiteral("patient_age"), Initial::PatientAge)),
          reference(2, QStringLiteral("SEX (GENDER)"), QStringLiteral("patient_gender"), Initial::PatientGender),
          text(3, QStringLiteral("NAME OF HUSBAND/FATHER/MOTHER/GUARDIAN"), QStringLiteral("guardian_name")),
          dropDown(4, QStringLiteral("MARITAL STATUS"), QStringLiteral("marital_status"), QStringLiteral("Unmarried"),
                   {QStringLiteral("Married"), QStringLiteral("Unmarried"), QStringLiteral("Divorced"),
                    QStringLiteral("Widowed")}),
          address,
          number(reference(6, QStringLiteral("CONTACT NO."), QStringLiteral("patient_mobile"), Initial::PatientMobile)),
          text(6, QStringLiteral("EMAIL ID"), QStringLiteral("email")),
          text(7, QStringLiteral("RELIGION"), QStringLiteral("religion"), QStringLiteral("Hindu")),
          text(7, QStringLiteral("NATIONALITY"), QStringLiteral("nationality"), QStringLiteral("Indian")),
          dropDown(8, QStringLiteral("SOCIO-ECONOMIC STATUS"), QStringLiteral("socio_economic"),
                   QStringLiteral("Middle Class"),
                   {QStringLiteral("Upper Class"), QStringLiteral("Middle Class"), QStringLiteral("Lower Class")}),
          text(8, QStringLiteral("OCCUPATION"), QStringLiteral("occupation")),
          text(9, QStringLiteral("EDUCATIONAL STATUS"), QStringLiteral("education"), QStringLiteral("Graduate"))}},
        {QStringLiteral("OPD CLINICAL CASE RECORD"),
         {hinted(text(10, QStringLiteral("ASSESSMENT"), QStringLiteral("assessment")),
                 QStringLiteral("Enter clinical assessment")),
          hinted(text(11, QStringLiteral("DIAGNOSIS"), QStringLiteral("diagnosis")),
                 QStringLiteral("Enter diagnosis details")),
          twoLines(hinted(text(12, QStringLiteral("PRESENTING COMPLAINTS"), QStringLiteral("presenting_complaints")),
                          QStringLiteral("Duration, symptom descriptors..."))),
          twoLines(text(13, QStringLiteral("PAST HISTORY"), QStringLiteral("past_history"))),
          twoLines(text(14, QStringLiteral("FAMILY HISTORY"), QStringLiteral("family_history"))),
          twoLines(text(15, QStringLiteral("PERSONAL HISTORY"), QStringLiteral("personal_history")))}},
        {QStringLiteral("PATIENT AS A WHOLE"),
         {twoLines(hinted(text(16, QStringLiteral("MENTAL SYMPTOMS"), QStringLiteral("mental_symptoms")),
                          QStringLiteral("Anxiety, temper, stress factors...")))}},
        {QStringLiteral("PHYSICAL GENERALS"),
         {text(17, QStringLiteral("THIRST/THRUST"), QStringLiteral("thirst")),
          text(17, QStringLiteral("APPETITE"), QStringLiteral("appetite")),
          text(18, QStringLiteral("THERMAL REACTION"), QStringLiteral("thermal_reaction")),
          text(18, QStringLiteral("CRAVING"), QStringLiteral("craving")),
          text(19, QStringLiteral("AGGRAVATIONS"), QStringLiteral("aggravations")),
          text(19, QStringLiteral("STOOL"), QStringLiteral("stool")),
          text(20, QStringLiteral("URINE"), QStringLiteral("urine")),
          text(20, QStringLiteral("PERSPIRATION"), QStringLiteral("perspiration")),
          text(21, QStringLiteral("SLEEP"), QStringLiteral("sleep")),
          text(21, QStringLiteral("DREAMS"), QStringLiteral("dreams"))}},
        {QStringLiteral("PHYSICAL EXAMINATION"),
         {text(22, QStringLiteral("BUILT"), QStringLiteral("built")),
          text(22, QStringLiteral("NUTRITION"), QStringLiteral("nutrition")),
          text(23, QStringLiteral("PALLOR"), QStringLiteral("pallor")),
          text(23, QStringLiteral("ICTERUS"), QStringLiteral("icterus")),
          text(24, QStringLiteral("CYANOSIS"), QStringLiteral("cyanosis")),
          text(24, QStringLiteral("OEDEMA"), QStringLiteral("oedema")),
          text(25, QStringLiteral("CLUBBING"), QStringLiteral("clubbing")),
          text(25, QStringLiteral("LYMPHADENOPATHY"), QStringLiteral("lymphadenopathy")),
          text(26, QStringLiteral("ORAL-TEETH/TONGUE/GUMS"), QStringLiteral("oral")),
          text(27, QStringLiteral("SKIN/HAIR/NAILS"), QStringLiteral("skin"))}},
        {QStringLiteral("VITALS & ANTHROPOMETRY"),
         {number(text(28, QStringLiteral("HEIGHT (cm)"), QStringLiteral("height"))),
          number(text(28, QStringLiteral("WEIGHT (kg)"), QStringLiteral("weight"))),
          text(29, QStringLiteral("TEMP (°F)"), QStringLiteral("temperature")),
          number(text(29, QStringLiteral("PULSE (bpm)"), QStringLiteral("pulse"))),
          text(30, QStringLiteral("RESP. RATE (/min)"), QStringLiteral("respiratory_rate")),
          hinted(text(30, QStringLiteral("BLOOD PRESSURE"), QStringLiteral("bp")), QStringLiteral("120/80")),
          text(31, QStringLiteral("SPO2 (%)"), QStringLiteral("spo2"))}},
    };
}

} // namespace

const QList<CaseSection> &caseRecordSections()
{
    // A function-local static, built on the first call and kept for the life of the program, so
    // the returned reference never dangles.
    static const QList<CaseSection> sections = buildSections();
    return sections;
}

// Age 0 or below gives an empty box rather than "0"; the return after the switch covers a value
// outside the listed enumerators.
QString initialValue(const CaseField &field, const Patient &patient, const QDate &openedOn)
{
    switch (field.initial) {
    case Initial::Fixed: return field.fixed;
    case Initial::Uhid: return patient.uhid;
    case Initial::OpenedOn: return Format::dateSlashed(openedOn);
    case Initial::PatientName: return patient.name;
    case Initial::PatientAge: return patient.age > 0 ? QString::number(patient.age) : QString();
    case Initial::PatientGender: return patient.gender;
    case Initial::PatientAddress: return patient.address;
    case Initial::PatientMobile: return patient.mobile;
    }
    return {};
}

QString dropDownShown(const QString &bound, const QStringList &options)
{
    return options.contains(bound) ? bound : selectOption;
}

// Whitespace-only text counts as empty, so it is replaced by the default too.
QString notesToSend(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? defaultNotes : t;
}

QString adviceToSend(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? defaultAdvice : t;
}

// Duplicates are not checked: the same symptom typed twice is appended twice.
bool addSymptom(QStringList &symptoms, const QString &entry)
{
    const QString t = entry.trimmed();
    if (t.isEmpty())
        return false;
    symptoms.append(t);
    return true;
}

QString loggedSymptomsText(const QStringList &symptoms)
{
    return symptoms.join(QStringLiteral(", "));
}

std::optional<qint64> wholeNumber(const QString &text)
{
    // Optional sign then digits only, so "7.5", "7 d" or an empty string are refused; callers trim
    // first.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // Given the pattern, parsing can only fail on overflow; saturating keeps the number's sign, so
    // "99999999999999999999" becomes the maximum and is later refused as "9999 or fewer" instead
    // of as "not a number".
    if (ok)
        return n;
    // Too many digits for any count: out of range on its side.
    return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

std::optional<double> decimalNumber(const QString &text)
{
    // Accepts forms such as "12", "12.", ".5" and "+3.25", but no exponent or comma; the C locale
    // makes the dot the separator whatever the user's locale.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double v = QLocale::c().toDouble(text);
    // A non-finite result can only come from too many digits; it saturates by sign so the range
    // checks refuse it as negative or too large.
    if (std::isfinite(v))
        return v;
    return text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

// The checks run in a fixed order, name, days format, price format, decimals, days range, price
// range, so exactly one refusal is reported at a time.
MedicineOutcome readMedicine(const MedicineForm &form)
{
    const QString name = form.name.trimmed();
    const QString potency = form.potency.trimmed();
    // An empty field keeps its default; anything else must be a number, never silently replaced.
    const QString daysText = form.days.trimmed();
    const QString priceText = form.price.trimmed();
    // Both texts are parsed before the name check, but nothing is refused until the name is known
    // to be present.
    const std::optional<qint64> typedDays = daysText.isEmpty() ? std::optional<qint64>(defaultDays) : wholeNumber(daysText);
    const std::optional<double> typedPrice = priceText.isEmpty() ? std::optional<double>(defaultPrice) : decimalNumber(priceText);
    // An empty name returns no line and no refusal, with `Field::None`, which the dialog treats as
    // a silent stay.
    if (name.isEmpty())
        return {};
    using Field = MedicineOutcome::Field;
    if (!typedDays)
        return {std::nullopt, QStringLiteral("Enter the days as a whole number, such as 7."), Field::Days};
    if (!typedPrice)
        return {std::nullopt, QStringLiteral("Enter the price as a number, such as 20 or 12.50."), Field::Price};
    // Rupees and paise: nothing finer than a paisa.
    if (const qsizetype dot = priceText.indexOf(QLatin1Char('.')); dot >= 0 && priceText.size() - dot - 1 > 2)
        return {std::nullopt, QStringLiteral("Enter the price with at most two decimals (paise), such as 12.50."), Field::Price};
    const qint64 days = *typedDays;
    const double price = *typedPrice;
    if (days < 1)
        return {std::nullopt, QStringLiteral("Days must be 1 or more."), Field::Days};
    if (days > maxDays)
        return {std::nullopt, QStringLiteral("Days must be %1 or fewer.").arg(maxDays), Field::Days};
    if (price < 0)
        return {std::nullopt, QStringLiteral("Price per day cannot be negative."), Field::Price};
    if (price > maxPrice)
        return {std::nullopt, QStringLiteral("Price per day is too large."), Field::Price};

    PrescribedMedicine line;
    // With potency "200 CH", "Arnica" becomes "Arnica 200 CH"; with none, the name stays bare
    // while `potency` still records the default "30 CH".
    line.name = potency.isEmpty() ? name : name + QLatin1Char(' ') + potency;
    line.potency = potency.isEmpty() ? defaultPotency : potency;
    // No default dosage is applied here; an empty dosage stays empty.
    line.dose = form.dosage.trimmed();
    // The cast is exact because days was already limited to 1 through 9999.
    line.days = int(days);
    line.price = price;
    return {line, {}, Field::None};
}

std::optional<Remedy> readRemedy(const QString &name, const QString &remarks)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return std::nullopt;
    const QString r = remarks.trimmed();
    return Remedy{n, r.isEmpty() ? defaultRemarks : r};
}

// The course lasts as long as its longest line, not the sum: lines of 7 and 15 days give 15, and
// an empty list gives 1.
int totalDays(const QList<PrescribedMedicine> &medicines)
{
    int days = 1;
    for (const PrescribedMedicine &m : medicines)
        days = std::max(days, m.days);
    return days;
}

// Each line costs price per day times days: 20 × 7 + 10 × 15 = 140 + 150 = 290; an empty list
// gives 0.
double totalAmount(const QList<PrescribedMedicine> &medicines)
{
    double sum = 0;
    for (const PrescribedMedicine &m : medicines)
        sum += m.price * m.days;
    return sum;
}

QString totalDaysText(int days)
{
    return QString::number(days) + QStringLiteral(" Days");
}

QString totalAmountText(double amount)
{
    return Format::rupees(amount);
}

QString linePriceText(double price)
{
    return QStringLiteral("₹") + Format::shortestDecimal(price);
}

QString lineDaysText(int days)
{
    return QString::number(days) + QLatin1Char('d');
}

// With no clinic or no appointment it fails at once without touching the provider.
QCoro::Task<WriteResult> submit(ClinicProvider *clinic, AppointmentPtr appointment, Draft draft)
{
    if (!clinic || !appointment)
        co_return WriteResult::failed(QStringLiteral("No appointment is open for this prescription."));
    ConsultationSave::Members caseRecord = ConsultationSave::caseRecord(draft.caseValues, draft.remedies);
    // The total must be taken before `draft.medicines` is moved into the call below, or it would
    // sum an empty list.
    const double total = totalAmount(draft.medicines);
    PatientPtr patient = appointment->patient;
    QString advice = adviceToSend(draft.advice);
    QString notes = notesToSend(draft.notes);
    auto task = clinic->addNewPrescription(std::move(advice), appointment, std::move(caseRecord),
                                           std::move(draft.medicines), std::move(notes), std::move(patient),
                                           std::move(draft.symptoms), total);
    // The provider's result is passed back unchanged; the draft lives in this coroutine's frame,
    // so moving its members is fine.
    WriteResult saved = co_await std::move(task);
    co_return saved;
}

// The branch is always the default one, since a held prescription carries none; `isLocal` marks it
// as held rather than from the server.
HistoryVisit localVisit(const Prescription &rx)
{
    HistoryVisit v;
    v.date = Format::dateDdMmmYyyy(rx.date);
    v.branch = defaultBranch;
    v.doctor = rx.doctorName;
    v.symptoms = rx.symptoms;
    for (const PrescribedMedicine &m : rx.medicines)
        v.medicines << VisitHistory::medicineOf(m);
    v.isLocal = true;
    return v;
}

// Entries with a null prescription or a null patient are skipped; only an exact id match counts.
QList<HistoryVisit> pastVisits(const QList<PrescriptionPtr> &held, const QString &patientId,
                               const QList<HistoryVisit> &server)
{
    QList<HistoryVisit> visits;
    for (const PrescriptionPtr &rx : held)
        if (rx && rx->patient && rx->patient->id == patientId)
            visits.append(localVisit(*rx));
    visits.append(server);
    return visits;
}

QString visitHeading(const HistoryVisit &visit)
{
    // A missing date shows "—" and a missing branch the default branch.
    return DisplayText::isolated(visit.date.value_or(QStringLiteral("—"))) + QStringLiteral(" | ")
           + DisplayText::isolated(visit.branch.value_or(defaultBranch));
}

// The pattern matches "Dr" followed by a dot and any spaces, by spaces, or by the end: "Dr. X" and
// "Dr X" both become "X", a bare "Dr" becomes empty, and the match is case-sensitive, so "dr. X"
// is kept whole.
QString visitDoctor(const HistoryVisit &visit)
{
    if (!visit.doctor)
        return QStringLiteral("Dr. Unknown");
    // The title is dropped only when it is a title, so a name such as Drake keeps its letters.
    static const QRegularExpression title(QStringLiteral("^Dr(\\.\\s*|\\s+|$)"));
    QString name = *visit.doctor;
    name.remove(title);
    return QStringLiteral("Dr. ") + DisplayText::isolated(name);
}

QStringList visitSymptoms(const HistoryVisit &visit) { return visit.symptoms; }

// Missing names or doses become empty strings; days that are absent or empty show "—", otherwise
// they are followed by "d", as in "7d".
QList<VisitMedicine> visitMedicines(const HistoryVisit &visit)
{
    QList<VisitMedicine> lines;
    for (const HistoryMedicine &m : visit.medicines) {
        const QString days = m.days.value_or(QString());
        lines.append({m.name.value_or(QString()), m.dose.value_or(QString()),
                      days.isEmpty() ? QStringLiteral("—") : DisplayText::isolated(days) + QLatin1Char('d')});
    }
    return lines;
}

} // namespace Consultation
