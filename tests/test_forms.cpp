// The forms and dialogs over the demo clinic, as a user works them.
// The drop-downs, spin boxes, date fields and picker boxes of the booking, dues, consultation
// (with the diagnosis search) and courier forms: a wheel over one while the user scrolls the
// page scrolls the page and leaves the value as it was, also right after the user picked it
// with the mouse.
// The dialogs and sheets: Enter presses the default button, Escape closes, each Tab stop shows
// the focus, and a dialog does not scroll while the window has room.
#include "DemoClinic.h"

#include "kit/Controls.h"
#include "kit/DateRange.h"
#include "kit/DateTimeFields.h"
#include "kit/FilterBar.h"
#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/Text.h"
#include "screens/admin/MasterScreen.h"
#include "screens/closing/DailyClosingScreen.h"
#include "screens/home/DoctorDashboardView.h"
#include "screens/patients/PatientProfileScreen.h"
#include "screens/reception/TodaysAppointmentsScreen.h"
#include "services/ApiService.h"
#include "toolkit/OverlayHost.h"
#include "screens/consultation/CaseRecordCard.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "screens/courier/CourierDialogs.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "screens/home/ReceptionDashboard.h"
#include "screens/reception/CollectDuesSheet.h"
#include "screens/reception/OutstandingDuesScreen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// What a control shows as its value.
QString valueOf(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *date = qobject_cast<Kit::DateField *>(w))
        return date->date().toString(Qt::ISODate);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    // A box that opens a picker shows its value in a label.
    if (auto *text = w->findChild<Kit::Text *>())
        return text->text();
    return {};
}

// The scroll bar of the nearest area around w that can scroll now (null: none can).
QScrollBar *scrollingAround(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p); area && area->verticalScrollBar()->maximum() > 0)
            return area->verticalScrollBar();
    return nullptr;
}

// Scrolls w into the areas around it.
void reveal(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(w, 0, 80);
    QCoreApplication::processEvents();
}

// Picks the entry as a user does: a click opens the list (and gives the box the focus), the
// entry is chosen in the list; the focus stays on the box.
void pick(QComboBox *combo, int index)
{
    reveal(combo);
    Harness::click(combo);
    QAbstractItemView *view = combo->view();
    QVERIFY(waitUntil([&] { return view->isVisible(); }));
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !view->isVisible(); }));
    QCOMPARE(combo->currentIndex(), index);
}


// What the control looks like with the focus differs from how it looks without: it shows a
// ring (or its own focused look). The window is rendered around it either way.
bool showsFocus(QWidget *w)
{
    QWidget *top = w->window();
    const QRect around = QRect(w->mapTo(top, QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3);
    const QImage focused = top->grab(around).toImage();
    w->clearFocus();
    const QImage plain = top->grab(around).toImage();
    w->setFocus(Qt::TabFocusReason);
    return focused != plain;
}

// A name for a widget in a failure message.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text().isEmpty() ? b->toolTip() : b->text();
    QString chain;
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        chain += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(':') + p->objectName();
    if (!w)
        return QStringLiteral("nothing");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + QLatin1Char(' ') + text + chain;
}

// The first field a user types or picks in, else null.
QWidget *firstField(QWidget *content)
{
    for (QWidget *w : content->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())
             && !qobject_cast<QComboBox *>(w->parentWidget())) || qobject_cast<QComboBox *>(w))
            if (w->isVisible() && w->isEnabled() && !w->property("overlayOwnEnter").toBool())
                return w;
    return nullptr;
}
} // namespace

class FormsTest : public QObject
{
    Q_OBJECT

    DemoClinic clinic;

