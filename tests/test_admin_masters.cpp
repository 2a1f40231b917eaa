// The admin's staff, branch and symptom masters, driven as an admin against the local test
// server: stats, search and filters, the forms with their role, branch and password rules,
// refusals in the server's words, delete confirmations, and the same road on the demo server.

#include "DevServerProcess.h"
#include "ScreenHarness.h"

#include "kit/Button.h"
#include "kit/EmptyState.h"
#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "providers/MastersStore.h"
#include "screens/admin/ManageBranchesScreen.h"
#include "screens/admin/ManageStaffScreen.h"
#include "screens/admin/ManageSymptomsScreen.h"
#include "screens/admin/MasterDialog.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace Harness;

namespace {

// Builds a staff user. The mobile pads the id to two digits, so id 6 gives "9876500006". Undefined
// for role, status or branches leaves that key out, which is how the tests make a field missing.
QJsonObject staff(int id, const QJsonValue &role, const QJsonValue &status = "active", const QJsonValue &branches = QJsonArray{1})
{
    QJsonObject u{{"id", id}, {"name", "Staff " + QString::number(id)}, {"email", QString("s%1@clinic.test").arg(id)},
                  {"mobile", QString("98765000%1").arg(id, 2, 10, QChar('0'))}};
    if (!role.isUndefined())
        u["role"] = role;
    if (!status.isUndefined())
        u["status"] = status;
    if (!branches.isUndefined())
        u["branches"] = branches;
    return u;
}

struct Desk : ScreenHarness
{
    // Every Desk serves the sign-in branch list plus empty admin branch and symptom lists, so any
    // page that reads them gets an answer. Tests replace a stub by calling server.on again on the
    // same route.
    explicit Desk(QSize size = QSize(1280, 800), double timeScale = 1.0)
        : ScreenHarness({.size = size, .timeScale = timeScale, .snackTimeScale = 0.001})
    {
        serveBranches(twoBranches());
        server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{}));
        server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{}));
    }
    void serveUsers(const QJsonArray &users) { server.on("GET", "/admin/users", Json::ok("users", users)); }

    // Opens the page and waits until its reads have landed.
    template <typename S>
    S *openPage(Route route, const QString &path)
    {
        // The count is taken before opening, so only a read made after this point ends the wait.
        const int before = server.count("GET", path);
        auto *page = qobject_cast<S *>(open(route));
        if (!page)
            return nullptr;
        MastersStore *m = ctx()->store<MastersStore>();
        // Waits until a read of path has gone out and none of the three store lists is still
        // loading.
        waitUntil([&] {
            return server.count("GET", path) > before && !m->staff().isLoading() && !m->branches().isLoading()
                && !m->symptoms().isLoading();
        });
        // Lets queued updates from the landed data reach the page's widgets before the caller
        // reads them.
        QCoreApplication::processEvents();
        return page;
    }
    // Null when no overlay is open or the top overlay is not a MasterDialog.
    MasterDialog *dialog() const { return qobject_cast<MasterDialog *>(overlays()->topContent()); }
};

Kit::Cell cellAt(MasterScreen *page, int row, int column)
{
    // Reads the Kit::Cell through the model's CellRole, the same data the list paints from.
    return page->list()->model()->index(row, column).data(Kit::RowModelBase::CellRole).value<Kit::Cell>();
}

QString textAt(MasterScreen *page, int row, int column)
{
    const Kit::Cell c = cellAt(page, row, column);
    // Pill cells, such as role and status, carry their text on the pill. Other cells carry it in
    // text.
    return c.pill ? c.pill->text : c.text;
}

// What a column shows, top to bottom.
QStringList columnTexts(MasterScreen *page, int column)
{
    QStringList out;
    for (int r = 0; r < page->list()->model()->rowCount(); ++r)
        out << textAt(page, r, column);
    return out;
}

QString stat(MasterScreen *page, const QString &label)
{
    // Tiles are matched by accessible name. "<no tile>" makes a missing tile fail with a readable
    // value.
    for (auto *tile : page->findChildren<Kit::StatTile *>("masterStat"))
        if (tile->accessibleName() == label)
            return tile->value();
    return "<no tile>";
}

// The text the table card shows in place of rows, or "" while it shows rows.
QString tableMessage(MasterScreen *page)
{
    auto *m = page->findChild<Kit::Text *>("masterMessage");
    // Empty while the message is hidden, so an empty string means the table shows rows or a
    // failure panel.
    return Harness::shown(m) ? m->text() : QString();
}

template <typename T = QWidget>
T *field(MasterDialog *d, const QString &name)
{
    // A FormField with that name yields its line edit. Otherwise any child of type T with that
    // object name is taken, which is how the combo boxes are found. A null dialog gives null.
    auto *f = d ? d->findChild<Kit::FormField *>(name) : nullptr;
    if (f && f->lineEdit())
        return qobject_cast<T *>(f->lineEdit());
    return d ? d->findChild<T *>(name) : nullptr;
}

