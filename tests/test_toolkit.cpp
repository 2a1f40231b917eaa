/*
 * Qt Test suite for the app's widget toolkit. It drives a real, shown window whose root holds a
 * Navigator page stack, an OverlayHost for dialogs, side panels and bottom sheets, and a
 * SnackBarHost for queued messages. It then checks stacking, click routing, key handling,
 * placement, timing and awaited results. Overlay results are coroutine tasks: awaitResult starts
 * each one and records its answer in a shared Awaited, so a test can check right away whether and
 * how it ended. Fonts are registered and animations made instant once for the suite; tests that
 * need real timing switch instant mode off and restore it with a scope guard.
 */
#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "engine/PluginRegistry.h"
#include "theme/AppTheme.h"
#include "kit/Notice.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Animations.h"
#include "toolkit/CardFrame.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/PictureDecoding.h"
#include "toolkit/Pickers.h"
#include "toolkit/SnackBarHost.h"
#include "toolkit/Spinner.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What an awaited overlay answered, filled in when its task ends.
template<typename T>
struct Awaited
{
    // Set only once the awaited task has finished. It separates "still open" from "ended with no
    // value", which value alone cannot tell apart.
    bool done = false;
    // Empty both while waiting and after a dismissal or an answer of the wrong type, so done must
    // be read alongside it.
    std::optional<T> value;
};

// The lambda is a coroutine taking the task and the state by value, so both live in its frame
// rather than in this function's locals, which end at return. The shared_ptr lets the caller and
// that frame each hold the state, whichever outlives the other.
template<typename T>
std::shared_ptr<Awaited<T>> awaitResult(QCoro::Task<std::optional<T>> task)
{
    auto state = std::make_shared<Awaited<T>>();
    [](QCoro::Task<std::optional<T>> t, std::shared_ptr<Awaited<T>> s) -> QCoro::Task<> {
        // Suspends until the overlay closes; a dismissal arrives here as an empty optional.
        s->value = co_await std::move(t);
        // Written after value, so a test that sees done also sees the final answer.
        s->done = true;
    }(std::move(task), state);
    return state;
}

// Through the window, so the click lands on whatever lies under the point.
void clickAt(QWidget &root, QPoint pos) { QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, pos); }

// Asks for more room than any window has.
struct HugeHint : QWidget
{
    // Larger than any window in these tests, so placement can check that the host clamps a dialog
    // to the window less its insets.
    QSize sizeHint() const override { return QSize(2000, 2000); }
};

// Widgets dropped with deleteLater go only when the event loop delivers DeferredDelete. Sending
// those events here lets a test check at once, through a QPointer, that a widget is gone.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A page with a button in its middle, to see where clicks land.
struct Page : QWidget
{
    // The name is both the object name and the button text, which lets tests tell pages apart.
    explicit Page(const QString &name)
    {
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        button = new QPushButton(name, this);
        // Centred, so the button's centre lies mid-window, where a centred dialog and its barrier
        // cover it.
        layout->addWidget(button, 0, Qt::AlignCenter);
    }
    QPushButton *button;
};

// A plain message for the host (the kit's notice builds the screens' own).
SnackBar message(const QString &text, int durationMs = SnackBarHost::defaultDurationMs, const QColor &background = {})
{
    // Only text, duration and background are set; every other SnackBar field keeps its default.
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    bar.background = background;
    return bar;
}

// A window with the same stack of hosts as the root view, without the clinic state.
struct Window
{
    // The hosts below are children of root and are deleted with it; the three pointers own
    // nothing.
    QWidget root;
    Navigator *nav;
    OverlayHost *overlays;
    SnackBarHost *snacks;

    explicit Window(QSize size = QSize(1000, 700))
    {
        // Styled with the light theme's sheet, so widgets are measured and drawn as the app's
        // would be.
        root.setStyleSheet(AppTheme::lightTheme().styleSheet);
        nav = new Navigator(&root);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        // Only the navigator is in the layout. The overlay and snack bar hosts are free children
        // created after it, and later siblings stack above earlier ones.
        layout->addWidget(nav);
        // Handed the navigator; overlayBelongsToItsPage shows that each overlay is tied to the
        // page that was on top when it opened.
        overlays = new OverlayHost(&root, nav);
        snacks = new SnackBarHost(&root);
        root.resize(size);
        root.show();
        // Clicks are sent through windowHandle, which needs an exposed native window.
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
};

// An empty widget of fixed size, used as overlay content; it has no parent until a host shows it.
QWidget *box(QSize size)
{
    auto *w = new QWidget;
    w->setFixedSize(size);
    return w;
}

// Builds a side panel like the app's. The soft shadow adds margins around the card, and the fixed
// width is the 320 px card plus the left and right margins: with margins of 12 each it would be
// 344. That way cardRect comes out 320 wide, which the placement test checks.
CardFrame *sidePanelCard()
{
    auto *card = new CardFrame;
    card->setObjectName(QStringLiteral("sidePanel"));
    card->setRadii(0, 16, 16, 0);
    card->setBorder(QColor(0x10, 0xB9, 0x81, 60), 1);
    card->setSoftShadow();
    card->setFixedWidth(320 + card->shadowMargins().left() + card->shadowMargins().right());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(QStringLiteral("Doctor"), card);
    title->setFont(AppTheme::font(15, 700));
    column->addWidget(title);
    for (const char *item : {"Doctor Dashboard", "Today's Patients", "Patient History"}) {
        auto *row = new QLabel(QString::fromLatin1(item), card);
        // Three 44 px rows plus a title and 32 px of margins keep the natural height well below
        // 740, the room under a top at 60 in an 800 px window.
        row->setMinimumHeight(44);
        column->addWidget(row);
    }
    return card;
}

} // namespace

