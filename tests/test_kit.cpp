// The page kit and the house rules every screen inherits from it.

#include "ScreenHarness.h"

#include "TestServer.h"
#include "kit/Kit.h"
#include "services/ApiService.h"
#include "toolkit/Animations.h"
#include "toolkit/Spinner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

using namespace Kit;

namespace {

// id is the key RowModel tracks rows by across setRows calls; name and status feed the cells.
struct Item
{
    QString id;
    QString name;
    QString status;
};

// Builds n items numbered from `from`: items(1, 1000) gives one item with id k1000 and name
// "Patient 1000". Every status is pending.
QList<Item> items(int n, int from = 0)
{
    QList<Item> out;
    for (int i = from; i < from + n; ++i)
        out.append({QStringLiteral("k%1").arg(i), QStringLiteral("Patient %1").arg(i), QStringLiteral("pending")});
    return out;
}

// Column entries read as title, width, stretch factor and cell function. NAME stretches with
// factor 1, STATUS is fixed at 110 and the action column at 120. Rows are keyed by id, and the
// model is owned by parent.
RowModel<Item> *tableModel(QObject *parent)
{
    auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, parent);
    model->setColumns({
        {QStringLiteral("NAME"), 0, 1, [](const Item &i) { return Cell::plain(i.name, AppTheme::strong); }},
        {QStringLiteral("STATUS"), 110, 0,
         [](const Item &i) { return Cell::ofPill(PillFace::ofTone(i.status.toUpper(), Tone::Warning)); }},
        {QString(), 120, 0,
         [](const Item &) {
             // The action's name is approve, the name later passed to actionRect and reported by
             // actionClicked.
             Cell c;
             c.actions = {RowAction{QStringLiteral("approve"), QStringLiteral("Approve")}};
             return c;
         }},
    });
    return model;
}

// Window coordinates, as needed for clicks sent to the window handle.
QPoint centreIn(QWidget *window, QWidget *w) { return w->mapTo(window, w->rect().center()); }

// The app's window with an empty navigator, for one page of the kit.
struct KitWindow
{
    // The members are initialised in declaration order, so app, declared first, exists before the
    // pointers taken from it.
    explicit KitWindow(QSize size = QSize(1280, 800))
        : app(Harness::Options{.size = size}), ctx(app.ctx()), host(ctx->pageHost()), nav(app.nav()), overlays(app.overlays()),
          snacks(app.snackBars()), window(*app.window())
    {
    }
    template<typename T>
    T *push(T *page)
    {
        return app.push(page);
    }
    void shot(const QString &name) { app.shot(name); }

    // Owns the window, context and test server; the other members point into it and live exactly
    // as long.
    ScreenHarness app;
    AppContext *ctx;
    PageHost *host;
    Navigator *nav;
    OverlayHost *overlays;
    SnackBarHost *snacks;
    QWidget &window;
};

} // namespace

class KitTest : public QObject
{
    Q_OBJECT

private slots:
    // Instant animations let each check read the final state right after the action that starts
    // it.
    void initTestCase() { Animations::setInstant(true); }

    void wheelScrollsThePageNotTheValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drop-down") << QStringLiteral("combo");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("date") << QStringLiteral("date");
        QTest::newRow("time") << QStringLiteral("time");
    }

    // Each control sits above a tall filler in a page that scrolls. The wheel must move the page
    // unless the control was reached by Tab.
    void wheelScrollsThePageNotTheValue()
    {
        QFETCH(QString, kind);
        KitWindow win(QSize(420, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::plain(QStringLiteral("Wheel"))));
        QWidget *control = nullptr;
        std::function<QString()> value;
        if (kind == QLatin1String("combo")) {
            auto *c = new QComboBox(page->content());
            c->addItems({QStringLiteral("Dr. Asha"), QStringLiteral("Dr. Bina"), QStringLiteral("Dr. Chand")});
            control = c;
            value = [c] { return c->currentText(); };
        } else if (kind == QLatin1String("spin")) {
            auto *s = new QSpinBox(page->content());
            s->setValue(5);
            control = s;
            value = [s] { return QString::number(s->value()); };
        } else if (kind == QLatin1String("date")) {
            auto *d = new QDateEdit(QDate(2025, 3, 10), page->content());
            control = d;
            value = [d] { return d->date().toString(Qt::ISODate); };
        } else {
            auto *t = new QTimeEdit(QTime(10, 30), page->content());
            control = t;
            value = [t] { return t->time().toString(); };
        }
        page->contentLayout()->addWidget(control);
        auto *filler = new QWidget(page->content());
        // 2000 px of filler in an 800 px window makes the page scrollable.
        filler->setFixedHeight(2000);
        page->contentLayout()->addWidget(filler);
        QApplication::processEvents();
        // Every kind of control is expected to end up with StrongFocus.
        QCOMPARE(control->focusPolicy(), Qt::StrongFocus);

        const QString before = value();
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // The scroll range appears only once layout has run.
        QVERIFY(waitUntil([&] { return bar->maximum() > 0; }));
        // Over an unfocused control, the wheel must leave the value and move the page.
        Harness::wheel(control);
        QCOMPARE(value(), before);
        QVERIFY2(bar->value() > 0, "the page did not scroll");

        // Focused by a click (or by a pick from its own list), it still lets the page scroll.
        bar->setValue(0);
        QApplication::processEvents();
        // setFocus takes effect only in the active window, so the case waits for it first.
        QVERIFY(QTest::qWaitForWindowActive(&win.window));
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());
        Harness::wheel(control);
        QCOMPARE(value(), before);
        QVERIFY2(bar->value() > 0, "a clicked control took the page's wheel");

        // Reached by Tab, the wheel is the control's own.
        bar->setValue(0);
        QApplication::processEvents();
        // Cleared first, so the Tab reason is the one the control records.
        control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        Harness::wheel(control);
        // Now the control takes the wheel: its value changes and the page stays at the top.
        QVERIFY(value() != before);
        QCOMPARE(bar->value(), 0);
    }

    void toastsLetClicksThroughAndKeepClearOfTheirControl()
    {
        KitWindow win(QSize(420, 800));
        // A fixed body does not scroll, so the button fills the window and leaves the toast no
        // free place.
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        page->contentLayout()->addStretch(1);
        auto *book = new Button(QStringLiteral("Book Appointment & Generate Token"), Button::Variant::Filled, page->content());
        // The whole window: a toast finds no free place and lies over it.
        book->setMinimumHeight(760);
        page->contentLayout()->addWidget(book);
        QApplication::processEvents();
        int clicks = 0;
        connect(book, &QPushButton::clicked, this, [&] { ++clicks; });
        // A lambda, not a value, because the button is resized twice later.
        const auto bookRect = [&] { return QRect(book->mapTo(&win.window, QPoint(0, 0)), book->size()); };

        // It lies over the button, and a click on it reaches the button.
        notify(win.snacks, Notice{.text = QStringLiteral("Could not book appointment."),
                                  .title = QStringLiteral("Booking Failed"),
                                  .tone = Tone::Error});
        QWidget *toast = win.snacks->current();
        QVERIFY(toast);
        const QRect toastRect(toast->mapTo(&win.window, QPoint(0, 0)), toast->size());
        QVERIFY(toastRect.intersects(bookRect()));
        // The click lands where toast and button overlap; one click reaching the button shows the
        // toast lets mouse presses through.
        const QPoint overBoth = toastRect.intersected(bookRect()).center();
        QTest::mouseClick(win.window.windowHandle(), Qt::LeftButton, {}, overBoth);
        QCOMPARE(clicks, 1);
        win.snacks->clear();

        // Raised by a press on the button, with room beside it: the toast stands clear of it.
        book->setMinimumHeight(120);
        // Waits for the layout to shrink the button before the anchored toast is placed.
        QVERIFY(waitUntil([&] { return book->height() < 200; }));
        notify(win.snacks, Notice{.text = QStringLiteral("Token generated."),
                                  .title = QStringLiteral("Appointment Booked! 🎉"),
                                  .tone = Tone::Success,
                                  .anchor = book});
        auto *card = qobject_cast<CardFrame *>(win.snacks->current());
        QVERIFY(card);
        // The card itself; its soft shadow may reach past it.
        const QRect placed = card->cardRect().translated(card->mapTo(&win.window, QPoint(0, 0)));
        QVERIFY2(!placed.intersects(bookRect()), "the toast covers the button that raised it");
        win.shot(QStringLiteral("kit-toast-clear-of-button-420x800"));
        win.snacks->clear();

        // A snack bar with an action: the action takes its click, the rest lets it through.
        int retried = 0;
        SnackBar bar;
        bar.text = QStringLiteral("Print failed");
        bar.actionLabel = QStringLiteral("RETRY");
        bar.onAction = [&] { ++retried; };
        book->setMinimumHeight(760); // no free place: it stays at the bottom, over the button
        QVERIFY(waitUntil([&] { return book->height() > 700; }));
        win.snacks->showSnackBar(bar);
        QWidget *action = win.snacks->currentAction();
        QVERIFY(action && action->isVisible());
        // A click on the action runs onAction once and does not reach the button.
        QTest::mouseClick(win.window.windowHandle(), Qt::LeftButton, {}, centreIn(&win.window, action));
        QCOMPARE(retried, 1);
        win.snacks->showSnackBar(bar);
        const QRect barRect = win.snacks->geometry();
        // 30 px in from the bar's left edge, away from the action, the click passes through: the
        // button's count goes from 1 to 2.
        QTest::mouseClick(win.window.windowHandle(), Qt::LeftButton, {}, QPoint(barRect.left() + 30, barRect.center().y()));
        QCOMPARE(clicks, 2);
    }

    void busyButtonMakesOnePressOneWrite()
    {
        KitWindow win;
        TestServer &server = win.app.server;
        // The 150 ms delay keeps the write in flight while the extra presses below arrive.
        server.on("POST", "/book", [](const TestServer::Request &) {
            TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}});
            r.delayMs = 150;
            return r;
        });
        auto *page = win.push(new Page(win.host, PageBarOptions::none()));
        auto *button = new Button(QStringLiteral("Book Appointment & Generate Token"), Button::Variant::Filled, page->content());
        page->contentLayout()->addWidget(button);
        QApplication::processEvents();
        // A push button reads a single & as a mnemonic, so the text is stored doubled; label()
        // gives back the words as written.
        QCOMPARE(button->text(), QStringLiteral("Book Appointment && Generate Token")); // shown as written
        int finished = 0;
        button->setAction([&]() -> QCoro::Task<> {
            auto task = ApiService::post(QStringLiteral("/book"), {});
            co_await std::move(task);
            ++finished;
        });

        // One click makes the button busy: disabled, spinner shown, text emptied.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        QVERIFY(button->findChild<Spinner *>()->isVisible());
        QVERIFY(button->text().isEmpty());
        // Both a second mouse press and a programmatic click during the write must be ignored.
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        QVERIFY(waitUntil([&] { return finished == 1 && !button->isBusy(); }));
        // Only one POST reached the server for three presses.
        QCOMPARE(server.count("POST", "/book"), 1);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->label(), QStringLiteral("Book Appointment & Generate Token"));

        // Free again: the next press is the next write.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return finished == 2 && !button->isBusy(); }));
        QCOMPARE(server.count("POST", "/book"), 2);

        // A failing action still frees the button.
        button->setAction([]() -> QCoro::Task<> {
            throw std::runtime_error("boom");
            co_return;
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Button action failed"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !button->isBusy(); }));
    }

    void fieldErrorClearsWhenTheUserChangesIt()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none()));
        auto *name = new FormField(QStringLiteral("Full Name"), QStringLiteral("Enter Patient's Full Name"), page->content());
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")});
        auto *gender = new FormField(QStringLiteral("Gender"), combo, page->content());
        page->contentLayout()->addWidget(name);
        page->contentLayout()->addWidget(gender);
        QApplication::processEvents();

        name->setError(QStringLiteral("Enter the patient's full name."));
        QVERIFY(name->errorLabel()->isVisible());
        QCOMPARE(name->error(), QStringLiteral("Enter the patient's full name."));
        // The field's line edit carries an invalid property while the error stands.
        QVERIFY(name->lineEdit()->property("invalid").toBool());
        // The program filling the field is not the user answering the error.
        name->setText(QStringLiteral("x"));
        QVERIFY(name->hasError());
        // clear() comes from the program too; only the typed "A" below is the user's answer that
        // clears the error.
        name->lineEdit()->clear();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("A"));
        QVERIFY(!name->hasError());
        QVERIFY(!name->errorLabel()->isVisible());
        QVERIFY(!name->lineEdit()->property("invalid").toBool());

        gender->setError(QStringLiteral("Choose a gender."));
        QVERIFY(gender->hasError());
        combo->setFocus();
        // Down changes the combo's current item, a user change that clears its field's error.
        QTest::keyClick(combo, Qt::Key_Down);
        QVERIFY(!gender->hasError());
    }

    // -1 and -2 stand for widths measured at run time: -1 is the text's exact advance, -2 one
    // pixel less.
    void elidedLabelCutsOnlyWithoutRoom_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("room to spare") << 400 << false;
        QTest::newRow("exactly enough") << -1 << false;
        QTest::newRow("one pixel short") << -2 << true;
        QTest::newRow("narrow") << 60 << true;
    }

    void elidedLabelCutsOnlyWithoutRoom()
    {
        QFETCH(int, width);
        QFETCH(bool, elided);
        QWidget holder;
        const QString name = QStringLiteral("Fernwick Central Branch");
        auto *label = new ElidedLabel(name, AppTheme::label, Tone::Normal, &holder);
        const int full = label->fontMetrics().horizontalAdvance(name);
        // With a full advance of 170 px, the row for -2 gives 169 px, which must already elide.
        const int w = width == -1 ? full : width == -2 ? full - 1 : width;
        label->setGeometry(0, 0, w, 20);
        holder.show();
        QApplication::processEvents();
        QCOMPARE(label->isElided(), elided);
        // The tooltip carries the full text only while the shown text is cut.
        QCOMPARE(label->toolTip(), elided ? name : QString());
        QCOMPARE(label->shownText().endsWith(QStringLiteral("…")), elided);
        // text() keeps the full text whatever is shown.
        QCOMPARE(label->text(), name);
        // Room given back: the whole text and no tooltip.
        label->resize(full + 10, 20);
        QVERIFY(!label->isElided());
        QVERIFY(label->toolTip().isEmpty());
        // A zero minimum width lets layouts shrink the label, which then elides instead of pushing
        // the layout wider.
        QCOMPARE(label->minimumSizeHint().width(), 0);
    }

    void listPaintsRowsWithoutWidgets()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        QApplication::processEvents();
        // The child widgets counted with no rows are the baseline; rows must add none.
        const int widgetsEmpty = int(list->findChildren<QWidget *>().size());
        QVERIFY(list->emptyState()->isVisible());

        model->setRows(items(1000));
        QApplication::processEvents();
        // A thousand rows and still the same count: rows are painted by the view, not built as
        // widgets.
        QCOMPARE(int(list->findChildren<QWidget *>().size()), widgetsEmpty);
        QVERIFY(!list->emptyState()->isVisible());
        QCOMPARE(model->rowCount(), 1000);
        QCOMPARE(list->view()->model()->data(model->index(999, 0)).toString(), QStringLiteral("Patient 999"));

        // Scrolling far down and back costs no widgets either.
        list->view()->scrollTo(model->index(800, 0));
        QApplication::processEvents();
        QCOMPARE(int(list->findChildren<QWidget *>().size()), widgetsEmpty);
    }

    // Stretch columns share the width left after fixed ones in proportion to their factors. With
    // 20, 10, 10 and a room of 1000, A gets 500 and B and C get 250 each.
    void listStretchSharesTheRoomByItsFactors()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, list);
        auto text = [](const Item &i) { return Cell::plain(i.name); };
        model->setColumns({{QStringLiteral("A"), 0, 20, text}, {QStringLiteral("B"), 0, 10, text}, {QStringLiteral("FIXED"), 100, 0, text},
                           {QStringLiteral("C"), 0, 10, text}});
        list->setModel(model);
        model->setRows(items(3));
        QApplication::processEvents();
        auto *header = static_cast<QTableView *>(list->view())->horizontalHeader();
        const int room = list->view()->viewport()->width() - 100;
        QVERIFY(room > 200);
        QCOMPARE(header->sectionSize(2), 100);
        // A tolerance of one pixel for rounding; the sum below must still be exact, so any
        // remainder goes to some column.
        QVERIFY(qAbs(header->sectionSize(0) - room / 2) <= 1);
        QVERIFY(qAbs(header->sectionSize(1) - room / 4) <= 1);
        // Columns 0, 1 and 3 together fill the room exactly, without gap or overflow.
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(3), room);

        // And again after the list is resized.
        win.window.resize(700, 600);
        QApplication::processEvents();
        const int narrower = list->view()->viewport()->width() - 100;
        QVERIFY(qAbs(header->sectionSize(0) - narrower / 2) <= 1);
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(3), narrower);

        // A column held at its least leaves the others the rest, so the table still fits.
        model->setColumns({{QStringLiteral("A"), 0, 20, text}, {QStringLiteral("B"), 0, 10, text}, {QStringLiteral("FIXED"), 100, 0, text},
                           {QStringLiteral("C"), 200, 10, text}});
        list->setModel(model);
        QApplication::processEvents();
        const int shared = list->view()->viewport()->width() - 100;
        // Confirms this window is narrow enough that C's least width actually binds.
        QVERIFY(shared / 4 < 200);
        QCOMPARE(header->sectionSize(3), 200);
        QVERIFY(qAbs(header->sectionSize(0) - 2 * header->sectionSize(1)) <= 1);
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(3), shared);
    }

    // Fixed columns narrower than their cells: with free width beside the table they take it;
    // in a table that scrolls sideways anyway they grow to show their cells whole, a very
    // long text only up to scrollingCellMost.
    void listColumnsGrowToTheirCells_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("room beside") << 1280 << false;
        QTest::newRow("scrolling sideways") << 420 << true;
    }
    void listColumnsGrowToTheirCells()
    {
        QFETCH(int, window);
        QFETCH(bool, scrolls);
        KitWindow win(QSize(window, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, list);
        model->setColumns({{QStringLiteral("UHID"), 60, 0, [](const Item &i) { return Cell::plain(i.id, AppTheme::strong); }},
                           {QStringLiteral("NAME"), 120, 0, [](const Item &i) { return Cell::plain(i.name); }},
                           {QStringLiteral("STATUS"), 300, 0, [](const Item &i) { return Cell::plain(i.status); }}});
        list->setModel(model);
        // One row: a 14-character id, a name of 60 W characters, and a short status.
        model->setRows({{QStringLiteral("TARQ-25-07-101"), QString(60, QLatin1Char('W')), QStringLiteral("pending")}});
        // Waits until the view has a width to measure against.
        QTRY_VERIFY(list->view()->viewport()->width() > 0);
        QApplication::processEvents();
        auto *header = static_cast<QTableView *>(list->view())->horizontalHeader();
        // A header longer than the viewport means sideways scrolling, expected only in the 420 px
        // window.
        QCOMPARE(header->length() > list->view()->viewport()->width(), scrolls);
        // The UHID shows whole either way.
        QVERIFY2(header->sectionSize(0) >= list->cellWants(0, 0), qPrintable(QString::number(header->sectionSize(0))));
        if (scrolls) {
            // While scrolling, the name column grows to at least scrollingCellMost but stays below
            // what 60 W characters want, so the text is cut.
            QVERIFY2(header->sectionSize(1) >= RowList::scrollingCellMost && header->sectionSize(1) < list->cellWants(0, 1),
                     qPrintable(QString::number(header->sectionSize(1))));
            QVERIFY(!list->cellLines(0, 1).join(QString()).startsWith(QString(60, QLatin1Char('W'))));
        } else {
            QVERIFY(header->sectionSize(1) >= list->cellWants(0, 1));
        }
        // STATUS is never wider than its 300 px width, even with room to spare.
        QVERIFY(header->sectionSize(2) <= 300);
    }

    // A label that wraps onto a few lines asks for their height whatever its text becomes,
    // and keeps its longest word whole while its row has room for it.
    void wrappingLabelTakesItsLines()
    {
        QWidget holder;
        auto *row = new QHBoxLayout(&holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new ElidedLabel(QStringLiteral("Short"), AppTheme::cardTitle, Tone::Normal, &holder);
        // At most two lines, so the title wraps rather than elides while two lines are enough.
        label->setMaxLines(2);
        row->addWidget(label, 0);
        row->addWidget(new Pill(PillFace::ofTone(QStringLiteral("70 Prescriptions"), Tone::Success), &holder));
        row->addStretch(1);
        label->setText(QStringLiteral("Pharmacy Dispensing Breakdown"));
        // Room for "Pharmacy Dispensing" plus 140 px for the pill, so the third word has to go
        // onto a second line.
        holder.resize(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("Pharmacy Dispensing")) + 140, 200);
        holder.show();
        QTRY_VERIFY(label->shownText().contains(QLatin1Char('\n')));
        QVERIFY(label->hasHeightForWidth());
        // QTRY waits until the layout has given the label the height of two lines.
        QTRY_VERIFY2(label->contentsRect().height() >= 2 * label->fontMetrics().lineSpacing(),
                     qPrintable(QString::number(label->height())));
        QVERIFY2(!label->isElided(), qPrintable(label->shownText()));
        // The label stays at least as wide as its longest word, so "Breakdown" is never split.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("Breakdown")));
    }

    // A cell's lines stand under its text (or its pill); one cut for want of room shows whole
    // in the tooltip, and a plain text cut in its cell does too.
    void listCellLinesAndTheirTooltips()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        // 80 px rows leave room for a cell's extra lines.
        list->setRowHeight(80);
        // 300 repeats of a non-Latin letter, then an emoji and a word: far too long for a 200 px
        // column.
        const QString longText = QString(300, QChar(u'अ')) + QStringLiteral(" 😀 end");
        auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, list);
        model->setColumns({{QStringLiteral("NAME"), 200, 0,
                            [](const Item &i) {
                                Cell c = Cell::plain(i.name);
                                CardLine wrapped{i.status, AppTheme::smallBody};
                                wrapped.maxLines = 2;
                                wrapped.icon = QStringLiteral("location_on");
                                // Under the name come a caption line and the status line, which
                                // may wrap onto two lines with an icon.
                                c.lines = {{QStringLiteral("second"), AppTheme::caption}, wrapped};
                                return c;
                            }},
                           {QStringLiteral("PILL"), 160, 0,
                            [](const Item &i) {
                                Cell c = Cell::ofPill(PillFace::ofTone(QStringLiteral("PAID"), Tone::Success));
                                c.lines = {{i.id, AppTheme::caption}};
                                return c;
                            }},
                           {QStringLiteral("PLAIN"), 120, 0, [](const Item &i) { return Cell::plain(i.name + i.status); }}});
        list->setModel(model);
        model->setRows({{QStringLiteral("a"), QStringLiteral("Asha"), QStringLiteral("Baner")}, {QStringLiteral("b"), QStringLiteral("Ravi"), longText}});
        QVERIFY(waitUntil([&] { return list->isVisible() && !list->cellLines(0, 0).isEmpty(); }));
        // The visual centre of a cell, where tooltip lookups are made.
        auto centre = [&](int row, int column) { return list->view()->visualRect(model->index(row, column)).center(); };

        // The lines of a cell are its text, then each line under it in order.
        QCOMPARE(list->cellLines(0, 0), (QStringList{"Asha", "second", "Baner"}));
        // The pill column lists only the line under the pill; the pill's own text is not among
        // them.
        QCOMPARE(list->cellLines(0, 1), (QStringList{"a"}));
        // Nothing is cut in row 0, so no tooltip.
        QCOMPARE(list->toolTipAt(centre(0, 0)), QString());
        QCOMPARE(list->toolTipAt(centre(0, 2)), QString());

        // The long line wraps onto its two lines and cuts the second; the tooltip has it whole.
        const QStringList cut = list->cellLines(1, 0);
        // Four lines: name, caption, and the status wrapped onto its two allowed lines, the second
        // ending in an ellipsis.
        QCOMPARE(cut.size(), 4);
        QVERIFY(cut.last().endsWith(QStringLiteral("…")));
        // The tooltip holds only the cut line, whole.
        QCOMPARE(list->toolTipAt(centre(1, 0)), longText);
        // The plain column's tooltip is its full text: name followed by status.
        QCOMPARE(list->toolTipAt(centre(1, 2)), QStringLiteral("Ravi") + longText);

        // A failed list takes no hover over its hidden rows.
        list->setFailed(QStringLiteral("Could not load"));
        QCOMPARE(list->toolTipAt(centre(1, 0)), QString());
        win.shot(QStringLiteral("kit-cell-lines"));
    }

    void listActionReportsItsRow()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        model->setRows(items(200));
        QApplication::processEvents();
        QSignalSpy clicked(list, &RowList::actionClicked);
        QSignalSpy activated(list, &RowList::activated);
        QWidget *viewport = list->view()->viewport();

        // actionRect gives viewport coordinates, as the clicks below are sent to the viewport.
        const QRect third = list->actionRect(3, QStringLiteral("approve"));
        QVERIFY(!third.isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, third.center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 3);
        QCOMPARE(clicked.at(0).at(1).toString(), QStringLiteral("approve"));
        // A press beside the button is no press of it.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(third.left() - 4, third.center().y()));
        QCOMPARE(clicked.size(), 1);

        // Far down the list, after scrolling.
        list->view()->scrollTo(model->index(150, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const QRect far = list->actionRect(150, QStringLiteral("approve"));
        QVERIFY(viewport->rect().contains(far));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, far.center());
        QCOMPARE(clicked.last().at(0).toInt(), 150);

        // A busy row ignores its button until its write ends.
        list->setRowBusy(QStringLiteral("k150"), true);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, far.center());
        QCOMPARE(clicked.size(), 2);
        list->setRowBusy(QStringLiteral("k150"), false);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, far.center());
        QCOMPARE(clicked.size(), 3);

        // Keyboard: Enter activates the current row, Space presses its button.
        list->view()->setFocus();
        list->selectKey(QStringLiteral("k151"));
        // Down moves the selection from k151 to k152.
        QTest::keyClick(list->view(), Qt::Key_Down);
        QCOMPARE(list->selectedKey(), QStringLiteral("k152"));
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 152);
        // Space presses the selected row's action, reported with that row's index.
        QTest::keyClick(list->view(), Qt::Key_Space);
        QCOMPARE(clicked.last().at(0).toInt(), 152);
    }

    void listRunBusyKeepsTheRowBusyUntilItsWriteEnds()
    {
        KitWindow win;
        TestServer &server = win.app.server;
        // The 100 ms delay keeps the row busy while the second click arrives.
        server.on("POST", "/approve", [](const TestServer::Request &) {
            TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}});
            r.delayMs = 100;
            return r;
        });
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        model->setRows(items(5));
        QApplication::processEvents();
        connect(list, &RowList::actionClicked, this, [&](int row, const QString &) {
            const QString key = model->at(row).id;
            // The key is looked up from the clicked row, and runBusy keeps that row busy until the
            // coroutine finishes.
            list->runBusy(key, [key]() -> QCoro::Task<> {
                auto task = ApiService::post(QStringLiteral("/approve"), {{QStringLiteral("id"), key}});
                co_await std::move(task);
            });
        });
        const QPoint at = list->actionRect(2, QStringLiteral("approve")).center();
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, at);
        // The row turns busy at once, before the write returns.
        QVERIFY(list->isRowBusy(QStringLiteral("k2")));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(waitUntil([&] { return !list->isRowBusy(QStringLiteral("k2")); }));
        // The click made while busy started no second write.
        QCOMPARE(server.count("POST", "/approve"), 1);
    }

    void listUpdateKeepsSelectionAndScroll()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        model->setRows(items(300));
        QApplication::processEvents();
        QSignalSpy selection(list, &RowList::selectionChanged);

        list->selectKey(QStringLiteral("k120"));
        // selectKey emits selectionChanged exactly once.
        QCOMPARE(selection.size(), 1);
        QScrollBar *bar = list->view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        // The same rows, a changed status: repainted in place.
        QList<Item> changed = items(300);
        changed[120].status = QStringLiteral("approved");
        model->setRows(changed);
        QCOMPARE(list->selectedKey(), QStringLiteral("k120"));
        QCOMPARE(bar->value(), scrolled);

        // A new booking at the head: the selection follows its key, the view stays put.
        QList<Item> grown = items(1, 1000) + changed;
        model->setRows(grown);
        QApplication::processEvents();
        QCOMPARE(list->selectedKey(), QStringLiteral("k120"));
        QCOMPARE(list->selectedRow(), 121);
        QCOMPARE(bar->value(), scrolled);

        // The selected row gone: nothing selected.
        grown.removeAt(121);
        model->setRows(grown);
        QCOMPARE(list->selectedKey(), QString());
        QCOMPARE(selection.last().at(0).toString(), QString());
    }

    // Rows of the same keys: only a row in sight that shows otherwise is repainted, and the
    // columns are measured again when a row they are measured by changed; a row out of sight
    // shows its new item when scrolled to. The selection and the scroll stay.
    void listRepaintsOnlyTheRowsThatShowOtherwise()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        model->setRows(items(300));
        QApplication::processEvents();
        list->selectKey(QStringLiteral("k120"));
        QScrollBar *bar = list->view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        const int scrolled = bar->value();
        // The row at the viewport's top-left is the first one in sight.
        const int top = list->view()->indexAt(QPoint(1, 1)).row();
        // The first row in sight must lie past RowList::contentRows, so that row 5 is out of
        // sight.
        QVERIFY(top > RowList::contentRows);
        const int nameWants = list->columnWants().at(0);

        QSignalSpy repaints(model, &QAbstractItemModel::dataChanged);
        QList<Item> next = items(300);
        model->setRows(next);
        // Identical rows give no dataChanged at all.
        QCOMPARE(repaints.size(), 0);

        next[top + 1].status = QStringLiteral("approved");             // in sight
        next[5].name = QStringLiteral("A name much longer than any other"); // measured, out of sight
        next[299].status = QStringLiteral("consulted");                 // neither
        model->setRows(next);
        // Exactly one repaint, for the row in sight; the changed rows out of sight raise none.
        QCOMPARE(repaints.size(), 1);
        QCOMPARE(repaints.first().at(0).value<QModelIndex>().row(), top + 1);
        // The status column shows the new status upper-cased in its pill.
        QCOMPARE(list->cellLines(top + 1, 1), QStringList{QStringLiteral("APPROVED")});
        // The name column's wanted width grows with row 5's longer name, even though that row is
        // out of sight.
        QVERIFY(list->columnWants().at(0) > nameWants);
        QCOMPARE(list->selectedKey(), QStringLiteral("k120"));
        QCOMPARE(bar->value(), scrolled);

        list->view()->scrollTo(model->index(299, 0));
        QApplication::processEvents();
        // Row 299 got no signal, yet shows its new status once scrolled to.
        QCOMPARE(list->cellLines(299, 1), QStringList{QStringLiteral("CONSULTED")});
    }

    void cardListReportsTheCardsButton()
    {
        KitWindow win(QSize(420, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Cards, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, list);
        model->setCard([](const Item &i) {
            CardFace card;
            card.icon = QStringLiteral("hourglass_top");
            card.iconColor = QColor::fromRgba(AppTheme::warning);
            card.lines = {{i.name, AppTheme::strong}, {QStringLiteral("Token #") + i.id, AppTheme::captionBody, Tone::Muted}};
            card.sidePill = PillFace::ofTone(QStringLiteral("IN QUEUE"), Tone::Warning);
            card.footerIcon = QStringLiteral("location_on");
            card.footer = QStringLiteral("12 Long Road, Fernwick, near the clock tower and the old market square");
            card.actions = {RowAction{QStringLiteral("consult"), QStringLiteral("Start Consultation")}};
            return card;
        });
        list->setModel(model);
        model->setRows(items(50));
        QApplication::processEvents();
        QSignalSpy clicked(list, &RowList::actionClicked);
        const QRect button = list->actionRect(1, QStringLiteral("consult"));
        QVERIFY(!button.isEmpty());
        // The button lies inside its card's rectangle.
        QVERIFY(list->rowRect(1).contains(button));
        QVERIFY(button.width() > list->rowRect(1).width() / 2); // across the card
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
        win.shot(QStringLiteral("kit-card-list-420x800"));
    }

    // A queue card: a token, the name, info items that flow, an aside and a button beside.
    // With room they stand in one row; short of it the items take further lines, the aside
    // goes under them and the button under the card, and nothing is cut.
    void cardKeepsItsTextReadableWhenNarrow()
    {
        KitWindow win(QSize(1280, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Cards, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = new RowModel<Item>([](const Item &i) { return i.id; }, list);
        model->setCard([](const Item &i) {
            CardFace card;
            // The token's fields are given by position: label, number, then colours and flags.
            card.token = CardToken{QStringLiteral("TOKEN"), QStringLiteral("#") + i.id, Qt::darkYellow, Qt::darkYellow, Qt::yellow, {}, {}, false};
            card.lines = {{i.name, AppTheme::strong}};
            card.info = {{QStringLiteral("person"), QStringLiteral("34 Y / Female")}, {QStringLiteral("badge"), QStringLiteral("UHID: TARQ-25-07-0042")},
                         {QStringLiteral("schedule"), QStringLiteral("09:30 AM")}};
            card.asideLines = {{QStringLiteral("09:30 AM"), AppTheme::labelStrong, Tone::Normal, {}, 1, QStringLiteral("schedule")}};
            card.asidePill = PillFace::ofTone(QStringLiteral("Pending Approval"), Tone::Error);
            card.actionsBeside = true;
            card.actionsDivider = true;
            card.actions = {RowAction{QStringLiteral("approve"), QStringLiteral("Approve")}};
            // A fixed button width, kept only while the button stands beside the card's text.
            card.actions.first().width = 130;
            return card;
        });
        list->setModel(model);
        model->setRows(items(3));
        // "09:30 AM" appears twice: once as an info item and once as the aside line.
        const QStringList whole{"Patient 1", "34 Y / Female", "UHID: TARQ-25-07-0042", "09:30 AM", "09:30 AM"};
        for (const int width : {1280, 420, 320}) {
            win.window.resize(width, 800);
            // The list must be at most the window width less 32 px, which shows the layout has run
            // at the new width.
            QTRY_VERIFY(list->width() <= width - 32); // laid out at the new width
            QTRY_COMPARE(list->cardTexts(1), whole);
            const QRect card = list->rowRect(1);
            const QRect button = list->actionRect(1, QStringLiteral("approve"));
            QVERIFY(card.contains(button));
            // At 1280 px the button keeps its 130 px and sits beside the text, near the card's
            // upper half.
            if (width == 1280) {
                QCOMPARE(button.width(), 130);
                QVERIFY(button.center().y() > card.top() && button.center().y() < card.top() + card.height() / 2 + 20);
            } else {
                // At 420 and 320 px it moves more than 56 px below the card's top, under the
                // token, and spans over half the card.
                QVERIFY2(button.top() > card.top() + 56, qPrintable(QString::number(width))); // under the token
                QVERIFY(button.width() > card.width() / 2);
            }
            win.shot(QStringLiteral("kit-queue-card-%1x800").arg(width));
        }
    }

    void listShowsItsFailureWithRetry()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none(), Page::Body::Fixed));
        auto *list = new RowList(RowList::Mode::Table, page->content());
        page->contentLayout()->addWidget(list, 1);
        auto *model = tableModel(list);
        list->setModel(model);
        // An empty icon name and a title; the title is what the empty state shows.
        list->setEmptyState(QString(), QStringLiteral("No appointments for today."));
        QApplication::processEvents();
        QVERIFY(list->emptyState()->isVisible());
        QCOMPARE(list->emptyState()->title(), QStringLiteral("No appointments for today."));

        QSignalSpy retry(list, &RowList::retryRequested);
        list->setFailed(QStringLiteral("Cannot reach the server. Check the connection and try again."));
        QVERIFY(list->failedState()->isVisible());
        QVERIFY(!list->emptyState()->isVisible()); // a failure is not an empty list
        // The failed state's action button emits retryRequested once.
        QTest::mouseClick(list->failedState()->actionButton(), Qt::LeftButton);
        QCOMPARE(retry.size(), 1);
        // New rows end the failed state.
        model->setRows(items(3));
        QVERIFY(!list->isFailed());
        QVERIFY(!list->failedState()->isVisible());
    }

    void pageStatesAndFirstShown()
    {
        KitWindow win;
        // Counts the two virtual hooks, so the case can tell first shows and retries apart from
        // signals.
        struct Probe : Page
        {
            using Page::Page;
            int shown = 0;
            int retries = 0;
            void onFirstShown() override { ++shown; }
            void onRetry() override { ++retries; }
        };
        auto *first = win.push(new Probe(win.host, PageBarOptions::plain(QStringLiteral("Manage Branches"))));
        QVERIFY(waitUntil([&] { return first->shown == 1; }));
        QCOMPARE(first->title(), QStringLiteral("Manage Branches"));
        QVERIFY(first->bar()->findChild<Text *>(QStringLiteral("plainTitle")));

        // Built under another page: not shown until it comes on top.
        auto *second = new Probe(win.host, PageBarOptions::top(QStringLiteral("Live Notifications"), true, true));
        auto *cover = new Page(win.host, PageBarOptions::none());
        // second goes under cover, so it is never on top before the pop.
        win.nav->push(second);
        win.nav->push(cover);
        // A condition that never holds just pumps events for 20 ms.
        waitUntil([] { return false; }, 20);
        QCOMPARE(second->shown, 0);
        win.nav->pop();
        QVERIFY(waitUntil([&] { return second->shown == 1; }));
        // Pushing and popping another page brings second back on top, but onFirstShown must not
        // run again.
        win.nav->push(new Page(win.host, PageBarOptions::none()));
        win.nav->pop();
        waitUntil([] { return false; }, 20);
        QCOMPARE(second->shown, 1);
        QCOMPARE(first->shown, 1);

        second->showLoading();
        QCOMPARE(second->state(), Page::State::Loading);
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("pageLoading"))->findChild<Spinner *>()->isVisible());
        second->showFailed(QStringLiteral("Cannot reach the server. Check the connection and try again."));
        QCOMPARE(second->state(), Page::State::Failed);
        QVERIFY(second->failedState()->isVisible());
        QSignalSpy retry(second, &Page::retryRequested);
        // One press on retry reaches both the onRetry override and the retryRequested signal.
        QTest::mouseClick(second->failedState()->actionButton(), Qt::LeftButton);
        QCOMPARE(second->retries, 1);
        QCOMPARE(retry.size(), 1);
        second->showEmpty(QStringLiteral("notifications_none"), QStringLiteral("No Notifications Found"));
        QVERIFY(second->emptyState()->isVisible());
        QCOMPARE(second->emptyState()->title(), QStringLiteral("No Notifications Found"));
        second->showContent();
        QVERIFY(second->content()->isVisible());
    }

    // The column is capped at 1200 and otherwise 40 px narrower than the window. In each row,
    // window and column fall in the same bucket from the thresholds 700 and 900: 800 and 760 both
    // lie between them, giving 1.
    void pageCentresItsColumnAndReportsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("bucket");
        QTest::newRow("wide window") << 1600 << 1200 << 2;
        QTest::newRow("desktop") << 1280 << 1200 << 2;
        QTest::newRow("tablet") << 800 << 760 << 1;
        QTest::newRow("phone") << 420 << 380 << 0;
    }

    void pageCentresItsColumnAndReportsWidth()
    {
        QFETCH(int, width);
        QFETCH(int, column);
        QFETCH(int, bucket);
        KitWindow win(QSize(width, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::none()));
        auto *card = new Card(page->content());
        page->contentLayout()->addWidget(card);
        QApplication::processEvents();
        QCOMPARE(page->contentWidth(), column);
        QCOMPARE(page->content()->width(), column);
        const int left = page->content()->mapTo(page, QPoint(0, 0)).x();
        // The column is centred: at 1600 px its left edge is (1600 − 1200) / 2 = 200.
        QVERIFY(qAbs(left - (width - column) / 2) <= 1);
        QCOMPARE(page->widthBucket({700, 900}), bucket);

        QSignalSpy widths(page, &Page::widthChanged);
        // A 50 px narrower window must emit widthChanged once, carrying the new width.
        win.window.resize(width - 50, 800);
        QApplication::processEvents();
        QCOMPARE(widths.size(), 1);
        QCOMPARE(widths.at(0).at(0).toInt(), width - 50);
    }

    void chipsChooseOne()
    {
        Chips chips({QStringLiteral("Cash"), QStringLiteral("UPI / QR"), QStringLiteral("Card")});
        chips.setCurrent(QStringLiteral("Cash"));
        QSignalSpy chosen(&chips, &Chips::chosen);
        chips.chip(QStringLiteral("Card"))->click();
        QCOMPARE(chips.current(), QStringLiteral("Card"));
        QVERIFY(!chips.chip(QStringLiteral("Cash"))->isChecked());
        chips.chip(QStringLiteral("Card"))->click(); // the chosen one again says nothing
        // Only the change from Cash to Card was announced.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("Card"));
    }

    void focusRingsShowOnEveryControl()
    {
        KitWindow win;
        auto *page = win.push(new Page(win.host, PageBarOptions::none()));
        auto *button = new Button(QStringLiteral("Register Patient"), Button::Variant::Filled, page->content());
        auto *outlined = new Button(QStringLiteral("Change Patient"), Button::Variant::Outlined, page->content());
        auto *tap = new TapArea(page->content());
        tap->column()->addWidget(new Text(QStringLiteral("New Patients"), AppTheme::strong));
        auto *sw = new Switch(page->content());
        auto *chips = new Chips({QStringLiteral("Female"), QStringLiteral("Male")}, page->content());
        for (QWidget *w : {static_cast<QWidget *>(button), static_cast<QWidget *>(outlined), static_cast<QWidget *>(tap),
                           static_cast<QWidget *>(sw), static_cast<QWidget *>(chips)})
            page->contentLayout()->addWidget(w, 0, Qt::AlignLeft);
        QApplication::processEvents();
        const QRgb ring = AppTheme::focusRing;
        // Looks for any pixel of the ring colour, comparing RGB only, since the mask drops alpha.
        auto hasRing = [ring](QWidget *w) {
            const QImage img = w->grab().toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((img.pixel(x, y) & 0xFFFFFF) == (ring & 0xFFFFFF))
                        return true;
            return false;
        };
        QWidget *chip = chips->chip(QStringLiteral("Male"));
        for (QWidget *w : {static_cast<QWidget *>(button), static_cast<QWidget *>(outlined), static_cast<QWidget *>(tap),
                           static_cast<QWidget *>(sw), chip}) {
            // No ring before focus, and one after focus by Tab, for each control in turn.
            QVERIFY2(!hasRing(w), qPrintable(w->metaObject()->className()));
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QVERIFY2(hasRing(w), qPrintable(w->metaObject()->className()));
        }
        // Clicks leave the focus where it was; Tab walks the controls in reading order.
        button->setFocus(Qt::TabFocusReason);
        // The tap area takes no focus from a click, so the button keeps it.
        QTest::mouseClick(tap, Qt::LeftButton);
        QVERIFY(button->hasFocus());
        // Tab follows the order the controls were added to the page.
        QTest::keyClick(button, Qt::Key_Tab);
        QVERIFY(outlined->hasFocus());
        QTest::keyClick(outlined, Qt::Key_Tab);
        QVERIFY(tap->hasFocus());
    }

    void timePickerShowsItsArrowsAndDropDownsTheirLooks()
    {
        KitWindow win(QSize(420, 800));
        auto *page = win.push(new Page(win.host, PageBarOptions::none()));
        auto *time = new TimeField(win.overlays, page->content());
        auto *combo = new QComboBox(page->content());
        combo->addItems({QStringLiteral("Dr. Asha Rao"), QStringLiteral("Dr. Bina Das")});
        page->contentLayout()->addWidget(time);
        page->contentLayout()->addWidget(combo);
        QApplication::processEvents();
        // An unset time shows "--:--".
        QCOMPARE(time->shownText(), QStringLiteral("--:--"));
        // The list of a drop-down is drawn with the style sheet's item looks.
        QVERIFY(qobject_cast<QStyledItemDelegate *>(combo->itemDelegate()));

        // pick() opens the picker in the overlay host, where its QTimeEdit is found by name.
        time->pick();
        auto *edit = win.overlays->topContent()->findChild<QTimeEdit *>(QStringLiteral("pickerTime"));
        QVERIFY(edit);
        QCOMPARE(edit->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
        // Pumps events for 30 ms so the picker is fully painted before it is grabbed.
        waitUntil([] { return false; }, 30);
        const QImage img = edit->grab().toImage();
        // The option mirrors the edit's own, so subControlRect gives the arrow areas the style
        // paints.
        QStyleOptionSpinBox opt;
        opt.initFrom(edit);
        opt.subControls = QStyle::SC_All;
        opt.buttonSymbols = edit->buttonSymbols();
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        for (auto sc : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect r = edit->style()->subControlRect(QStyle::CC_SpinBox, &opt, sc, edit);
            QVERIFY(r.width() >= 20 && r.height() >= 10);
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    // Widget coordinates are scaled into the grabbed image, which may be larger
                    // than the widget.
                    const QColor c = img.pixelColor(x * img.width() / edit->width(), y * img.height() / edit->height());
                    ink += c.value() < 140; // the slate chevron on the pale field
                }
            // More than 8 dark pixels in each area counts as an arrow drawn.
            QVERIFY2(ink > 8, "no arrow drawn");
        }
        // Up changes the hour shown.
        edit->setFocus();
        // stepUp and then OK give the field a time, replacing "--:--".
        edit->stepUp();
        QTest::mouseClick(qobject_cast<QPushButton *>(win.overlays->topContent()->findChild<QPushButton *>(QStringLiteral("pickerOk"))),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return time->time().has_value(); }));
        QVERIFY(time->shownText() != QStringLiteral("--:--"));
    }

    void gallery()
    {
        // The same gallery is shot at a desktop and a phone width.
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            KitWindow win(size);
            auto *page = win.push(new Page(win.host, PageBarOptions::plain(QStringLiteral("The page kit"))));
            auto *card = new Card(page->content());
            card->column()->addWidget(new Text(QStringLiteral("Quick Patient Search"), AppTheme::cardTitle));
            auto *row = new QHBoxLayout;
            row->addWidget(new Button(QStringLiteral("Search"), Button::Variant::Filled));
            row->addWidget(new Button(QStringLiteral("Register New"), Button::Variant::Outlined));
            row->addWidget(new Button(QStringLiteral("Change Patient"), Button::Variant::Text));
            auto *danger = new Button(QStringLiteral("Clear"), Button::Variant::Filled, Button::ButtonTone::Danger);
            danger->setIconName(QStringLiteral("delete"));
            row->addWidget(danger);
            row->addStretch(1);
            card->column()->addLayout(row);
            auto *name = new FormField(QStringLiteral("Full Name"), QStringLiteral("Enter Patient's Full Name"));
            name->setError(QStringLiteral("Please enter patient full name."));
            card->column()->addWidget(name);
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("Dr. Asha Rao"), QStringLiteral("Dr. Bina Das")});
            card->column()->addWidget(new FormField(QStringLiteral("Doctor"), combo));
            auto *spin = new QSpinBox;
            spin->setValue(30);
            card->column()->addWidget(new FormField(QStringLiteral("Age"), spin));
            auto *fields = new QHBoxLayout;
            fields->addWidget(new DateField(win.overlays, QDate(2025, 3, 10)));
            auto *time = new TimeField(win.overlays);
            fields->addWidget(time);
            card->column()->addLayout(fields);
            auto *chips = new Chips({QStringLiteral("Cash"), QStringLiteral("UPI / QR"), QStringLiteral("Card")});
            chips->setCurrent(QStringLiteral("UPI / QR"));
            card->column()->addWidget(chips);
            auto *switchRow = new QHBoxLayout;
            auto *sw = new Switch;
            sw->setChecked(true);
            switchRow->addWidget(sw);
            switchRow->addWidget(new Text(QStringLiteral("Mark as Emergency"), AppTheme::label, Tone::Error));
            switchRow->addWidget(new Pill(PillFace::ofTone(QStringLiteral("PENDING"), Tone::Warning)));
            switchRow->addWidget(new Pill(PillFace::ofTone(QStringLiteral("IN CABIN"), Tone::Info)));
            switchRow->addStretch(1);
            card->column()->addLayout(switchRow);
            page->contentLayout()->addWidget(card);
            auto *tiles = new QHBoxLayout;
            auto *tile = new StatTile(QStringLiteral("Waiting in Queue"), QStringLiteral("12"));
            tile->setIcon(QStringLiteral("hourglass_top"));
            tile->setAccent(QColor::fromRgba(AppTheme::warning));
            tiles->addWidget(tile);
            auto *bar = new StatTile(QStringLiteral("TOTAL BRANCHES"), QStringLiteral("3"));
            bar->setIcon(QStringLiteral("business"));
            bar->setAccent(QColor::fromRgba(AppTheme::info));
            bar->setAccentBar(true);
            tiles->addWidget(bar);
            page->contentLayout()->addLayout(tiles);
            auto *list = new RowList(RowList::Mode::Table);
            auto *model = tableModel(list);
            list->setModel(model);
            list->setMaxVisibleHeight(200);
            model->setRows(items(6));
            list->selectKey(QStringLiteral("k1"));
            page->contentLayout()->addWidget(list);
            // Pumps 50 ms so layout and painting settle before the shot.
            waitUntil([] { return false; }, 50);
            win.shot(QStringLiteral("kit-gallery-%1x%2").arg(size.width()).arg(size.height()));
            time->setTime(QTime(10, 30));
            time->pick();
            QApplication::processEvents();
            win.shot(QStringLiteral("kit-time-picker-%1x%2").arg(size.width()).arg(size.height()));
            // Closes the open picker, so no overlay carries into the next size's shots.
            win.overlays->closeAll();
        }
    }
};

QTEST_MAIN(KitTest)
#include "test_kit.moc"
