// The daily closing and its verification against the local test server: what starts a read,
// the status button, submitting, the admin's list queries, approving and resetting, the
// breakdown tables, and the whole day against the demo server.

#include "DevServerProcess.h"
#include "FitCheck.h"
#include "ScreenHarness.h"

#include "toolkit/AlertDialog.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/Text.h"
#include "models/Branch.h"
#include "models/Format.h"
#include "providers/ClosingStore.h"
#include "screens/closing/ClosingParts.h"
#include "screens/closing/DailyClosingReportsScreen.h"
#include "screens/closing/DailyClosingScreen.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QUrlQuery>

#include <atomic>

using namespace Harness;

namespace {

// Formatted once when the file loads, in the date format the requests use; the comparisons against
// it assume the run does not cross midnight.
const QString today = Format::requestDate(QDate::currentDate());

// Builds one dispensing row where only the Rx number and the due vary. The due is left out only
// when the value is Undefined; a default-built QJsonValue is Null, so it is still inserted as a
// JSON null.
QJsonObject dispensing(const QString &rx, const QJsonValue &due)
{
    // Each row bills 300 and records 287.5 as paid. The 12.5 gap equals the due given to RX1 in
    // figuresAndBreakdowns.
    QJsonObject d{{"rx_number", rx},         {"patient_name", "Asha Verma"}, {"patient_mobile", "9876500001"},
                  {"time", "10:15 AM"},      {"payment_mode", "Cash"},       {"bill_amount", 300},
                  {"amount_paid", 287.5}};
    if (!due.isUndefined())
        d.insert("due_added", due);
    return d;
}

// A day's closing reply; report is the "closing_report" value.
QJsonObject dayReply(const QJsonValue &report, const QJsonValue &dispensings = QJsonArray(),
                     const QJsonValue &dueLogs = QJsonArray())
{
    // The summary adds up. Cash is 1200 dispensed + 300 in dues = 1500, online is 800 + 20.5 =
    // 820.5, overall is 1500 + 820.5 = 2320.5, and dues collected are 300 + 20.5 = 320.5. The day
    // screen's figures and footers are checked against these sums.
    return QJsonObject{{"status", "success"},
                       {"summary", QJsonObject{{"total_cash", 1500},
                                               {"total_online", 820.5},
                                               {"total_overall", 2320.5},
                                               {"cash_dispensed", 1200},
                                               {"cash_due_collected", 300},
                                               {"online_dispensed", 800},
                                               {"online_due_collected", 20.5},
                                               {"due_generated", 112.5},
                                               {"due_collected", 320.5}}},
                       {"closing_report", report},
                       {"dispensings", dispensings},
                       {"due_logs", dueLogs}};
}

// One entry of the admin's report list with fixed amounts (total 2320.5 = 1500 + 820.5); only the
// id, the status and the branch name vary. Passing an empty branch name lets a test see what the
// approve dialog shows in its place.
QJsonObject closingRow(int id, const QString &status, const QString &branch = "Fernwick Clinic")
{
    return QJsonObject{{"id", id},
                       {"formatted_report_date", "16 Dec 2026"},
                       {"branch_name", branch},
                       {"closed_by_name", "Priya Nair"},
                       {"cash_collection", 1500},
                       {"online_collection", 820.5},
                       {"due_generated", 112.5},
                       {"due_collected", 320.5},
                       {"total_amount", 2320.5},
                       {"status", status}};
}

// The two branches are served before signing in, so the active branch is the first (asked for as
// branch_id 1) and the second is reachable as branches().at(1) with id 2. An empty user means
// sign-in by role alone; otherwise the given user object is used.
bool signInWithBranches(ScreenHarness &app, const QString &role, const QJsonObject &user = {})
{
    app.serveBranches(twoBranches());
    return user.isEmpty() ? app.signIn(role) : app.signInAs(user, role);
}

template <class Screen>
bool settled(Screen *screen, const std::function<bool()> &asked)
{
    // Waits, with a limit of 10000, until the asked condition holds and the screen is no longer
    // busy. A request count can rise before its reply is applied, so the checks that follow need
    // the screen to be idle as well.
    return waitUntil([&] { return asked() && !screen->isBusy(); }, 10000);
}

QString cellText(Kit::RowList *list, int row, int column)
{
    // The DisplayRole text of one cell, as the list shows it.
    return list->model()->data(list->model()->index(row, column), Qt::DisplayRole).toString();
}

Kit::Cell cellAt(Kit::RowList *list, int row, int column)
{
    // The whole Kit::Cell through CellRole, which carries the text, tone and actions that the
    // DisplayRole string does not.
    return list->model()->data(list->model()->index(row, column), Kit::RowModelBase::CellRole).value<Kit::Cell>();
}

QWidget *dialogButton(ScreenHarness &app, const QString &name)
{
    // Waits for exactly one overlay, then looks the button up by object name inside the top
    // overlay's content. Returns nullptr if no single dialog appears in time.
    if (!waitUntil([&] { return app.overlays()->count() == 1; }))
        return nullptr;
    return app.overlays()->topContent()->findChild<QWidget *>(name);
}

// Returns an empty string when no snack has been shown, so a comparison fails instead of calling
// last() on an empty list.
QString lastSnack(ScreenHarness &app) { return app.snackTexts.isEmpty() ? QString() : app.snackTexts.last(); }

// Logs in through the provider itself, against whatever base URL is set, rather than the harness's
// prepared sign-in. The demo server test needs this because it runs with no prepared routes.
bool loginAs(ScreenHarness &app, const QString &role)
{
    bool done = false, ok = false;
    // The coroutine lambda has no captures and takes everything as parameters. Parameters are
    // copied into the coroutine frame, while captures would live in the temporary lambda object
    // that is gone before the task resumes. The two flags are reached through pointers to locals
    // that outlive the wait below.
    [](ClinicProvider *c, QString role, bool *d, bool *o) -> QCoro::Task<> {
        const QString email = role + QStringLiteral("@sorvane.test");
        const QString password = QStringLiteral("demo-") + role;
        auto task = c->login(email, password, role);
        *o = co_await std::move(task);
        *d = true;
    }(app.clinic(), role, &done, &ok);
    // Passes only if the login finished within 20000 and reported success.
    return waitUntil([&] { return done; }, 20000) && ok;
}

} // namespace

