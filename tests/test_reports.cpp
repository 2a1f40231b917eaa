// The doctor's analytics and prescription archive and the admin's advanced reports: their
// records' reading rules, the archive's presets, search and pages, and the three pages
// against the local test server.

#include "ScreenHarness.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/Pager.h"
#include "kit/RowList.h"
#include "kit/SearchField.h"
#include "kit/StatTile.h"
#include "kit/TabBar.h"
#include "kit/Text.h"
#include "models/AdminReport.h"
#include "models/DoctorReport.h"
#include "models/Format.h"
#include "models/PrescriptionArchive.h"
#include "providers/ReportStores.h"
#include "screens/consultation/ConsultationScreen.h"
#include "screens/prescriptions/PrescriptionViewScreen.h"
#include "screens/reports/AdvancedReportsScreen.h"
#include "screens/reports/DatewiseReportsScreen.h"
#include "screens/reports/MyPrescriptionsScreen.h"
#include "services/WriteResult.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QJsonDocument>

using namespace Harness;
namespace Archive = PrescriptionArchive;

namespace {

// Three held patients whose ids are "1" to "3". The second and third differ only by an apostrophe
// or a blank in the name, so the search rows can tell a dropped apostrophe from a kept blank. The
// name-search test reuses these ids as prescription ids, so their numbers come out as RX-1 to
// RX-3.
const QJsonObject asha = Json::patient("1", "Asha Verma", "9876500001");
const QJsonObject obrien = Json::patient("2", "O'Brien", "9876500002");
const QJsonObject oBrien = Json::patient("3", "O Brien", "9876500003");

// Builds one order as the refresh reply carries it, numbered "RX-" plus the id, with a fixed
// amount and a shipping address. The date defaults to now, so a default order falls inside the
// Today preset. clinic_name is only added for a non-null clinic, so rows without it exercise the
// branch fallback.
QJsonObject rx(int id, const QJsonObject &patient, const QDateTime &date = QDateTime::currentDateTime(),
               const QString &status = "pending", const QJsonValue &clinic = QJsonValue::Null)
{
    QJsonObject o{{"id", id},         {"prescriptionNumber", "RX-" + QString::number(id)}, {"patient", patient},
                  {"medicines", QJsonArray{}}, {"totalAmount", 250.5}, {"status", status},
                  {"date", date.toString(Qt::ISODate)}, {"doctorName", "Dr. A"}, {"shippingAddress", "12 Long Road"}};
    if (!clinic.isNull())
        o.insert("clinic_name", clinic);
    return o;
}

// Text that does not parse gives a null QJsonDocument, whose object() is empty, so a typo in a
// fixture shows up as an empty report rather than a crash.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

// The order matters: the refresh reply must be served before sign-in, and the explicit refresh
// loads the orders into the stores before any screen opens. A failed sign-in returns false, and
// each caller's QVERIFY stops there.
bool seed(ScreenHarness &app, const QJsonArray &orders, const QString &role = "doctor")
{
    app.serveRefresh({asha, obrien, oBrien}, {}, orders);
    if (!app.signIn(role))
        return false;
    app.refresh();
    return true;
}

// n orders for the first patient with ids 101 to 100+n, all pending and dated now. Every one of
// them passes Today and All Time, so only paging decides which rows show.
QJsonArray many(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(rx(100 + i, asha));
    return out;
}

// The types are mixed on purpose: a string counter, a second appointment with a null status and no
// date or time, and an empty prescription object, so the readers' defaults get tested. The second
// appointment's name differs from the first held patient only in case, and its mobile belongs to
// nobody held.
QJsonObject doctorReply()
{
    return parse(R"({"total_assigned":15,"consulted_count":"12",
        "appointments":[{"id":41,"patient_name":"Asha Verma","mobile":"9876500001","date":"2026-03-02","time":"10:30:00","status":"Approved"},
                        {"id":42,"patient_name":"asha verma","mobile":"9000000000","status":null}],
        "prescriptions":[{"rx_number":"RX-9","patient_name":"Asha Verma","days":15,"total_amount":450.5,"status":"Dispensed"},{}]})");
}

} // namespace

