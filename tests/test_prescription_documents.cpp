// The prescription's documents without a screen: header values, the case record's two
// shapes, the WhatsApp message and link, the PDF (read back with poppler's tools), the
// page-flow engine's page breaks and saving to the user's folders.

#include "ClinicTestFixture.h"
#include "ReadingOrder.h"
#include "documents/DocumentFonts.h"
#include "documents/DocumentSaving.h"
#include "documents/PrescriptionPdf.h"
#include "models/CaseRecord.h"
#include "models/ChatLinks.h"
#include "models/DocumentValues.h"
#include "models/Format.h"
#include "models/VisitHistory.h"
#include "models/WhatsAppSummary.h"
#include "pageflow/PageFlow.h"
#include "platform/DirectoryService.h"
#include "platform/OwnerOnlyFiles.h"
#include "platform/PrintingService.h"
#include "toolkit/FilePaths.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Parses literal JSON text into an object; text that is not valid JSON, or is valid JSON but not
// an object, yields an empty QJsonObject, because QJsonDocument::fromJson returns a null document
// and object() on that is empty.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

PrescriptionPtr makePrescription()
{
    auto patient = std::make_shared<Patient>();
    patient->id = QStringLiteral("41");
    patient->uhid = QStringLiteral("UH-2025-0041");
    patient->name = QStringLiteral("Asha Kulkarni");
    patient->age = 34;
    patient->gender = QStringLiteral("Female");
    patient->mobile = QStringLiteral("9876543210");
    patient->address = QStringLiteral("12 Lake Road, Pune");
    // The prescription holds the patient through a shared pointer, so later edits such as
    // p->patient->mobile change the same patient object the documents read.
    auto p = std::make_shared<Prescription>();
    p->id = QStringLiteral("77");
    p->prescriptionNumber = QStringLiteral("RX-1007");
    p->patient = patient;
    p->doctorName = QStringLiteral("Dr. Mira Sen");
    // 15:05 is what the documents print as "03:05 PM" and the history list shows as the local
    // entry's time.
    p->date = QDateTime(QDate(2025, 3, 7), QTime(15, 5));
    p->symptoms = {QStringLiteral("Headache"), QStringLiteral("Acidity")};
    // The fourth number of each medicine is its day count: the WhatsApp lines render it as "for
    // 7d" and "for 5d", and the PDF as "7 days".
    p->medicines = {{QStringLiteral("Nux Vomica"), QStringLiteral("30C"), QStringLiteral("4 pills twice a day"), 7, 15},
                    {QStringLiteral("Bryonia"), QStringLiteral("200C"), QStringLiteral("2 pills at night"), 5, 20}};
    // Rendered with two decimals: "₹1234.50" in the WhatsApp message and "INR 1234.50" in the PDF.
    p->totalAmount = 1234.5;
    p->status = QStringLiteral("dispensed");
    return p;
}