void setText(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    // Clears with selectAll and del, then types key by key, so the edit receives the same edits
    // and text signals a person typing would cause.
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

void choose(QComboBox *box, const QString &text)
{
    QVERIFY(box);
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. It is
    // emitted by hand so handlers tied to a pick still run.
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Presses the dialog's primary button and waits until the dialog is gone or shows an error.
void submit(Desk &desk)
{
    MasterDialog *d = desk.dialog();
    QVERIFY(d);
    // The QPointer turns null if the dialog is deleted on success, so the wait can test it without
    // touching freed memory.
    QPointer<MasterDialog> open(d);
    Harness::click(d->primary());
    // The wait ends when the dialog is gone, closed, or idle with an error shown. An idle dialog
    // with no error keeps the wait going until it times out.
    QVERIFY(waitUntil([&] { return !open || !desk.overlays()->isOpen(open) || (!open->primary()->isBusy() && !open->errorText().isEmpty()); }));
}

} // namespace

class AdminMastersTest : public QObject
{
    Q_OBJECT
private slots:
    // The tiles count the whole list; the role filter and the search narrow the rows only.
    void staffStatsFilterAndSearch()
    {
        Desk desk;
        // Seven users: role casing differs, one status is missing and one is "Suspended", one role
        // is unknown (courier) and one is missing.
        desk.serveUsers({staff(1, "doctor"), staff(2, "DOCTOR", "inactive"), staff(3, "reception"), staff(4, "pharmacy", QJsonValue::Undefined),
                         staff(5, "admin", "Suspended"), staff(6, "courier"), staff(7, QJsonValue::Undefined)});
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/users");
        QVERIFY(page);
        QCOMPARE(stat(page, "Total Users"), QString("7"));
        QCOMPARE(stat(page, "Active Doctors"), QString("2")); // the inactive one too
        QCOMPARE(stat(page, "Reception & Staff"), QString("1"));
        QCOMPARE(stat(page, "Active Accounts"), QString("5")); // a missing status is active
        // A missing role shows as "Doctor", and a role's casing is kept as sent, "DOCTOR"
        // included.
        QCOMPARE(columnTexts(page, 1), QStringList({"Doctor", "DOCTOR", "Reception", "Pharmacy", "Admin", "Courier", "Doctor"}));
        // Row 5 is the courier. An unknown role gets the muted tone, while a doctor gets the info
        // tone.
        QCOMPARE(cellAt(page, 5, 1).pill->color, Kit::toneColor(Kit::Tone::Muted));
        QCOMPARE(cellAt(page, 0, 1).pill->color, Kit::toneColor(Kit::Tone::Info));
        // "Suspended" reads as Inactive, and a missing status reads as Active.
        QCOMPARE(columnTexts(page, 4), QStringList({"Active", "Inactive", "Active", "Active", "Inactive", "Active", "Active"}));
        // The avatar is the name's first letter, and the email is the secondary line.
        QCOMPARE(cellAt(page, 0, 0).avatar, QString("S"));
        QCOMPARE(cellAt(page, 0, 0).secondary, QString("s1@clinic.test"));

        // The total request count is noted, so the end can prove that filtering and search never
        // went to the server.
        const int reads = desk.server.requests().size();
        QComboBox *filter = page->roleFilter();
        QCOMPARE(filter->currentText(), QString("All Roles"));
        // Each pick narrows the rows by role, and "All Roles" brings back all seven. Doctor keeps
        // Staff 1 and 2 whatever their casing, but not Staff 7, who has no role.
        const QList<std::pair<QString, QStringList>> filters{
            {"Doctor", {"Staff 1", "Staff 2"}}, {"Reception", {"Staff 3"}}, {"Admin", {"Staff 5"}}, {"All Roles", {}}};
        for (const auto &[choice, names] : filters) {
            choose(filter, choice);
            if (names.isEmpty())
                QCOMPARE(page->list()->model()->rowCount(), 7);
            else
                QCOMPARE(columnTexts(page, 0), names);
        }

        // Blanks filter nothing, yet there is something to clear.
        auto *clear = page->findChild<QAction *>("masterSearchClear");
        // The clear action stays hidden while the search is empty.
        QVERIFY(!clear->isVisible());
        Harness::type(page->searchField(), "   ");
        QCOMPARE(page->list()->model()->rowCount(), 7);
        QVERIFY(clear->isVisible());
        // Leading and trailing blanks are ignored and case does not matter, so " S3@CLINIC " finds
        // Staff 3 by email.
        setText(page->searchField(), " S3@CLINIC ");
        QCOMPARE(columnTexts(page, 0), QStringList({"Staff 3"}));
        // The search matches mobile numbers too.
        setText(page->searchField(), "9876500006");
        QCOMPARE(columnTexts(page, 0), QStringList({"Staff 6"}));
        // Filter and search combine. No doctor has that mobile, so no rows are left and the filter
        // message replaces the empty-list one.
        choose(filter, "Doctor");
        QCOMPARE(page->list()->model()->rowCount(), 0);
        QCOMPARE(tableMessage(page), QString("No users matching your filters"));
        // Clearing the search keeps the role filter, which leaves the two doctors.
        clear->trigger();
        QCOMPARE(page->searchField()->text(), QString());
        QCOMPARE(page->list()->model()->rowCount(), 2);
        QCOMPARE(desk.server.requests().size(), reads); // all of it without the server
        desk.shots("admin-staff");
    }

    void staffBranchColumn()
    {
        Desk desk;
        // The admin branch list knows branch 12, which the sign-in branches do not.
        desk.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{QJsonObject{{"id", 12}, {"name", "Added Today"}}}));
        // Branches arrive in several shapes: an empty array, a bare string, an object with its own
        // name, ids as strings or numbers, an unknown id, and an id only the admin list holds.
        desk.serveUsers({staff(1, "doctor", "active", QJsonArray{}), staff(2, "doctor", "active", "2"),
                         staff(3, "doctor", "active", QJsonArray{QJsonObject{{"id", 5}, {"name", "Lakeside"}}, 1}),
                         staff(4, "doctor", "active", QJsonArray{"2", 1}), staff(5, "doctor", "active", QJsonArray{9}),
                         staff(6, "doctor", "active", QJsonArray{12})});
        QVERIFY(desk.signIn("admin"));
        // The page is opened on the branch read, so branch 12's name is known before the column is
        // read.
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/branches");
        QVERIFY(page);
        // An empty array and a bare string both read "Main Branch", and an object's own name is
        // used. The id "2" resolves among the sign-in branches, 9 is unknown, and 12 comes from
        // the admin list.
        QCOMPARE(columnTexts(page, 2), QStringList({"Main Branch", "Main Branch", "Lakeside", "Harrowgate Wellness Centre",
                                                    "Unknown branch (ID 9)", "Added Today"}));
    }

    // What an edit sends: the role and the branches the account had, unless the admin picked
    // others; the password only when one was typed, exactly as typed.
    void staffEditKeepsWhatWasNotChanged_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("pickRole");   // "" leaves it
        QTest::addColumn<QString>("pickBranch"); // "" leaves it
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shownRole");
        QTest::addColumn<QString>("shownBranch");
        QTest::addColumn<QString>("sentRole");
        QTest::addColumn<QJsonArray>("sentBranches");
        QTest::addColumn<QJsonValue>("sentPassword"); // undefined: no key

        // A role outside the picker is shown capitalised and sent back as it was. Both of the
        // account's branches are kept, though the picker shows only one.
        QTest::newRow("courier untouched") << staff(4, "courier", "active", QJsonArray{2, 1}) << "" << "" << ""
                                           << "Courier" << "Harrowgate Wellness Centre" << "courier" << QJsonArray{2, 1}
                                           << QJsonValue(QJsonValue::Undefined);
        // Picking replaces both values: the role goes out in lower case and only the picked branch
        // is sent, as [2].
        QTest::newRow("role and branch picked") << staff(4, "doctor", "active", QJsonArray{1}) << "Reception"
                                                << "Harrowgate Wellness Centre" << "" << "Doctor" << "Fernwick Clinic"
                                                << "reception" << QJsonArray{2} << QJsonValue(QJsonValue::Undefined);
        // A branch id no list knows is shown as unknown, yet it is sent back unchanged.
        QTest::newRow("unknown branch kept") << staff(4, "pharmacy", "active", QJsonArray{9}) << "" << "" << ""
                                             << "Pharmacy" << "Unknown branch (ID 9)" << "pharmacy" << QJsonArray{9}
                                             << QJsonValue(QJsonValue::Undefined);
        // An account with no branches sends an empty array, not a default branch.
        QTest::newRow("no branch kept") << staff(4, "admin", "active", QJsonArray{}) << "" << "" << "" << "Admin"
                                        << "No branch assigned" << "admin" << QJsonArray{} << QJsonValue(QJsonValue::Undefined);
        // Blanks alone count as no password, so the key is left out.
        QTest::newRow("blank password unchanged") << staff(4, "doctor") << "" << "" << "    " << "Doctor" << "Fernwick Clinic"
                                                  << "doctor" << QJsonArray{1} << QJsonValue(QJsonValue::Undefined);
        // A typed password is sent with its surrounding spaces.
        QTest::newRow("password as typed") << staff(4, "doctor") << "" << "" << " new pass " << "Doctor" << "Fernwick Clinic"
                                           << "doctor" << QJsonArray{1} << QJsonValue(" new pass ");
    }
    void staffEditKeepsWhatWasNotChanged()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, pickRole);
        QFETCH(QString, pickBranch);
        QFETCH(QString, password);
        QFETCH(QString, shownRole);
        QFETCH(QString, shownBranch);
        QFETCH(QString, sentRole);
        QFETCH(QJsonArray, sentBranches);
        QFETCH(QJsonValue, sentPassword);
        Desk desk;
        desk.serveUsers({user});
        desk.server.on("PUT", "/admin/users/4", TestServer::json(QJsonObject{{"status", "success"}, {"message", "Account updated."}}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/users");
        QVERIFY(page);
        page->list()->pressAction(0, "edit");
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        QCOMPARE(d->title()->text(), QString("Edit User Settings"));
        // The password field is masked and starts empty. Nothing from the account is read into it.
        auto *pw = field<QLineEdit>(d, "staffPassword");
        QCOMPARE(pw->echoMode(), QLineEdit::Password);
        QCOMPARE(pw->text(), QString()); // never filled in
        QCOMPARE(field<QComboBox>(d, "staffRole")->currentText(), shownRole);
        QCOMPARE(field<QComboBox>(d, "staffBranch")->currentText(), shownBranch);
        if (!pickRole.isEmpty())
            choose(field<QComboBox>(d, "staffRole"), pickRole);
        if (!pickBranch.isEmpty())
            choose(field<QComboBox>(d, "staffBranch"), pickBranch);
        if (!password.isEmpty())
            Harness::type(pw, password);
        // Counted before saving, so the check at the end proves the list was read again after the
        // success.
        const int reads = desk.server.count("GET", "/admin/users");
        submit(desk);
        const auto sent = desk.server.last("PUT", "/admin/users/4");
        QVERIFY(sent);
        const QJsonObject body = sent->json.toObject();
        QCOMPARE(body.value("role").toString(), sentRole);
        QCOMPARE(body.value("branches").toArray(), sentBranches);
        // An undefined expected value matches only when the key is absent from the body.
        QCOMPARE(body.value("password"), sentPassword);
        // Name and status go along unchanged from the account.
        QCOMPARE(body.value("name").toString(), QString("Staff 4"));
        QCOMPARE(body.value("status").toString(), QString("active"));
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("User details updated!"); }));
        QVERIFY(!desk.dialog());
        QVERIFY(desk.server.count("GET", "/admin/users") > reads);
    }

    // Adding: trimmed texts must be there, and a password that is not blank (sent untrimmed).
    void staffAddChecksAndSends()
    {
        Desk desk;
        desk.serveUsers({});
        desk.server.on("POST", "/admin/users", TestServer::json(QJsonObject{{"status", "success"}}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/users");
        QVERIFY(page);
        // With no users the table shows the invitation text instead of rows.
        QCOMPARE(tableMessage(page), QString("No staff users registered yet. Add your first user!"));
        Harness::click(page->addButton());
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        QCOMPARE(d->title()->text(), QString("Add New User"));
        QCOMPARE(d->primary()->label(), QString("Save User"));
        // Defaults for a new user are Doctor and the first sign-in branch.
        QCOMPARE(field<QComboBox>(d, "staffRole")->currentText(), QString("Doctor"));
        QCOMPARE(field<QComboBox>(d, "staffBranch")->currentText(), QString("Fernwick Clinic"));
        // A name of only spaces counts as empty once trimmed, so the form refuses to save.
        Harness::type(field<QLineEdit>(d, "staffName"), "  ");
        Harness::type(field<QLineEdit>(d, "staffEmail"), "new@clinic.test");
        Harness::type(field<QLineEdit>(d, "staffMobile"), "9876500100");
        Harness::type(field<QLineEdit>(d, "staffPassword"), "secret1");
        submit(desk);
        QCOMPARE(d->errorText(), QString("Please fill in all details!"));
        setText(field<QLineEdit>(d, "staffName"), "  Ira Sen ");
        // A blanks-only password is refused for a new user, and nothing has been posted by this
        // point.
        setText(field<QLineEdit>(d, "staffPassword"), "   ");
        submit(desk);
        QCOMPARE(d->errorText(), QString("Password is required for new users!"));
        QCOMPARE(desk.server.count("POST", "/admin/users"), 0);
        // This password keeps its spaces all the way into the body checked below.
        setText(field<QLineEdit>(d, "staffPassword"), " pw 1234 ");
        // Mobile and e-mail are checked as the patient forms check them.
        const struct { const char *email, *mobile, *shown; } refused[] = {
            {"asha.menon@sorvane", "9876500100", "Please enter a valid email address."},
            {"asha menon@sorvane.test", "9876500100", "Please enter a valid email address."},
            {"new@clinic.test", "987650010", "Please enter a 10-digit mobile number."},
            {"new@clinic.test", "98765 00100", "Please enter a 10-digit mobile number."},
        };
        // Each refused pair leaves the form open with its message and posts nothing.
        for (const auto &r : refused) {
            setText(field<QLineEdit>(d, "staffEmail"), r.email);
            setText(field<QLineEdit>(d, "staffMobile"), r.mobile);
            submit(desk);
            QCOMPARE(d->errorText(), QString(r.shown));
        }
        QCOMPARE(desk.server.count("POST", "/admin/users"), 0);
        setText(field<QLineEdit>(d, "staffEmail"), "new@clinic.test");
        setText(field<QLineEdit>(d, "staffMobile"), "9876500100");
        // The name field is limited to 100 characters at input.
        QCOMPARE(field<QLineEdit>(d, "staffName")->maxLength(), 100);
        choose(field<QComboBox>(d, "staffStatus"), "Inactive");
        desk.shots("admin-staff-form");
        // Enter in a field saves, as the button does.
        QTest::keyClick(field<QLineEdit>(d, "staffMobile"), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return desk.server.count("POST", "/admin/users") == 1; }));
        const QJsonObject body = desk.server.last("POST", "/admin/users")->json.toObject();
        // In the body the name is trimmed and the password is not. Role and status are lower case,
        // and branches is the default [1].
        QCOMPARE(body, QJsonObject({{"name", "Ira Sen"}, {"email", "new@clinic.test"}, {"mobile", "9876500100"},
                                    {"password", " pw 1234 "}, {"role", "doctor"}, {"branches", QJsonArray{1}},
                                    {"status", "inactive"}}));
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("New user added successfully!"); }));
    }

    // A save counts only when the server took it; otherwise the form stays with its input
    // and says why in the server's words, the list is not read again (unless no answer came:
    // then it is read back, and says the change was not saved).
    void saveRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's message") << 409 << QByteArray(R"({"status":"error","message":"The e-mail s1@clinic.test belongs to another account."})")
                                         << 0 << "The e-mail s1@clinic.test belongs to another account.";
        // An error envelope without a message falls back to the form's own wording.
        QTest::newRow("error envelope at 200") << 200 << QByteArray(R"({"status":"error"})") << 0 << "Failed to save symptom.";
        // A page in place of the answer: the list read back says the change was not saved.
        QTest::newRow("gateway page") << 200 << QByteArray("<html>Portal</html>") << 0 << ApiText::checkedNotSaved;
        // TestServer::never holds the reply back for good, so the write ends on its time limit.
        QTest::newRow("no reply") << 200 << QByteArray(R"({"status":"success"})") << TestServer::never
                                  << ApiText::checkedNotSaved;
    }
    void saveRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, shown);
        Desk desk;
        desk.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 3}, {"name", "Fever"}}}));
        // An HTML body goes out as text/html, so the client cannot take it as JSON.
        TestServer::Reply reply{status, body, body.startsWith('<') ? "text/html" : "application/json"};
        reply.delayMs = delayMs;
        desk.server.on("PUT", "/admin/symptoms/3", reply);
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageSymptomsScreen>(Route::ManageSymptoms, "/admin/symptoms");
        QVERIFY(page);
        const int reads = desk.server.count("GET", "/admin/symptoms");
        page->list()->pressAction(0, "edit");
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        setText(field<QLineEdit>(d, "symptomName"), "High Fever ");
        // The no-reply row clicks by hand, because submit's wait would use the normal time scale.
        if (delayMs == TestServer::never) {
            ApiService::setTimeScale(0.05); // 4 s writes wait 200 ms for a reply that never comes
            Harness::click(d->primary());
            // The write took its limit as it went out; the list read back keeps its own.
            ApiService::setTimeScale(1.0);
            QVERIFY(waitUntil([&] { return !d->primary()->isBusy() && !d->errorText().isEmpty(); }));
        } else {
            submit(desk);
        }
        // On every refusal the same dialog stays open with the user's text, trailing space
        // included.
        QVERIFY(desk.dialog() == d);
        QCOMPARE(d->errorText(), shown);
        QCOMPARE(field<QLineEdit>(d, "symptomName")->text(), QString("High Fever "));
        // A time-out may end the wait before the server has read the request.
        QVERIFY(waitUntil([&] { return desk.server.count("PUT", "/admin/symptoms/3") == 1; }));
        // The name was sent trimmed, though the field still keeps its space.
        QCOMPARE(desk.server.last("PUT", "/admin/symptoms/3")->form.value("name"), QString("High Fever"));
        // Only the rows that end in checkedNotSaved read the list back, which makes one extra GET.
        QCOMPARE(desk.server.count("GET", "/admin/symptoms"), reads + (shown == ApiText::checkedNotSaved ? 1 : 0));
        QVERIFY(!desk.snackTexts.contains("Symptom updated!"));
        // The row still shows the old name, because the stubbed list never changed.
        QCOMPARE(columnTexts(page, 0), QStringList({"Fever"}));
        if (delayMs == 0 && status == 409)
            desk.shots("admin-form-refused");
    }

    // A new branch whose answer was lost is read back: the form closes on what the list shows,
    // the row is there without a reload by hand, and nothing is sent twice.
    void aLostAnswerIsReadBack()
    {
        Desk desk;
        // A branch with id 1 that the list serves both before and after the write.
        const QJsonObject main{{"id", 1}, {"name", "Main"}, {"address", "Mall Rd"}, {"status", "active"}};
        desk.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{main}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageBranchesScreen>(Route::ManageBranches, "/admin/branches");
        QVERIFY(page);
        QCOMPARE(columnTexts(page, 0).size(), 1);
        // The POST connection is dropped with no answer. The list read after it already holds the
        // new branch, as if the write had landed.
        desk.server.on("POST", "/admin/branches", TestServer::dropped());
        desk.server.on("GET", "/admin/branches",
                       Json::ok("branches", QJsonArray{main, QJsonObject{{"id", 2}, {"name", "North"}, {"address", "Hill Rd"},
                                                                         {"status", "active"}}}));
        Harness::click(page->addButton());
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        Harness::type(field<QLineEdit>(d, "branchName"), "North");
        setText(field<QLineEdit>(d, "branchAddress"), "Hill Rd");
        submit(desk);
        // The snacks show the check in progress and then that the save was confirmed from the
        // list.
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains(ApiText::checkedSaved); }));
        QVERIFY(desk.snackTexts.contains(ApiText::checking));
        QVERIFY(!desk.dialog());
        // The write is not retried after the lost answer.
        QCOMPARE(desk.server.count("POST", "/admin/branches"), 1);
        // The new row appears without any reload by hand.
        QVERIFY(waitUntil([&] { return columnTexts(page, 0).size() == 2; }));
    }

    void deleteConfirmation()
    {
        Desk desk;
        // The second user has no id, so no row action can address it.
        desk.serveUsers({staff(1, "doctor"), QJsonObject{{"name", "No Id"}, {"role", "doctor"}}});
        desk.server.on("DELETE", "/admin/users/1",
                       TestServer::json(QJsonObject{{"status", "error"}, {"message", "You cannot delete your own account."}}, 409));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/users");
        QVERIFY(page);

        // A row without an id has nothing to address: its buttons are off.
        QVERIFY(!cellAt(page, 1, 5).actions.at(0).enabled && !cellAt(page, 1, 5).actions.at(1).enabled);
        // Pressing delete on that row opens no dialog.
        page->list()->pressAction(1, "delete");
        QVERIFY(!desk.dialog());

        // Through the painted bin button, as a user clicks it.
        auto *view = page->list()->view();
        // Clicks the centre of the delete button's painted rect in the viewport, so the press goes
        // through the view's own mouse handling.
        Harness::click(view->viewport(), page->list()->actionRect(0, "delete").center());
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        QCOMPARE(d->title()->text(), QString("Delete User Account?"));
        QCOMPARE(d->findChild<Kit::Text *>("dialogText")->text(),
                 QString("Are you sure you want to delete Staff 1 from the system? This action is permanent."));
        QCOMPARE(d->primary()->label(), QString("Confirm Delete"));
        desk.shots("admin-delete");
        // Cancel closes the dialog and sends no DELETE.
        Harness::click(d->cancel());
        QVERIFY(waitUntil([&] { return !desk.dialog(); }));
        QCOMPARE(desk.server.count("DELETE", "/admin/users/1"), 0);

        // A refusal: the server's message shows as a snack and both rows stay.
        page->list()->pressAction(0, "delete");
        Harness::click(desk.dialog()->primary());
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("You cannot delete your own account."); }));
        QCOMPARE(desk.server.count("DELETE", "/admin/users/1"), 1);
        QCOMPARE(page->list()->model()->rowCount(), 2);

        // Now the delete succeeds, and the list read back holds only the row without an id.
        desk.server.on("DELETE", "/admin/users/1", TestServer::json(QJsonObject{{"status", "success"}}));
        desk.serveUsers({QJsonObject{{"name", "No Id"}, {"role", "doctor"}}});
        page->list()->pressAction(0, "delete");
        Harness::click(desk.dialog()->primary());
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("User deleted successfully."); }));
        QCOMPARE(columnTexts(page, 0), QStringList({"No Id"}));
    }

    // While a change is on its way the table is a spinner, though it has rows.
    void busyWhileSaving()
    {
        Desk desk;
        desk.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 3}, {"name", "Fever"}}}));
        TestServer::Reply slow = TestServer::json(QJsonObject{{"status", "success"}});
        // The add is answered after 400 ms, long enough to check the busy state while it is in
        // flight.
        slow.delayMs = 400;
        desk.server.on("POST", "/admin/symptoms", slow);
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageSymptomsScreen>(Route::ManageSymptoms, "/admin/symptoms");
        QVERIFY(page);
        Harness::click(page->addButton());
        Harness::type(field<QLineEdit>(desk.dialog(), "symptomName"), "Cough");
        Harness::click(desk.dialog()->primary());
        QVERIFY(page->isBusy());
        QVERIFY(desk.dialog()->primary()->isBusy()); // one press, one write
        // A second press while the write is busy. The count of 1 below shows it sent nothing.
        Harness::click(desk.dialog()->primary());
        // The spinner replaces the table while the write is pending.
        QVERIFY(Harness::shown(page->findChild<QWidget *>("sectionSpinner")));
        QVERIFY(!Harness::shown(page->list()));
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("Symptom added successfully!"); }));
        QCOMPARE(desk.server.count("POST", "/admin/symptoms"), 1);
        QVERIFY(!page->isBusy());
        QVERIFY(Harness::shown(page->list()));
    }

    // A failed read is a failure with Retry, never an empty list; one that fails with a list
    // held keeps the list and says so.
    void failedReads()
    {
        Desk desk;
        // A 500 with a message, on the first read, when no list is held.
        desk.server.on("GET", "/admin/branches",
                       TestServer::json(QJsonObject{{"status", "error"}, {"message", "Branch list is unavailable."}}, 500));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageBranchesScreen>(Route::ManageBranches, "/admin/branches");
        QVERIFY(page);
        auto *failed = page->findChild<Kit::EmptyState *>("masterFailed");
        QVERIFY(Harness::shown(failed));
        // The failure title is the server's own message. The table message stays empty and the
        // tile counts 0.
        QCOMPARE(failed->title(), QString("Branch list is unavailable."));
        QCOMPARE(tableMessage(page), QString());
        QCOMPARE(stat(page, "Total Branches"), QString("0"));

        desk.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{QJsonObject{{"id", 1}, {"name", "Fernwick"}}}));
        // Retry reads the list again, and this time the read succeeds.
        Harness::click(failed->actionButton());
        QVERIFY(waitUntil([&] { return page->list()->model()->rowCount() == 1; }));
        QVERIFY(!Harness::shown(failed));

        // An HTML 503 arrives while a list is held.
        desk.server.on("GET", "/admin/branches", TestServer::Reply{503, "<html>down</html>", "text/html"});
        // The returned task is kept but not awaited. The store's state is polled instead.
        auto again = desk.ctx()->store<MastersStore>()->fetchBranches();
        Q_UNUSED(again);
        QVERIFY(waitUntil([&] { return desk.ctx()->store<MastersStore>()->branches().isFailed(); }));
        // The held row stays, and a stale marker is shown above it.
        QVERIFY(Harness::shown(page->findChild<QWidget *>("masterStale")));
        QCOMPARE(page->list()->model()->rowCount(), 1);
    }

    void branchCells_data()
    {
        QTest::addColumn<QJsonObject>("branch");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("status");
        // A bare date is shown as day, month and year.
        QTest::newRow("plain date") << QJsonObject{{"id", 1}, {"name", "A"}, {"created_at", "2025-03-05"}, {"address", "1 Road"}}
                                    << "Created 5 Mar 2025" << "1 Road" << "0" << "Active";
        // 01:30 at +05:30 is 20:00 UTC on 4 March, so 4 Mar is shown. A missing address falls back
        // to "Pune, MH", and visits reads 4.
        QTest::newRow("zoned date-time, its UTC day")
            << QJsonObject{{"id", 1}, {"name", "A"}, {"created_at", "2025-03-05T01:30:00+05:30"}, {"visits", 4}}
            << "Created 4 Mar 2025" << "Pune, MH" << "4" << "Active";
        // Without a zone the time is taken as written, so the date stays on the last day of 2024.
        QTest::newRow("unzoned as written") << QJsonObject{{"id", 1}, {"name", "A"}, {"created_at", "2024-12-31 23:59:00"}, {"status", "inactive"}}
                                            << "Created 31 Dec 2024" << "Pune, MH" << "0" << "Inactive";
        // Unparsable text is shown as it is after "Created", and a "closed" status reads Inactive.
        QTest::newRow("not a date") << QJsonObject{{"id", 1}, {"name", "A"}, {"created_at", "last spring"}, {"status", "closed"}}
                                    << "Created last spring" << "Pune, MH" << "0" << "Inactive";
        // With no date the text is "Created recently". A visits_count of 0 is used over visits 9.
        QTest::newRow("none; visits_count wins at 0")
            << QJsonObject{{"id", 1}, {"name", "A"}, {"visits_count", 0}, {"visits", 9}} << "Created recently" << "Pune, MH" << "0" << "Active";
    }
    void branchCells()
    {
        QFETCH(QJsonObject, branch);
        QFETCH(QString, created);
        QFETCH(QString, address);
        QFETCH(QString, visits);
        QFETCH(QString, status);
        Desk desk;
        desk.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{branch}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageBranchesScreen>(Route::ManageBranches, "/admin/branches");
        QVERIFY(page);
        QCOMPARE(cellAt(page, 0, 0).secondary, created);
        QCOMPARE(textAt(page, 0, 1), address);
        QCOMPARE(textAt(page, 0, 2), visits);
        QCOMPARE(textAt(page, 0, 3), status);
    }

    void branchStatsFormAndSearch()
    {
        Desk desk;
        desk.server.on("GET", "/admin/branches",
                       Json::ok("branches", QJsonArray{QJsonObject{{"id", 1}, {"name", "Fernwick Clinic"}, {"address", "12 Mill Road"}},
                                                       QJsonObject{{"id", 2}, {"name", "Harrow"}, {"status", "Renovating"}},
                                                       QJsonObject{{"id", 3}, {"name", "Ashdown"}, {"status", "INACTIVE"}}}));
        desk.server.on("PUT", "/admin/branches/2", TestServer::json(QJsonObject{{"status", "success"}}));
        desk.server.on("POST", "/admin/branches", TestServer::json(QJsonObject{{"status", "success"}}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageBranchesScreen>(Route::ManageBranches, "/admin/branches");
        QVERIFY(page);
        // Only branch 1, which has no status, counts as active. "Renovating" and "INACTIVE" both
        // count as inactive or closed.
        QCOMPARE(stat(page, "Total Branches"), QString("3"));
        QCOMPARE(stat(page, "Active Locations"), QString("1"));
        QCOMPARE(stat(page, "Inactive / Closed"), QString("2"));
        desk.shots("admin-branches");

        // The search matches addresses as well as names, ignoring case.
        Harness::type(page->searchField(), "mill");
        QCOMPARE(columnTexts(page, 0), QStringList({"Fernwick Clinic"}));
        setText(page->searchField(), " Nowhere ");
        // The no-match message quotes the search text with its spaces kept.
        QCOMPARE(tableMessage(page), QString("No branches matching \" Nowhere \""));
        page->searchField()->clear();

        // A branch without an address: the edit shows none, and makes none up.
        page->list()->pressAction(1, "edit");
        MasterDialog *d = desk.dialog();
        QVERIFY(d);
        QCOMPARE(d->title()->text(), QString("Edit Branch Settings"));
        QCOMPARE(field<QLineEdit>(d, "branchName")->text(), QString("Harrow"));
        QCOMPARE(field<QLineEdit>(d, "branchAddress")->text(), QString());
        // "Renovating" shows as Inactive in the status picker.
        QCOMPARE(field<QComboBox>(d, "branchStatus")->currentText(), QString("Inactive"));
        // An empty address is refused before any PUT is sent.
        submit(desk);
        QCOMPARE(d->errorText(), QString("Please fill all details!"));
        QCOMPARE(desk.server.count("PUT", "/admin/branches/2"), 0);
        Harness::type(field<QLineEdit>(d, "branchAddress"), " 4 Station Street ");
        QVERIFY(d->errorText().isEmpty()); // typing clears it
        choose(field<QComboBox>(d, "branchStatus"), "Active");
        submit(desk);
        // The PUT is form-encoded, with trimmed texts and a lower-case status.
        QCOMPARE(desk.server.last("PUT", "/admin/branches/2")->form,
                 (QMap<QString, QString>{{"name", "Harrow"}, {"address", "4 Station Street"}, {"status", "active"}}));
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("Branch settings updated!"); }));

        Harness::click(page->addButton());
        d = desk.dialog();
        QCOMPARE(d->primary()->label(), QString("Create Branch"));
        // A new branch's address starts as "Central Clinic" and is sent like that when left alone.
        QCOMPARE(field<QLineEdit>(d, "branchAddress")->text(), QString("Central Clinic"));
        Harness::type(field<QLineEdit>(d, "branchName"), "Lakeside");
        submit(desk);
        QCOMPARE(desk.server.last("POST", "/admin/branches")->form,
                 (QMap<QString, QString>{{"name", "Lakeside"}, {"address", "Central Clinic"}, {"status", "active"}}));
        QVERIFY(waitUntil([&] { return desk.snackTexts.contains("Branch added successfully!"); }));

        // With the search cleared, row 2 is Ashdown.
        page->list()->pressAction(2, "delete");
        QCOMPARE(desk.dialog()->findChild<Kit::Text *>("dialogText")->text(),
                 QString("Are you sure you want to delete Ashdown from the active clinic network?"));
    }

    void symptomCells()
    {
        Desk desk;
        desk.server.on("GET", "/admin/symptoms",
                       Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 1}, {"name", "Cough"}, {"prescribed_count", 1}},
                                                       QJsonObject{{"id", 2}, {"name", "Fever"}},
                                                       QJsonObject{{"id", 3}, {"prescribed_count", 0}, {"times_prescribed", 7}}}));
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageSymptomsScreen>(Route::ManageSymptoms, "/admin/symptoms");
        QVERIFY(page);
        // A symptom without a name shows as "Unknown Symptom".
        QCOMPARE(columnTexts(page, 0), QStringList({"Cough", "Fever", "Unknown Symptom"}));
        // prescribed_count wins over times_prescribed 7, even at 0. A missing count reads 0.
        QCOMPARE(columnTexts(page, 1), QStringList({"1 times", "0 times", "0 times"}));
        QCOMPARE(stat(page, "Master Symptoms"), QString("3"));
        // Both tiles count all three symptoms.
        QCOMPARE(stat(page, "Active in Autocomplete"), QString("3"));
        // The search ignores case.
        Harness::type(page->searchField(), "FEV");
        QCOMPARE(columnTexts(page, 0), QStringList({"Fever"}));
        page->list()->pressAction(0, "delete");
        QCOMPARE(desk.dialog()->findChild<Kit::Text *>("dialogText")->text(),
                 QString("Are you sure you want to remove \"Fever\" from the master dictionary?"));
        // Typing appends to "FEV", and the message quotes the whole text.
        Harness::type(page->searchField(), "x");
        QCOMPARE(tableMessage(page), QString("No symptoms matching \"FEVx\""));
        desk.shots("admin-symptoms");
    }

    // Narrow, the table keeps its least width and scrolls sideways; wide, it fills the card.
    void tableWidth()
    {
        Desk desk(QSize(420, 800));
        desk.serveUsers({staff(1, "doctor")});
        QVERIFY(desk.signIn("admin"));
        auto *page = desk.openPage<ManageStaffScreen>(Route::ManageStaff, "/admin/users");
        QVERIFY(page);
        auto *table = qobject_cast<QTableView *>(page->list()->view());
        // At 420 px the header keeps its least length, which is wider than the list, so the scroll
        // bar has range.
        QCOMPARE(table->horizontalHeader()->length(), 850 - 32);
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        desk.window()->resize(1280, 800);
        // After widening, the header stretches to the list's width and the scroll bar loses its
        // range.
        QVERIFY(waitUntil([&] { return table->horizontalHeader()->length() == page->list()->width(); }));
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    }

    // The road on the demo server: an admin adds, edits and deletes a staff account, a
    // branch and a symptom.
    void onTheDemoServer()
    {
        DevServer dev;
        QVERIFY2(dev.start(), "the demo server did not start");
        Desk desk;
        // Points the client at the demo server. The session and pooled connections are cleared at
        // the end.
        ApiService::setBaseUrl(dev.base);
        bool done = false, ok = false;
        // The coroutine lambda captures nothing and takes its targets as parameters. Parameters
        // are copied into the coroutine frame, whereas captures of this temporary lambda would be
        // gone once it suspends. done and ok stay alive because the wait below keeps this function
        // running until the coroutine finishes.
        [](ClinicProvider *c, bool *d, bool *o) -> QCoro::Task<> {
            const QString email = QStringLiteral("admin@sorvane.test"), password = QStringLiteral("demo-admin"),
                          tab = QStringLiteral("admin");
            auto task = c->login(email, password, tab);
            *o = co_await std::move(task);
            *d = true;
        }(desk.clinic(), &done, &ok);
        // The login gets up to 15 s, and done and ok must both hold.
        QVERIFY(waitUntil([&] { return done; }, 15000) && ok);
        MastersStore *masters = desk.ctx()->store<MastersStore>();
        // True while none of the three master lists is loading.
        auto idle = [&] { return !masters->staff().isLoading() && !masters->branches().isLoading() && !masters->symptoms().isLoading(); };
        // Waits for the snack and for the reread to finish, so row lookups see the updated list.
        auto saved = [&](const QString &snack) { return waitUntil([&] { return desk.snackTexts.contains(snack) && idle(); }, 15000); };
        // Gives -1 when the name is absent, which the delete checks rely on.
        auto rowOf = [](MasterScreen *page, const QString &name) {
            const QStringList names = columnTexts(page, 0);
            return int(names.indexOf(name));
        };

        auto *staffPage = qobject_cast<ManageStaffScreen *>(desk.open(Route::ManageStaff));
        QVERIFY(waitUntil([&] { return masters->staff().isOk() && idle(); }, 15000));
        Harness::click(staffPage->addButton());
        Harness::type(field<QLineEdit>(desk.dialog(), "staffName"), "Nila Rao");
        Harness::type(field<QLineEdit>(desk.dialog(), "staffEmail"), "nila.rao@sorvane.test");
        Harness::type(field<QLineEdit>(desk.dialog(), "staffMobile"), "9876501234");
        Harness::type(field<QLineEdit>(desk.dialog(), "staffPassword"), "nila-secret");
        choose(field<QComboBox>(desk.dialog(), "staffRole"), "Reception");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("New user added successfully!"));
        // Rows are found by name after each save rather than by a fixed index.
        int row = rowOf(staffPage, "Nila Rao");
        QVERIFY(row >= 0);
        QCOMPARE(textAt(staffPage, row, 1), QString("Reception"));
        staffPage->list()->pressAction(row, "edit");
        choose(field<QComboBox>(desk.dialog(), "staffStatus"), "Inactive");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("User details updated!"));
        row = rowOf(staffPage, "Nila Rao");
        QCOMPARE(textAt(staffPage, row, 4), QString("Inactive"));
        staffPage->list()->pressAction(row, "delete");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("User deleted successfully."));
        QCOMPARE(rowOf(staffPage, "Nila Rao"), -1);
        // Pops back to the page below before the next master page is opened.
        desk.nav()->pop();

        auto *branchPage = qobject_cast<ManageBranchesScreen *>(desk.open(Route::ManageBranches));
        QVERIFY(waitUntil([&] { return masters->branches().isOk() && idle(); }, 15000));
        Harness::click(branchPage->addButton());
        Harness::type(field<QLineEdit>(desk.dialog(), "branchName"), "Lakeside Clinic");
        // Only the name is typed, so the address keeps the form's starting value.
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Branch added successfully!"));
        row = rowOf(branchPage, "Lakeside Clinic");
        QVERIFY(row >= 0);
        branchPage->list()->pressAction(row, "edit");
        setText(field<QLineEdit>(desk.dialog(), "branchAddress"), "9 Lake Road");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Branch settings updated!"));
        row = rowOf(branchPage, "Lakeside Clinic");
        QCOMPARE(textAt(branchPage, row, 1), QString("9 Lake Road"));
        branchPage->list()->pressAction(row, "delete");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Branch has been deleted."));
        QCOMPARE(rowOf(branchPage, "Lakeside Clinic"), -1);
        desk.nav()->pop();

        auto *symptomPage = qobject_cast<ManageSymptomsScreen *>(desk.open(Route::ManageSymptoms));
        QVERIFY(waitUntil([&] { return masters->symptoms().isOk() && idle(); }, 15000));
        Harness::click(symptomPage->addButton());
        Harness::type(field<QLineEdit>(desk.dialog(), "symptomName"), "Night sweats");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Symptom added successfully!"));
        row = rowOf(symptomPage, "Night sweats");
        QVERIFY(row >= 0);
        symptomPage->list()->pressAction(row, "edit");
        setText(field<QLineEdit>(desk.dialog(), "symptomName"), "Night sweating");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Symptom updated!"));
        row = rowOf(symptomPage, "Night sweating");
        QVERIFY(row >= 0);
        symptomPage->list()->pressAction(row, "delete");
        Harness::click(desk.dialog()->primary());
        QVERIFY(saved("Symptom removed successfully."));
        QCOMPARE(rowOf(symptomPage, "Night sweating"), -1);

        // Clears the session and the pooled connections, so nothing from the demo server carries
        // into later tests.
        ApiService::clearSession();
        ApiService::network()->clearConnectionCache();
    }
};

QTEST_MAIN(AdminMastersTest)
#include "test_admin_masters.moc"