// Each slot with a _data twin runs once per row its twin adds, reading the columns with QFETCH.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // ---- The archive's rules ----

    void presets_data()
    {
        // The columns are the preset text, the day taken as today, the record's day, and whether
        // inRange keeps the record.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("passes");
        // Passing today in explicitly keeps the rows independent of when the suite runs. The
        // month-end and year-end rows pass their own today to prove the day arithmetic crosses
        // those boundaries.
        const QDate t(2026, 3, 14);
        QTest::newRow("today") << "Today" << t << t << true;
        QTest::newRow("today, tomorrow") << "Today" << t << t.addDays(1) << false;
        QTest::newRow("yesterday across a month end") << "Yesterday" << QDate(2026, 3, 1) << QDate(2026, 2, 28) << true;
        QTest::newRow("yesterday across a year end") << "Yesterday" << QDate(2026, 1, 1) << QDate(2025, 12, 31) << true;
        QTest::newRow("yesterday, today") << "Yesterday" << t << t << false;
        // The day counts are inclusive: 5 days back passes and 6 fails. A day after today still
        // passes, so these presets only bound the past.
        QTest::newRow("5 days: 5 ago") << "Last 5 Days" << t << t.addDays(-5) << true;
        QTest::newRow("5 days: 6 ago") << "Last 5 Days" << t << t.addDays(-6) << false;
        QTest::newRow("5 days: future") << "Last 5 Days" << t << t.addDays(3) << true;
        QTest::newRow("10 days: 10 ago") << "Last 10 Days" << t << t.addDays(-10) << true;
        QTest::newRow("10 days: 11 ago") << "Last 10 Days" << t << t.addDays(-11) << false;
        // "Last 1 Month" counts 30 days back rather than a calendar month: 30 passes and 31 fails.
        // The year-end row lands in the previous December and still passes.
        QTest::newRow("month: 30 ago") << "Last 1 Month" << t << t.addDays(-30) << true;
        QTest::newRow("month: 31 ago") << "Last 1 Month" << t << t.addDays(-31) << false;
        QTest::newRow("month: across a year end") << "Last 1 Month" << QDate(2026, 1, 10) << QDate(2025, 12, 11) << true;
        QTest::newRow("all time") << "All Time" << t << QDate(2001, 1, 1) << true;
        // A preset text that inRange does not know filters nothing, just like All Time.
        QTest::newRow("unknown preset") << "Someday" << t << QDate(2001, 1, 1) << true;
    }

    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QDate, today);
        QFETCH(QDate, day);
        QFETCH(bool, passes);
        // No custom day is given, so only the preset and the two dates decide the result.
        QCOMPARE(Archive::inRange(preset, std::nullopt, day, today), passes);
    }

    void customPreset()
    {
        const QDate t(2026, 3, 14);
        // Custom keeps only the exact picked day; the next day already fails.
        QVERIFY(Archive::inRange("Custom", QDate(2026, 3, 2), QDate(2026, 3, 2), t));
        QVERIFY(!Archive::inRange("Custom", QDate(2026, 3, 2), QDate(2026, 3, 3), t));
        // With Custom chosen but no day, every record passes, even one years old.
        QVERIFY(Archive::inRange("Custom", std::nullopt, QDate(2020, 3, 3), t)); // no day picked yet
    }

    void nameSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QStringList>("found");
        // Normalising lowercases the query, trims it, keeps inner blanks and digits, and drops
        // everything else. "o'brien" becomes "obrien", which matches the apostrophe name once its
        // own apostrophe is dropped. It does not match the blank name, which normalises to "o
        // brien".
        QTest::newRow("apostrophe dropped on both sides") << "o'brien" << "obrien" << QStringList{"RX-2"};
        QTest::newRow("a blank is kept") << "  O Brien " << "o brien" << QStringList{"RX-3"};
        // When nothing survives normalising, the query filters nothing and all three come back in
        // held order.
        QTest::newRow("punctuation only filters nothing") << "'!?." << "" << QStringList{"RX-1", "RX-2", "RX-3"};
        QTest::newRow("letters outside A to Z only") << "éü" << "" << QStringList{"RX-1", "RX-2", "RX-3"};
        QTest::newRow("any case") << "ASHA" << "asha" << QStringList{"RX-1"};
        // Digits survive normalising, but only names are searched, so a piece of a mobile number
        // finds nothing.
        QTest::newRow("the mobile is not searched") << "98765" << "98765" << QStringList{};
    }

    void nameSearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, normalised);
        QFETCH(QStringList, found);
        QCOMPARE(Archive::normalisedQuery(query), normalised);
        QList<PrescriptionPtr> held;
        // Each prescription takes its patient's id as its own, so RX-n belongs to patient n.
        for (const QJsonObject &p : {asha, obrien, oBrien})
            held << *Prescription::fromJson(rx(p.value("id").toInt(), p));
        QStringList numbers;
        // All Time with no custom day leaves the query as the only filter.
        for (const PrescriptionPtr &p : Archive::matching(held, "All Time", std::nullopt, query, QDate::currentDate()))
            numbers << p->prescriptionNumber;
        QCOMPARE(numbers, found);
    }

    void rowTexts()
    {
        Prescription p;
        // A default Prescription has no clinic name, and that shows as "Main Branch".
        QCOMPARE(Archive::branchShown(p), QStringLiteral("Main Branch"));
        p.shippingAddress = "12 Long Road"; // never the delivery address
        // A clinic name made only of blanks counts as no name at all.
        p.clinicName = "  ";
        QCOMPARE(Archive::branchShown(p), QStringLiteral("Main Branch"));
        p.clinicName = "Fernwick Clinic";
        QCOMPARE(Archive::branchShown(p), QStringLiteral("Fernwick Clinic"));
        // Known statuses are matched in any case and get a longer label. An unknown status is
        // shown exactly as sent, and its kind is Other.
        QCOMPARE(Archive::statusLabel("PENDING"), QStringLiteral("Pending at Counter"));
        QCOMPARE(Archive::statusLabel("Dispensed"), QStringLiteral("Dispensed by Pharmacy"));
        QCOMPARE(Archive::statusLabel("delivered"), QStringLiteral("Delivered"));
        QCOMPARE(Archive::statusLabel("cancelled"), QStringLiteral("cancelled"));
        QCOMPARE(Archive::statusKind("cancelled"), Archive::StatusKind::Other);
        // Pages hold 20 rows: page 3 of 45 runs from (3-1)*20+1 = 41 to min(60, 45) = 45.
        QCOMPARE(Archive::pagingText(3, 45), QStringLiteral("Showing 41 - 45 of 45 prescriptions"));
        QCOMPARE(Archive::pagingText(1, 1), QStringLiteral("Showing 1 - 1 of 1 prescriptions"));
        // No rows still make one page, and 41 rows need ceil(41/20) = 3 pages.
        QCOMPARE(Archive::pageCount(0), 1);
        QCOMPARE(Archive::pageCount(41), 3);
    }

    // ---- The reports' records ----

    void doctorReportReads()
    {
        const auto report = DoctorReport::fromJson(doctorReply());
        QVERIFY(report);
        // Counters are kept as text: the number 15 reads as "15".
        QCOMPARE(report->totalAssigned, QStringLiteral("15"));
        QCOMPARE(report->consultedCount, QStringLiteral("12")); // a text stays as sent
        QCOMPARE(report->consultations.size(), 2);
        // The numeric appointment id is read as the text "41".
        QCOMPARE(report->consultations[0].id, QStringLiteral("41"));
        // whenShown joins the date and the time with a blank, while appointmentTime parses both
        // into a single QDateTime.
        QCOMPARE(report->consultations[0].whenShown(), QStringLiteral("2026-03-02 10:30:00"));
        QCOMPARE(report->consultations[0].appointmentTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
        // A null status reads as "pending". The empty prescription object gets "RX-XXXX",
        // "Pending" and "0" days.
        QCOMPARE(report->consultations[1].status, QStringLiteral("pending"));
        QCOMPARE(report->prescriptions[1].rxNumber, QStringLiteral("RX-XXXX"));
        QCOMPARE(report->prescriptions[1].status, QStringLiteral("Pending"));
        QCOMPARE(report->prescriptions[1].days, QStringLiteral("0"));
        QCOMPARE(report->prescriptions[0].totalAmount, 450.5);
        // A null appointments list reads as empty, and a missing counter reads as "0".
        const auto empty = DoctorReport::fromJson(parse(R"({"appointments":null})"));
        QVERIFY(empty);
        QCOMPARE(empty->totalAssigned, QStringLiteral("0"));
        QVERIFY(empty->consultations.isEmpty());
    }

    void reportsReadWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QByteArray>("json");
        // Each row holds one field of the wrong kind, and fromJson must then fail as a whole
        // rather than skip or zero that field.
        QTest::newRow("doctor: a list that is a map") << false << QByteArray(R"({"total_assigned":3,"appointments":{"a":1}})");
        QTest::newRow("doctor: an entry that is no object") << false << QByteArray(R"({"prescriptions":[{},3]})");
        QTest::newRow("doctor: an amount that is a word") << false << QByteArray(R"({"prescriptions":[{"total_amount":"lots"}]})");
        QTest::newRow("doctor: a counter that is a list") << false << QByteArray(R"({"total_assigned":[1]})");
        // The bad amount sits in payment_breakdown after valid fields, so fields read late must be
        // checked too.
        QTest::newRow("admin: a late amount that is a word")
            << true << QByteArray(R"({"status":"success","financials":{"dispensed_paid":10,"payment_breakdown":{"card":"x"}}})");
        // Counts must be whole numbers, so 1.5 is refused.
        QTest::newRow("admin: a count with a fraction") << true << QByteArray(R"({"status":"success","appointments":{"total":1.5}})");
        // financials must be an object; an array makes the whole report unreadable.
        QTest::newRow("admin: financials that is a list") << true << QByteArray(R"({"status":"success","financials":[]})");
    }

    void reportsReadWholeOrNotAtAll()
    {
        QFETCH(bool, admin);
        QFETCH(QByteArray, json);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        if (admin)
            QVERIFY(!AdminReport::fromJson(o));
        else
            QVERIFY(!DoctorReport::fromJson(o));
    }

    void adminReportReads()
    {
        const auto r = AdminReport::fromJson(parse(R"({"status":"success","financials":{"dispensed_paid":1000,"due_recovered":250.5,
            "due_generated":"120.25","payment_breakdown":{"cash":12345678,"upi":null}},"appointments":{"total":15,"consulted":12}})"));
        QVERIFY(r);
        // actualRevenue adds dispensed_paid and due_recovered: 1000 + 250.5 = 1250.5.
        QCOMPARE(r->actualRevenue(), 1250.5);
        // An amount sent as a numeric string is read as its number, and a null amount reads as 0.
        QCOMPARE(r->duesGenerated, 120.25);
        QCOMPARE(r->cash, 12345678.0);
        QCOMPARE(r->upi, 0.0);
        QCOMPARE(r->consulted, qint64(12));
        // A reply holding only "status" still reads, with every figure zero.
        const auto bare = AdminReport::fromJson(parse(R"({"status":"success"})"));
        QVERIFY(bare);
        QCOMPARE(bare->actualRevenue(), 0.0);
        QCOMPARE(bare->totalAppointments, qint64(0));
    }

    // The held patient of the row only when it is beyond doubt; otherwise nothing made up.
    void consultationPatient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("opened"); // the held patient's id; empty: none of them
        // When a held patient has the row's mobile, the mobile decides, even if the name belongs
        // to someone else. A mobile that nobody holds gives no patient, and the name is not tried
        // instead.
        QTest::newRow("the mobile wins over the name") << "asha verma " << "9876500002" << "2";
        QTest::newRow("a mobile no one holds is no name match") << "asha verma" << "9999999999" << "";
        // Without a mobile, the name is compared ignoring case and outer blanks, and it counts
        // only when exactly one held patient has it.
        QTest::newRow("no mobile: the name, any case") << " ASHA VERMA" << "" << "1";
        QTest::newRow("no mobile: a name two hold") << "Meena Das" << "" << "";
        // When several held patients share the mobile, the one whose name matches is picked; if
        // none matches, nobody is.
        QTest::newRow("a shared mobile: the one of that name") << "Meena Das" << "9876500009" << "4";
        QTest::newRow("a shared mobile, another name") << "Gita Das" << "9876500009" << "";
        QTest::newRow("nobody") << "Someone Else" << "" << "";
    }

    void consultationPatient()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, opened);
        // Held patients get a real age and gender, so a made-up patient (age 0, no gender) is easy
        // to tell from one of these.
        auto held = [](const QString &id, const QString &name, const QString &mobile) {
            auto p = std::make_shared<Patient>();
            p->id = id;
            p->name = name;
            p->mobile = mobile;
            p->age = 52;
            p->gender = "Female";
            return p;
        };
        // A family shares a mobile; two patients of one name live apart.
        const QList<PatientPtr> patients{held("1", "Asha Verma", "9876500001"), held("2", "Ravi Kumar", "9876500002"),
                                         held("3", "Meena Das", "9876500003"), held("4", "Meena Das", "9876500009"),
                                         held("5", "Arun Das", "9876500009")};
        DoctorConsultation visit;
        visit.id = "41";
        visit.patientName = name;
        visit.mobile = mobile;
        const AppointmentPtr made = visit.toAppointment(patients);
        // When no held patient fits, the appointment's patient has an empty id, and the empty
        // column matches that.
        QCOMPARE(made->patient->id, opened);
        QCOMPARE(made->id, QStringLiteral("41"));
        QCOMPARE(made->status, QStringLiteral("pending"));
        QVERIFY(!made->isEmergency);
        // A held patient's details come from the record itself; the checks below only apply to a
        // patient built from the row.
        if (!opened.isEmpty())
            return;
        // Only the row's name and mobile are carried over; age and gender stay unset rather than
        // invented.
        QCOMPARE(made->patient->age, 0);
        QVERIFY(made->patient->gender.isEmpty());
        QCOMPARE(made->patient->mobile, mobile);
        QCOMPARE(made->patient->name, name);
    }

    // ---- The archive page ----

    void archivePages_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("numbers");
        // Up to 7 pages, every number shows. With more, the first and last pages show, along with
        // the current page and its neighbours, and "..." fills each gap.
        QTest::newRow("one") << 1 << 1 << "Showing 1 - 1 of 1 prescriptions" << QStringList{"1"};
        QTest::newRow("45, page 3") << 45 << 3 << "Showing 41 - 45 of 45 prescriptions" << QStringList{"1", "2", "3"};
        QTest::newRow("7 pages all shown") << 140 << 1 << "Showing 1 - 20 of 140 prescriptions"
                                           << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("10 pages, page 1") << 200 << 1 << "Showing 1 - 20 of 200 prescriptions" << QStringList{"1", "2", "...", "10"};
        QTest::newRow("10 pages, page 4") << 200 << 4 << "Showing 61 - 80 of 200 prescriptions"
                                          << QStringList{"1", "...", "3", "4", "5", "...", "10"};
        // On page 8, the run 7 to 9 is next to 10, so no "..." comes before the last page.
        QTest::newRow("10 pages, page 8") << 200 << 8 << "Showing 141 - 160 of 200 prescriptions"
                                          << QStringList{"1", "...", "7", "8", "9", "10"};
    }

    void archivePages()
    {
        QFETCH(int, orders);
        QFETCH(int, page);
        QFETCH(QString, summary);
        QFETCH(QStringList, numbers);
        ScreenHarness app;
        QVERIFY(seed(app, many(orders)));
        auto *archive = qobject_cast<MyPrescriptionsScreen *>(app.open(Route::MyPrescriptions));
        QVERIFY(archive);
        archive->goToPage(page);
        QCOMPARE(archive->pagingBar()->summary(), summary);
        QCOMPARE(archive->pagingBar()->numberTexts(), numbers);
        // Every page holds 20 rows except the last: 45 orders on page 3 give 45 - 40 = 5.
        QCOMPARE(archive->pageRows().size(), std::min(20, orders - (page - 1) * 20));
        // The pill counts every matching row, not just the rows on this page.
        QCOMPARE(archive->countPill()->text(), "Total: " + QString::number(orders));
        QCOMPARE(archive->pagingBar()->previousButton()->isEnabled(), page > 1);
        // Next is enabled only before the last page, and Previous only after the first.
        QCOMPARE(archive->pagingBar()->nextButton()->isEnabled(), page < archive->pageCount());
        QCOMPARE(archive->pagingBar()->numberButton(page)->variant(), Kit::Button::Variant::Filled);
        // The screenshots are taken once, for the 45-row case.
        if (orders == 45)
            app.shots("reports_archive");
    }

    void archiveFiltersAndClamp()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // 45 of today's orders plus one dispensed yesterday with a clinic name make 46 orders,
        // which is 3 pages.
        QJsonArray list = many(45);
        list.append(rx(7, obrien, now.addDays(-1), "Dispensed", "Fernwick Clinic"));
        ScreenHarness app;
        QVERIFY(seed(app, list));
        auto *archive = qobject_cast<MyPrescriptionsScreen *>(app.open(Route::MyPrescriptions));
        QCOMPARE(archive->pageCount(), 3);
        archive->goToPage(3);
        // A refresh that leaves 25 matching rows shows page 2.
        QJsonArray fewer;
        // The first 25 entries are all of today's orders, so all of them still match.
        for (int i = 0; i < 25; ++i)
            fewer.append(list.at(i));
        app.serveRefresh({asha, obrien, oBrien}, {}, fewer);
        app.refresh();
        // Page 3 no longer exists with 25 rows, so the page drops to the last one, ceil(25/20) =
        // 2.
        QCOMPARE(archive->page(), 2);
        QCOMPARE(archive->pagingBar()->summary(), QStringLiteral("Showing 21 - 25 of 25 prescriptions"));
        // Typing, clearing and a new preset go back to page 1.
        app.serveRefresh({asha, obrien, oBrien}, {}, list);
        app.refresh();
        archive->goToPage(3);
        // The clear icon stands only while there is a query.
        const auto shownIcons = [&] {
            int n = 0;
            for (const QToolButton *b : archive->searchBox()->findChildren<QToolButton *>())
                n += b->isVisibleTo(archive->searchBox()) ? 1 : 0;
            return n;
        };
        QCOMPARE(shownIcons(), 2); // the magnifier and the microphone
        // "o'b" normalises to "ob", which only the apostrophe name contains, so yesterday's single
        // order remains and the page resets to 1.
        type(archive->searchBox(), "o'b");
        QCOMPARE(shownIcons(), 3);
        QCOMPARE(archive->page(), 1);
        QCOMPARE(archive->pageRows().size(), 1);
        const auto cell = [&](int column) {
            // Reads column `column` of the first table row through the kit's cell role.
            return archive->table()->model()->index(0, column).data(Kit::RowModelBase::CellRole).value<Kit::Cell>();
        };
        // Column 2 shows the clinic name and column 4 the long status label.
        QCOMPARE(cell(2).text, QStringLiteral("Fernwick Clinic"));
        QCOMPARE(cell(4).text, QStringLiteral("Dispensed by Pharmacy"));
        // The number reads as the link it is; the preset box shows its calendar whatever is chosen.
        QVERIFY(cell(0).underline);
        for (int i = 0; i < archive->presetBox()->count(); ++i)
            QVERIFY(!archive->presetBox()->itemIcon(i).isNull());
        QVERIFY(archive->searchBox()->clearButton());
        archive->searchBox()->clearButton()->click();
        // Clearing the query brings back all 46 orders.
        QCOMPARE(archive->countPill()->text(), QStringLiteral("Total: 46"));
        archive->goToPage(2);
        // Changing the preset resets the page to 1, and only yesterday's order is left.
        archive->choosePreset("Yesterday");
        QCOMPARE(archive->page(), 1);
        QCOMPARE(archive->countPill()->text(), QStringLiteral("Total: 1"));
        archive->choosePreset("Today");
        QCOMPARE(archive->countPill()->text(), QStringLiteral("Total: 45"));
        // "Custom": a cancelled picker keeps the preset in force; a picked day filters by it.
        archive->choosePreset("Custom");
        QVERIFY(waitUntil([&] { return app.ctx()->overlays()->count() > 0; }));
        app.ctx()->overlays()->topContent()->findChild<QPushButton *>("pickerCancel")->click();
        QVERIFY(waitUntil([&] { return app.ctx()->overlays()->count() == 0; }));
        QCOMPARE(archive->preset(), QStringLiteral("Today"));
        QCOMPARE(archive->presetBox()->currentText(), QStringLiteral("Today"));
        // A picked day is shown in the box as a formatted date and replaces the preset label. Only
        // yesterday's order matches it.
        archive->setCustomDay(now.date().addDays(-1));
        QCOMPARE(archive->presetBox()->currentText(), Format::dateDdMmmYyyy(now.date().addDays(-1)));
        QCOMPARE(archive->countPill()->text(), QStringLiteral("Total: 1"));
        // Nothing matching: the empty text and no paging row.
        type(archive->searchBox(), "nobody");
        QVERIFY(archive->table()->emptyState()->isVisible());
        QCOMPARE(archive->table()->emptyState()->title(), QStringLiteral("No prescriptions found matching query."));
        // The paging row is hidden when nothing matches.
        QVERIFY(!archive->pagingBar()->isVisible());
        QCOMPARE(archive->countPill()->text(), QStringLiteral("Total: 0"));
    }

    void archiveRowOpensPrescription()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {rx(5, asha)}));
        auto *archive = qobject_cast<MyPrescriptionsScreen *>(app.open(Route::MyPrescriptions));
        QVERIFY(archive);
        // Opening row 0 pushes a view of that very order.
        archive->openRow(0);
        auto *view = app.topAs<PrescriptionViewScreen>();
        QVERIFY(view);
        QCOMPARE(view->prescription()->prescriptionNumber, QStringLiteral("RX-5"));
    }

    // ---- The doctor's analytics ----

    void analyticsRequestAndFigures()
    {
        ScreenHarness app;
        // The doctor has no orders here, since the analytics come from their own endpoint.
        QVERIFY(seed(app, {}));
        app.server.on("GET", "/reports/doctor", TestServer::json(doctorReply()));
        auto *page = qobject_cast<DatewiseReportsScreen *>(app.open(Route::DatewiseReports));
        QVERIFY(page);
        // The page requests the report on opening; the test polls until the store holds a
        // successful reply.
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        const auto sent = app.server.last("GET", "/reports/doctor");
        const QDate today = QDate::currentDate();
        // The request carries the signed-in user's id and the active branch, and it covers the
        // first of the current month through today.
        QCOMPARE(sent->query.queryItemValue("doctor_id"), *app.clinic()->userId());
        QCOMPARE(sent->query.queryItemValue("branch_id"), app.clinic()->activeBranch()->id);
        QCOMPARE(sent->query.queryItemValue("from_date"), QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"));
        QCOMPARE(sent->query.queryItemValue("to_date"), today.toString("yyyy-MM-dd"));
        QCOMPARE(page->assignedTile()->value(), QStringLiteral("15"));
        QCOMPARE(page->consultedTile()->value(), QStringLiteral("12"));
        // The Consultations area shows first, with one card per appointment, including the one
        // with a null status.
        QCOMPARE(page->shownArea(), page->consultationsArea());
        QCOMPARE(page->consultationsArea()->findChildren<QWidget *>("consultationCard").size(), 2);
        // The grid keeps 16 px around its cards and between them.
        QTRY_COMPARE(page->consultationsArea()->findChildren<QWidget *>("consultationCard").first()->pos(), QPoint(16, 16));
        app.shots("reports_analytics");
        // The tab bar: the selected tab is the one clicked.
        QCOMPARE(page->tabs()->tab(0)->text(), QStringLiteral("Consultations"));
        QVERIFY(page->tabs()->tab(0)->isChecked());
        // A real click, so the tab bar's checked state and the page's tab both follow the user's
        // choice.
        click(page->tabs()->tab(1));
        QCOMPARE(page->tab(), QStringLiteral("Prescriptions"));
        QVERIFY(page->tabs()->tab(1)->isChecked() && !page->tabs()->tab(0)->isChecked());
        // Its green line under the label.
        const QImage tabImage = page->tabs()->tab(1)->grab().toImage();
        // The bottom row of pixels at the middle of the selected tab holds the indicator colour.
        QCOMPARE(QColor(tabImage.pixel(tabImage.width() / 2, tabImage.height() - 1)), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(page->shownArea(), page->prescriptionsArea());
        QStringList numbers;
        // The numbers are listed in report order; the empty entry shows the default number.
        for (auto *l : page->prescriptionsArea()->findChildren<Kit::ElidedLabel *>("rxNumber"))
            numbers << l->text();
        QCOMPARE(numbers, QStringList({"RX-9", "RX-XXXX"}));
        app.shots("reports_analytics_prescriptions");
        // The refresh button reads the same month again.
        const int before = app.server.count("GET", "/reports/doctor");
        click(page->refreshButton());
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/reports/doctor") == before + 1; }));
    }

    // A failure after a success is said as such, never as zero counters; the newest range decides.
    void analyticsFailureAndNewestWins()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        app.server.on("GET", "/reports/doctor", TestServer::json(doctorReply()));
        auto *page = qobject_cast<DatewiseReportsScreen *>(app.open(Route::DatewiseReports));
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        // The next reply carries status "error" with a message, and resetRange triggers a new
        // request.
        app.server.on("GET", "/reports/doctor", TestServer::json(QJsonObject{{"status", "error"}, {"message", "No data"}}));
        page->resetRange();
        QVERIFY(waitUntil([&] { return page->store()->report().isFailed(); }));
        QCOMPARE(page->shownArea(), page->failure());
        // The failure area shows the server's message, while the tiles keep the earlier figures.
        QCOMPARE(page->failure()->text(), QStringLiteral("No data"));
        QVERIFY(page->assignedTile()->value() != "0");

        // An older range's late reply does not replace the newer one's.
        app.server.on("GET", "/reports/doctor", [](const TestServer::Request &r) {
            TestServer::Reply reply = TestServer::json(parse(R"({"total_assigned":2})"));
            if (r.query.queryItemValue("from_date") == "2026-01-01") {
                reply = TestServer::json(parse(R"({"total_assigned":1})"));
                reply.gate = "old";
            }
            return reply;
        });
        page->setRange({QDate(2026, 1, 1), QDate(2026, 1, 31)});
        // Three requests are the first load, the reset and the older range; that range's reply is
        // still held.
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/reports/doctor") == 3; }));
        page->setRange({QDate(2026, 2, 1), QDate(2026, 2, 28)});
        // The newer range's reply arrives first and is shown.
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        QCOMPARE(page->assignedTile()->value(), QStringLiteral("2"));
        // Releasing the old reply and waiting 300 ms gives it time to land. The page still shows 2
        // and success, so a reply for an older range is dropped.
        app.server.openGate("old");
        waitUntil([] { return false; }, 300); // the late reply lands meanwhile
        QCOMPARE(page->assignedTile()->value(), QStringLiteral("2"));
        QVERIFY(page->store()->report().isOk());
    }

    void analyticsNeedsASignedInId()
    {
        ScreenHarness app;
        app.serveRefresh({asha});
        QJsonObject user = Json::user(7, "doctor");
        // A user record without an id leaves the signed-in user id empty.
        user.remove("id");
        QVERIFY(app.signInAs(user, "doctor"));
        auto *page = qobject_cast<DatewiseReportsScreen *>(app.open(Route::DatewiseReports));
        // The store fails without sending any request, and the page shows its failure area.
        QVERIFY(waitUntil([&] { return page->store()->report().isFailed(); }));
        QCOMPARE(app.server.count("GET", "/reports/doctor"), 0);
        QCOMPARE(page->shownArea(), page->failure());
    }

    void analyticsOpensConsultation()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        app.server.on("GET", "/reports/doctor", TestServer::json(doctorReply()));
        auto *page = qobject_cast<DatewiseReportsScreen *>(app.open(Route::DatewiseReports));
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        // One View Details button per consultation card.
        const auto buttons = page->consultationsArea()->findChildren<Kit::Button *>("viewDetails");
        QCOMPARE(buttons.size(), 2);
        click(buttons.first());
        auto *consult = app.topAs<ConsultationScreen>();
        QVERIFY(consult);
        // The first appointment's mobile is held by patient "1", so that record opens.
        QCOMPARE(consult->appointment()->patient->id, QStringLiteral("1")); // the held Asha
        // The status is kept exactly as the report sent it, not lowercased.
        QCOMPARE(consult->appointment()->status, QStringLiteral("Approved"));
        // The visit is the report's, on its own day, not today's.
        QCOMPARE(consult->appointment()->appointmentTime, QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
        // The report's day is used both in the banner (dd MMM yyyy) and in the OPD date field
        // (dd/MM/yyyy).
        QCOMPARE(find<Kit::Text>(consult, "todayDate")->text(), QStringLiteral("02 Mar 2026"));
        QCOMPARE(find<QLineEdit>(consult, "case_opd_date")->text(), QStringLiteral("02/03/2026"));
        // Popping must bring the analytics page back to the top before the second card is opened.
        app.nav()->pop();
        QVERIFY(waitUntil([&] { return app.top() == page; }));
        page->openConsultation(1);
        consult = app.topAs<ConsultationScreen>();
        QVERIFY(consult);
        // Another mobile than the held Asha's: not her record, though the name is hers.
        QVERIFY(consult->appointment()->patient->id.isEmpty());
        // Without a day the report names, the visit is today's.
        QCOMPARE(find<Kit::Text>(consult, "todayDate")->text(), Format::dateDdMmmYyyy(QDate::currentDate()));
        // The patient built from the row has no age or gender, so both show as dashes, and
        // uploading a report is disabled.
        QCOMPARE(find<Kit::Text>(consult, "bannerAgeSex")->text(), QStringLiteral("— / —"));
        QVERIFY(!find<Kit::Button>(consult, "uploadReport")->isEnabled());
    }

    // ---- The admin's advanced reports ----

    void advancedRequestAndFigures()
    {
        ScreenHarness app;
        // The branch list is served before sign-in so the page can offer the branches by name.
        app.serveBranches({Json::branch(1, "Fernwick Clinic"), Json::branch(2, "Hill Road Clinic")});
        QVERIFY(seed(app, {}, "admin"));
        // A server that leaves "status" out: the report reads all the same.
        app.server.on("GET", "/reports/admin", TestServer::json(parse(R"({"financials":{"dispensed_paid":1000,
            "due_recovered":250.5,"due_generated":12345678,"payment_breakdown":{"cash":600,"upi":300.25}},
            "appointments":{"total":15,"consulted":12}})")));
        auto *page = qobject_cast<AdvancedReportsScreen *>(app.open(Route::AdvancedReports));
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        const QDate today = QDate::currentDate();
        const auto sent = app.server.last("GET", "/reports/admin");
        QCOMPARE(sent->query.queryItemValue("from_date"), QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"));
        QCOMPARE(sent->query.queryItemValue("to_date"), today.toString("yyyy-MM-dd"));
        // "All Branches" sends no branch_id.
        QVERIFY(!sent->query.hasQueryItem("branch_id"));
        // The figures, in order: actual revenue 1000 + 250.5, dues generated with Indian digit
        // grouping, the recovered dues with a plus sign, consulted over total, cash, UPI, and a
        // last figure the reply does not carry, shown as ₹0.00.
        QCOMPARE(page->figures(), QStringList({"₹1,250.50", "₹1,23,45,678.00", "+₹250.50", "12 / 15", "₹600.00", "₹300.25", "₹0.00"}));
        QCOMPARE(page->branchChoices(), QStringList({"All Branches", "Fernwick Clinic", "Hill Road Clinic"}));
        app.shots("reports_advanced");

        // A branch differing only in case and blanks sends that branch's id.
        page->chooseBranch(" hill road CLINIC ");
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/reports/admin") == 2; }));
        QCOMPARE(app.server.last("GET", "/reports/admin")->query.queryItemValue("branch_id"), QStringLiteral("2"));
    }

    void advancedFailureKeepsNothingAsZeros()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {}, "admin"));
        // The first reply succeeds and holds 10, which every later failure must leave in place.
        app.server.on("GET", "/reports/admin", TestServer::json(parse(R"({"status":"success","financials":{"dispensed_paid":10}})")));
        auto *page = qobject_cast<AdvancedReportsScreen *>(app.open(Route::AdvancedReports));
        QVERIFY(waitUntil([&] { return page->store()->report().isOk(); }));
        QCOMPARE(page->figures().first(), QStringLiteral("₹10.00"));
        // "status" "error", or an amount of the wrong kind: a failure with Retry, the old figures kept.
        for (const char *reply : {R"({"status":"error","message":"Report unavailable"})",
                                  R"({"status":"success","financials":{"dispensed_paid":99,"due_generated":"many"}})"}) {
            app.server.on("GET", "/reports/admin", TestServer::json(parse(reply)));
            // Each new range sends a fresh request that receives the reply set just above.
            page->setRange({QDate(2026, 1, 1), QDate(2026, 1, 31)});
            QVERIFY(waitUntil([&] { return page->store()->report().isFailed(); }));
            QCOMPARE(page->shownArea(), page->failure());
            QCOMPARE(page->store()->report().value().dispensedPaid, 10.0);
            QCOMPARE(page->figures().first(), QStringLiteral("₹10.00"));
        }
        // The last failure was an unreadable reply, so the page shows the generic not-understood
        // text instead of a server message.
        QCOMPARE(page->failure()->text(), ApiText::notUnderstood);
    }
};

// Builds the application object and runs every private slot. The moc include is needed because
// this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
