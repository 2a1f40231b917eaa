// The drop-downs, spin boxes and date fields of the booking, dues, consultation and courier
// forms, over the demo clinic: a wheel over one while the user scrolls the page scrolls the
// page and leaves the value as it was, also right after the user picked it with the mouse.
#include "DemoClinic.h"

#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/FilterBar.h"
#include "kit/FormField.h"
#include "kit/RowList.h"
#include "screens/consultation/CaseRecordCard.h"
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
#include <QtTest>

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

} // namespace

class FormWheelTest : public QObject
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

private slots:
    void initTestCase() { QVERIFY2(clinic.start(), "the demo server did not start"); }
    void cleanupTestCase() { QVERIFY2(clinic.stop(), "the demo server did not end cleanly"); }
    void init() { clinic.resize(QSize(420, 640)); }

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
            if (!Harness::shown(box))
                continue; // the mode shows only for a payment that asks for one
            pick(box, 1);
            wheelLeavesValue(box, QLatin1String(name));
        }
        clinic.app->overlays()->closeAll();
    }
};

QTEST_MAIN(FormWheelTest)
#include "test_form_wheel.moc"
