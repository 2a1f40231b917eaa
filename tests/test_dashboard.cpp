// The dashboard selector by role, the generic dashboard's figures, collection and activity, the
// walk-in sheet (validation, a booked and a refused walk-in) and the patients-list dialog.

#include "ScreenHarness.h"
#include "screens/consultation/ConsultationScreen.h"

#include "screens/home/AdminDashboard.h"
#include "screens/home/DashboardScreen.h"
#include "screens/shared/PatientsListDialog.h"
#include "widgets/TopNavbar.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "toolkit/CardFrame.h"

using namespace Harness;

namespace {

// Adds registeredOn and address to the Json::patient object. rohan passes an empty address, which
// patientsListRows expects to show no address strip.
QJsonObject patientAt(const QString &id, const QString &name, const QString &mobile, const QString &registered,
                      const QString &address = QStringLiteral("12 Mill Road"))
{
    QJsonObject p = Json::patient(id, name, mobile);
    p["registeredOn"] = registered;
    p["address"] = address;
    return p;
}

// Adds appointmentTime, which defaults to 5 March 2025 10:30. Only the last entry of mixedQueue
// overrides it.
QJsonObject visit(const QString &id, const QString &token, const QJsonObject &patient, const QString &status,
                  bool emergency = false, const QString &time = QStringLiteral("2025-03-05 10:30:00"))
{
    QJsonObject a = Json::appointment(id, token, patient, status, emergency);
    a["appointmentTime"] = time;
    return a;
}

// asha, meera and kabir are registered on 5 March and rohan on 4 March. patientsListDayFilter
// counts 3 and then 1 from these dates.
const QJsonObject asha = patientAt("1", "Asha Verma", "9876500001", "2025-03-05 09:00:00");
const QJsonObject rohan = patientAt("2", "Rohan Mehta", "9876500002", "2025-03-04 09:00:00", QString());
const QJsonObject meera = patientAt("3", "Meera Iyer", "9876500003", "2025-03-05 11:00:00");
const QJsonObject kabir = patientAt("4", "Kabir Shah", "9876500004", "2025-03-05 11:30:00");

// One entry of each kind the lists tell apart, on 5 March 2025 but the last. Tokens and
// doctor names come with and without their "#" and "Dr." marks.
QJsonArray mixedQueue()
{
    // Only this entry gets a doctorName, with no "Dr.", and the list shows it as "Dr. Kiran Rao".
    QJsonObject consulted = visit("13", "#103", meera, "consulted");
    consulted["doctorName"] = QStringLiteral("Kiran Rao");
    // The entries are pending, approved emergency, consulted, "Pending" with a capital, and token
    // "105" with no "#" on 6 March. The waiting list keeps 11, 12 and 15.
    return {visit("11", "#101", asha, "pending"),  visit("12", "#102", rohan, "approved", true), consulted,
            visit("14", "#104", kabir, "Pending"), visit("15", "105", asha, "pending", false, "2025-03-06 10:00:00")};
}

// qobject_cast gives null when the current view is not a GenericDashboard, as for the admin role.
GenericDashboard *generic(DashboardScreen *screen) { return qobject_cast<GenericDashboard *>(screen->view()); }

// Clicks each card with the given title. Returns the top overlay cast to a dialog, which is null
// if the click opened nothing or something else.
PatientsListDialog *openList(ScreenHarness &app, DashboardScreen *screen, const QString &title)
{
    for (MetricCard *card : generic(screen)->metricCards())
        if (card->title() == title)
            click(card);
    return qobject_cast<PatientsListDialog *>(app.overlays()->topContent());
}

// "title", "second" and "third" pick those fields; any other string gives the badge.
QStringList rowTexts(PatientsListDialog *dialog, const QString &part)
{
    QStringList out;
    for (PatientDialogRow *row : dialog->rows()) {
        const PatientDialogRow::Content &c = row->content();
        out << (part == "title" ? c.title : part == "second" ? c.second : part == "third" ? c.third : c.badge);
    }
    return out;
}

// Null when the button's overlay is not a WalkInSheet.
WalkInSheet *openWalkIn(ScreenHarness &app, DashboardScreen *screen)
{
    click(generic(screen)->walkInButton());
    return qobject_cast<WalkInSheet *>(app.overlays()->topContent());
}

// The address defaults to empty, so every call overwrites all four inputs.
void fill(WalkInSheet *sheet, const QString &name, const QString &mobile, const QString &age,
          const QString &address = QString())
{
    sheet->nameInput()->setText(name);
    sheet->mobileInput()->setText(mobile);
    sheet->ageInput()->setText(age);
    sheet->addressInput()->setText(address);
}

// A reply whose JSON status is "success", used wherever a registration is meant to go through.
TestServer::Reply registered() { return TestServer::json(QJsonObject{{"status", "success"}, {"message", "Registered"}}); }

} // namespace