// pdftotext of the whole file, or of one page.
QString pdfText(const QString &path, int page = 0)
{
    // With page 0 the whole file is converted; a positive page restricts pdftotext to that single
    // page through the same first (-f) and last (-l) page.
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The trailing "-" sends the text to standard output, which is what is read back below.
    args << path << QStringLiteral("-");
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), args);
    // If the tool is missing or hangs, the output is empty after the 30 s wait, so the test's text
    // checks fail rather than the test crashing.
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// pdfinfo's report, used for the paper size, the page count and the metadata fields.
QString pdfInfo(const QString &path)
{
    QProcess proc;
    proc.start(QStringLiteral("pdfinfo"), {path});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

int pageCount(const QString &info)
{
    // Returns -1 when no "Pages:" line exists, for example if pdfinfo could not read the file,
    // which no real page count can equal.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// pdftotext breaks lines where the layout wraps them: compare texts with single blanks.
QString squeezed(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }

// A directory service whose Downloads and Documents folders are plain fields the test sets;
// clearing downloads makes the saving code fall back to documents.
class FolderDirs : public DirectoryService
{
public:
    QString downloads, documents;
    QString temporaryDirectory() const override { return QDir::tempPath(); }
    QString documentsDirectory() const override { return documents; }
    QString downloadsDirectory() const override { return downloads; }
};

// The system's print dialog the service opened, once it shows.
QPrintDialog *visiblePrintDialog()
{
    // Polled through QTRY_VERIFY: it returns null until the print dialog is actually shown, then
    // the first visible top-level QPrintDialog.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// Every PDF this class writes goes into the one temporary folder `dir`, which lives as long as the
// test object and is removed with it.
class PrescriptionDocumentsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Builds the PDF bytes and writes them under `name` in the temporary folder; it returns an
    // empty path when building fails (the error is logged) or the file cannot be opened, so
    // callers test the path with isEmpty before reading it.
    QString writePdf(const Prescription &p, const DocumentValues &v, const QString &name)
    {
        // The build result carries optional bytes and an error text; bytes are absent on failure.
        const auto result = PrescriptionPdf::build(p, v);
        if (!result.bytes) {
            qWarning() << result.error;
            return {};
        }
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(*result.bytes);
        // Kept for a look (pdftoppm) when screenshots are asked for.
        if (const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR"); !shots.isEmpty()) {
            // The screenshot folder is created on demand when the environment variable names one.
            QDir().mkpath(shots);
            // QFile::copy does not overwrite an existing file, so the earlier copy from a previous
            // run is removed first.
            QFile::remove(QDir(shots).filePath(name));
            QFile::copy(path, QDir(shots).filePath(name));
        }
        return path;
    }

    // The five document values in the order the constructor takes them: the case record (empty
    // unless given), clinic name, clinic address, degree line and registration line; the PDF tests
    // find the address and registration text from here in the printed page.
    static DocumentValues values(const QJsonObject &caseRecord = {})
    {
        return {caseRecord, QStringLiteral("Fernwick Clinic"), QStringLiteral("Pune, Maharashtra"),
                QStringLiteral("B.H.M.S. (Homeopathist)"), QStringLiteral("Reg. No.: MH-4411")};
    }

private slots:
    // Runs once before all tests: the shared folder must exist and the document fonts must be
    // registered before any PDF is built, since the emoji and layout-width tests depend on those
    // faces.
    void initTestCase()
    {
        // Every PDF this class writes goes into this folder, so an invalid one would make every
        // later write fail.
        QVERIFY(dir.isValid());
        QVERIFY(DocumentFonts::ensureLoaded());
    }

    // ---- header values ----

    void clinicName_data()
    {
        // An invalid QVariant stands for a prescription with no clinic name of its own, kept apart
        // from an empty string, which the last rows show is treated the same way.
        QTest::addColumn<QVariant>("own"); // QString, or invalid for none
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        // The prescription's own name, trimmed, wins outright while it is anything other than
        // "main branch".
        QTest::newRow("own name trimmed") << QVariant(QStringLiteral("  Ashdown Clinic ")) << "[]" << "Fernwick" << "Ashdown Clinic";
        QTest::newRow("own main branch, no history: kept, trimmed")
            << QVariant(QStringLiteral("  Main Branch ")) << "[]" << "Fernwick" << "Main Branch";
        // An own name of "main branch" in any case looks for the history entry of this
        // prescription, matched case-insensitively on the number ("rx-1007" matches RX-1007), and
        // takes that entry's clinic name.
        QTest::newRow("own main branch, matching entry names another")
            << QVariant(QStringLiteral("main branch"))
            << R"([{"prescription_number":"rx-1007","clinic_name":"Kothrud Clinic"}])" << "Fernwick" << "Kothrud Clinic";
        // Entries for other prescription numbers do not replace an own "main branch" name, which
        // is then returned as written.
        QTest::newRow("own main branch wins over other prescriptions' names")
            << QVariant(QStringLiteral("MAIN BRANCH")) << R"([{"prescription_number":"RX-1","clinic_name":"Kothrud"}])"
            << "Fernwick" << "MAIN BRANCH";
        // An entry with no number is matched on its id 77; its null clinic_name falls through to
        // the clinicName field.
        QTest::newRow("matching entry: clinicName when clinic_name is null")
            << none << R"([{"id":77,"clinic_name":null,"clinicName":"Baner Clinic"}])" << "Fernwick" << "Baner Clinic";
        // With no own name, entries whose name is "main branch" are skipped and the next entry's
        // name is taken, here the second entry's clinicName.
        QTest::newRow("no own name: any entry's name")
            << none << R"([{"prescription_number":"RX-1","clinic_name":"main branch"},{"prescription_number":"RX-2","clinicName":"Aundh"}])"
            << "Fernwick" << "Aundh";
        QTest::newRow("no own name, no history: the branch") << none << "[]" << "Fernwick" << "Fernwick";
        // A branch of "main branch" in capitals counts as no branch, so the fixed fallback name is
        // returned.
        QTest::newRow("branch main branch in capitals: fallback") << none << "[]" << "MAIN BRANCH" << "Velmora Zerudarazu Zeride";
        // An empty own name and an empty branch give the same fallback as having none at all.
        QTest::newRow("empty own name counts as none") << QVariant(QString()) << "[]" << "" << "Velmora Zerudarazu Zeride";
        // A numeric clinic_name is turned into its text, 42 into "42".
        QTest::newRow("numeric clinic name by its text form") << none << R"([{"clinic_name":42}])" << "" << "42";
    }

    void clinicName()
    {
        QFETCH(QVariant, own);
        QFETCH(QString, history);
        QFETCH(QString, branch);
        QFETCH(QString, expected);
        auto p = makePrescription();
        // Only a valid variant sets the field, so the "none" rows keep the prescription's default
        // clinic name.
        if (own.isValid())
            p->clinicName = own.toString();
        QList<HistoryVisit> entries;
        // Each history element becomes a HistoryVisit through Json::visit; "[]" gives no entries.
        for (const QJsonValue &v : QJsonDocument::fromJson(history.toUtf8()).array())
            entries << Json::visit(v.toObject());
        QCOMPARE(DocumentRules::clinicName(*p, entries, branch), expected);
    }

    void headerLines()
    {
        // The sample prescription sets no degree or registration number, yet the degree line comes
        // back filled and the registration line shows its label with a dash.
        auto p = makePrescription();
        QCOMPARE(DocumentRules::degreeLine(*p), QStringLiteral("B.H.M.S. (Homeopathist)"));
        QCOMPARE(DocumentRules::registrationLine(*p), QStringLiteral("Reg. No.: —"));
        // Setting an empty string makes the degree present but empty, and that empty value is kept
        // instead of falling back.
        p->doctorDegree = QString();
        p->doctorRegNo = QStringLiteral("MH-4411");
        QCOMPARE(DocumentRules::degreeLine(*p), QString()); // present but empty stays empty
        // A given registration number is returned as is, without the "Reg. No.:" label the absent
        // case shows.
        QCOMPARE(DocumentRules::registrationLine(*p), QStringLiteral("MH-4411"));
        // Only an empty address falls back to the default address; a blank-only one is returned
        // untouched, as the next line checks.
        QCOMPARE(DocumentRules::clinicAddress(QString()), QStringLiteral("Pune, Maharashtra"));
        QCOMPARE(DocumentRules::clinicAddress(QStringLiteral("   ")), QStringLiteral("   "));
    }

    // ---- the case record picked from history ----

    void caseRecordFromHistory()
    {
        // The prescription's own case record is used only when no matching history entry carries a
        // usable one.
        auto p = makePrescription();
        p->proforma = json(R"({"diagnosis":"own"})");
        const QList<HistoryVisit> history = Json::visits({
            json(R"({"prescription_number":"RX-9","proforma":{"diagnosis":"other visit"}})"),
            json(R"({"prescription_number":" rx-1007 ","proforma":{}})"),  // matches, but empty: passed over
            json(R"({"prescription_number":"RX-1007","proforma":"text"})"), // not a map
            json(R"({"prescription_number":"","id":" 77 ","proforma":{"vitals":{"bp":"120/80"}}})"),
        });
        QCOMPARE(DocumentRules::caseRecord(*p, history), json(R"({"vitals":{"bp":"120/80"}})"));
        // With the fourth entry cut off nothing in history qualifies, so the prescription's own
        // record is returned.
        QCOMPARE(DocumentRules::caseRecord(*p, history.mid(0, 3)), json(R"({"diagnosis":"own"})"));
        p->proforma = QJsonObject{};
        // No own record and no history give an empty record, not an error.
        QVERIFY(DocumentRules::caseRecord(*p, {}).isEmpty());
    }

    void caseRecordShapes()
    {
        // Lookups read the group first; a null in the group falls through to the top-level key,
        // while an empty string in the group is a value and is returned; a group that is not a map
        // is ignored in favour of top-level keys.
        const CaseRecord grouped(json(R"({"vitals":{"pulse":72,"bp":null,"weight":""},"bp":"130/85","weight":"60",
                                           "physical_generals":"not a map","thirst":"high"})"));
        QCOMPARE(grouped.grouped(CaseRecord::vitals, QStringLiteral("pulse")), QStringLiteral("72"));
        // The group's bp is null, so the top-level "130/85" is used.
        QCOMPARE(grouped.grouped(CaseRecord::vitals, QStringLiteral("bp")), QStringLiteral("130/85")); // null: top level
        QCOMPARE(grouped.grouped(CaseRecord::vitals, QStringLiteral("weight")), QString());           // empty is a value
        // physical_generals is a string, not a map, so thirst is read from the top level.
        QCOMPARE(grouped.grouped(CaseRecord::physicalGenerals, QStringLiteral("thirst")), QStringLiteral("high"));
        QVERIFY(!grouped.inGroupOrNull(CaseRecord::vitals, QStringLiteral("bp")));
        // A record with no vitals group reads the key from the top level, and a number comes back
        // as text, 98.6 as "98.6".
        QCOMPARE(CaseRecord(json(R"({"temperature":98.6})")).grouped(CaseRecord::vitals, QStringLiteral("temperature")),
                 QStringLiteral("98.6"));
    }

    // ---- the history panel's list ----

    void historyMergeAndOrder()
    {
        // The local prescriptions' time; the server entries below are placed relative to it in
        // seconds.
        const QDateTime written(QDate(2025, 3, 7), QTime(15, 5, 0));
        // A locally held prescription with the given number, notes and patient, all written at the
        // same moment.
        auto held = [&](const QString &number, const QString &notes, const QString &patientId = QStringLiteral("41")) {
            auto p = makePrescription();
            p->prescriptionNumber = number;
            p->notes = notes;
            p->patient->id = patientId;
            p->date = written;
            return p;
        };
        // Server dates as "yyyy-MM-dd HH:mm:ss" text, offset from the local prescription by the
        // given seconds.
        auto at = [&](int secs) { return written.addSecs(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        // A server entry with number and date; notes are added only when passed, so the null
        // default means no notes key at all.
        auto server = [](const QString &number, const QString &date, const char *notes = nullptr) {
            QJsonObject o{{QStringLiteral("prescription_number"), number}, {QStringLiteral("date"), date}};
            if (notes)
                o.insert(QStringLiteral("notes"), QString::fromUtf8(notes));
            return Json::visit(o);
        };
        // Lists the entries' prescription numbers in their final order, an empty string for a
        // missing number.
        auto numbers = [](const QList<VisitHistory::Entry> &list) {
            QStringList out;
            for (const auto &e : list)
                out << e.visit.prescriptionNumber.value_or(QString());
            return out;
        };
        // A fixed "now" thirty days on, so relative day and month texts do not depend on the
        // clock.
        const QDateTime now = written.addDays(30);
        // 4:59 away is the same visit; 5:00 is not.
        QCOMPARE(numbers(VisitHistory::merged({server("S1", at(299))}, {held("L1", "")}, "41", now)), QStringList{"S1"});
        QCOMPARE(numbers(VisitHistory::merged({server("S1", at(-300))}, {held("L1", "")}, "41", now)), (QStringList{"L1", "S1"}));
        // Same day, hours apart: equal trimmed notes are the same visit, other notes or none are not.
        QCOMPARE(numbers(VisitHistory::merged({server("S1", at(-7200), " review ")}, {held("L1", "review")}, "41", now)),
                 QStringList{"S1"});
        QCOMPARE(numbers(VisitHistory::merged({server("S1", at(-7200), "other")}, {held("L1", "review")}, "41", now)),
                 (QStringList{"L1", "S1"}));
        // A server date with no time part is not taken as the same visit as the 15:05 local entry.
        QCOMPARE(numbers(VisitHistory::merged({server("S1", QStringLiteral("2025-03-07"))}, {held("L1", "")}, "41", now)),
                 (QStringList{"L1", "S1"}));
        // Newest first; a date that does not read sorts to the top; other patients stay out.
        const auto list = VisitHistory::merged({server("OLD", "2024-01-02"), server("BAD", "02/01/2024"), server("NEW", "2025-03-08T10:00:00Z")},
                                               {held("L1", ""), held("X", "", QStringLiteral("99"))}, "41", now);
        // "BAD" has a date that does not parse and goes first; the rest sort newest first: 8 March
        // 2025, the local 7 March, then January 2024.
        QCOMPARE(numbers(list), (QStringList{"BAD", "NEW", "L1", "OLD"}));
        // The unreadable date's day text comes from "now" instead.
        QCOMPARE(VisitHistory::day(list[0], now), Format::enUs(now, QStringLiteral("dd")));
        QCOMPARE(VisitHistory::month(list[3], now), QStringLiteral("Jan"));
        // The local entry is turned into history form with its date and time written out, as the
        // 15:05 becomes "03:05 PM".
        QCOMPARE(list[2].visit.date, std::optional<QString>("07 Mar 2025"));
        QCOMPARE(list[2].visit.time, std::optional<QString>("03:05 PM"));
        // A local entry with no clinic name shows "Main Branch".
        QCOMPARE(VisitHistory::clinic(list[2].visit), QStringLiteral("Main Branch"));
        // The current-visit check trims and ignores case, so " rx-1007 " matches RX-1007.
        QVERIFY(VisitHistory::isCurrent({server(" rx-1007 ", "")}, QStringLiteral("RX-1007")));
        // An empty current number matches nothing, not even an entry that has no number.
        QVERIFY(!VisitHistory::isCurrent({HistoryVisit{}}, QString()));
    }

    void historyRowTexts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("clinic");
        QTest::addColumn<QString>("medicines");
        // "Dr." is prefixed to a bare name; clinic_name is trimmed and beats clinicName; medicine
        // names are joined with ", ", skipping empty or missing names.
        QTest::newRow("bare name, clinic_name")
            << R"({"doctor":"Mira Sen","clinic_name":" Baner ","clinicName":"X","medicines_list":[{"name":"A"},{"name":""},{"potency":"30"},{"name":"B"}]})"
            << "Consulted by Dr. Mira Sen" << "Baner" << "A, B";
        // A name already starting "Dr." gets a space after the title instead of a second prefix; a
        // blank clinic_name hides clinicName and the branch is used; a medicines string is shown
        // as is.
        QTest::newRow("titled, blank clinic_name hides clinicName")
            << R"({"doctor":"Dr.Sen","clinic_name":"  ","clinicName":"X","branch":"Aundh","medicines":"Nux"})"
            << "Consulted by Dr. Sen" << "Aundh" << "Nux";
        // Only the exact "Dr." title is recognised, so a lower-case "dr." still gets the prefix;
        // an empty list gives the no-medicines text.
        QTest::newRow("lower-case title kept, clinicName, nothing prescribed")
            << R"({"doctor":"dr. sen","clinicName":"Kothrud","medicines_list":[]})" << "Consulted by Dr. dr. sen" << "Kothrud"
            << "No medicines prescribed";
        // An empty entry falls back everywhere: "Unknown" doctor, "Main Branch" and no medicines.
        QTest::newRow("nothing") << "{}" << "Consulted by Dr. Unknown" << "Main Branch" << "No medicines prescribed";
    }

    void historyRowTexts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, doctor);
        QFETCH(QString, clinic);
        QFETCH(QString, medicines);
        const HistoryVisit visit = Json::visit(json(entry.toUtf8().constData()));
        // The doctor line takes a list of visits; here it is given one.
        QCOMPARE(VisitHistory::doctorLine({visit}), doctor);
        QCOMPARE(VisitHistory::clinic(visit), clinic);
        QCOMPARE(VisitHistory::medicinesLine(visit), medicines);
    }

    void detailValues()
    {
        // Absent notes and advice show "—", a case record that is not a map gives an empty record,
        // and mixed symptoms come out as text, 7 as "7".
        auto d = VisitHistory::details(Json::visit(json(R"({"date":"2025-03-07","doctor":"Mira Sen","proforma":"flat text","symptoms":["a",7]})")));
        QCOMPARE(d.dateText, QStringLiteral("2025-03-07"));
        QCOMPARE(d.doctor, QStringLiteral("Mira Sen"));
        QCOMPARE(d.notes, QStringLiteral("—"));
        QCOMPARE(d.advice, QStringLiteral("—"));
        QCOMPARE(d.clinic, QStringLiteral("Main Branch"));
        QCOMPARE(d.symptoms, (QStringList{"a", "7"}));
        QVERIFY(d.caseRecord.isEmpty());
        // A formatted_date beats the raw date, a missing doctor becomes "Dr. Unknown", and a
        // numeric prescription number is turned into text.
        d = VisitHistory::details(Json::visit(json(R"({"formatted_date":"07 Mar 2025, 03:05 PM","date":"x","prescription_number":12})")));
        QCOMPARE(d.dateText, QStringLiteral("07 Mar 2025, 03:05 PM"));
        QCOMPARE(d.doctor, QStringLiteral("Dr. Unknown"));
        QCOMPARE(d.number, QStringLiteral("12"));
    }

    // ---- WhatsApp ----

    void whatsAppText_data()
    {
        QTest::addColumn<QString>("caseRecord");
        QTest::addColumn<bool>("withMedicines");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("expected");
        // The clinic name is upper-cased in the heading; age and gender read "34 Yrs / Female" and
        // only the date, without time, is shown.
        const QString head = QStringLiteral("📋 *FERNWICK CLINIC - OPD CASE RECORD & RX*\n"
                                            "*Prescription #:* RX-1007\n"
                                            "*Patient:* Asha Kulkarni (UHID: UH-2025-0041)\n"
                                            "*Age/Sex:* 34 Yrs / Female\n"
                                            "*Date:* 07 Mar 2025\n\n");
        // Each medicine line is name, potency in brackets, dosage and "for Nd", where N is its day
        // count.
        const QString meds = QStringLiteral("• Nux Vomica (30C) - 4 pills twice a day for 7d\n• Bryonia (200C) - 2 pills at night for 5d\n");
        // The total always carries two decimals, 1234.5 as "1234.50".
        const QString tail = QStringLiteral("*Doctor:* Dr. Mira Sen\n*Total:* ₹1234.50\nWishing you a speedy recovery!");
        // A vitals group holding only bp still prints the whole vitals line, with "—" for the
        // missing pulse and temperature; advice adds its own line before the doctor.
        QTest::newRow("grouped vitals with bp only, advice")
            << R"({"diagnosis":"Migraine","vitals":{"bp":"120/80"}})" << true << "Less tea"
            << head + "🏥 *Diagnosis:* Migraine\n💓 *BP:* 120/80 | *Pulse:* — | *Temp:* —\n\n💊 *Prescribed Medicines:*\n" + meds
                   + "\n💡 *Advice:* Less tea\n" + tail;
        // The vitals line appears only when a vitals group exists, so a top-level bp prints none;
        // an empty diagnosis becomes "Clinical Consultation" and empty advice adds no line.
        QTest::newRow("flat record: no vitals line, no diagnosis")
            << R"({"bp":"120/80","diagnosis":""})" << true << ""
            << head + "🏥 *Diagnosis:* Clinical Consultation\n\n💊 *Prescribed Medicines:*\n" + meds + "\n" + tail;
        // Empty strings in the vitals group print empty, not as dashes, and a numeric temperature
        // prints as 98.4; no medicines leaves two blank lines under the heading.
        QTest::newRow("no medicines: two empty lines; empty pulse stays empty")
            << R"({"vitals":{"bp":"","pulse":"","temperature":98.4}})" << false << ""
            << head + "🏥 *Diagnosis:* Clinical Consultation\n💓 *BP:*  | *Pulse:*  | *Temp:* 98.4\n\n💊 *Prescribed Medicines:*\n\n\n"
                   + tail;
    }

    void whatsAppText()
    {
        QFETCH(QString, caseRecord);
        QFETCH(bool, withMedicines);
        QFETCH(QString, advice);
        QFETCH(QString, expected);
        auto p = makePrescription();
        // The no-medicines row empties the list; the other rows keep the two sample medicines.
        if (!withMedicines)
            p->medicines.clear();
        p->advice = advice;
        // The clinic name is passed apart from the prescription, and the message upper-cases it in
        // the heading.
        QCOMPARE(WhatsAppSummary::text(*p, json(caseRecord.toUtf8().constData()), QStringLiteral("Fernwick Clinic")), expected);
    }

    void whatsAppLink()
    {
        auto p = makePrescription();
        // A whole total is still written with two decimals: "450.00" in the link's end.
        p->totalAmount = 450;
        // Only digits of the mobile are used in the link; the plus sign, blank and hyphen are
        // dropped.
        p->patient->mobile = QStringLiteral("+91 98765-43210");
        // The link is optional: there is none when the mobile has no digits; the "&" in the clinic
        // name is percent-encoded so it cannot split the query.
        const auto link = WhatsAppSummary::link(*p, {}, QStringLiteral("A&B"));
        QVERIFY(link);
        QVERIFY2(link->startsWith(QStringLiteral("https://wa.me/91919876543210?text=%F0%9F%93%8B%20*A%26B%20-%20OPD%20CASE%20RECORD%20%26%20RX*%0A"
                                                 "*Prescription%20%23%3A*%20RX-1007")),
                 qPrintable(*link));
        QVERIFY(link->contains(QStringLiteral("(UHID%3A%20UH-2025-0041)")));
        QVERIFY(link->endsWith(QStringLiteral("*Total%3A*%20%E2%82%B9450.00%0AWishing%20you%20a%20speedy%20recovery!")));
        // encodeComponent leaves letters, digits and - _ . ! ~ * ' ( ) as they are, the same set
        // JavaScript's encodeURIComponent keeps, and percent-encodes blank, #, /, :, | and &.
        QCOMPARE(ChatLinks::encodeComponent(QStringLiteral("a-b_c.d!e~f*g'h(i)j #/:|&")),
                 QStringLiteral("a-b_c.d!e~f*g'h(i)j%20%23%2F%3A%7C%26"));
        // A mobile of only a blank and a hyphen has no digits, so no link is made.
        p->patient->mobile = QStringLiteral(" - ");
        QVERIFY(!WhatsAppSummary::link(*p, {}, QStringLiteral("A")));
        // The telephone link keeps only the digits, dropping the blank.
        QCOMPARE(ChatLinks::telephone(QStringLiteral("98765 43210")), std::optional<QString>(QStringLiteral("tel:9876543210")));
        // The environment variable replaces the chat base address; the ten-digit number gets a 91
        // in front.
        qputenv("HALVENOR_WHATSAPP_CHAT_URL", "https://chat.example.test/");
        QCOMPARE(ChatLinks::whatsApp(QStringLiteral("9876543210")), std::optional<QString>(QStringLiteral("https://chat.example.test/919876543210")));
        // Unset again so later tests build links from the default base.
        qunsetenv("HALVENOR_WHATSAPP_CHAT_URL");
    }

    // ---- file names ----

    void fileNames_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        // A name made of the kept characters passes unchanged between the "Prescription_" prefix
        // and the ".pdf" suffix.
        QTest::newRow("plain") << "RX-1007" << "Prescription_RX-1007.pdf";
        // Only ASCII letters, digits, "-", "_" and "." survive, so slashes and blanks go and
        // "../../etc/RX 7" becomes "....etcRX7", which holds no path separator.
        QTest::newRow("path parts dropped") << "../../etc/RX 7" << "Prescription_....etcRX7.pdf";
        // "#", "/" and the non-ASCII characters are dropped: "RX#१२/ä_v1.2" keeps only "RX_v1.2".
        QTest::newRow("non-ASCII and specials dropped") << "RX#१२/ä_v1.2" << "Prescription_RX_v1.2.pdf";
        // An empty number still yields a name, "Prescription_.pdf".
        QTest::newRow("empty") << "" << "Prescription_.pdf";
    }

    void fileNames()
    {
        QFETCH(QString, number);
        QFETCH(QString, file);
        QCOMPARE(PrescriptionPdf::fileName(number), file);
        // The print job name is the unsanitised number behind the prefix, unlike the file name.
        QCOMPARE(PrescriptionPdf::jobName(number), QStringLiteral("Prescription_") + number);
        // join returns an optional path inside the folder; a safe file name is always placed under
        // it.
        QVERIFY(FilePaths::join(QStringLiteral("/tmp/x"), file)->startsWith(QStringLiteral("/tmp/x/")));
        // A name of ".." is refused, giving no path.
        QVERIFY(!FilePaths::join(QStringLiteral("/tmp"), QStringLiteral("..")));
        // A name with a slash is refused too, so a file can only go directly in the folder.
        QVERIFY(!FilePaths::join(QStringLiteral("/tmp"), QStringLiteral("a/b")));
    }

    // ---- saving ----

    void savesToDownloadsElseDocuments()
    {
        FolderDirs dirs;
        dirs.downloads = dir.filePath(QStringLiteral("Downloads"));
        dirs.documents = dir.filePath(QStringLiteral("Documents"));
        // Saving writes the bytes into Downloads, creating the folder, and returns the full path.
        auto saved = DocumentSaving::toDownloads("first", &dirs, QStringLiteral("Prescription_RX-1.pdf"));
        QCOMPARE(saved.path, std::optional<QString>(dirs.downloads + QStringLiteral("/Prescription_RX-1.pdf")));
        // A second save under the same name replaces the first file's content.
        saved = DocumentSaving::toDownloads("second", &dirs, QStringLiteral("Prescription_RX-1.pdf"));
        QFile f(*saved.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second")); // replaced
        // With no Downloads folder the same save goes to Documents.
        dirs.downloads.clear();
        saved = DocumentSaving::toDownloads("x", &dirs, QStringLiteral("Prescription_RX-1.pdf"));
        QCOMPARE(saved.path, std::optional<QString>(dirs.documents + QStringLiteral("/Prescription_RX-1.pdf")));
    }

    // A prescription names the patient and the illness: the saved file is its owner's only,
    // also when it takes the place of an earlier one that others could read.
    void savedFileIsTheOwnersOnly()
    {
        // Permission bits as `ls -l` shows them, or -1 when the file cannot be examined.
        const auto modeOf = [](const QString &path) {
            struct stat info {};
            return stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
        };
        const QString folder = dir.filePath(QStringLiteral("Private"));
        // The folder does not exist yet; saving creates it and writes the file with owner-only
        // bits.
        const auto first = DocumentSaving::toFolder("%PDF-1.4 one", folder, QStringLiteral("Prescription_RX-7.pdf"));
        QVERIFY(first.path);
        QCOMPARE(modeOf(*first.path), 0600);
        // Opens the saved file to group and others, as an earlier file could have been.
        QCOMPARE(chmod(QFile::encodeName(*first.path).constData(), 0644), 0);
        // Saving again under the same name must narrow the bits back to 0600 while replacing the
        // content.
        const auto second = DocumentSaving::toFolder("%PDF-1.4 two", folder, QStringLiteral("Prescription_RX-7.pdf"));
        QCOMPARE(second.path, first.path);
        QCOMPARE(modeOf(*second.path), 0600);
        QFile f(*second.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 two"));
    }

    void failingFolderIsReportedWithItsReason()
    {
        // A regular file, so a folder path below it cannot be created.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FolderDirs dirs;
        // Downloads points under that file, so folder creation fails and the reason is reported
        // instead of a path.
        dirs.downloads = blocker.fileName() + QStringLiteral("/sub");
        const auto saved = DocumentSaving::toDownloads("x", &dirs, QStringLiteral("Prescription_RX-1.pdf"));
        QVERIFY(!saved.path);
        QVERIFY2(saved.error.contains(QStringLiteral("cannot be created")), qPrintable(saved.error));

        // A folder standing where the file should go cannot be replaced by the file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/a.pdf")));
        // The target a.pdf is a folder, so writing fails with "Cannot write " and the folder is
        // left in place.
        const auto denied = DocumentSaving::toFolder("x", dir.filePath(QStringLiteral("taken")), QStringLiteral("a.pdf"));
        QVERIFY(!denied.path);
        QVERIFY2(denied.error.startsWith(QStringLiteral("Cannot write ")), qPrintable(denied.error));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken/a.pdf"))).isDir());
        // With no directory service there is no folder to save to, and no path comes back.
        QVERIFY(!DocumentSaving::toDownloads("x", nullptr, QStringLiteral("a.pdf")).path);
    }

    // ---- the PDF ----

    void pdfFullRecord()
    {
        auto p = makePrescription();
        p->advice = QStringLiteral("Avoid coffee");
        p->notes = QStringLiteral("Review in 7 days");
        // opd_reg_no 0 still prints as "0"; unit and diagnosis are trimmed; a blank assessment
        // keeps its label; a weight of blanks prints only the dash; the group's empty religion
        // wins over the top-level one.
        const QJsonObject grouped = json(R"({"opd_reg_no":0,"unit":" 3 ","diagnosis":" Migraine ","assessment":"  ",
            "patient_details":{"guardian_name":"R. Kulkarni","email":"asha@example.test","religion":""},
            "religion":"ignored","marital_status":"Married",
            "vitals":{"pulse":72,"temperature":98.6,"weight":"   "},"bp":"120/80",
            "physical_generals":{"thirst":"Thirstless"},"sleep":"Sound",
            "presenting_complaints":"Throbbing headache","mental_symptoms":"   "})");
        const QString path = writePdf(*p, values(grouped), QStringLiteral("full.pdf"));
        QVERIFY(!path.isEmpty());

        // pdfinfo's report gives paper size, page count and metadata for the checks below.
        const QString info = pdfInfo(path);
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        // The full record fits on exactly one A4 page.
        QCOMPARE(pageCount(info), 1);
        // No Title, Author, Subject or Keywords field may carry text, so none of the patient's
        // data is left in the file's metadata.
        QVERIFY2(!info.contains(QRegularExpression(QStringLiteral("^(Title|Author|Subject|Keywords):[ \\t]*\\S"),
                                                   QRegularExpression::MultilineOption)),
                 qPrintable(info));
        // Whitespace squeezed to single blanks, so expected phrases match however pdftotext
        // wrapped them.
        const QString t = squeezed(pdfText(path));
        // Each phrase must appear somewhere in the page text; order is not checked here.
        const QStringList expected{
            "FERNWICK CLINIC", "Pune, Maharashtra", "Helpline: +91 20 4000 1234 | Email: support@sorvanehub.in", "Dr. Mira Sen",
            "Reg. No.: MH-4411", "HOMOEOPATHIC OPD CASE RECORD PROFORMA & PRESCRIPTION", "STATUS: DISPENSED", "RX #: RX-1007",
            "DATE: 07 Mar 2025, 03:05 PM", "OPD REG NO: 0", "UNIT: 3", "I. PATIENT DEMOGRAPHICS & SOCIAL RECORD", "AGE / GENDER",
            "34 Yrs / Female", "R. Kulkarni", "Married", "asha@example.test", "12 Lake Road, Pune",
            "II. VITALS & GENERAL PHYSICAL EXAMINATION", "120/80 mmHg", "72 bpm", "98.6 F", "PULSE RATE", "BODY WEIGHT",
            "CLINICAL DIAGNOSIS: Migraine", "Assessment:", "Presenting Complaints: Throbbing headache", "Past Medical History: —",
            "Mental Symptoms / Mind: —", "V. HOMOEOPATHIC PHYSICAL GENERALS (REPERTORY GENERALS)", "Thirst: Thirstless",
            "Sleep Pattern: Sound", "Dreams: —", "VI. DIAGNOSED SYMPTOMS & PRESENTING SIGNS", "Headache • Acidity",
            "VII. PRESCRIBED HOMOEOPATHIC MEDICINES (Rx)", "DOSAGE / INSTRUCTIONS", "Nux Vomica", "4 pills twice a day",
            "7 days", "VIII. DOCTOR ADVICE, DIET REGIMEN & NOTES", "Dietary Regimen & Advice: Avoid coffee",
            "Clinical Notes & Follow-up: Review in 7 days", "TOTAL AMOUNT:", "INR 1234.50", "Authorized Doctor Signature",
            "Digitally generated OPD Case Record & Prescription."};
        for (const QString &e : expected)
            QVERIFY2(t.contains(e), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(e, t)));
        QVERIFY(!t.contains(QStringLiteral("ignored")));     // the group's empty religion wins over the top level
        QVERIFY(!t.contains(QStringLiteral("kg")));          // a weight of blanks prints only the dash
        // Amounts in the PDF are written "INR", never with the rupee sign.
        QVERIFY(!t.contains(QStringLiteral("₹")));
    }

    // A name or symptom that overrides its direction turns nothing printed beside it, in the
    // PDF or in the WhatsApp message; a control character in a complaint is not printed.
    void outsideTextCannotTurnItsLine()
    {
        auto p = makePrescription();
        // The fixture's names and numbers carry direction-override characters; the checks require
        // the text around them to read in order.
        p->patient->name = Harness::overrideName;
        p->patient->mobile = Harness::overrideMobile;
        p->patient->uhid = Harness::overrideUhid;
        // The first symptom starts with U+202E, the right-to-left override; the second, with its
        // digits and "F", must still print as written.
        p->symptoms = {QStringLiteral("\u202Eburning pain"), QStringLiteral("Fever 103 F")};
        // A BEL control character in the complaint must be dropped, leaving "Throbbing headache";
        // the unit also starts with an override.
        const QJsonObject record{{"presenting_complaints", "Throbbing\u0007 headache"}, {"unit", "\u202E3"}};
        const QString path = writePdf(*p, values(record), QStringLiteral("overriding-name.pdf"));
        QVERIFY(!path.isEmpty());
        const QString t = squeezed(pdfText(path));
        // Each phrase must appear in reading order in the squeezed text, so the override has not
        // reversed the neighbouring labels and values.
        for (const QString &e : {QStringLiteral("OPD REG NO: ") + Harness::overrideUhid, Harness::overrideMobile, QStringLiteral("Fever 103 F"),
                                 QStringLiteral("RX #: RX-1007"), QStringLiteral("Presenting Complaints: Throbbing headache")})
            QVERIFY2(t.contains(e), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(e, t)));

        const QString message = WhatsAppSummary::text(*p, record, QStringLiteral("Fernwick Clinic"));
        // The patient line is the third line (index 2) of the message.
        const QString patientLine = message.section(QLatin1Char('\n'), 2, 2);
        // The fixture checks that the line's pieces are shown in the given order in the
        // application font; an empty answer means they are.
        const QString why = Harness::readingOrderProblem(Harness::ShownText{patientLine, QApplication::font()},
                                                         {"*Patient:*", "(UHID:", Harness::overrideUhid, ")"});
        // A non-empty answer carries the reason, printed with the failure.
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Emoji in a name or a symptom print from the embedded emoji face, not as a gap.
    void pdfPrintsEmoji()
    {
        auto p = makePrescription();
        p->patient->name = QStringLiteral("Asha 😊 Kulkarni");
        p->symptoms = {QStringLiteral("Headache"), QStringLiteral("Acidity 🔥")};
        const QString path = writePdf(*p, values(QJsonObject()), QStringLiteral("emoji.pdf"));
        QVERIFY(!path.isEmpty());
        // pdffonts lists the faces embedded in the file, the only way left to tell the emoji were
        // drawn.
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {path});
        fonts.waitForFinished(30000);
        const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
        // Qt embeds a face only with the glyphs drawn from it. (pdftotext cannot read the
        // emoji back, so the face is what is checked.)
        QVERIFY2(listed.contains(QStringLiteral("NotoEmoji")), qPrintable(listed));
        // The text around each emoji must still read back whole.
        const QString t = squeezed(pdfText(path));
        for (const char *word : {"Asha", "Kulkarni", "Acidity"})
            QVERIFY2(t.contains(QString::fromLatin1(word)), word);
    }

    // A very long name wraps in its own cell; the headings and values beside it keep their
    // words whole, a name of one endless word included.
    void pdfLongNameKeepsTheOtherCellsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QString words;
        // Words of 8 to 14 letters, prefixes of the 19-character pattern of lengths 8 + i % 7,
        // each followed by a blank, until at least 100 characters are collected.
        for (int i = 0; words.size() < 100; ++i)
            words += QStringLiteral("Venkatasubramanian ").left(8 + i % 7) + QLatin1Char(' ');
        // Cut to exactly 100 characters, so the last word may be partial.
        QTest::newRow("100 characters in words") << words.trimmed().left(100);
        // One word of 100 letters has no break point, so the layout has to break it inside the
        // word.
        QTest::newRow("one word of 100 characters") << QString(100, QLatin1Char('W'));
    }
    void pdfLongNameKeepsTheOtherCellsWhole()
    {
        QFETCH(QString, name);
        auto p = makePrescription();
        p->patient->name = name;
        // Fills every demographic cell, so each heading and value beside the long name is checked
        // whole.
        const QJsonObject record = json(R"({"occupation":"Schoolteacher","nationality":"Indian","marital_status":"Married",
            "education":"Postgraduate","socio_economic":"Middle","religion":"Hindu","guardian_name":"R. Kulkarni"})");
        const QString path = writePdf(*p, values(record), QStringLiteral("long-name.pdf"));
        QVERIFY(!path.isEmpty());
        const QString t = squeezed(pdfText(path));
        // Each heading and value must read back unbroken, showing the long name's wrapping did not
        // squeeze neighbouring cells into splitting their words.
        for (const char *whole : {"AGE / GENDER", "MARITAL STATUS", "OCCUPATION", "EDUCATION", "SOCIO-ECONOMIC", "NATIONALITY",
                                  "RELIGION", "GUARDIAN", "34 Yrs / Female", "9876543210", "Schoolteacher", "Postgraduate",
                                  "R. Kulkarni", "12 Lake Road, Pune"})
            QVERIFY2(t.contains(QString::fromLatin1(whole)), qPrintable(QStringLiteral("\"%1\" broken in:\n%2").arg(whole, t)));
        // The name is all there, over several lines of its own cell.
        QString nameRead = t;
        // Blanks are removed on both sides because wrapping splits the name over lines, which
        // squeezing turned into blanks, even inside the single long word.
        nameRead.remove(QLatin1Char(' '));
        QString wanted = name;
        wanted.remove(QLatin1Char(' '));
        QVERIFY2(nameRead.contains(wanted), qPrintable(t));
    }

    // The table's rule at the engine: a column keeps its widest word while a neighbour's
    // long text can wrap; when the words alone do not fit, the widest gives way.
    void tableColumnsKeepTheirWidestWord()
    {
        using namespace PageFlow;
        // The same 8 pt document face the PDF uses.
        const Style s{font(DocumentFonts::pdf, 8), Qt::black};
        // The height of one word laid out in a width that never wraps it, that is one line.
        const auto oneLine = text(QStringLiteral("NATIONALITY"), s)->height(1000);
        const QString longText = QStringLiteral("Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                                                "incididunt ut labore et dolore magna aliqua");
        // 5 pt on the left and right of each cell: 10 per cell, 20 for the two cells of the row,
        // as subtracted below.
        TableStyle plain;
        plain.cellPadding = QMarginsF(5, 0, 5, 0);
        // Run with ordinary words and with one unbreakable run of 120 W, which is wider than the
        // table and must itself give way.
        for (const QString &wide : {longText, QString(120, QLatin1Char('W'))}) {
            // The right cell stacks three one-word lines: each would take two if its word broke.
            auto words = column({text(QStringLiteral("NATIONALITY"), s), text(QStringLiteral("OCCUPATION"), s),
                                 text(QStringLiteral("SOCIO-ECONOMIC"), s)});
            // A table with no header row and a single row: the wide text left, the three stacked
            // words right.
            const BlockPtr t = table(std::nullopt, {TableRow{{text(wide, s), words}}}, plain);
            const qreal width = 300;
            // The wide text's height when it gets everything the right column's widest word and
            // the 20 pt padding leave over.
            const qreal wideHeight = text(wide, s)->height(width - words->leastWidth() - 20);
            // The row may be no taller than the larger of three single lines and that wrapped
            // text; a broken word on the right would add lines and exceed it. The 0.01 absorbs
            // rounding.
            QVERIFY2(t->height(width) <= std::max(3 * oneLine, wideHeight) + 0.01,
                     qPrintable(QStringLiteral("%1 > %2").arg(t->height(width)).arg(std::max(3 * oneLine, wideHeight))));
        }
    }

    void pdfEmptyRecord()
    {
        auto p = makePrescription();
        p->symptoms.clear();
        p->medicines.clear();
        p->totalAmount = 0;
        p->status.clear();
        p->patient->address.clear();
        // Only the prescription's own empty address counts, so the record's address must not
        // appear.
        p->shippingAddress = QString(); // present but empty: the record's address is not consulted
        // The record's address is the only case-record value given, and it is expected to stay out
        // of the page.
        const QString path = writePdf(*p, values(json(R"({"address":"from the record"})")), QStringLiteral("empty.pdf"));
        const QString t = squeezed(pdfText(path));
        // The OPD number falls back to the UHID, an empty status prints ACTIVE, no medicines print
        // a sentence in place of the table, and a zero total prints "INR 0.00".
        for (const char *e : {"OPD REG NO: UH-2025-0041", "UNIT: —", "STATUS: ACTIVE", "CLINICAL DIAGNOSIS: —",
                              "VII. PRESCRIBED HOMOEOPATHIC MEDICINES (Rx) No medicines prescribed.", "INR 0.00"})
            QVERIFY2(t.contains(QString::fromUtf8(e)), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(QString::fromUtf8(e), t)));
        // Sections with nothing to show, the symptoms and advice blocks, are left out entirely, as
        // is the medicine table's header.
        for (const char *absent : {"VI. DIAGNOSED", "VIII.", "Assessment:", "Mental Symptoms", "from the record", "MEDICINE NAME"})
            QVERIFY2(!t.contains(QString::fromUtf8(absent)), absent);
        // Nine demographics cells (the address among them), six vitals, ten generals, the
        // unit, the diagnosis and the four history lines.
        QCOMPARE(t.count(QStringLiteral("—")), 9 + 6 + 10 + 1 + 1 + 4);
    }

    void pdfFlatAndGroupedAgree()
    {
        // The same values given flat and grouped must yield identical page text, character for
        // character.
        auto p = makePrescription();
        const QJsonObject flat = json(R"({"guardian_name":"G","bp":"110/70","thirst":"Low","diagnosis":"D"})");
        const QJsonObject grouped = json(R"({"patient_details":{"guardian_name":"G"},"vitals":{"bp":"110/70"},
                                             "physical_generals":{"thirst":"Low"},"diagnosis":"D"})");
        // The page text of the two files is compared whole, so any difference in order or spacing
        // also fails.
        QCOMPARE(pdfText(writePdf(*p, values(flat), QStringLiteral("flat.pdf"))),
                 pdfText(writePdf(*p, values(grouped), QStringLiteral("grouped.pdf"))));
    }

    void pdfLongTableRepeatsItsHeader()
    {
        auto p = makePrescription();
        p->medicines.clear();
        // 120 medicines are far more than one page holds, so the table must continue over several
        // pages.
        for (int i = 1; i <= 120; ++i)
            p->medicines.append({QStringLiteral("Remedy %1").arg(i), QStringLiteral("30C"), QStringLiteral("2 pills"), 5, 10});
        const QString path = writePdf(*p, values(), QStringLiteral("long.pdf"));
        const int pages = pageCount(pdfInfo(path));
        // At least three pages, so the repeated header is checked on more than one continuation.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page) {
            const QString t = pdfText(path, page);
            // The first page and every page that carries table rows show the column headings
            // again.
            if (page == 1 || t.contains(QStringLiteral("Remedy ")))
                QVERIFY2(t.contains(QStringLiteral("MEDICINE NAME")) && t.contains(QStringLiteral("DOSAGE / INSTRUCTIONS")),
                         qPrintable(QStringLiteral("page %1 has no header").arg(page)));
            QCOMPARE(t.contains(QStringLiteral("FERNWICK CLINIC")), page == 1); // the document header stands once
            // No page numbers are printed on any page.
            QVERIFY(!t.contains(QRegularExpression(QStringLiteral("Page \\d"))));
        }
        // Every line printed once, in order.
        const QString all = pdfText(path);
        // Search position: each remedy must be found after the previous one, proving the order.
        int at = 0;
        for (int i = 1; i <= 120; ++i) {
            // The word boundary keeps "Remedy 1" from matching "Remedy 10" through "Remedy 120".
            const QRegularExpression line(QStringLiteral("Remedy %1\\b").arg(i));
            const auto m = line.match(all, at);
            QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("Remedy %1").arg(i)));
            at = int(m.capturedEnd());
            // No second copy after the first, so no row is printed twice at a page break.
            QVERIFY(!line.match(all, at).hasMatch());
        }
    }

    void pdfComplaintTallerThanAPageIsSplit()
    {
        auto p = makePrescription();
        QStringList words;
        // 3000 short words make one complaint taller than a whole page.
        for (int i = 0; i < 3000; ++i)
            words << QStringLiteral("w%1").arg(i);
        QJsonObject record;
        // BEGIN and END mark the text's first and last page.
        record.insert(QStringLiteral("presenting_complaints"), QStringLiteral("BEGIN ") + words.join(QLatin1Char(' ')) + QStringLiteral(" END"));
        const QString path = writePdf(*p, values(record), QStringLiteral("complaint.pdf"));
        QVERIFY(!path.isEmpty());
        const int pages = pageCount(pdfInfo(path));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Stay 0 if a marker is never found, which fails the checks that follow.
        int begin = 0, end = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString t = pdfText(path, page);
            if (t.contains(QStringLiteral("BEGIN")))
                begin = page;
            if (t.contains(QStringLiteral("END")))
                end = page;
        }
        // The complaint is split in place, starting on page 1 and not pushed to a fresh page
        // first.
        QCOMPARE(begin, 1); // it starts where it stands, not on a page of its own
        // END at least two pages after BEGIN, so the text crosses more than one break.
        QVERIFY(end > begin + 1);
        const QString all = squeezed(pdfText(path));
        QVERIFY(all.contains(QStringLiteral("w0 w1 w2")) && all.contains(QStringLiteral("w2998 w2999 END")));
        // A word from the middle appears exactly once; the blanks around it keep it whole, so text
        // is neither lost nor repeated where it is split.
        QCOMPARE(all.count(QStringLiteral(" w1900 ")), 1);
    }

    void pdfAsyncBuildMatchesSync()
    {
        auto p = makePrescription();
        // The same build run as a future; waitForFinished blocks until it ends.
        auto future = PrescriptionPdf::buildAsync(*p, values());
        future.waitForFinished();
        const auto result = future.result();
        QVERIFY(result.bytes);
        // A built file starts with the PDF header "%PDF-".
        QVERIFY(result.bytes->startsWith("%PDF-"));
    }

    void printerOfAnotherPaperGetsTheSameA4Pages()
    {
        auto p = makePrescription();
        // 60 more medicines on top of the sample's two, enough for several pages.
        for (int i = 0; i < 60; ++i)
            p->medicines.append({QStringLiteral("Remedy %1").arg(i), QStringLiteral("30C"), QStringLiteral("2 pills"), 5, 10});
        const QString pdf = writePdf(*p, values(), QStringLiteral("for-print.pdf"));
        // The document is built with the contact read from settings, then laid out once for its
        // own page size.
        const PageFlow::Document doc = PrescriptionPdf::document(*p, values(), PrescriptionPdf::Contact::fromSettings());
        const PageFlow::Layout layout = PageFlow::paginate(doc);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // The printer is set to Letter, yet the layout made above for A4 is painted onto it
        // unchanged.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        QPainter painter(&printer);
        PageFlow::paint(doc, layout, painter, printer);
        painter.end();
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        // The same number of pages as the built PDF, so the layout is not redone for the printer's
        // paper.
        QCOMPARE(pageCount(pdfInfo(printed)), pageCount(pdfInfo(pdf)));
        // The same words (poppler's reading order follows the paper).
        auto words = [](const QString &t) {
            QStringList w = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            w.sort();
            return w;
        };
        QCOMPARE(words(pdfText(printed)), words(pdfText(pdf)));
    }

    void printDialogCancelledReportsNothing()
    {
        // print takes a parent, the job name, a render callback returning an error text (empty for
        // success) and a completion callback with success, error and the output file.
        LinuxPrintingService service;
        // Each flag starts at the opposite of the expected outcome, so a callback that never runs,
        // or leaves a value, is caught.
        bool called = false, printed = true, rendered = false;
        QString error = QStringLiteral("unset");
        service.print(nullptr, QStringLiteral("Prescription_RX/1"), [&](QPrinter &) { rendered = true; return QString(); },
                      [&](bool ok, const QString &e, const QString &) {
                          called = true;
                          printed = ok;
                          error = e;
                      });
        QPrintDialog *dialog = nullptr;
        // The dialog appears after the event loop turns, so the check is retried until it is
        // visible.
        QTRY_VERIFY((dialog = visiblePrintDialog()));
        // The job name reaches the printer as given, slash included, unlike the file name.
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Prescription_RX/1"));
        // The dialog's printer is preset to A4.
        QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        dialog->reject();
        QTRY_VERIFY(called);
        // Cancelling reports failure with an empty error, and the render callback never ran.
        QVERIFY(!printed && error.isEmpty() && !rendered);
    }

    // "Print to File" in the system's dialog writes the patient's data where the user chose:
    // readable by its owner only, whatever the umask, and the caller learns where it went.
    void printToFileIsTheOwnersOnly()
    {
        // A folder of its own, separate from the class's shared one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shipping_Label_RX10065.pdf"));
        // Under umask 022 a new file would normally be 0644, so the owner-only result below is the
        // service's own doing.
        const mode_t before = ::umask(022);
        LinuxPrintingService service;
        bool printed = false;
        QString error = QStringLiteral("unset"), file;
        service.print(nullptr, QStringLiteral("Shipping_Label_RX10065"),
                      [](QPrinter &printer) {
                          QPainter painter;
                          if (!painter.begin(&printer))
                              return QStringLiteral("no painter");
                          // Any text will do; the test checks only where the output goes and its
                          // permissions.
                          painter.drawText(QPointF(100, 100), QStringLiteral("Asha Rao, 12 Lake Road, 9876543210"));
                          return painter.end() ? QString() : QStringLiteral("not taken");
                      },
                      [&](bool ok, const QString &e, const QString &f) {
                          printed = ok;
                          error = e;
                          file = f;
                      });
        QPrintDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visiblePrintDialog()));
        // "Print to File (PDF)", also where a printer is set up.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        QVERIFY(printers && printers->count() > 0);
        // The last printer entry is chosen as "Print to File (PDF)".
        printers->setCurrentIndex(printers->count() - 1);
        auto *fileField = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(fileField);
        // The output path is typed into the dialog's file-name field.
        fileField->setText(path);
        dialog->accept();
        // Waits until the completion callback has replaced the "unset" error text.
        QTRY_VERIFY(error != QStringLiteral("unset"));
        ::umask(before);
        QVERIFY2(printed && error.isEmpty(), qPrintable(error));
        // The callback reports the file the output went to.
        QCOMPARE(file, path);
        // The current user's bits are masked off, as Qt mirrors owner bits into them for the
        // owner; what remains must be exactly owner read and write, with nothing for group or
        // others.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // The toolkit's own settings (the file dialog's recent folders) are closed off too.
    void toolkitSettingsAreTheOwnersOnly()
    {
        // The same umask 022 as above, under which a fresh settings file would be readable by
        // others.
        const mode_t before = ::umask(022);
        // Called before the settings are written, so the file Qt creates is already owner-only.
        OwnerOnlyFiles::closeOffToolkitSettings();
        {
            // The "QtProject" user settings are the store Qt's own widgets use, such as the file
            // dialog's history.
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            qt.setValue(QStringLiteral("FileDialog/history"), QStringList{QStringLiteral("/home/reception/Patients")});
            // sync writes the file to disk now, before the object goes out of scope.
            qt.sync();
        }
        ::umask(before);
        // The settings file's path, read through a fresh QSettings object once the writing one is
        // gone.
        const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // ---- the engine ----

    void engineBreaks()
    {
        using namespace PageFlow;
        Document doc;
        // A 100 × 100 pt page; with 10 pt margins all round the content area is 80 × 80.
        doc.pageSize = QPageSize(QSizeF(100, 100), QPageSize::Point);
        doc.margins = QMarginsF(10, 10, 10, 10); // 80 x 80
        const Style s{font(DocumentFonts::pdf, 8), Qt::black};
        BoxStyle framed;
        framed.border = Qt::black;
        framed.borderWidth = 1;
        // With 2 pt padding on each side around a 46 pt gap, the box is about 50 pt tall.
        framed.padding = QMarginsF(2, 2, 2, 2);
        // A 50 pt box after 40 pt moves whole to page 2; a row taller than a page cannot be placed.
        doc.blocks = {gap(40), box({gap(46)}, framed), gap(10)};
        Layout l = paginate(doc);
        // The layout succeeds even though the box had to move.
        QVERIFY(l.ok());
        QCOMPARE(l.pages.size(), 2);
        // The moved box is the first item on page 2 and starts at y 0, the top of the content
        // area.
        QCOMPARE(l.pages[1].first().y, 0.0);
        // A box of 120 pt in a row cannot be split and exceeds the 80 pt page, so layout reports
        // failure.
        doc.blocks = {row({{box({gap(120)}, framed)}})};
        QVERIFY(!paginate(doc).ok());
        // A box taller than a page is split, each part framed on its own page.
        QList<BlockPtr> lines;
        // Thirty 8 pt lines are taller than an 80 pt page, so the box has to be split.
        for (int i = 0; i < 30; ++i)
            lines << text(QStringLiteral("line %1").arg(i), s);
        // The gap leaves 50 pt on page 1 for the box's first part.
        doc.blocks = {gap(30), box(lines, framed)};
        l = paginate(doc);
        QVERIFY(l.ok());
        QVERIFY(l.pages.size() >= 3);
        // Page 1 holds the gap and the first part of the box, two items, instead of pushing the
        // box onward.
        QCOMPARE(l.pages[0].size(), 2); // the first part starts right under the gap
        // A title kept with the next block moves with it.
        auto title = std::const_pointer_cast<Block>(text(QStringLiteral("Title"), s));
        title->keepWithNext = true;
        // After 65 pt the title's line still fits, but the 30 pt box does not; keepWithNext sends
        // the title to page 2 with it.
        doc.blocks = {gap(65), title, box({gap(30)}, framed)};
        l = paginate(doc);
        QCOMPARE(l.pages.size(), 2);
        // Only the gap is left on page 1.
        QCOMPARE(l.pages[0].size(), 1);
    }
};

// QTEST_MAIN creates a full QApplication here, since the print dialogs need widgets.
QTEST_MAIN(PrescriptionDocumentsTest)
#include "test_prescription_documents.moc"