    // The wheel over the control while its page is scrolled part way: the page scrolls on,
    // the value stays. A control that had the mouse's focus keeps it, and still lets go.
    void wheelLeavesValue(QWidget *control, const QString &what)
    {
        QVERIFY2(control && Harness::shown(control), qPrintable(what + QStringLiteral(" is not shown")));
        QScrollBar *page = scrollingAround(control);
        if (page) {
            page->setValue(page->maximum() / 3);
            for (QWidget *p = control->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p); area && area->verticalScrollBar() == page)
                    area->ensureWidgetVisible(control, 0, 80);
            QCoreApplication::processEvents();
        }
        if (control->focusPolicy() != Qt::NoFocus && !control->hasFocus())
            control->setFocus(Qt::MouseFocusReason);
        const QString before = valueOf(control);
        const int scrolled = page ? page->value() : 0;
        // Down while the page can go down, else up.
        const int delta = page && scrolled >= page->maximum() ? 120 : -120;
        for (int turn = 0; turn < 2; ++turn)
            Harness::wheel(control, delta);
        QVERIFY2(valueOf(control) == before, qPrintable(what + QStringLiteral(" changed to ") + valueOf(control)));
        if (page)
            QVERIFY2(delta < 0 ? page->value() > scrolled : page->value() < scrolled,
                     qPrintable(what + QStringLiteral(": the page did not scroll")));
    }


    // Every dialog and sheet of the forms, opened as a user opens it: each Tab stop shows the
    // focus and Tab goes round; a dialog does not scroll while the window has room; Escape
    // closes it; Enter, from its first field or from nowhere, presses its default button (which
    // is the one named) and nothing else. Enter's press goes to a server that is not there, so
    // what it starts changes nothing of the clinic.
    struct DialogCase
    {
        const char *name;
        const char *role;
        std::function<QWidget *(FormsTest *)> open; // answers the overlay's content
        const char *defaultButton;                       // its object name or text
        bool roomCheck = true;                           // a dialog (not a sheet): as tall as its content allows
    };

    // While the window has room, no frame inside the dialog scrolls: at 1280 and at 420 px.
    void showsAllWithRoom(QWidget *content)
    {
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            clinic.resize(size);
            int free = 0;
            const bool fits = waitUntil([&] {
                const int room = qMin(content->maximumHeight(), clinic.app->window()->height() - 48);
                free = room - content->height();
                // A frame that scrolls what it holds (a list or a text box scrolls its own lines).
                const QList<QScrollArea *> areas = content->findChildren<QScrollArea *>();
                return free <= 2 || std::none_of(areas.begin(), areas.end(), [](QScrollArea *area) {
                           return Harness::shown(area) && area->verticalScrollBar()->maximum() > 0;
                       });
            });
            QVERIFY2(fits, qPrintable(QStringLiteral("at %1 px it scrolls with %2 px of the window free").arg(size.width()).arg(free)));
        }
        clinic.resize(QSize(1280, 800));
    }

    QWidget *topContentAfter(const std::function<void()> &action)
    {
        OverlayHost *overlays = clinic.app->overlays();
        QWidget *before = overlays->topContent();
        action();
        QWidget *now = nullptr;
        waitUntil([&] { return (now = overlays->topContent()) && now != before && !now->objectName().startsWith(QStringLiteral("wait")); },
                  DemoClinic::patience);
        QCoreApplication::processEvents();
        return now && now != before ? now : nullptr;
    }

    QWidget *homeBody()
    {
        clinic.app->shell()->goHome();
        clinic.settled();
        return clinic.app->top();
    }

    using Opener = std::function<QWidget *(FormsTest *)>;
    // A row's action on the courier desk.
    static Opener courierRow(const QString &action)
    {
        return [action](FormsTest *t) {
            auto *desk = t->homeBody()->findChild<DeliveryDashboardScreen *>();
            return t->topContentAfter([&] { desk->orderList()->pressAction(0, action); });
        };
    }
    // A master's add button, or its first row's action.
    static Opener master(Route route, const QString &rowAction)
    {
        return [route, rowAction](FormsTest *t) {
            auto *page = qobject_cast<MasterScreen *>(t->clinic.open(route));
            return t->topContentAfter([&] {
                if (rowAction.isEmpty())
                    Harness::click(page->addButton());
                else
                    page->list()->pressAction(0, rowAction);
            });
        };
    }
    // A button of a page, scrolled into view and clicked.
    static Opener pageButton(Route route, const QString &button)
    {
        return [route, button](FormsTest *t) {
            auto *add = Harness::find<QWidget>(t->clinic.open(route), button);
            reveal(add);
            return t->topContentAfter([&] { Harness::click(add); });
        };
    }

    static const QList<DialogCase> &dialogCases()
    {
        static const QList<DialogCase> all = {
            {"the sidebar's log-out", "doctor",
             [](FormsTest *t) {
                 QWidget *home = t->homeBody();
                 return t->topContentAfter([&] { Harness::click(Harness::find(home, QStringLiteral("sidebarLogout"))); });
             },
             "logoutConfirm"},
            {"the bar's log-out", "courier",
             [](FormsTest *t) {
                 QWidget *home = t->homeBody();
                 return t->topContentAfter([&] { Harness::click(Harness::find<QWidget>(home, QStringLiteral("navLogout"))); });
             },
             "logoutConfirm"},
            {"the courier update", "courier",
             courierRow(QStringLiteral("update")),
             "saveButton"},
            {"the courier's prescription details", "courier",
             courierRow(QStringLiteral("details")),
             "Close"},
            {"the shipping slip", "courier",
             courierRow(QStringLiteral("slip")),
             "printLabelButton"},
            {"a new branch", "admin", master(Route::ManageBranches, {}), "dialogPrimary"},
            {"a branch's deletion", "admin", master(Route::ManageBranches, QStringLiteral("delete")), "dialogPrimary"},
            {"a new staff member", "admin", master(Route::ManageStaff, {}), "dialogPrimary"},
            {"the medicine to add", "doctor", pageButton(Route::Consultation, QStringLiteral("addMedicine")), "dialogAdd"},
            {"the remedy to add", "doctor", pageButton(Route::Consultation, QStringLiteral("addRemedy")), "dialogAdd"},
            {"the dues to collect", "reception",
             [](FormsTest *t) {
                 auto *page = qobject_cast<OutstandingDuesScreen *>(t->clinic.open(Route::OutstandingDues));
                 waitUntil([&] { return page->table()->model()->rowCount() > 0; }, DemoClinic::patience);
                 return t->topContentAfter([&] { page->table()->pressAction(0, QStringLiteral("collect")); });
             },
             "recordPayment", false},
            {"the patient's edit", "reception",
             [](FormsTest *t) {
                 auto *page = qobject_cast<PatientProfileScreen *>(t->clinic.open(Route::PatientProfile));
                 return t->topContentAfter([&] { page->openEditDialog(); });
             },
             "editSave"},
            {"the day's closing", "pharmacy",
             [](FormsTest *t) {
                 auto *page = qobject_cast<DailyClosingScreen *>(t->clinic.open(Route::DailyClosing));
                 reveal(page->statusButton());
                 return t->topContentAfter([&] { Harness::click(page->statusButton()); });
             },
             "Submit"},
            {"the appointments' day", "reception",
             [](FormsTest *t) {
                 auto *page = qobject_cast<TodaysAppointmentsScreen *>(t->clinic.open(Route::TodaysAppointments));
                 return t->topContentAfter([&] { Harness::click(page->dateBox()); });
             },
             "OK"},
            {"the reports' range", "admin",
             [](FormsTest *t) {
                 QWidget *page = t->clinic.open(Route::AdvancedReports);
                 return t->topContentAfter([&] { Harness::click(page->findChild<Kit::DateRangeField *>()); });
             },
             "rangeOk"},
            {"the direct prescription", "doctor",
             [](FormsTest *t) {
                 auto *view = t->homeBody()->findChild<DoctorDashboardView *>();
                 return t->topContentAfter([&] { view->openDirectPrescription(); });
             },
             "directSearchButton"},
        };
        return all;
    }