// Each slot builds its own harness from sign-in and signs in with a role. The pharmacy role gives
// the generic dashboard used by most slots.
class DashboardTest : public QObject
{
    Q_OBJECT

private slots:
    void selectorByRole_data()
    {
        QTest::addColumn<QString>("role");
        // Kept as int so the enum fits the data column, and cast back in selectorByRole.
        QTest::addColumn<int>("view");
        using V = DashboardScreen::RoleView;
        QTest::newRow("reception") << "reception" << int(V::Reception);
        // The role is trimmed and compared without regard to case, as this row and "ADMIN" show.
        QTest::newRow("padded capital Reception") << "  Reception " << int(V::Reception);
        QTest::newRow("ADMIN") << "ADMIN" << int(V::Admin);
        QTest::newRow("doctor") << "doctor" << int(V::Doctor);
        // Pharmacy, courier, delivery, unknown and empty roles all fall to Generic.
        QTest::newRow("pharmacy") << "pharmacy" << int(V::Generic);
        QTest::newRow("courier") << "courier" << int(V::Generic);
        QTest::newRow("delivery") << "delivery" << int(V::Generic);
        QTest::newRow("unknown") << "nurse" << int(V::Generic);
        QTest::newRow("empty") << "" << int(V::Generic);
    }

    void selectorByRole()
    {
        QFETCH(QString, role);
        QFETCH(int, view);
        const auto v = DashboardScreen::RoleView(view);
        QCOMPARE(DashboardScreen::viewFor(role), v);
        // Only Admin gets a title and a menu. No role sets showBack or hides the bell.
        const TopNavbar::Options bar = DashboardScreen::barFor(v);
        QCOMPARE(bar.title, v == DashboardScreen::RoleView::Admin ? QStringLiteral("Admin Dashboard") : QString());
        QCOMPARE(bar.showMenu, v == DashboardScreen::RoleView::Admin);
        QVERIFY(!bar.showBack.has_value());
        QVERIFY(!bar.hideBell);
    }

    void viewKeptAcrossRebuildsAndReplacedWithTheRole()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        QCOMPARE(screen->roleView(), DashboardScreen::RoleView::Generic);
        // Guarded pointers, so the checks below can tell whether the old widgets were kept or
        // destroyed.
        QPointer<QWidget> view = screen->view();
        QPointer<TopNavbar> bar = screen->navbar();
        QVERIFY(generic(screen));
        // A refresh and a notification change must leave the same view and navbar objects in
        // place.
        app.refresh();
        app.clinic()->markAllNotificationsAsRead();
        QCOMPARE(screen->view(), view.data());
        QCOMPARE(screen->navbar(), bar.data());