// Each private slot is one test. A slot with a _data twin runs once for each row of that table,
// reading the row's columns with QFETCH.
class ToolkitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registered once before any test, so the icon font and AppTheme::font are there for the
        // layout and glyph checks.
        AppTheme::registerFonts();
        Animations::setInstant(true);
    }

    // --- PictureDecoding ---------------------------------------------------

    // A photo's thumbnail reads only its middle square, at the thumbnail's size: a long, thin
    // picture once became tens of thousands of pixels tall on its way to 40 px.
    void thumbnailReadsOnlyTheMiddleSquare_data()
    {
        QTest::addColumn<QSize>("size");
        // Only 1 px wide: the middle "square" is the single pixel at y 9999, which must be scaled
        // up to 80 px.
        QTest::newRow("tall and thin") << QSize(1, 20000);
        QTest::newRow("wide and flat") << QSize(20000, 1);
        // The shorter side is 40, so the red square covers columns 1480 to 1519 over all 40 rows.
        QTest::newRow("landscape") << QSize(3000, 40);
        QTest::newRow("square") << QSize(300, 300);
    }

    void thumbnailReadsOnlyTheMiddleSquare()
    {
        QFETCH(QSize, size);
        // Blue, with the middle square red: the thumbnail must be red.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Paints the centred side-by-side square red; the loop bounds are the square's offsets,
        // (length − side) / 2, along each axis.
        const int side = qMin(size.width(), size.height());
        for (int y = (size.height() - side) / 2; y < (size.height() - side) / 2 + side; ++y)
            for (int x = (size.width() - side) / 2; x < (size.width() - side) / 2 + side; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(picture.save(path));
        // Far below what scaling the whole picture to cover the square would take.
        const int limit = QImageReader::allocationLimit();
        // The limit is in megabytes and applies to every QImageReader in the process. Scaling the
        // 1x20000 picture to cover an 80 px square would need 80 × 1,600,000 pixels, about 512 MB
        // at four bytes each. Only a read that is clipped and scaled in the reader stays under 16
        // MB.
        QImageReader::setAllocationLimit(16);
        const QImage thumb = PictureDecoding::roundedThumbnail(path, 80, 16);
        // Restored before any QVERIFY can return early, so later tests read pictures under the
        // normal limit.
        QImageReader::setAllocationLimit(limit);
        QVERIFY(!thumb.isNull());
        QCOMPARE(thumb.size(), QSize(80, 80));
        // (40, 40) is the centre of the 80 px thumbnail, so it must come from the red square
        // whatever the picture's shape.
        QCOMPARE(QColor(thumb.pixel(40, 40)), QColor(Qt::red));
        QCOMPARE(qAlpha(thumb.pixel(0, 0)), 0); // outside the rounded corner
        // A missing file gives a null image, not a failure of the test.
        QVERIFY(PictureDecoding::roundedThumbnail(dir.filePath(QStringLiteral("none.png")), 80, 16).isNull());
    }

    // --- Navigator ---------------------------------------------------------

    void navigatorStackOperations()
    {
        Navigator nav;
        QSignalSpy tops(&nav, &Navigator::topChanged);
        // Each QPointer turns null when its widget is deleted, which is how the test sees the
        // navigator discard pages.
        QPointer<QWidget> a = new QWidget, b = new QWidget, c = new QWidget, d = new QWidget;

        // With only one page, canPop is false and pop refuses, returning false.
        nav.push(a);
        QVERIFY(!nav.canPop());
        QVERIFY(!nav.pop());
        nav.push(b);
        QCOMPARE(nav.top(), b.data());
        QCOMPARE(nav.currentWidget(), b.data());
        QVERIFY(nav.canPop());

        nav.replace(c); // b goes, a stays under c
        QCOMPARE(nav.stack(), (QList<QWidget *>{a, c}));
        QVERIFY(b && b->isHidden()); // hidden at once, deleted from the event loop
        flushDeletes();
        QVERIFY(!b);

        QVERIFY(nav.pop());
        QCOMPARE(nav.top(), a.data());
        flushDeletes();
        QVERIFY(!c);

        nav.push(d);
        nav.pushAndRemoveAll(d); // already there: it stays, everything else goes
        QCOMPARE(nav.stack(), QList<QWidget *>{d});
        flushDeletes();
        QVERIFY(!a);
        QVERIFY(d);
        QVERIFY(!nav.canPop());
        // Six stack-changing calls and six signals, one each; the last comes from the re-rooting
        // and names d even though d was already on top.
        QCOMPARE(tops.count(), 6);
        QCOMPARE(tops.last().first().value<QWidget *>(), d.data());
    }

    void navigatorSurvivesPagesDeletedElsewhere()
    {
        Navigator nav;
        auto *a = new QWidget, *b = new QWidget, *c = new QWidget;
        nav.push(a);
        nav.push(b);
        nav.push(c);
        // Made after the pushes, so the spy counts only changes caused by the deletions below.
        QSignalSpy tops(&nav, &Navigator::topChanged);
        delete b; // from the middle: the top stays
        QCOMPARE(nav.stack(), (QList<QWidget *>{a, c}));
        QCOMPARE(tops.count(), 0);
        delete c; // the top: the page below shows
        QCOMPARE(nav.top(), a);
        QCOMPARE(nav.currentWidget(), a);
        QCOMPARE(tops.count(), 1);
        // With only a left, the last page cannot be popped.
        QVERIFY(!nav.pop());
    }

    // --- Overlays ----------------------------------------------------------

    void barrierClick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dismissible");
        // Kinds go into the table as int and are cast back in the test.
        QTest::newRow("dialog") << int(OverlayHost::Kind::Dialog) << true;
        QTest::newRow("dialog, barrier kept") << int(OverlayHost::Kind::Dialog) << false;
        QTest::newRow("side panel") << int(OverlayHost::Kind::SidePanel) << true;
        QTest::newRow("bottom sheet") << int(OverlayHost::Kind::BottomSheet) << true;
        QTest::newRow("bottom sheet, barrier kept") << int(OverlayHost::Kind::BottomSheet) << false;
    }

    void barrierClick()
    {
        QFETCH(int, kind);
        QFETCH(bool, dismissible);
        Window win;
        auto *page = new Page(QStringLiteral("page"));
        win.nav->push(page);
        QSignalSpy pageClicks(page->button, &QPushButton::clicked);

        OverlayHost::Options options;
        options.kind = OverlayHost::Kind(kind);
        options.barrierDismissible = dismissible;
        // A QPointer, because closed content is deleted later and the test checks at the end that
        // it is gone.
        QPointer<QWidget> content = box(QSize(300, 200));
        // Awaits an int. Every close in this test is a barrier click, Escape or closeDialog with
        // no value, so the value must stay empty.
        auto result = awaitResult(win.overlays->show<int>(content, options));
        QVERIFY(win.overlays->isVisible());
        QCOMPARE(win.overlays->count(), 1);

        // A click on the card itself never closes it.
        clickAt(win.root, content->mapTo(&win.root, QPoint(10, 10)));
        QVERIFY(!result->done);

        // The page's button lies under the barrier: the barrier takes the click.
        const QPoint onButton = page->button->mapTo(&win.root, page->button->rect().center());
        // A centred dialog covers the centred button, so for it the click goes to (5, 5) near the
        // top-left corner instead. For the side panel and the bottom sheet the click lands on the
        // button itself, which shows the barrier swallowing it.
        const QPoint outside = content->geometry().contains(onButton) ? QPoint(5, 5) : onButton;
        clickAt(win.root, outside);
        QCOMPARE(pageClicks.count(), 0);
        // Only a dismissible barrier ends the wait. Either way the click never reaches the page.
        QCOMPARE(result->done, dismissible);
        QVERIFY(!result->value);
        QCOMPARE(win.overlays->count(), dismissible ? 0 : 1);

        // Escape obeys the same rule.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &win.root, Qt::Key_Escape);
        QCOMPARE(win.overlays->count(), dismissible ? 0 : 1);
        if (!dismissible)
            QVERIFY(OverlayHost::closeDialog(content));
        QCOMPARE(result->done, true);
        flushDeletes();
        QVERIFY(!content);

        // Empty again, the host is out of the way.
        QVERIFY(win.overlays->isHidden());
        clickAt(win.root, onButton);
        QCOMPARE(pageClicks.count(), 1);
    }

    // Enter presses the dialog's default button from any of its fields, never the other
    // button; a field with an Enter of its own keeps it, a text box keeps its new line, and a
    // busy default takes no Enter at all.
    void enterPressesTheDefault_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("defaultBusy");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("cancels");
        // "from" is the object name of the child that gets focus; an empty name means nothing is
        // focused and the key goes to the overlay's layer.
        QTest::newRow("a line of text") << "line" << false << 1 << 0;
        QTest::newRow("a drop-down") << "choice" << false << 1 << 0;
        QTest::newRow("a spin box") << "number" << false << 1 << 0;
        QTest::newRow("the dialog itself") << "" << false << 1 << 0;
        // With the other button focused, Enter clicks that button and not the default.
        QTest::newRow("the focused other button") << "cancel" << false << 0 << 1;
        QTest::newRow("a text box") << "notes" << false << 0 << 0;
        QTest::newRow("a search with its own Enter") << "search" << false << 0 << 0;
        // A disabled default counts as no default at all: defaultButton returns null and Enter
        // presses nothing.
        QTest::newRow("while the default is busy") << "line" << true << 0 << 0;
    }
    void enterPressesTheDefault()
    {
        QFETCH(QString, from);
        QFETCH(bool, defaultBusy);
        QFETCH(int, saves);
        QFETCH(int, cancels);
        Window win;
        win.nav->push(new Page(QStringLiteral("page")));
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        auto *line = new QLineEdit(card);
        line->setObjectName(QStringLiteral("line"));
        auto *choice = new QComboBox(card);
        choice->setObjectName(QStringLiteral("choice"));
        choice->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        auto *number = new QSpinBox(card);
        number->setObjectName(QStringLiteral("number"));
        auto *notes = new QPlainTextEdit(card);
        notes->setObjectName(QStringLiteral("notes"));
        auto *search = new QLineEdit(card);
        search->setObjectName(QStringLiteral("search"));
        OverlayHost::keepOwnEnter(search);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), card);
        cancel->setObjectName(QStringLiteral("cancel"));
        auto *save = new QPushButton(QStringLiteral("Save"), card);
        // The card is not a QDialog, so setDefault only flags the button. The check below shows it
        // is the overlay host that finds the flagged, enabled button.
        save->setDefault(true);
        save->setEnabled(!defaultBusy);
        for (QWidget *w : std::initializer_list<QWidget *>{line, choice, number, notes, search, cancel, save})
            column->addWidget(w);
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy cancelled(cancel, &QPushButton::clicked);
        auto result = awaitResult(win.overlays->showDialog<int>(card));
        QCOMPARE(OverlayHost::defaultButton(card), defaultBusy ? nullptr : save);

        // For the empty row, something in the dialog must have taken focus when it was shown. That
        // focus is then cleared, so the key reaches the layer with no field focused.
        QWidget *target = from.isEmpty() ? QApplication::focusWidget() : card->findChild<QWidget *>(from);
        QVERIFY(target);
        if (from.isEmpty()) {
            QApplication::focusWidget()->clearFocus();
            // The card's parent is the layer the host placed it in, not the page.
            target = card->parentWidget(); // the overlay's layer
        } else {
            target->setFocus(Qt::TabFocusReason);
        }
        // Return on the main keys. The rows expect at most one click in total, and none for the
        // text box, the search field or the busy default.
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(saved.count(), saves);
        QCOMPARE(cancelled.count(), cancels);
        // Only the text box turns Enter into a line break, and only in its own row.
        QCOMPARE(notes->toPlainText().count(QLatin1Char('\n')), from == QLatin1String("notes") ? 1 : 0);
        // Enter presses the default but never closes the dialog on its own, so closeDialog still
        // finds it open.
        QVERIFY(!result->done);
        QVERIFY(OverlayHost::closeDialog(card));
    }

    void escapeKeepsUndismissibleDialog()
    {
        Window win;
        win.nav->push(new Page(QStringLiteral("page")));
        auto *card = new QWidget;
        auto *field = new QLineEdit(card);
        new QVBoxLayout(card);
        card->layout()->addWidget(field);
        // false keeps the dialog open on Escape, the same rule barrierDismissible false gives in
        // barrierClick.
        auto result = awaitResult(win.overlays->showDialog<int>(card, false));
        QCOMPARE(QApplication::focusWidget(), field); // focus moves into the dialog
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!result->done);
        // Called with a widget inside the dialog and a value: 7 reaches the task as the int it
        // awaits.
        QVERIFY(OverlayHost::closeDialog(field, 7));
        QVERIFY(result->done);
        QCOMPARE(result->value, std::optional<int>(7));
    }

    void awaitedResults()
    {
        Window win;
        // A typed value comes back; a value of another type counts as dismissed.
        auto *dialog = new AlertDialog(QStringLiteral("Log Out"), QStringLiteral("Are you sure you want to log out?"));
        // The second argument is the value the dialog closes with when that button is clicked:
        // true for Log Out, false for Cancel.
        auto *yes = dialog->addAction(AlertDialog::filledButton(QStringLiteral("Log Out"), QColor(0xD32F2F)), true);
        dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor(0x64748B)), false);
        auto chosen = awaitResult(win.overlays->showDialog<bool>(dialog));
        QVERIFY(!chosen->done);
        yes->click();
        QVERIFY(chosen->done);
        QCOMPARE(chosen->value, std::optional<bool>(true));

        auto *other = box(QSize(200, 100));
        auto mismatched = awaitResult(win.overlays->showDialog<int>(other));
        // Declared before the call that prints it. A QString offered where an int is awaited logs
        // this warning and the task ends empty.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("closed with a .* where .* was awaited"));
        QVERIFY(OverlayHost::closeDialog(other, QStringLiteral("text")));
        QVERIFY(mismatched->done);
        QVERIFY(!mismatched->value);
        // Closed once only.
        QVERIFY(!OverlayHost::closeDialog(other, 1));
        QVERIFY(!OverlayHost::closeDialog(win.nav, 1)); // not inside an overlay

        // A text literal arrives as QString.
        auto *named = box(QSize(200, 100));
        auto text = awaitResult(win.overlays->showDialog<QString>(named));
        OverlayHost::closeDialog(named, "Cash");
        QCOMPARE(text->value, std::optional<QString>(QStringLiteral("Cash")));
    }

    void overlaysStack()
    {
        Window win;
        win.nav->push(new Page(QStringLiteral("page")));
        auto *lower = box(QSize(500, 400));
        auto *lowerButton = new QPushButton(QStringLiteral("inside"), lower);
        // Near the lower dialog's top-left corner. In a 1000x700 window the 500x400 dialog sits at
        // (250, 150) and the 200x100 one at (400, 300), so a click at (265, 165) misses the upper
        // card and hits its barrier.
        lowerButton->setGeometry(10, 10, 100, 30);
        auto *upper = box(QSize(200, 100));
        auto first = awaitResult(win.overlays->showDialog<int>(lower));
        auto second = awaitResult(win.overlays->showDialog<int>(upper));
        QCOMPARE(win.overlays->count(), 2);
        QCOMPARE(win.overlays->topContent(), upper);

        // The lower dialog is under the upper one's barrier.
        QSignalSpy lowerClicks(lowerButton, &QPushButton::clicked);
        clickAt(win.root, lowerButton->mapTo(&win.root, QPoint(5, 5)));
        QCOMPARE(lowerClicks.count(), 0);
        QVERIFY(second->done); // that click was on the upper barrier
        QVERIFY(!first->done);

        // closeDialog closes the overlay that holds the widget, even when it is not on top.
        auto third = awaitResult(win.overlays->showDialog<int>(box(QSize(100, 100))));
        // The third overlay stays on top; closeDialog found the first one through the button
        // inside it.
        QVERIFY(OverlayHost::closeDialog(lowerButton, 1));
        QCOMPARE(first->value, std::optional<int>(1));
        QVERIFY(!third->done);
        // closeTop closes the topmost overlay with the given value and returns whether there was
        // one.
        QVERIFY(win.overlays->closeTop(2));
        QCOMPARE(third->value, std::optional<int>(2));
        QVERIFY(!win.overlays->closeTop());
        QVERIFY(win.overlays->isHidden());
    }

    void overlayBelongsToItsPage()
    {
        Window win;
        auto *home = new Page(QStringLiteral("home"));
        win.nav->push(home);
        auto *dialog = box(QSize(300, 200));
        auto result = awaitResult(win.overlays->showDialog<int>(dialog));

        // A page pushed over it covers the dialog too, and takes the clicks.
        auto *next = new Page(QStringLiteral("next"));
        win.nav->push(next);
        // Hidden with its page, and the host hides too, so neither takes clicks meant for the new
        // page.
        QVERIFY(!dialog->isVisible());
        QVERIFY(win.overlays->isHidden());
        QSignalSpy nextClicks(next->button, &QPushButton::clicked);
        clickAt(win.root, next->button->mapTo(&win.root, next->button->rect().center()));
        QCOMPARE(nextClicks.count(), 1);

        // Back on its page the dialog is there again, still waiting.
        win.nav->pop();
        QVERIFY(dialog->isVisible());
        QVERIFY(!result->done);

        // Re-rooting removes its page, and that dismisses it.
        win.nav->pushAndRemoveAll(new Page(QStringLiteral("splash")));
        QVERIFY(!result->done || !result->value);
        // Once the deferred deletions have run, the dialog must have ended as dismissed.
        flushDeletes();
        QVERIFY(result->done);
        QVERIFY(!result->value);
        QCOMPARE(win.overlays->count(), 0);
        QVERIFY(win.overlays->isHidden());
    }

    void placement()
    {
        Window win(QSize(1280, 800));
        // Dialog: centred, at least 280 wide, kept inside the insets.
        auto *sizeHinted = new QLabel(QStringLiteral("x"));
        win.overlays->showDialog<int>(sizeHinted);
        // A one-letter label is far narrower than 280, so the minimum width decides.
        QCOMPARE(sizeHinted->width(), 280);
        // QRect's centre x is (left + right) / 2 with right = left + width − 1. For 280 wide
        // centred in 1280, left is 500 and right 779, so the centre is 639, which is 640 − 1 + 0.
        QCOMPARE(sizeHinted->geometry().center().x(), 640 - 1 + sizeHinted->width() % 2);
        win.overlays->closeAll();

        auto *huge = new HugeHint;
        win.overlays->showDialog<int>(huge);
        // The 2000x2000 hint is clamped to the window less 40 px at the sides and 24 at top and
        // bottom: 1280 − 80 = 1200 wide, 800 − 48 = 752 tall, placed at (40, 24).
        QCOMPARE(huge->geometry(), QRect(40, 24, 1200, 752));
        win.overlays->closeAll();

        // Side panel: its card's left edge on the window's, its top at 60.
        auto *panel = sidePanelCard();
        win.overlays->showSidePanel<int>(panel);
        // cardRect excludes the shadow margins; shifting it by the panel's position gives the card
        // itself in window coordinates.
        const QRect card = panel->cardRect().translated(panel->pos());
        QCOMPARE(card.left(), 0);
        QCOMPARE(card.top(), 60);
        QCOMPARE(card.width(), 320);
        QVERIFY(card.height() < 800 - 60);
        win.overlays->closeAll();

        // Bottom sheet: on the bottom edge, centred, at most 640 wide; a height share.
        auto *sheet = new QWidget;
        win.overlays->showBottomSheet<int>(sheet, 0.75);
        // 0.75 of 800 is 600 tall, so the top is at 200. The width is held to 640 and centred at
        // (1280 − 640) / 2 = 320.
        QCOMPARE(sheet->geometry(), QRect(320, 200, 640, 600));
        win.root.resize(500, 400);
        // The sheet follows a resize: 500 is under the 640 cap, 0.75 × 400 = 300 tall at y 100,
        // and the host keeps covering the whole root.
        QCOMPARE(sheet->geometry(), QRect(0, 100, 500, 300));
        QCOMPARE(win.overlays->geometry(), win.root.rect());
    }

    void animatedOverlayTakesNoClicksOnceClosed()
    {
        Animations::setInstant(false);
        auto restore = qScopeGuard([] { Animations::setInstant(true); });
        Window win;
        auto *page = new Page(QStringLiteral("page"));
        win.nav->push(page);
        QPointer<CardFrame> panel = sidePanelCard();
        auto result = awaitResult(win.overlays->showSidePanel<int>(panel));
        QVERIFY(panel->x() < -100); // starts a panel's width to the left
        // QTRY polls while the event loop runs the slide. It ends with the left shadow margin
        // off-screen, so the card itself sits at x 0.
        QTRY_COMPARE(panel->x(), -panel->shadowMargins().left());
        win.overlays->closeTop(3);
        QCOMPARE(result->value, std::optional<int>(3)); // the result comes before the exit ends
        QVERIFY(panel && panel->isVisible()); // still sliding out
        QSignalSpy clicks(page->button, &QPushButton::clicked);
        // The overlay leaves the stack as soon as it is closed, so during the exit animation the
        // click already reaches the page.
        clickAt(win.root, page->button->mapTo(&win.root, page->button->rect().center()));
        QCOMPARE(clicks.count(), 1);
        QTRY_VERIFY(win.overlays->isHidden());
        flushDeletes();
        QVERIFY(!panel);
    }

    void rootViewWiresTheHosts()
    {
        PluginRegistry plugins;
        auto root = std::make_unique<SorvaneHubApp>(&plugins);
        AppContext *ctx = root->context();
        QVERIFY(ctx->overlays());
        QVERIFY(ctx->snackBars());
        QCOMPARE(ctx->overlays(), root->overlays());
        // Stacked over the pages: pages, overlays, snack bars.
        const QObjectList children = root->children();
        // Among siblings, child order is stacking order, so these indexes show which host draws
        // over which.
        QVERIFY(children.indexOf(ctx->navigator()) < children.indexOf(ctx->overlays()));
        QVERIFY(children.indexOf(ctx->overlays()) < children.indexOf(ctx->snackBars()));

        // Whoever still awaits an overlay when the window goes hears "dismissed".
        auto result = awaitResult(ctx->overlays()->showDialog<int>(box(QSize(100, 100))));
        root.reset();
        QVERIFY(result->done);
        QVERIFY(!result->value);
    }

    // --- Snack bars --------------------------------------------------------

    void snackBarsQueueInOrder()
    {
        Window win;
        QStringList events;
        QElapsedTimer clock;
        QHash<QString, qint64> shownAt, hiddenAt;
        // Records each shown and hidden text with its time since the clock started.
        connect(win.snacks, &SnackBarHost::shown, this, [&](const QString &t) {
            events << "+" + t;
            shownAt[t] = clock.elapsed();
        });
        connect(win.snacks, &SnackBarHost::hidden, this, [&](const QString &t) {
            events << "-" + t;
            hiddenAt[t] = clock.elapsed();
        });
        clock.start();
        // Three bars are queued at once: the first shows and the other two wait, as queued()
        // reports.
        win.snacks->showSnackBar(message(QStringLiteral("first"), 80, QColor(0xEF4444)));
        win.snacks->showSnackBar(message(QStringLiteral("second"), 40));
        SnackBar third;
        third.text = QStringLiteral("third");
        third.durationMs = 1000000;
        win.snacks->showSnackBar(third);
        // From the next one on: 1000 s read as 100 ms, so only a scaled third ends within the wait.
        win.snacks->setTimeScale(0.0001);

        QCOMPARE(win.snacks->currentText(), QStringLiteral("first"));
        QCOMPARE(win.snacks->queued(), 2);
        QCOMPARE(win.snacks->currentSnackBar()->background, QColor(0xEF4444));
        // The first runs its full 80 ms, the second 40 × 0.0001 ms and the third 1,000,000 ×
        // 0.0001 = 100 ms. That is about 180 ms in all, far inside the 30 s allowed for a loaded
        // machine.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 30000);
        QCOMPARE(events, (QStringList{"+first", "-first", "+second", "-second", "+third", "-third"}));
        // 79 rather than 80 allows the timer to fire a millisecond early against this clock.
        QVERIFY(hiddenAt["first"] - shownAt["first"] >= 79);
        QVERIFY(hiddenAt["second"] - shownAt["second"] >= 0); // 40 ms scaled
        QVERIFY(win.snacks->isHidden());
    }

    void snackBarPlacement()
    {
        Window win(QSize(900, 600));
        win.snacks->showSnackBar(message(QStringLiteral("Branch details is coming soon!")));
        auto *bar = qobject_cast<CardFrame *>(win.snacks->current());
        QVERIFY(bar);
        // cardRect excludes the shadow; mapping the bar's origin into the root gives the card's
        // place in the window.
        const QRect r = bar->cardRect().translated(bar->mapTo(&win.root, QPoint(0, 0)));
        // In a 600 px window the last row is 599, so the card sits on the bottom edge.
        QCOMPARE(r.bottom(), 599);
        QVERIFY(r.left() <= 0 && r.right() >= 899); // spans the bottom edge
        win.snacks->clear();
        QVERIFY(!win.snacks->current());

        SnackBar floating;
        floating.text = QStringLiteral("Prescription dispensed");
        floating.floating = true;
        floating.radius = 10;
        floating.width = 400;
        win.snacks->showSnackBar(floating);
        auto *card = qobject_cast<CardFrame *>(win.snacks->current());
        const QRect placed = card->cardRect().translated(card->mapTo(&win.root, QPoint(0, 0)));
        // A floating 400 px card is centred at (900 − 400) / 2 = 250, with a 10 px gap under it,
        // so its bottom row is 589.
        QCOMPARE(placed, QRect(250, 600 - 10 - placed.height(), 400, placed.height()));
        // Over an open dialog the message stays on top (drawn above it; clicks go through to it).
        win.overlays->showDialog<int>(box(QSize(300, 300)));
        QVERIFY(win.snacks->isVisible());
        QVERIFY(win.root.children().indexOf(win.snacks) > win.root.children().indexOf(win.overlays));
        // childAt skips widgets that are transparent for mouse events. Finding an overlay widget
        // under the bar's centre shows the bar lets clicks through.
        QVERIFY(win.overlays->isAncestorOf(win.root.childAt(win.snacks->geometry().center())));
    }

    void snackBarAction()
    {
        Window win;
        int undone = 0;
        SnackBar bar;
        bar.text = QStringLiteral("Print failed: out of paper");
        bar.actionLabel = QStringLiteral("RETRY");
        // Captured by reference; it runs only when the bar's action button is clicked.
        bar.onAction = [&] { ++undone; };
        win.snacks->showSnackBar(bar);
        // Queued behind the first, so clicking the action must also close the first bar and bring
        // this one up.
        win.snacks->showSnackBar(message(QStringLiteral("next")));
        auto *action = qobject_cast<QPushButton *>(win.snacks->currentAction());
        QVERIFY(action);
        action->click();
        QCOMPARE(undone, 1);
        QCOMPARE(win.snacks->currentText(), QStringLiteral("next"));
    }

    // --- Animations, icons, layout, pickers --------------------------------

    void instantSwitch()
    {
        QObject owner;
        QList<qreal> values;
        bool finished = false;
        auto *anim = Animations::create(&owner, 350, QEasingCurve::OutBack, -120.0, 0.0,
                                        [&](const QVariant &v) { values << v.toReal(); });
        connect(anim, &QAbstractAnimation::finished, &owner, [&] { finished = true; });
        Animations::start(anim);
        QVERIFY(finished); // before start() returned
        QCOMPARE(values.last(), 0.0);
        qreal last = -1;
        bool ran = false;
        // run reports progress t from 0 to 1 and then calls the second callback. Instant mode
        // jumps straight to t = 1.
        Animations::run(&owner, 300, QEasingCurve::OutQuad, [&](qreal t) { last = t; }, [&] { ran = true; });
        QVERIFY(ran);
        QCOMPARE(last, 1.0);

        Animations::setInstant(false);
        auto restore = qScopeGuard([] { Animations::setInstant(true); });
        values.clear();
        finished = false;
        QVariantAnimation *timed = Animations::create(&owner, 120, QEasingCurve::OutCubic, 0.0, 1.0,
                                                      [&](const QVariant &v) { values << v.toReal(); });
        connect(timed, &QAbstractAnimation::finished, &owner, [&] { finished = true; });
        Animations::start(timed);
        QVERIFY(!finished);
        // A frame half-way, set by hand: a loaded machine may draw no frame between the ends.
        timed->setCurrentTime(60);
        // At 60 of 120 ms, OutCubic gives 1 − 0.5³ = 0.875, strictly between the ends.
        QVERIFY(std::any_of(values.cbegin(), values.cend(), [](qreal v) { return v > 0.0 && v < 1.0; }));
        // QTRY lets the event loop play the remaining 60 ms.
        QTRY_VERIFY(finished);
        QCOMPARE(values.last(), 1.0);

        // The spinner turns only when animations are not instant.
        Spinner spinning(Qt::white);
        // Built while animations are timed, so it spins; the one built after the switch back to
        // instant stays still.
        spinning.show();
        QVERIFY(spinning.isSpinning());
        Animations::setInstant(true);
        Spinner still(Qt::white);
        still.show();
        QVERIFY(!still.isSpinning());
    }

    void icons()
    {
        QVERIFY(Icons::available());
        QCOMPARE(uint(Icons::codepoint(QStringLiteral("home"))), 0xE88Au);
        QCOMPARE(uint(Icons::codepoint(QStringLiteral("check_circle"))), 0xE86Cu);
        // Styles the font lacks fall back to the filled glyph; a glyph stands for itself.
        QCOMPARE(Icons::codepoint(QStringLiteral("receipt_long_outlined")), Icons::codepoint(QStringLiteral("receipt_long")));
        QCOMPARE(uint(Icons::codepoint(QString(QChar(0xE88A)))), 0xE88Au);
        // An unknown name logs a warning and gives a null icon; the warning is declared first so
        // QTest accepts it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown icon"));
        QVERIFY(Icons::icon(QStringLiteral("no_such_icon"), Qt::red, 20).isNull());

        const QPixmap pm = Icons::pixmap(QStringLiteral("local_hospital"), QColor(0x10B981), 24, 1.0);
        QCOMPARE(pm.size(), QSize(24, 24));
        const QImage img = pm.toImage();
        int painted = 0;
        // Only fully opaque pixels are checked, since antialiased edges blend the colour with
        // transparency.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255) {
                    ++painted;
                    // Masks off alpha, so each opaque pixel must carry exactly the requested RGB.
                    QCOMPARE(img.pixel(x, y) & 0xFFFFFF, 0x10B981u);
                }
        // More than 100 of the 576 pixels are opaque, so a glyph was actually drawn.
        QVERIFY2(painted > 100, qPrintable(QString::number(painted)));
        QVERIFY(!Icons::icon(0xE88A, Qt::black, 20).isNull());

        // Every glyph the shell uses is in the font.
        const QFontMetrics metrics(Icons::font(24));
        for (const char *name : {"eco", "badge", "local_pharmacy", "local_shipping", "admin_panel_settings", "email",
                                 "lock", "visibility", "visibility_off", "medical_services", "logout", "lock_clock",
                                 "folder_shared", "account_balance_wallet", "chat_bubble", "dashboard", "sick", "storefront",
                                 "verified_user", "analytics", "calendar_month", "done_all", "live_tv", "confirmation_number",
                                 "arrow_back_ios_new", "notifications", "location_on", "menu", "chevron_right", "error",
                                 "warning", "close", "person", "wallet"}) {
            const char32_t cp = Icons::codepoint(QString::fromLatin1(name));
            // A codepoint of 0 means the name is unknown; inFontUcs4 then confirms the font really
            // has that glyph.
            QVERIFY2(cp && metrics.inFontUcs4(uint(cp)), name);
        }
    }

    void flowLayoutWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<int>("height");
        // Three 100x30 items, 10 px apart both ways.
        QTest::newRow("one row") << 400 << int(FlowLayout::RowAlignment::Start)
                                 << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}} << 30;
        QTest::newRow("exact fit") << 320 << int(FlowLayout::RowAlignment::Start)
                                   << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}} << 30;
        // At 319 the third item no longer fits, so it starts a second row 30 + 10 down, making 70
        // tall.
        QTest::newRow("wraps") << 319 << int(FlowLayout::RowAlignment::Start)
                               << QList<QPoint>{{0, 0}, {110, 0}, {0, 40}} << 70;
        // Narrower than any item, so each still gets a row of its own: 3 × 30 + 2 × 10 = 110.
        QTest::newRow("narrower than an item") << 50 << int(FlowLayout::RowAlignment::Start)
                                               << QList<QPoint>{{0, 0}, {0, 40}, {0, 80}} << 110;
        // The 80 px left over from 400 is split evenly, 40 before the row and 40 after it.
        QTest::newRow("centred") << 400 << int(FlowLayout::RowAlignment::Center)
                                 << QList<QPoint>{{40, 0}, {150, 0}, {260, 0}} << 30;
        // Each row is pushed to the right edge. The first row's 210 px end at 250, so it starts at
        // 40; the lone third item starts at 150.
        QTest::newRow("end") << 250 << int(FlowLayout::RowAlignment::End)
                             << QList<QPoint>{{40, 0}, {150, 0}, {150, 40}} << 70;
        // The spare 80 px goes into the two gaps, 10 + 40 each, so the items sit at 0, 150 and
        // 300.
        QTest::newRow("space between") << 400 << int(FlowLayout::RowAlignment::SpaceBetween)
                                       << QList<QPoint>{{0, 0}, {150, 0}, {300, 0}} << 30;
    }

    void flowLayoutWraps()
    {
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(QList<QPoint>, positions);
        QFETCH(int, height);
        QWidget host;
        auto *flow = new FlowLayout(&host, 10, 10);
        flow->setRowAlignment(FlowLayout::RowAlignment(alignment));
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            auto *w = new QWidget(&host);
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            items << w;
        }
        // Checked before setGeometry; the positions below must agree with this height for the same
        // width.
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(items[i]->pos(), positions[i]);
    }

    void datePicker()
    {
        Window win;
        // The initial day is kept inside the range; OK answers the selected day.
        auto picked = awaitResult(Pickers::pickDate(win.overlays, QDate(2031, 5, 5), QDate(2020, 1, 1), QDate(2030, 1, 1)));
        auto *calendar = win.overlays->topContent()->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2030, 1, 1));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        calendar->setSelectedDate(QDate(2025, 3, 14));
        // The headline follows the selection: weekday, month and day.
        QCOMPARE(win.overlays->topContent()->findChild<QLabel *>("pickerHeadline")->text(), QStringLiteral("Fri, Mar 14"));
        win.overlays->topContent()->findChild<QPushButton *>("pickerOk")->click();
        QCOMPARE(picked->value, std::optional<QDate>(QDate(2025, 3, 14)));

        auto cancelled = awaitResult(Pickers::pickDate(win.overlays, QDate(2025, 1, 1), QDate(2020, 1, 1), QDate(2030, 1, 1)));
        win.overlays->topContent()->findChild<QPushButton *>("pickerCancel")->click();
        QVERIFY(cancelled->done);
        QVERIFY(!cancelled->value);

        auto time = awaitResult(Pickers::pickTime(win.overlays, QTime(14, 30, 59)));
        auto *edit = win.overlays->topContent()->findChild<QTimeEdit *>();
        // Seconds are dropped, so 14:30:59 becomes 14:30, and the field shows a 12-hour clock.
        QCOMPARE(edit->time(), QTime(14, 30));
        QCOMPARE(edit->text(), QStringLiteral("02:30 PM"));
        edit->setTime(QTime(9, 5));
        win.overlays->topContent()->findChild<QPushButton *>("pickerOk")->click();
        QCOMPARE(time->value, std::optional<QTime>(QTime(9, 5)));
    }

    // --- Pictures ----------------------------------------------------------

    // Writes the overlays as pictures (to HALVENOR_SCREENSHOT_DIR when set) to look at them.
    void renderPictures()
    {
        QTemporaryDir scratch;
        // Pictures go to a temporary directory, removed with scratch at the end, unless the
        // variable names a directory to keep them in.
        const QString dir = qEnvironmentVariableIsSet("HALVENOR_SCREENSHOT_DIR")
                                ? qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR")
                                : scratch.path();
        QDir().mkpath(dir);
        Window win(QSize(1280, 800));
        win.root.setObjectName(QStringLiteral("appRoot"));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        page->setStyleSheet(QStringLiteral("QWidget#page { background: #F8FAFC; }"));
        auto *pageLayout = new QVBoxLayout(page);
        auto *heading = new QLabel(QStringLiteral("Dashboard"), page);
        heading->setStyleSheet(AppTheme::largeHeading.css());
        pageLayout->addWidget(heading, 0, Qt::AlignTop);
        auto *flowBox = new QWidget(page);
        auto *flow = new FlowLayout(flowBox, 12, 12);
        for (const char *name : {"home", "people", "folder_shared", "receipt_long", "account_balance_wallet", "chat_bubble",
                                 "lock_clock", "logout"}) {
            auto *chip = new CardFrame(flowBox);
            chip->setRadius(14);
            chip->setBorder(QColor::fromRgba(AppTheme::border), 1);
            chip->setSoftShadow();
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(12, 10, 14, 10);
            auto *icon = new QLabel(chip);
            icon->setPixmap(Icons::pixmap(QString::fromLatin1(name), QColor::fromRgba(AppTheme::primary), 22));
            row->addWidget(icon);
            row->addWidget(new QLabel(QString::fromLatin1(name), chip));
            flow->addWidget(chip);
        }
        pageLayout->addWidget(flowBox, 1);
        win.nav->push(page);

        auto save = [&](const QString &name) {
            const QString path = QDir(dir).filePath(name + ".png");
            // grab renders the root with all its children, so the overlays and snack bars are in
            // the picture.
            QVERIFY(win.root.grab().save(path));
            qInfo("picture: %s", qPrintable(path));
        };

        auto *dialog = new AlertDialog(QStringLiteral("Log Out"), QStringLiteral("Are you sure you want to log out?"));
        dialog->setRadius(16);
        dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor(0x64748B)), false);
        auto *logOut = dialog->addAction(AlertDialog::filledButton(QStringLiteral("Log Out"), QColor(0xD32F2F)), true);
        logOut->setFocusPolicy(Qt::NoFocus);
        win.overlays->showDialog<bool>(dialog);
        save(QStringLiteral("dialog"));
        win.overlays->closeAll();

        win.overlays->showSidePanel<int>(sidePanelCard());
        save(QStringLiteral("side-panel"));
        win.overlays->closeAll();

        auto *sheet = new CardFrame;
        sheet->setRadii(24, 24, 0, 0);
        auto *sheetColumn = new QVBoxLayout(sheet);
        sheetColumn->setContentsMargins(24, 24, 24, 24);
        auto *sheetTitle = new QLabel(QStringLiteral("Walk-in Patient Token"), sheet);
        sheetTitle->setStyleSheet(AppTheme::smallHeading.css());
        sheetColumn->addWidget(sheetTitle);
        for (const char *hint : {"Patient Full Name", "Mobile Number", "Home / Shipping Address"}) {
            auto *edit = new QLineEdit(sheet);
            edit->setPlaceholderText(QString::fromLatin1(hint));
            sheetColumn->addWidget(edit);
        }
        sheetColumn->addWidget(new QPushButton(QStringLiteral("Register Token Queue"), sheet));
        win.overlays->showBottomSheet<int>(sheet);
        save(QStringLiteral("bottom-sheet"));
        win.overlays->closeAll();

        auto picked = awaitResult(Pickers::pickDate(win.overlays, QDate(2025, 3, 14), QDate(2020, 1, 1), QDate(2030, 1, 1)));
        save(QStringLiteral("date-picker"));
        win.overlays->closeAll();
        // closeAll dismisses the picker, so its awaited result has ended.
        QVERIFY(picked->done);

        // Kit::notify puts the screens' own notice on the snack host. Each one is grabbed and then
        // cleared, so the next shows at once instead of queueing behind it.
        Kit::notify(win.snacks, Kit::Notice{.text = QStringLiteral("Token generated for Asha Rao. WhatsApp notification sent!"),
                                            .title = QStringLiteral("Appointment Booked! 🎉"),
                                            .tone = Kit::Tone::Success});
        save(QStringLiteral("toast-success"));
        win.snacks->clear();
        Kit::notify(win.snacks, Kit::Notice{.text = QStringLiteral("Could not book appointment."),
                                            .title = QStringLiteral("Booking Failed"),
                                            .tone = Kit::Tone::Error});
        save(QStringLiteral("toast-failure"));
        win.snacks->clear();
        // The busy notice is the last picture and is left showing when the test ends.
        Kit::notify(win.snacks, Kit::Notice{.text = QStringLiteral("Generating Prescription PDF..."), .busy = true});
        save(QStringLiteral("snack-floating"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot. The moc
// include supplies the meta-object for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(ToolkitTest)
#include "test_toolkit.moc"