// A Qt Test class. Each private slot is one test, and a slot ending in _data supplies the rows its
// test of the same name runs once per row.
class ClosingTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- The day's closing ----

    void dayReadsOnOpenPickAndBranchSwitch()
    {
        // The server answers every day read with a null closing report, so the screen has nothing
        // submitted.
        ScreenHarness app;
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null)));
        QVERIFY(signInWithBranches(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(day);
        // Opening alone reads once, for today and the first branch (id 1). The box shows the day
        // as dd-mm-yyyy and the header spells it out in full.
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 1; }));
        auto asked = app.server.last("GET", "/closing/daily");
        QCOMPARE(asked->query.queryItemValue("date"), today);
        QCOMPARE(asked->query.queryItemValue("branch_id"), QStringLiteral("1"));
        QCOMPARE(day->headerLine()->text(),
                 "Branch: Fernwick Clinic | Date: " + Format::dateDMmmmYyyy(QDate::currentDate()));
        QCOMPARE(day->dateBox()->shownText(), Format::dateDdMmYyyy(QDate::currentDate()));

        // The opening moment is not midnight: picking today reads again once, then no more.
        day->pickDate(QDate::currentDate());
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 2; }));
        // Picking the same day a second time reads nothing. The count stays at 2 until the other
        // date makes it 3: open 1, first pick of today 2, repeat still 2, 5 March 3.
        day->pickDate(QDate::currentDate());
        const QDate other(2025, 3, 5);
        day->pickDate(other);
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 3; }));
        // The request carries the picked day in yyyy-MM-dd form, here 2025-03-05, while the header
        // spells out "5 March 2025".
        QCOMPARE(app.server.last("GET", "/closing/daily")->query.queryItemValue("date"), QStringLiteral("2025-03-05"));
        QVERIFY(day->headerLine()->text().endsWith("5 March 2025"));

        // Another branch: the same day again, for it.
        app.clinic()->switchBranch(app.clinic()->branches().at(1));
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 4; }));
        asked = app.server.last("GET", "/closing/daily");
        QCOMPARE(asked->query.queryItemValue("branch_id"), QStringLiteral("2"));
        QCOMPARE(asked->query.queryItemValue("date"), QStringLiteral("2025-03-05"));
        QVERIFY(day->headerLine()->text().startsWith("Branch: Harrowgate Wellness Centre |"));
    }

    void statusButton_data()
    {
        // Each row gives the closing report the server returns, then the button label and whether
        // the button can be pressed.
        QTest::addColumn<QJsonValue>("report");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no report") << QJsonValue(QJsonValue::Null) << "Submit Day Closing to Admin" << true;
        QTest::newRow("waiting") << QJsonValue(QJsonObject{{"status", "pending_approval"}}) << "Pending Approval" << false;
        QTest::newRow("approved") << QJsonValue(QJsonObject{{"status", "approved"}}) << "Approved & Closed" << false;
        // A status other than the two known ones, or no status at all, keeps the submit label but
        // disables it. Only a null report leaves submitting open.
        QTest::newRow("other") << QJsonValue(QJsonObject{{"status", "rejected"}}) << "Submit Day Closing to Admin" << false;
        QTest::newRow("no status") << QJsonValue(QJsonObject{{"id", 4}}) << "Submit Day Closing to Admin" << false;
    }

    void statusButton()
    {
        QFETCH(QJsonValue, report);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        ScreenHarness app;
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(report)));
        QVERIFY(signInWithBranches(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        // Waits for the store's day read to succeed before reading the button, since the label
        // follows the report in that reply.
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));
        QCOMPARE(day->statusButton()->label(), label);
        QCOMPARE(day->statusButton()->isEnabled(), enabled);
        QVERIFY(shown(day->statusButton()));
    }

    void failedReadSaysSoAndRetries()
    {
        ScreenHarness app;
        // A 500 reply makes the day read fail.
        app.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "error"}}, 500));
        QVERIFY(signInWithBranches(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(settled(day, [&] { return day->store()->day().isFailed(); }));
        QCOMPARE(day->state(), Kit::Page::State::Failed);
        QCOMPARE(day->failureMessage(), QStringLiteral("Could not load the closing"));
        // In the failed state the status button is not shown at all, so there is nothing to submit
        // against a day that was not read.
        QVERIFY(!shown(day->statusButton()));
        app.shots("closing_day_failed");

        // Registering the route again changes the reply, so the retry below gets a day with no
        // report.
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null)));
        // The failed state's own action button starts the read again. The page then moves to
        // Content and the submit button is enabled because the report is null.
        click(day->failedState()->actionButton());
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));
        QCOMPARE(day->state(), Kit::Page::State::Content);
        QVERIFY(day->statusButton()->isEnabled());
    }

    void figuresAndBreakdowns()
    {
        ScreenHarness app;
        // The dues 12.5, 0, null and -5 cover a positive, a zero, a missing and a negative due in
        // one table.
        const QJsonArray dispensings{dispensing("RX1", 12.5), dispensing("RX2", 0), dispensing("RX3", QJsonValue()),
                                     dispensing("RX4", -5)};
        const QJsonArray dueLogs{QJsonObject{{"time", "11:00 AM"}, {"patient_name", "Rohan Mehta"}, {"collected_by", "Anita"},
                                             {"payment_mode", "UPI"}, {"amount_collected", 200}}};
        // The single due log has no notes field, which the recoveries table has to cope with.
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null, dispensings, dueLogs)));
        QVERIFY(signInWithBranches(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));
        // The figures run in order: cash, online, overall, due generated, due collected, all read
        // from the summary with two decimals. The footers split cash and online into dispensing
        // and dues.
        QCOMPARE(day->figures(), QStringList({"₹1500.00", "₹820.50", "₹2320.50", "₹112.50", "₹320.50"}));
        QCOMPARE(day->footers(), QStringList({"Dispensing: ₹1200.00 | Dues: ₹300.00", "Dispensing: ₹800.00 | Dues: ₹20.50"}));

        Kit::RowList *rows = day->dispensingCard()->table();
        QCOMPARE(day->dispensingCard()->countPill()->text(), QStringLiteral("4 Rx"));
        QCOMPARE(rows->model()->rowCount(), 4);
        // Only a due above zero marks a row "Credit (Due)" and shows it as "+₹12.50". Rows with 0,
        // null or -5 show "Paid" and "-". Column 6 holds the amount paid, 287.5.
        QCOMPARE(cellText(rows, 0, 4), QStringLiteral("Credit (Due)"));
        QCOMPARE(cellText(rows, 0, 7), QStringLiteral("+₹12.50"));
        QCOMPARE(cellText(rows, 0, 6), QStringLiteral("₹287.50"));
        for (int r = 1; r < 4; ++r) {
            QCOMPARE(cellText(rows, r, 4), QStringLiteral("Paid"));
            QCOMPARE(cellText(rows, r, 7), QStringLiteral("-"));
        }
        Kit::RowList *dues = day->duesCard()->table();
        // The pill counts the due logs, so one log reads "1 Recoveries".
        QCOMPARE(day->duesCard()->countPill()->text(), QStringLiteral("1 Recoveries"));
        QCOMPARE(cellText(dues, 0, 4), QStringLiteral("-")); // no notes
        QCOMPARE(cellText(dues, 0, 5), QStringLiteral("₹200.00"));
        app.shots("closing_day");

        // A phone-width window keeps the whole page in view: nothing runs past the right edge.
        app.window()->resize(420, 800);
        // The QTRY_ checks poll until the layout has caught up with the resize.
        QTRY_VERIFY(day->width() <= 420 && day->width() > 0);
        QTRY_VERIFY(!day->scrollArea()->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(day->content()->width() <= day->scrollArea()->viewport()->width());
        // Maps the status button's right edge into content coordinates, so a button laid out past
        // the content's width would fail here.
        QVERIFY(day->statusButton()->mapTo(day->content(), QPoint(day->statusButton()->width(), 0)).x()
                <= day->content()->width());
        // The collection cards wrap their titles and footers rather than cutting them.
        FitCheck::settle(app.window());
        // Only visible labels are checked, and only the TOTAL titles and the labels named
        // collectionFooter, after FitCheck has let the layout settle. The failure message shows
        // the full text next to what was drawn.
        for (Kit::ElidedLabel *l : day->findChildren<Kit::ElidedLabel *>())
            if (l->isVisible() && (l->text().startsWith(QStringLiteral("TOTAL")) || l->objectName() == QStringLiteral("collectionFooter")))
                QVERIFY2(!l->isElided(), qPrintable(l->text() + QStringLiteral(" shows as ") + l->shownText()));
        // Restores the desktop width for the rest of this test.
        app.window()->resize(1280, 800);

        // Lists that are empty or no list at all.
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null, QString("none"), QJsonArray())));
        day->pickDate(QDate(2025, 3, 5));
        // Picking another date is what reads this new reply. It is the second read in this test.
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 2; }));
        QCOMPARE(day->dispensingCard()->countPill()->text(), QStringLiteral("0 Rx"));
        QCOMPARE(day->duesCard()->countPill()->text(), QStringLiteral("0 Recoveries"));
        QVERIFY(shown(day->dispensingCard()->emptyLine()));
        QCOMPARE(day->dispensingCard()->emptyLine()->title(), QStringLiteral("No Dispensings Today"));
        QCOMPARE(day->duesCard()->emptyLine()->title(), QStringLiteral("No Dues Collected Today"));
    }

    void submitAcceptedRefusedAndCancelled()
    {
        ScreenHarness app({.snackTimeScale = 0.001});
        // Flags shared between the test body and the server handlers. They steer what each route
        // answers next.
        std::atomic<bool> submitted{false};
        std::atomic<bool> refuse{false};
        app.server.on("GET", "/closing/daily", [&](const TestServer::Request &) {
            // After a successful submit the day read returns a pending report. This is how the
            // screen's read after submitting turns the button to "Pending Approval".
            return TestServer::json(dayReply(submitted ? QJsonValue(QJsonObject{{"status", "pending_approval"}})
                                                       : QJsonValue(QJsonValue::Null)));
        });
        app.server.on("POST", "/closing/daily/submit", [&](const TestServer::Request &) {
            if (refuse)
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "Already submitted"}}, 409);
            submitted = true;
            return TestServer::json(QJsonObject{{"status", "success"}});
        });
        QVERIFY(signInWithBranches(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));

        // Cancel sends nothing.
        click(day->statusButton());
        click(dialogButton(app, "submitCancel"));
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(app.server.count("POST", "/closing/daily/submit"), 0);

        click(day->statusButton());
        click(dialogButton(app, "submitConfirm"));
        // A confirmed submit is followed by a fresh day read, so a second GET marks the end of the
        // whole round.
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 2; }));
        const auto sent = app.server.last("POST", "/closing/daily/submit");
        QCOMPARE(sent->form.value("branch_id"), QStringLiteral("1"));
        QCOMPARE(sent->form.value("date"), today);
        // The form carries the active branch, today's date and the signed-in user's id, which the
        // harness user gives as 7.
        QCOMPARE(sent->form.value("closer_id"), QStringLiteral("7"));
        QCOMPARE(lastSnack(app), QStringLiteral("Daily closing report submitted!"));
        QCOMPARE(day->statusButton()->label(), QStringLiteral("Pending Approval"));
        QVERIFY(!day->statusButton()->isEnabled());

        // Refused: the server's reason; no read follows.
        submitted = false;
        // Setting the flag back and picking another date gives a fresh null report, so the button
        // is enabled again before the refused attempt.
        day->pickDate(QDate(2025, 3, 5));
        QVERIFY(settled(day, [&] { return app.server.count("GET", "/closing/daily") == 3; }));
        refuse = true;
        click(day->statusButton());
        click(dialogButton(app, "submitConfirm"));
        QVERIFY(settled(day, [&] { return app.server.count("POST", "/closing/daily/submit") == 2; }));
        // The refusal snack joins a fixed prefix and the server's message. The GET count staying
        // at 3 shows that no read followed the failure.
        QVERIFY(waitUntil([&] { return lastSnack(app) == "Failed to submit report. Already submitted"; }));
        QCOMPARE(app.server.count("GET", "/closing/daily"), 3);
        QVERIFY(day->statusButton()->isEnabled());
    }

    void submitNeedsASignedInId()
    {
        ScreenHarness app;
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null)));
        // The user keeps role and other fields, but "id" is taken out, so there is no closer id to
        // send.
        QJsonObject user = Json::user(7, "pharmacy");
        user.remove("id");
        QVERIFY(signInWithBranches(app, "pharmacy", user));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));
        click(day->statusButton());
        click(dialogButton(app, "submitConfirm"));
        // The submit fails before any request: the snack carries the failure prefix and the POST
        // count stays at 0.
        QVERIFY(waitUntil([&] { return lastSnack(app).startsWith("Failed to submit report."); }));
        QCOMPARE(app.server.count("POST", "/closing/daily/submit"), 0);
    }

    // ---- The admin's verification ----

    void listQueries_data()
    {
        // Columns: the branch text chosen, whether a day is chosen first, the exact query
        // expected, and whether the day's details are read and shown.
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("withDay");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("details");
        QTest::newRow("every branch, every day") << "All Branches" << false << "" << false;
        QTest::newRow("every branch, one day") << "All Branches" << true << "date=2026-01-05" << false;
        QTest::newRow("one branch, every day") << "Fernwick Clinic" << false << "branch_id=1" << false;
        // Branch names match with case and surrounding spaces ignored, so this row still picks
        // branch 1.
        QTest::newRow("one branch, one day") << "  fernwick clinic " << true << "branch_id=1&date=2026-01-05" << true;
        // An unknown name falls back to every branch: only the date goes in the query.
        QTest::newRow("an unknown branch") << "Nowhere" << true << "date=2026-01-05" << false;
    }

    void listQueries()
    {
        QFETCH(QString, branch);
        QFETCH(bool, withDay);
        QFETCH(QString, query);
        QFETCH(bool, details);
        ScreenHarness app;
        app.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{closingRow(5, "pending_approval")}));
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null, QJsonArray{dispensing("RX1", 0)})));
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(list);
        // Opening: every branch, every day, no details.
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        // The first list read sends no query at all. The branch box holds the "All Branches" entry
        // plus the two served branches, 3 in all.
        QCOMPARE(app.server.last("GET", "/closing/daily/list")->query.toString(), QString());
        QCOMPARE(list->branchBox()->count(), 3);
        QCOMPARE(list->dateBox()->shownText(), QStringLiteral("All Dates"));

        if (withDay) {
            list->chooseDate(QDate(2026, 1, 5));
            QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        }
        list->chooseBranch(branch);
        // The list GET counts go like this: opening 1, then the date 2 if chosen, then the branch.
        // So the branch read is number 3 with a day and 2 without.
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == (withDay ? 3 : 2); }));
        QCOMPARE(app.server.last("GET", "/closing/daily/list")->query.toString(), query);
        // The day's details are read exactly once, and only when both one branch and one day are
        // chosen.
        QCOMPARE(app.server.count("GET", "/closing/daily"), details ? 1 : 0);
        QCOMPARE(shown(list->dispensingCard()), details);
        QCOMPARE(list->shownReports().size(), 1);

        // The staff choice narrows nothing.
        list->chooseStaff("Pharmacy User");
        // The staff choice still makes one more list read, but its query is unchanged.
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == (withDay ? 4 : 3); }));
        QCOMPARE(app.server.last("GET", "/closing/daily/list")->query.toString(), query);
    }

    // The admin's filter moves to the branch switched to in the top bar and is applied again;
    // a switch back to the same branch asks nothing more.
    void listFollowsTheActiveBranch()
    {
        ScreenHarness app;
        app.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{closingRow(5, "pending_approval")}));
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        const int before = app.server.count("GET", "/closing/daily/list");
        // Switching the top bar's branch reads the list once more with branch_id 2 and shows the
        // second branch as chosen.
        app.clinic()->switchBranch(app.clinic()->branches().at(1));
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == before + 1; }));
        QCOMPARE(list->chosenBranch(), QStringLiteral("Harrowgate Wellness Centre"));
        QCOMPARE(app.server.last("GET", "/closing/daily/list")->query.queryItemValue("branch_id"), QStringLiteral("2"));
        // The switch goes to a new Branch object copied from the branch already active, so the
        // screen has to treat it as the same branch. The /queue reads are the sign that the switch
        // has been handled. processEvents flushes anything queued before the list count is checked
        // again.
        app.clinic()->switchBranch(std::make_shared<Branch>(*app.clinic()->branches().at(1)));
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/queue") >= 3; }));
        QCoreApplication::processEvents();
        QCOMPARE(app.server.count("GET", "/closing/daily/list"), before + 1);
    }

    void actionsByRoleAndStatus_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("pendingCell");
        QTest::addColumn<QString>("approvedCell");
        // The admin gets the approve action on a pending row and the reset action on an approved
        // row. Other roles get status text instead.
        QTest::newRow("admin") << "admin" << "approve" << "reset";
        QTest::newRow("doctor") << "doctor" << "Waiting for Admin" << "Closed & Approved";
    }

    void actionsByRoleAndStatus()
    {
        QFETCH(QString, role);
        QFETCH(QString, pendingCell);
        QFETCH(QString, approvedCell);
        ScreenHarness app;
        app.server.on("GET", "/closing/daily/list",
                      Json::ok("reports", QJsonArray{closingRow(5, "pending_approval"), closingRow(6, "approved"),
                                                     closingRow(7, "draft")}));
        QVERIFY(signInWithBranches(app, role));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        Kit::RowList *rows = list->reportList();
        QCOMPARE(cellText(rows, 0, 6), QStringLiteral("Pending Approval"));
        QCOMPARE(cellText(rows, 1, 6), QStringLiteral("Approved"));
        QCOMPARE(cellText(rows, 2, 6), QStringLiteral("Not Submitted"));
        // The list formats money with a space after the sign ("₹ 1500.00"), unlike the day screen.
        // Column 4 shows due generated and due collected as one "generated / collected" string.
        QCOMPARE(cellText(rows, 0, 2), QStringLiteral("₹ 1500.00"));
        QCOMPARE(cellText(rows, 0, 4), QStringLiteral("₹ 112.50 / ₹ 320.50"));
        // Gives the first action's key when the cell has actions, otherwise its text. An empty
        // cell gives an empty string.
        const auto named = [&](int row) {
            const Kit::Cell c = cellAt(rows, row, 7);
            return c.actions.isEmpty() ? c.text : c.actions.first().key;
        };
        QCOMPARE(named(0), pendingCell);
        QCOMPARE(named(1), approvedCell);
        QCOMPARE(named(2), QString());
        // The approved row says so in green, for the admin too (beside the reset).
        QCOMPARE(cellAt(rows, 1, 7).text, QStringLiteral("Closed & Approved"));
        QCOMPARE(cellAt(rows, 1, 7).tone, Kit::Tone::Success);
        if (role == "admin")
            app.shots("closing_reports");
    }

    void approve_data()
    {
        QTest::addColumn<bool>("withDay");
        QTest::addColumn<QString>("notes");
        // The notes are padded with spaces so the test can check that they are sent trimmed.
        QTest::newRow("one branch and day") << true << "  Cash verified in locker.  ";
        QTest::newRow("all dates, no notes") << false << "";
    }

    void approve()
    {
        QFETCH(bool, withDay);
        QFETCH(QString, notes);
        ScreenHarness app;
        std::atomic<bool> approved{false};
        // The list answers with the row as approved once the approve route has been hit, so the
        // read after approving shows the new status.
        app.server.on("GET", "/closing/daily/list", [&](const TestServer::Request &) {
            return Json::ok("reports", QJsonArray{closingRow(5, approved ? "approved" : "pending_approval")});
        });
        app.server.on("GET", "/closing/daily", TestServer::json(dayReply(QJsonValue::Null, QJsonArray{dispensing("RX1", 0)})));
        app.server.on("POST", "/closing/daily/approve/5", [&](const TestServer::Request &) {
            approved = true;
            return TestServer::json(QJsonObject{{"status", "success"}});
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->chooseBranch("Fernwick Clinic");
        // List reads so far: opening 1, branch 2, and the date 3 when chosen. listed holds the
        // count reached before approving.
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        if (withDay)
            list->chooseDate(QDate(2026, 1, 5));
        const int listed = withDay ? 3 : 2;
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == listed; }));
        // The day details card appears only when one branch and one day are both chosen.
        QCOMPARE(shown(list->dispensingCard()), withDay);

        list->reportList()->pressAction(0, "approve");
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        auto *dialog = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
        QVERIFY(dialog);
        // The dialog shows the report's total, 2320.5, in the list's money format.
        QVERIFY(visibleTexts(dialog).contains("₹ 2320.50"));
        app.shot("closing_approve_dialog");
        dialog->notesEdit()->setPlainText(notes);
        click(dialog->confirmButton());
        // A successful approve is followed by one more list read (listed + 1), which is what
        // settled waits for.
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == listed + 1; }));
        const auto sent = app.server.last("POST", "/closing/daily/approve/5");
        // The form sends the signed-in admin as approver 7 and the notes trimmed, or an empty
        // value when none were typed.
        QCOMPARE(sent->form.value("approver_id"), QStringLiteral("7"));
        QCOMPARE(sent->form.value("admin_notes"), notes.trimmed());
        QCOMPARE(lastSnack(app), QStringLiteral("Daily closing report approved!"));
        // The list read again shows the new status; the details follow the filter.
        QCOMPARE(cellText(list->reportList(), 0, 6), QStringLiteral("Approved"));
        QCOMPARE(shown(list->dispensingCard()), withDay);
        // With a day chosen the details are read twice, once on filtering and once after
        // approving. With all dates they are never read.
        QCOMPARE(app.server.count("GET", "/closing/daily"), withDay ? 2 : 0);
    }

    // A refused approval comes back as the dialog with the notes typed and the reason; the
    // next press that the server takes closes it.
    void refusedApproveKeepsTheNotes()
    {
        ScreenHarness app;
        std::atomic<bool> locked{true};
        app.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{closingRow(5, "pending_approval")}));
        app.server.on("POST", "/closing/daily/approve/5", [&](const TestServer::Request &) {
            if (locked)
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "Cash not counted."}}, 422);
            return TestServer::json(QJsonObject{{"status", "success"}});
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->reportList()->pressAction(0, "approve");
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        auto *dialog = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
        dialog->notesEdit()->setPlainText("Locker checked twice.");
        click(dialog->confirmButton());
        QVERIFY(waitUntil([&] { return app.server.count("POST", "/closing/daily/approve/5") == 1; }));
        // The refusal brings up a new dialog instance, not the old one, so the test waits for a
        // different pointer on top.
        QVERIFY(waitUntil([&] {
            auto *again = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
            return again && again != dialog;
        }));
        auto *again = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
        // The new dialog still holds the typed notes and shows the failure prefix joined to the
        // server's reason.
        QCOMPARE(again->notesEdit()->toPlainText(), QStringLiteral("Locker checked twice."));
        QVERIFY(visibleTexts(again).contains("Failed to approve report. Cash not counted."));
        locked = false;
        click(again->confirmButton());
        QVERIFY(waitUntil([&] { return app.server.count("POST", "/closing/daily/approve/5") == 2; }));
        QVERIFY(waitUntil([&] { return lastSnack(app) == QStringLiteral("Daily closing report approved!"); }));
        // The accepted retry closes the dialog and sends the same notes that were kept.
        QCOMPARE(app.overlays()->count(), 0);
        QCOMPARE(app.server.last("POST", "/closing/daily/approve/5")->form.value("admin_notes"),
                 QStringLiteral("Locker checked twice."));
    }

    // A list that could not be read again hides the held rows: their Approve takes no press.
    void failedListLeavesNoLiveActions()
    {
        ScreenHarness app;
        std::atomic<bool> down{false};
        app.server.on("GET", "/closing/daily/list", [&](const TestServer::Request &) {
            // A success reply whose reports are not an array counts as a failed list read.
            return down ? TestServer::Reply{200, R"({"status":"success","reports":"none"})"}
                        : Json::ok("reports", QJsonArray{closingRow(5, "pending_approval")});
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        QCOMPARE(list->shownReports().size(), 1);
        down = true;
        list->chooseBranch("Fernwick Clinic");
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        QVERIFY(list->reportList()->isFailed());
        // A failed list disables and hides its view, so the row's actions from the last good read
        // cannot be pressed.
        QVERIFY(!list->reportList()->view()->isEnabled());
        QVERIFY(!list->reportList()->view()->viewport()->isVisible());
        QVERIFY(list->reportList()->failedState()->isVisible());
    }

    void approveCloseSendsNothing()
    {
        ScreenHarness app;
        // The branch name is empty here.
        app.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{closingRow(5, "pending_approval", "")}));
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->reportList()->pressAction(0, "approve");
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        auto *dialog = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
        // The dialog shows "Main Branch" in place of the empty branch name.
        QVERIFY(visibleTexts(dialog).contains("Main Branch"));
        click(dialog->closeButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        // Closing the dialog sends no approval and makes no list read, so the count stays at the
        // opening 1.
        QCOMPARE(app.server.count("POST", "/closing/daily/approve/5"), 0);
        QCOMPARE(app.server.count("GET", "/closing/daily/list"), 1);
    }

    void reset()
    {
        ScreenHarness app({.snackTimeScale = 0.001});
        std::atomic<bool> gone{false};
        std::atomic<bool> locked{true};
        app.server.on("GET", "/closing/daily/list", [&](const TestServer::Request &) {
            // Once reset has succeeded, the list comes back empty.
            return Json::ok("reports", gone ? QJsonArray{} : QJsonArray{closingRow(5, "approved")});
        });
        app.server.on("DELETE", "/closing/daily/reset/5", [&](const TestServer::Request &) {
            if (locked)
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "Locked"}}, 403);
            gone = true;
            return TestServer::json(QJsonObject{{"status", "success"}});
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));

        // Refused: the reason, the list as it was.
        list->reportList()->pressAction(0, "reset");
        auto *asking = qobject_cast<AlertDialog *>(app.overlays()->topContent());
        QVERIFY(asking);
        // The reset confirmation is an AlertDialog whose title is drawn in the theme's alert
        // color.
        QCOMPARE(asking->titleLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(AppTheme::alert)); // red
        click(dialogButton(app, "resetConfirm"));
        QVERIFY(waitUntil([&] { return lastSnack(app).startsWith("Failed to reset report."); }));
        // The refusal shows the server's reason. The list is not read again and its row stays.
        QCOMPARE(lastSnack(app), QStringLiteral("Failed to reset report. Locked"));
        QCOMPARE(app.server.count("GET", "/closing/daily/list"), 1);
        QCOMPARE(list->shownReports().size(), 1);

        locked = false;
        list->reportList()->pressAction(0, "reset");
        click(dialogButton(app, "resetConfirm"));
        // A successful reset reads the list again (count 2). It is now empty and shows the "No
        // Reports Found" empty state.
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        QVERIFY(waitUntil([&] { return lastSnack(app) == "Daily report reset successfully."; }));
        QCOMPARE(list->shownReports().size(), 0);
        QCOMPARE(list->reportList()->emptyState()->title(), QStringLiteral("No Reports Found"));
    }

    // The server deleted the submission and the line dropped before its answer: the list read
    // back says it was reset, and shows it, without a second press.
    void aResetWhoseAnswerWasLost()
    {
        std::atomic<bool> gone{false};
        ScreenHarness app({.snackTimeScale = 0.001});
        app.server.on("GET", "/closing/daily/list", [&](const TestServer::Request &) {
            return Json::ok("reports", gone ? QJsonArray{} : QJsonArray{closingRow(5, "approved")});
        });
        app.server.on("DELETE", "/closing/daily/reset/5", [&](const TestServer::Request &) {
            // The route marks the report gone before dropping the connection, so the server has
            // acted even though the client gets no answer.
            gone = true;
            return TestServer::dropped();
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->reportList()->pressAction(0, "reset");
        click(dialogButton(app, "resetConfirm"));
        // The harness shows the checking snack and then the checked-saved snack. The list then
        // reads as empty.
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(ApiText::checkedSaved); }));
        QVERIFY(app.snackTexts.contains(ApiText::checking));
        QVERIFY(settled(list, [&] { return list->shownReports().isEmpty(); }));
        // Only one DELETE reaches the server, so the check after the lost answer sends no second
        // reset.
        QCOMPARE(app.server.count("DELETE", "/closing/daily/reset/5"), 1);
    }

    void failedListSaysSoAndRetries()
    {
        ScreenHarness app;
        std::atomic<bool> down{true};
        app.server.on("GET", "/closing/daily/list", [&](const TestServer::Request &) {
            // The route fails with 500 until the flag is cleared, then returns one approved row.
            return down ? TestServer::json(QJsonObject{{"status", "error"}}, 500)
                        : Json::ok("reports", QJsonArray{closingRow(5, "approved")});
        });
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        QVERIFY(list->reportList()->isFailed());
        down = false;
        // The retry comes from the list's own failed state, which makes the second list read.
        click(list->reportList()->failedState()->actionButton());
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        QVERIFY(!list->reportList()->isFailed());
        QCOMPARE(list->shownReports().size(), 1);
    }

    void dateBoxClears()
    {
        ScreenHarness app;
        app.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{}));
        QVERIFY(signInWithBranches(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->chooseDate(QDate(2026, 1, 5));
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 2; }));
        // A chosen day shows in the box as "05 Jan 2026", and an empty choice shows as "All
        // Dates".
        QCOMPARE(list->dateBox()->shownText(), QStringLiteral("05 Jan 2026"));
        // Picking the chosen day again reads nothing.
        list->chooseDate(QDate(2026, 1, 5));
        // The close mark stands at the box's right end.
        Kit::DateField *box = list->dateBox();
        // Clicking 20 pixels in from the right edge hits the clear mark. The list count reaches 3
        // only because the repeated choice above made no read.
        click(box, QPoint(box->width() - 20, box->height() / 2));
        QVERIFY(settled(list, [&] { return app.server.count("GET", "/closing/daily/list") == 3; }));
        QVERIFY(!list->chosenDate());
        QCOMPARE(box->shownText(), QStringLiteral("All Dates"));
        QCOMPARE(app.server.last("GET", "/closing/daily/list")->query.toString(), QString());
        // The click cleared the date without opening the date picker, so no overlay is left.
        QCOMPARE(app.overlays()->count(), 0);
    }

    // ---- Against the demo server ----

    void demoServerSubmitApproveReset()
    {
        DevServer demo;
        // DevServer runs the demo server as a separate process. The test stops at once if it does
        // not start.
        QVERIFY2(demo.start(), "the demo server did not start");
        ScreenHarness app({.snackTimeScale = 0.001});
        // Every request from here on goes to the demo server, so the harness's own routes are not
        // used.
        ApiService::setBaseUrl(demo.base);
        QVERIFY(loginAs(app, "pharmacy"));
        auto *day = qobject_cast<DailyClosingScreen *>(app.open(Route::DailyClosing));
        QVERIFY(settled(day, [&] { return day->store()->day().isOk(); }));
        QCOMPARE(day->statusButton()->label(), QStringLiteral("Submit Day Closing to Admin"));
        QVERIFY(day->statusButton()->isEnabled());
        click(day->statusButton());
        click(dialogButton(app, "submitConfirm"));
        // Waits up to 15000 for a snack and an idle screen, since the real server answers more
        // slowly than the test server.
        QVERIFY(waitUntil([&] { return !app.snackTexts.isEmpty() && !day->isBusy(); }, 15000));
        QCOMPARE(lastSnack(app), QStringLiteral("Daily closing report submitted!"));
        QCOMPARE(day->statusButton()->label(), QStringLiteral("Pending Approval"));
        // The pharmacy's active branch name is kept so the admin can filter to the same branch
        // after signing in.
        const QString branch = app.clinic()->activeBranch()->name;
        app.nav()->pop();

        // Signing out and logging in again as the admin, in the same harness, switches role
        // without a second app.
        app.shell()->signOut();
        QVERIFY(loginAs(app, "admin"));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app.open(Route::DailyClosingReports));
        QVERIFY(settled(list, [&] { return list->isFiltered(); }));
        list->chooseBranch(branch);
        list->chooseDate(QDate::currentDate());
        // Waits for the single report and the day's details under the branch and today filter
        // together. Both come from separate reads.
        QVERIFY(settled(list, [&] { return list->shownReports().size() == 1 && list->store()->day().isOk(); }));
        QVERIFY(list->shownReports().first().isPendingApproval());
        QVERIFY(shown(list->dispensingCard()));
        list->reportList()->pressAction(0, "approve");
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        auto *dialog = qobject_cast<ApproveClosingDialog *>(app.overlays()->topContent());
        dialog->notesEdit()->setPlainText("Cash verified in locker.");
        click(dialog->confirmButton());
        // The approval is done when the snack shows and the list read again has rows. The first
        // row must then be approved.
        QVERIFY(settled(list, [&] { return lastSnack(app) == "Daily closing report approved!" && !list->shownReports().isEmpty(); }));
        QVERIFY(list->shownReports().first().isApproved());

        list->reportList()->pressAction(0, "reset");
        click(dialogButton(app, "resetConfirm"));
        // After the reset the list for that branch and day is empty.
        QVERIFY(settled(list, [&] { return lastSnack(app) == "Daily report reset successfully."; }));
        QVERIFY(list->shownReports().isEmpty());
        app.nav()->pop();
        // Clears the network connection cache while the demo server object is still in scope,
        // before it is destroyed at the end of the test.
        ApiService::network()->clearConnectionCache();
    }
};

// Creates the application and runs every private slot of ClosingTest. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ClosingTest)
#include "test_closing.moc"