        // Signing in with another role replaces both widgets. Their deletion may be deferred, so
        // the guarded pointers are polled with QTRY.
        QVERIFY(app.signIn(QStringLiteral("admin")));
        QCOMPARE(screen->roleView(), DashboardScreen::RoleView::Admin);
        QCOMPARE(screen->navbar()->options().title, QStringLiteral("Admin Dashboard"));
        QVERIFY(screen->navbar()->options().showMenu);
        QTRY_VERIFY(!view);
        QTRY_VERIFY(!bar);
        QVERIFY(qobject_cast<AdminDashboardView *>(screen->view()));
    }

    void figuresCollectionAndActivity()
    {
        ScreenHarness app({.start = Start::SignIn});
        // total_patients feeds the "New Patients" card, and the server's waiting_in_queue of 5 is
        // not what the card shows.
        app.serveRefresh({asha, rohan}, {}, {}, QJsonObject{{"total_patients", 1234}, {"todays_visits", 18},
                                                    {"waiting_in_queue", 5}, {"consulted_today", 11},
                                                    {"cash_collection", 1500}, {"online_collection", 250.5}});
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        GenericDashboard *dash = generic(screen);
        QStringList values;
        for (MetricCard *card : dash->metricCards())
            values << card->title() + "=" + card->valueText();
        // The provider counts the waiting entries of its own queue (empty here).
        QCOMPARE(values, (QStringList{"New Patients=1234", "Today's Visits=18",
                                      "Waiting in Queue=" + QString::number(app.clinic()->waitingInQueue()),
                                      "Consulted Today=11"}));
        for (MetricCard *card : dash->metricCards())
            QVERIFY(card->hasPicture());
        // 1,500 cash plus 250.50 online gives 1,750.50, shown with grouping and two decimals.
        QCOMPARE(dash->cashLabel()->text(), QStringLiteral("₹ 1,500.00"));
        QCOMPARE(dash->onlineLabel()->text(), QStringLiteral("₹ 250.50"));
        QCOMPARE(dash->totalLabel()->text(), QStringLiteral("₹ 1,750.50"));
        // The date uses US English with full weekday and month names, so it passes on any system
        // locale.
        QCOMPARE(dash->dateLabel()->text(),
                 QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate::currentDate(), QStringLiteral("dddd, d MMMM yyyy")));
        QVERIFY(dash->activityRows().isEmpty());

        // Six walk-ins make six notifications; five show, newest first.
        app.server.on("POST", "/patients/register", registered());
        // i == 6 marks only the sixth walk-in as an emergency, which puts the urgent title on the
        // newest row.
        for (int i = 1; i <= 6; ++i)
            QCoro::waitFor(app.clinic()->registerPatientAndAppointment(QStringLiteral("Walk In %1").arg(i),
                                                                       QStringLiteral("900000000%1").arg(i), 30,
                                                                       QStringLiteral("Female"), QString(), i == 6));
        QCOMPARE(app.clinic()->notifications().size(), 6);
        // Newest first: the first row is Walk In 6 and the last is Walk In 2, so Walk In 1 is
        // dropped.
        QCOMPARE(dash->activityRows().size(), GenericDashboard::recentCount);
        QStringList titles;
        for (QWidget *row : dash->activityRows())
            titles << row->findChild<QLabel *>(QStringLiteral("activityTitle"))->text();
        QCOMPARE(titles.first(), QStringLiteral("🚨 URGENT: Emergency Patient"));
        QCOMPARE(dash->activityRows().first()->findChild<QLabel *>(QStringLiteral("activityMessage"))->text().left(9),
                 QStringLiteral("Walk In 6"));
        QCOMPARE(dash->activityRows().last()->findChild<QLabel *>(QStringLiteral("activityMessage"))->text().left(9),
                 QStringLiteral("Walk In 2"));
        app.clinic()->closePopupNotification();
        app.shot(QStringLiteral("dashboard_generic"));
        for (MetricCard *card : dash->metricCards())
            QVERIFY(!card->isCompact());
        // Four cards in a 420 px window: the picture goes on top, the texts keep their room.
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        // Below MetricCard::compactBelow each card switches to its compact layout.
        for (MetricCard *card : dash->metricCards()) {
            QVERIFY(card->isCompact());
            QVERIFY(card->width() > 0 && card->width() < MetricCard::compactBelow);
        }
        app.shot(QStringLiteral("dashboard_generic_narrow"));
    }

    void walkInValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("ok");
        // problemWith is empty only for a non-blank name, a non-empty mobile and an age of digits
        // from 0 to 130 after trimming. "+5", "-1", "4.5" and an age past int range are all
        // refused.
        QTest::newRow("complete") << "Asha" << "9876500001" << "42" << true;
        QTest::newRow("age with spaces") << "Asha" << "9876500001" << " 42 " << true;
        QTest::newRow("age 0") << "Asha" << "9876500001" << "0" << true;
        QTest::newRow("age 130") << "Asha" << "9876500001" << "130" << true;
        QTest::newRow("empty name") << "" << "9876500001" << "42" << false;
        QTest::newRow("blank name") << "   " << "9876500001" << "42" << false;
        QTest::newRow("empty mobile") << "Asha" << "" << "42" << false;
        QTest::newRow("age missing") << "Asha" << "9876500001" << "" << false;
        QTest::newRow("age abc") << "Asha" << "9876500001" << "abc" << false;
        QTest::newRow("age 131") << "Asha" << "9876500001" << "131" << false;
        QTest::newRow("age negative") << "Asha" << "9876500001" << "-1" << false;
        QTest::newRow("age decimal") << "Asha" << "9876500001" << "4.5" << false;
        QTest::newRow("age plus") << "Asha" << "9876500001" << "+5" << false;
        QTest::newRow("age huge") << "Asha" << "9876500001" << "99999999999" << false;
    }

    void walkInValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, age);
        QFETCH(bool, ok);
        QCOMPARE(WalkInSheet::problemWith(name, mobile, age).isEmpty(), ok);
        // For accepted rows ageFrom gives the trimmed number, e.g. " 42 " gives 42.
        if (ok)
            QCOMPARE(WalkInSheet::ageFrom(age), std::optional<int>(age.trimmed().toInt()));
    }

    void walkInSheetStaysOpenUntilTheFormIsComplete()
    {
        ScreenHarness app({.start = Start::SignIn});
        app.server.on("POST", "/patients/register", registered());
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        const int patientsBefore = int(app.clinic()->patients().size());
        WalkInSheet *sheet = openWalkIn(app, screen);
        QVERIFY(sheet);
        QVERIFY(!sheet->problemLabel()->isVisible());

        // Blank name, then an age of "abc": a short message each time, nothing sent.
        fill(sheet, QStringLiteral("   "), QStringLiteral("9812345678"), QStringLiteral("34"));
        click(sheet->submitButton());
        // The sheet is still the only overlay, so a form with a problem does not close it.
        QCOMPARE(app.overlays()->count(), 1);
        QVERIFY(sheet->problemLabel()->isVisible());
        // The expected text comes from problemWith for the same blank name.
        QCOMPARE(sheet->problemLabel()->text(), WalkInSheet::problemWith(QStringLiteral("   "), QString("1"), QString("1")));
        // The message stands under the name and goes as soon as the name is typed.
        QLabel *nameProblem = sheet->problemLabel();
        // The label lies inside the name input's parent, under the name field.
        QVERIFY(sheet->nameInput()->parentWidget()->isAncestorOf(nameProblem));
        sheet->nameInput()->clear();
        // Typing one character into the name hides the message.
        QTest::keyClicks(sheet->nameInput(), QStringLiteral("N"));
        QVERIFY(!nameProblem->isVisible());
        QVERIFY(!sheet->problemLabel()->isVisible());
        fill(sheet, QStringLiteral("Nisha Rao"), QStringLiteral("9812345678"), QStringLiteral("abc"));
        click(sheet->submitButton());
        QCOMPARE(app.overlays()->count(), 1);
        // The age message names the 130 upper bound.
        QVERIFY(sheet->problemLabel()->text().contains(QStringLiteral("130")));
        app.shot(QStringLiteral("dashboard_walk_in_problem"));
        // A short wait gives any stray request time to arrive before the zero counts are checked.
        QTest::qWait(30);
        QCOMPARE(int(app.clinic()->patients().size()), patientsBefore);
        QCOMPARE(app.server.count("POST", "/patients/register"), 0);

        // Mended: it goes, once.
        sheet->ageInput()->setText(QStringLiteral("34"));
        // Return in the age field submits like the button.
        QTest::keyClick(sheet->ageInput(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(int(app.clinic()->patients().size()), patientsBefore + 1);
        QVERIFY(waitUntil([&] { return app.server.count("POST", "/patients/register") == 1; }));
    }

    void walkInBooked()
    {
        ScreenHarness app({.start = Start::SignIn});
        app.server.on("POST", "/patients/register", registered());
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        WalkInSheet *sheet = openWalkIn(app, screen);
        // The sheet opens with Female chosen and the regular label on the submit button.
        QCOMPARE(sheet->gender(), QStringLiteral("Female"));
        QVERIFY(sheet->genderChip(QStringLiteral("Female"))->isChecked());
        QCOMPARE(sheet->submitButton()->text(), QStringLiteral("Register Token Queue"));
        fill(sheet, QStringLiteral("Nisha Rao"), QStringLiteral("9812345678"), QStringLiteral("34"),
             QStringLiteral("7 Lake View"));
        click(sheet->genderChip(QStringLiteral("Male")));
        QCOMPARE(sheet->gender(), QStringLiteral("Male"));
        QVERIFY(!sheet->genderChip(QStringLiteral("Female"))->isChecked());
        click(sheet->emergencySwitch());
        QVERIFY(sheet->isEmergency());
        // Turning the emergency switch on changes the submit label.
        QCOMPARE(sheet->submitButton()->text(), QStringLiteral("Register Emergency Token"));
        app.shot(QStringLiteral("dashboard_walk_in_sheet"));
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        app.shot(QStringLiteral("dashboard_walk_in_sheet_420"));
        // Width restored before submitting, so later steps run at the usual size.
        app.root->resize(1280, 800);
        QCoreApplication::processEvents();

        click(sheet->submitButton());
        // The sheet closes on the click itself, and the new patient is already first in the local
        // list before the server is counted.
        QCOMPARE(app.overlays()->count(), 0);
        const PatientPtr added = app.clinic()->patients().value(0);
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("Nisha Rao"));
        QCOMPARE(added->age, 34);
        QCOMPARE(added->gender, QStringLiteral("Male"));
        QVERIFY(app.clinic()->appointments().value(0)->isEmergency);
        QVERIFY(waitUntil([&] { return app.server.count("POST", "/patients/register") == 1; }));
        const auto sent = app.server.last("POST", "/patients/register");
        QVERIFY(sent);
        const QJsonObject body = sent->json.toObject();
        QCOMPARE(body.value("name").toString(), QStringLiteral("Nisha Rao"));
        QCOMPARE(body.value("mobile").toString(), QStringLiteral("9812345678"));
        QCOMPARE(body.value("age").toInt(), 34);
        QCOMPARE(body.value("gender").toString(), QStringLiteral("Male"));
        QCOMPARE(body.value("address").toString(), QStringLiteral("7 Lake View"));
        // The emergency flag is sent as the integer 1.
        QCOMPARE(body.value("is_emergency").toInt(), 1);
        QVERIFY(waitUntil([&] { return !app.clinic()->notifications().isEmpty(); }));
        QCOMPARE(app.clinic()->notifications().first()->title, QStringLiteral("🚨 URGENT: Emergency Patient"));
        // A short wait, then no snackbar: a booking that succeeds shows none.
        QTest::qWait(50);
        QVERIFY(!app.snackBars()->current());

        // The next opening starts afresh.
        WalkInSheet *again = openWalkIn(app, screen);
        QVERIFY(again->nameInput()->text().isEmpty());
        QCOMPARE(again->gender(), QStringLiteral("Female"));
        QVERIFY(!again->isEmergency());
        click(again->findChild<QPushButton *>(QStringLiteral("walkInClose")));
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
    }

    void walkInRefusedIsReported()
    {
        ScreenHarness app({.start = Start::SignIn});
        // A reply whose JSON status is "error", so the registration is refused.
        app.server.on("POST", "/patients/register",
                      TestServer::json(QJsonObject{{"status", "error"}, {"message", "Mobile already registered"}}));
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        WalkInSheet *sheet = openWalkIn(app, screen);
        fill(sheet, QStringLiteral("Nisha Rao"), QStringLiteral("9812345678"), QStringLiteral("34"));
        click(sheet->submitButton());
        QVERIFY(waitUntil([&] { return app.snackBars()->current() != nullptr; }));
        // The snackbar text begins with walkInFailedTitle.
        QVERIFY(app.snackBars()->currentText().startsWith(GenericDashboard::walkInFailedTitle));
        // Not booked: no booking notification, and the walk-in is gone again.
        for (const auto &n : app.clinic()->notifications())
            QVERIFY(!n->title.contains(QStringLiteral("New Patient Booked")));
        // The walk-in that was added locally is gone again after the refusal.
        for (const auto &p : app.clinic()->patients())
            QVERIFY(p->name != QStringLiteral("Nisha Rao"));
        app.shot(QStringLiteral("dashboard_walk_in_refused"));
    }

    void patientsListRows()
    {
        ScreenHarness app({.start = Start::SignIn});
        app.serveRefresh({asha, rohan, meera, kabir}, mixedQueue());
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *screen = app.push(new DashboardScreen(app.ctx()));

        PatientsListDialog *waiting = openList(app, screen, PatientsListDialog::waitingInQueue);
        QVERIFY(waiting);
        // Three waiting entries: #101 pending, #102 approved and 105 pending. "105" gains its "#"
        // and statuses are shown in capitals.
        QCOMPARE(waiting->subtitle(), QStringLiteral("3 patients in queue"));
        QCOMPARE(rowTexts(waiting, "title"), (QStringList{"Asha Verma", "Rohan Mehta", "Asha Verma"}));
        QCOMPARE(rowTexts(waiting, "second"),
                 (QStringList{"Token #101  •  PENDING", "Token #102  •  APPROVED", "Token #105  •  PENDING"}));
        QCOMPARE(rowTexts(waiting, "third"), (QStringList{"40 Y / Male", "40 Y / Male", "40 Y / Male"}));
        // Entry 12, flagged as an emergency, gets the emergency badge instead of IN QUEUE.
        QCOMPARE(rowTexts(waiting, "badge"), (QStringList{"IN QUEUE", "🚨 EMERGENCY", "IN QUEUE"}));
        for (PatientDialogRow *row : waiting->rows())
            QVERIFY(row->consultButton());
        app.shot(QStringLiteral("patients_list_waiting"));
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        app.shot(QStringLiteral("patients_list_waiting_420"));
        app.root->resize(1280, 800);
        app.overlays()->closeAll();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));

        PatientsListDialog *visits = openList(app, screen, PatientsListDialog::todaysVisits);
        QCOMPARE(visits->subtitle(), QStringLiteral("5 appointments today"));
        // Every doctor name is shown with "Dr." in front, including "Kiran Rao", which came
        // without it.
        QCOMPARE(rowTexts(visits, "third"), (QStringList{"Dr. A", "Dr. A", "Dr. Kiran Rao", "Dr. A", "Dr. A"}));
        QCOMPARE(rowTexts(visits, "badge"), (QStringList{"REGULAR", "🚨 EMERGENCY", "REGULAR", "REGULAR", "REGULAR"}));
        QStringList withButton;
        for (PatientDialogRow *row : visits->rows())
            withButton << (row->consultButton() ? "button" : "-");
        // Consulted, and "Pending" with a capital, have none.
        QCOMPARE(withButton, (QStringList{"button", "button", "-", "-", "button"}));
        app.overlays()->closeAll();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));

        PatientsListDialog *consulted = openList(app, screen, PatientsListDialog::consultedToday);
        // The subtitle keeps "patients" even for a count of 1.
        QCOMPARE(consulted->subtitle(), QStringLiteral("1 patients consulted"));
        QCOMPARE(rowTexts(consulted, "second"), QStringList{"Token #103"});
        QCOMPARE(rowTexts(consulted, "badge"), QStringList{"✓ CONSULTED"});
        QVERIFY(!consulted->rows().first()->consultButton());
        app.overlays()->closeAll();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));

        PatientsListDialog *patients = openList(app, screen, PatientsListDialog::newPatients);
        QCOMPARE(patients->subtitle(), QStringLiteral("4 registered patients"));
        QCOMPARE(rowTexts(patients, "second").first(), QStringLiteral("UHID: U-1"));
        QCOMPARE(rowTexts(patients, "badge").first(), QStringLiteral("9876500001"));
        QStringList strips;
        for (PatientDialogRow *row : patients->rows())
            strips << (row->addressStrip() ? "address" : "-") + QString(row->consultButton() ? "+button" : "");
        QCOMPARE(strips, (QStringList{"address", "-", "address", "address"}));
        app.shot(QStringLiteral("patients_list_new_patients"));
    }

    void patientsListScrollBarStaysInsideTheCard()
    {
        ScreenHarness app({.start = Start::SignIn});
        QJsonArray many;
        // Twenty patients, enough for the list to need its scroll bar.
        for (int i = 0; i < 20; ++i)
            many.append(Json::patient(QString::number(100 + i), QStringLiteral("Patient %1").arg(i), QStringLiteral("98765%1").arg(10000 + i)));
        app.serveRefresh(many);
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        PatientsListDialog *dialog = openList(app, screen, PatientsListDialog::newPatients);
        QVERIFY(dialog);
        // The predicate is always false, so this is a 50 ms wait for layout.
        waitUntil([] { return false; }, 50);
        auto *scroll = dialog->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // Every corner of the bar lies within the card's rounded outline.
        const QPainterPath outline = CardFrame::roundedPath(QRectF(dialog->cardRect()), 20, 20, 20, 20);
        const QRect r(bar->mapTo(dialog, QPoint(0, 0)), bar->size());
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(outline.contains(QPointF(corner) + QPointF(0.5, 0.5)), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        app.shots(QStringLiteral("patients_list_scrolling"));
    }

    void patientsListDayFilter()
    {
        ScreenHarness app({.start = Start::SignIn});
        app.serveRefresh({asha, rohan, meera, kabir}, mixedQueue());
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *screen = app.push(new DashboardScreen(app.ctx()));

        PatientsListDialog *patients = openList(app, screen, PatientsListDialog::newPatients);
        // The filter uses registeredOn. 5 March gives asha, meera and kabir (3), 4 March only
        // rohan, and 1 January none, which shows the empty state.
        patients->setChosenDay(QDate(2025, 3, 5));
        QCOMPARE(patients->subtitle(), QStringLiteral("3 registered patients on 05 Mar"));
        patients->setChosenDay(QDate(2025, 3, 4));
        QCOMPARE(patients->subtitle(), QStringLiteral("1 registered patients on 04 Mar"));
        QCOMPARE(rowTexts(patients, "title"), QStringList{"Rohan Mehta"});
        patients->setChosenDay(QDate(2025, 1, 1));
        QCOMPARE(patients->subtitle(), QStringLiteral("0 registered patients on 01 Jan"));
        QVERIFY(patients->emptyState()->isVisible());
        app.shot(QStringLiteral("patients_list_empty_day"));
        app.overlays()->closeAll();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));

        // The picker opens on the chosen day (today when none); a cancel keeps the list as it was.
        PatientsListDialog *visits = openList(app, screen, PatientsListDialog::todaysVisits);
        click(visits->calendarButton());
        // The picker opens as a second overlay above the dialog.
        QCOMPARE(app.overlays()->count(), 2);
        auto *calendar = app.overlays()->topContent()->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        // With no day chosen the picker starts on today. Its range is 2020 to 2100.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // Closing the picker is a cancel, so chosenDay stays unset and the subtitle is unchanged.
        app.overlays()->closeTop();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        QVERIFY(!visits->chosenDay());
        QCOMPARE(visits->subtitle(), QStringLiteral("5 appointments today"));
        visits->setChosenDay(QDate(2025, 3, 6));
        // Only entry 15 falls on 6 March.
        QCOMPARE(visits->subtitle(), QStringLiteral("1 appointments on 06 Mar"));

        // Other titles: nothing.
        QCOMPARE(PatientsListDialog::subtitleFor(QStringLiteral("Something"), 3, std::nullopt), QString());
        QCOMPARE(PatientsListDialog::subtitleFor(PatientsListDialog::waitingInQueue, 0, QDate(2025, 3, 5)),
                 QStringLiteral("0 patients in queue on 05 Mar"));
    }

    void startConsultationOpensTheVisit()
    {
        ScreenHarness app({.start = Start::SignIn});
        app.serveRefresh({asha, rohan, meera, kabir}, mixedQueue());
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *screen = app.push(new DashboardScreen(app.ctx()));
        // The depth is recorded so the check below can prove exactly one screen was pushed.
        const int depth = app.nav()->depth();
        PatientsListDialog *waiting = openList(app, screen, PatientsListDialog::waitingInQueue);
        // The second waiting row is entry 12, Rohan's emergency.
        PatientDialogRow *second = waiting->rows().value(1);
        const AppointmentPtr chosen = second->content().appointment;
        click(second->consultButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(app.nav()->depth(), depth + 1);
        QCOMPARE(app.nav()->top()->objectName(), QStringLiteral("ConsultationScreen"));
        auto *consultation = app.topAs<ConsultationScreen>();
        QVERIFY(consultation);
        // The consultation screen gets the same appointment pointer the row held.
        QCOMPARE(consultation->appointment(), chosen);
    }
};

// QTEST_MAIN supplies main, with the application object the widgets need.
QTEST_MAIN(DashboardTest)
#include "test_dashboard.moc"