private slots:
    void initTestCase() { QVERIFY2(clinic.start(), "the demo server did not start"); }
    void cleanupTestCase() { QVERIFY2(clinic.stop(), "the demo server did not end cleanly"); }
    void init()
    {
        // Whatever a failed case left: its dialogs, the server it turned away from.
        clinic.app->overlays()->closeAll();
        ApiService::setBaseUrl(clinic.demo.base);
        clinic.resize(QSize(420, 640));
    }

    void booking()
    {
        QVERIFY(clinic.signInAs(QStringLiteral("reception")));
        clinic.app->shell()->goHome();
        QVERIFY(clinic.settled());
        auto *desk = clinic.app->top()->findChild<ReceptionDashboardView *>();
        QVERIFY(desk);
        auto *doctors = desk->findChild<QComboBox *>(QStringLiteral("doctorBox"));
        QVERIFY(waitUntil([&] { return doctors->count() >= 2; }, DemoClinic::patience));
        // The fault as it was met: a doctor picked with the mouse, then the page scrolled.
        pick(doctors, 1);
        QVERIFY(doctors->hasFocus());
        wheelLeavesValue(doctors, QStringLiteral("the booking's doctor"));
        QCOMPARE(desk->shownDoctorId(), std::optional<QString>(doctors->itemData(1).toString()));
        // The day and time open pickers; the wheel turns neither.
        for (const char *name : {"dateBox", "timeBox"})
            wheelLeavesValue(desk->findChild<QWidget *>(QLatin1String(name)), QLatin1String(name));

        // The registration's gender, shown when a search finds nobody.
        desk->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("9000012345"));
        auto *search = desk->findChild<QPushButton *>(QStringLiteral("searchButton"));
        reveal(search);
        Harness::click(search);
        QVERIFY(waitUntil([&] { return Harness::shown(desk->findChild<QWidget *>(QStringLiteral("registerForm"))); },
                          DemoClinic::patience));
        auto *gender = desk->findChild<QWidget *>(QStringLiteral("registerForm"))->findChild<QComboBox *>();
        QVERIFY(gender);
        wheelLeavesValue(gender, QStringLiteral("the registration's gender"));
    }

    void dues()
    {
        QVERIFY(clinic.signInAs(QStringLiteral("reception")));
        auto *page = qobject_cast<OutstandingDuesScreen *>(clinic.open(Route::OutstandingDues));
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->table()->model()->rowCount() > 0; }, DemoClinic::patience));
        page->table()->pressAction(0, QStringLiteral("collect"));
        auto *sheet = qobject_cast<CollectDuesSheet *>(clinic.app->overlays()->topContent());
        QVERIFY(sheet);
        // Its amount is typed, and its mode a row of chips: the wheel changes neither.
        wheelLeavesValue(sheet->amountField()->lineEdit(), QStringLiteral("the amount being paid"));
        auto *chips = sheet->findChild<QWidget *>(QStringLiteral("payModeChips"));
        const QString mode = sheet->findChild<Kit::Chips *>()->current();
        Harness::wheel(chips);
        QCOMPARE(sheet->findChild<Kit::Chips *>()->current(), mode);
        clinic.app->overlays()->closeAll();
    }

    void consultation()
    {
        QVERIFY(clinic.signInAs(QStringLiteral("doctor")));
        QWidget *page = clinic.open(Route::Consultation);
        QVERIFY(page);
        auto *record = page->findChild<CaseRecordCard *>();
        QVERIFY(record);
        const QList<QComboBox *> boxes = record->findChildren<QComboBox *>();
        QCOMPARE(boxes.size(), 2); // marital status, socio-economic status
        for (QComboBox *box : boxes) {
            pick(box, 2);
            wheelLeavesValue(box, box->objectName());
        }
    }

    // The diagnosis search's symptom list, once the symptoms are read.
    void diagnose()
    {
        QVERIFY(clinic.signInAs(QStringLiteral("doctor")));
        auto *page = qobject_cast<DiagnoseScreen *>(clinic.open(Route::Diagnose));
        QVERIFY(page);
        QComboBox *symptoms = page->symptomPicker();
        QVERIFY(waitUntil([&] { return Harness::shown(symptoms) && symptoms->count() >= 3; }, DemoClinic::patience));
        wheelLeavesValue(symptoms, QStringLiteral("the symptom, never picked"));
        pick(symptoms, 2);
        wheelLeavesValue(symptoms, QStringLiteral("the symptom picked"));
    }


    void dialogKeysAndFocus_data()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < dialogCases().size(); ++i)
            QTest::newRow(dialogCases().at(i).name) << i;
    }
    void dialogKeysAndFocus()
    {
        QFETCH(int, which);
        const DialogCase &c = dialogCases().at(which);
        clinic.resize(QSize(1280, 800));
        QVERIFY(clinic.signInAs(QLatin1String(c.role)));
        OverlayHost *overlays = clinic.app->overlays();
        QWidget *content = c.open(this);
        QVERIFY2(content, "the dialog did not open");
        QPointer<QWidget> shown(content);

        // Tab goes round its controls, and each shows that it has the focus.
        QWidget *first = QApplication::focusWidget();
        QVERIFY2(first && content->isAncestorOf(first), "the focus is not in the dialog");
        QList<QWidget *> stops;
        for (QWidget *at = first; at && !stops.contains(at); at = QApplication::focusWidget()) {
            QVERIFY2(content->isAncestorOf(at), qPrintable(QStringLiteral("Tab left the dialog for ") + describe(at)));
            stops.append(at);
            QVERIFY2(showsFocus(at), qPrintable(QStringLiteral("no focus shows on ") + describe(at)));
            QTest::keyClick(at, Qt::Key_Tab);
            QVERIFY2(stops.size() < 60, "Tab does not come round");
        }
        QVERIFY2(QApplication::focusWidget() == first,
                 qPrintable(QStringLiteral("Tab is held by ") + describe(QApplication::focusWidget())));

        // With room in the window, it shows its whole content, wide or narrow.
        if (c.roomCheck)
            showsAllWithRoom(content);
        clinic.app->shots(QStringLiteral("dialog-") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')), {QSize(1280, 800)});

        // Escape closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(waitUntil([&] { return !shown || !overlays->isOpen(shown); }), "Escape left it open");
        overlays->closeAll();
        QVERIFY(clinic.settled());

        // Enter presses the default button, once.
        content = c.open(this);
        QVERIFY(content);
        shown = content;
        QPushButton *pressed = OverlayHost::defaultButton(content);
        QVERIFY2(pressed, "Enter presses nothing");
        QVERIFY2(pressed->objectName() == QLatin1String(c.defaultButton) || pressed->text() == QLatin1String(c.defaultButton),
                 qPrintable(QStringLiteral("Enter presses ") + describe(pressed)));
        QSignalSpy presses(pressed, &QPushButton::clicked);
        QWidget *from = firstField(content);
        if (from)
            from->setFocus(Qt::TabFocusReason);
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        int freePort = 0;
        {
            TestServer gone;
            freePort = gone.port();
        }
        ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/app").arg(freePort));
        QTest::keyClick(from ? from : content->parentWidget(), Qt::Key_Return);
        QCOMPARE(presses.count(), 1);
        QVERIFY(waitUntil([&] { return !clinic.busy(); }, DemoClinic::patience));
        // A dialog that stays to say why it failed still shows all it holds.
        if (c.roomCheck && shown && overlays->isOpen(shown))
            showsAllWithRoom(content);
        ApiService::setBaseUrl(clinic.demo.base);
        overlays->closeAll();
        QVERIFY(clinic.settled());
    }

    void courier()
    {
        QVERIFY(clinic.signInAs(QStringLiteral("courier")));
        clinic.app->shell()->goHome();
        QVERIFY(clinic.settled());
        auto *desk = clinic.app->top()->findChild<DeliveryDashboardScreen *>();
        QVERIFY(desk);
        auto *filters = desk->findChild<Kit::FilterBar *>();
        QVERIFY(filters);
        const QList<QComboBox *> choices = filters->findChildren<QComboBox *>();
        QCOMPARE(choices.size(), 2); // dispatch status, payment status
        for (QComboBox *box : choices)
            wheelLeavesValue(box, QStringLiteral("the desk's filter ") + box->currentText());
        wheelLeavesValue(filters->findChild<Kit::DateField *>(), QStringLiteral("the desk's day"));
        QVERIFY(clinic.settled());

        desk->orderList()->pressAction(0, QStringLiteral("update"));
        auto *dialog = qobject_cast<DispatchUpdateDialog *>(clinic.app->overlays()->topContent());
        QVERIFY(dialog);
        for (const char *name : {"dispatchChoice", "paymentChoice", "modeChoice"}) {
            auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
            // The mode shows only for a paid order: the payment picked before it is "PAID".
            QVERIFY2(Harness::shown(box), name);
            pick(box, 1);
            wheelLeavesValue(box, QLatin1String(name));
        }
        clinic.app->overlays()->closeAll();
    }
};

QTEST_MAIN(FormsTest)
#include "test_forms.moc"
