// The kit's parts that screens used to copy: the pager, the one notice, the sheet header,
// the filter bar, the range picker, the attachment pictures and the section state.

#include "ScreenHarness.h"

#include "TestServer.h"
#include "kit/Kit.h"
#include "screens/shared/ScreenPage.h"
#include "providers/PatientRecordStore.h"
#include "providers/Remote.h"
#include "services/ApiService.h"
#include "services/ReadResult.h"
#include "toolkit/Spinner.h"
#include "toolkit/Animations.h"
#include "toolkit/ImageViewer.h"
#include "widgets/AttachmentViews.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Kit;
using Harness::click;

namespace {

// Maps the widget's top-left corner into the window's coordinates and keeps the widget's size.
// This lets rectangles from widgets with different parents be compared for overlap and order. For
// example, a button at (10, 5) inside a page placed at (0, 60) gives a rectangle starting at (10,
// 65).
QRect inWindow(QWidget *window, QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The notice on show, as the window places it (the card, without its shadow).
QRect noticeRect(ScreenHarness &app)
{
    // When nothing is on show, or the notice on show is not a CardFrame, the cast yields null and
    // an empty rectangle is returned.
    auto *frame = qobject_cast<CardFrame *>(app.snackBars()->current());
    if (!frame)
        return {};
    // cardRect is in the frame's own coordinates, so it is shifted by the frame's offset in the
    // window; the shadow margin around the card is thereby left out of the result.
    return frame->cardRect().translated(frame->mapTo(app.window(), QPoint(0, 0)));
}

// Builds a solid image of the given size, encoded as PNG bytes in memory. The test server hands
// these bytes out as a picture, so a decoded size such as 300x200 can be checked against what was
// served.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before QImage::save can write into the byte array; the
    // saved bytes land in bytes through the buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first column, from the left, where a field's own text is drawn (dark ink; the border
// and the background are light).
int firstInkColumn(QWidget *field)
{
    // The grab is in device pixels, so on a high-DPI screen the image is larger than the widget's
    // logical size; the ratio read next converts back.
    const QImage image = field->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Scans column by column from the left, skipping two rows at the top and bottom. The first x
    // with a pixel whose gray is under 110 is returned in logical pixels. For example, at ratio 2
    // a hit in device column 24 gives 12.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (qGray(image.pixel(x, y)) < 110)
                return qRound(x / ratio);
    // No dark pixel anywhere gives -1, which the caller rejects along with 0.
    return -1;
}

// Sends one press and release of the key to the widget, with the given modifiers.
void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, k, mods); }

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class KitPartsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test. It makes transitions finish at once, so geometry and visibility
    // checks do not hang on animation timing.
    void initTestCase() { Animations::setInstant(true); }

    // ---- Pager ----

    void pagerDisablesItsEnds_data()
    {
        // The columns are page (the page asked for), pages (the total) and shown (the page the
        // pager should settle on after keeping the request within range).
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("back");    // first and previous enabled
        QTest::addColumn<bool>("forward"); // next and last enabled
        QTest::newRow("one page") << 1 << 1 << 1 << false << false;
        QTest::newRow("first of five") << 1 << 5 << 1 << false << true;
        QTest::newRow("middle") << 3 << 5 << 3 << true << true;
        QTest::newRow("last of five") << 5 << 5 << 5 << true << false;
        // Out-of-range requests are pulled to the nearest end. Page 9 of 5 shows 5, and page 0
        // shows 1.
        QTest::newRow("past the end") << 9 << 5 << 5 << true << false;
        QTest::newRow("before the start") << 0 << 5 << 1 << false << true;
        // With no pages the pager still shows page 1 and disables every arrow.
        QTest::newRow("no pages") << 1 << 0 << 1 << false << false;
    }

    void pagerDisablesItsEnds()
    {
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // A bare pager with no parent or window is enough here, since only its state and texts are
        // read.
        Pager pager;
        pager.setPage(page, pages);
        QCOMPARE(pager.page(), shown);
        // The summary never says "of 0". With no pages, qMax makes the expected text "Page 1 of
        // 1".
        QCOMPARE(pager.summaryLabel()->text(), QStringLiteral("Page %1 of %2").arg(shown).arg(qMax(1, pages)));
        QCOMPARE(pager.firstButton()->isEnabled(), back);
        QCOMPARE(pager.previousButton()->isEnabled(), back);
        QCOMPARE(pager.nextButton()->isEnabled(), forward);
        QCOMPARE(pager.lastButton()->isEnabled(), forward);
    }

    void pagerAsksForPagesAndFollowsTheAnswer()
    {
        ScreenHarness app;
        // The pager sits inside a page pushed onto the harness window, so its buttons are shown
        // and can be clicked.
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Pages"))));
        // firstLast adds the first and last arrows; Numbers::Near adds numbered buttons around the
        // current page.
        auto *pager = new Pager(Pager::Options{.firstLast = true, .numbers = Pager::Numbers::Near}, page->content());
        page->contentLayout()->addWidget(pager);
        pager->show();
        QList<int> asked;
        // The page answers each wish by showing the page asked for.
        connect(pager, &Pager::pageRequested, this, [&](int p) {
            asked << p;
            pager->setPage(p, 12);
        });
        pager->setPage(1, 12);
        // On page 1 of 12 the numbers are the current page, its neighbour 2, a gap, and the last
        // page.
        QCOMPARE(pager->numberTexts(), (QStringList{"1", "2", "...", "12"}));
        // Each click starts from where the previous one left the pager: next from 1 asks 2, last
        // asks 12, previous from 12 asks 11, and first asks 1. Button 10 exists only because page
        // 11 is current.
        click(pager->nextButton());
        click(pager->lastButton());
        click(pager->previousButton());
        click(pager->numberButton(10)); // the current page's neighbour
        click(pager->firstButton());
        QCOMPARE(asked, (QList<int>{2, 12, 11, 10, 1}));
        // The current page, and an end's disabled arrow, ask for nothing.
        click(pager->numberButton(1));
        click(pager->previousButton());
        QCOMPARE(asked.size(), 5);

        pager->setPage(5, 12);
        // In the middle, the first and last pages stay reachable, with gaps between them and the
        // current page's neighbours 4 and 6.
        QCOMPARE(pager->numberTexts(), (QStringList{"1", "...", "4", "5", "6", "...", "12"}));
        // The current page's number is filled; the other numbers are outlined.
        QCOMPARE(pager->numberButton(5)->variant(), Button::Variant::Filled);
        QCOMPARE(pager->numberButton(4)->variant(), Button::Variant::Outlined);
        // Called with 2 and 3, all three numbers come back with no gap; called with 1 and 1, a
        // single number.
        QCOMPARE(Pager::nearNumbers(2, 3), (QList<int>{1, 2, 3}));
        QCOMPARE(Pager::nearNumbers(1, 1), (QList<int>{1}));

        // A page's own line stands in for "Page x of y" and stays across pages.
        pager->setSummary(QStringLiteral("Showing 81 to 100 of 230 patients"));
        pager->setPage(6, 12);
        QCOMPARE(pager->summary(), QStringLiteral("Showing 81 to 100 of 230 patients"));
        app.shots(QStringLiteral("kit-pager"));
    }

    void pagerGoesOntoTwoLinesWhenNarrow()
    {
        // A 420-pixel-wide window is narrow enough to switch the pager into its narrow layout.
        ScreenHarness app(Harness::Options{.size = QSize(420, 800)});
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Pages"))));
        // With firstLast off, the first and last buttons are never made, so their getters return
        // null.
        auto *pager = new Pager(Pager::Options{.firstLast = false,
                                               .previousLabel = QStringLiteral("Prev"),
                                               .nextLabel = QStringLiteral("Next"),
                                               .numbers = Pager::Numbers::Near},
                                page->content());
        page->contentLayout()->addWidget(pager);
        pager->setPage(2, 3);
        pager->show();
        // Narrowness is decided once the pager has been laid out, so the test waits for it rather
        // than checking at once.
        QVERIFY(waitUntil([&] { return pager->isNarrow(); }));
        QVERIFY(!pager->firstButton() && !pager->lastButton());
        // When narrow, the previous arrow drops its label and keeps only its icon.
        QVERIFY(pager->previousButton()->label().isEmpty());
        // The narrow layout puts the summary on a line of its own, above the arrows.
        QVERIFY(waitUntil([&] {
            return inWindow(app.window(), pager->summaryLabel()).bottom() < inWindow(app.window(), pager->nextButton()).top();
        }));
        // Widening the window brings the wide layout back, with the labels given in the options.
        app.window()->resize(1280, 800);
        QVERIFY(waitUntil([&] { return !pager->isNarrow(); }));
        QCOMPARE(pager->previousButton()->label(), QStringLiteral("Prev"));
        QCOMPARE(pager->nextButton()->label(), QStringLiteral("Next"));
    }

    // ---- The notice ----

    void notifyOfAWriteSaysTheServersWords_data()
    {
        // The columns are the HTTP status, the body, the content type, the notice text expected,
        // and whether the notice takes the success tone.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("success");
        // A success envelope shows the screen's own success words, not the server's message. An
        // error envelope fails even at status 200, and its message follows the failure prefix
        // after a space.
        QTest::newRow("accepted") << 200 << QByteArray(R"({"status":"success","message":"Row 4 approved"})")
                                  << QByteArray("application/json") << "Report approved!" << true;
        QTest::newRow("refused with words") << 409 << QByteArray(R"({"status":"error","message":"Branch is locked."})")
                                            << QByteArray("application/json") << "Failed to approve report. Branch is locked."
                                            << false;
        QTest::newRow("error envelope at 200")
            << 200 << QByteArray(R"({"status":"error","message":"Already approved"})") << QByteArray("application/json")
            << "Failed to approve report. Already approved" << false;
        // An error with no message falls back to ApiText::refused after the prefix.
        QTest::newRow("refused without words") << 500 << QByteArray(R"({"status":"error"})") << QByteArray("application/json")
                                               << QStringLiteral("Failed to approve report. ") + ApiText::refused << false;
        // A body that is not JSON, such as an HTML page, gives ApiText::unconfirmed alone with no
        // prefix, whatever the status.
        QTest::newRow("a gateway's page") << 502 << QByteArray("<html>Bad gateway</html>") << QByteArray("text/html")
                                          << ApiText::unconfirmed << false;
        QTest::newRow("a portal's page") << 200 << QByteArray("<html>Sign in to the Wi-Fi</html>") << QByteArray("text/html")
                                         << ApiText::unconfirmed << false;
    }

    void notifyOfAWriteSaysTheServersWords()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QString, shown);
        QFETCH(bool, success);
        ScreenHarness app;
        // The test server answers the approve POST with this row's status, body and type.
        app.server.on("POST", "/closing/daily/approve/4", TestServer::Reply{status, body, type});
        auto *page = app.push(new ScreenPage(app.ctx(), PageBarOptions::plain(QStringLiteral("Approvals"))));
        auto *approve = new Button(QStringLiteral("Approve"), Button::Variant::Filled, page->content());
        page->contentLayout()->addWidget(approve);
        approve->show();
        // The action is a coroutine, and the page may be destroyed while the write is awaited. A
        // QPointer is therefore taken before co_await, and notify only runs if the page still
        // exists afterwards.
        approve->setAction([page]() -> QCoro::Task<> {
            QPointer<ScreenPage> self(page);
            ApiService::WriteRequest request;
            request.operation = QStringLiteral("approveDailyClosing");
            request.path = QStringLiteral("/closing/daily/approve/4");
            // The write is started first and then moved into co_await.
            auto writing = ApiService::write(request);
            const WriteResult result = co_await std::move(writing);
            if (self)
                self->notify(result, QStringLiteral("Report approved!"), QStringLiteral("Failed to approve report."));
        });
        click(approve);
        // The reply arrives asynchronously, so the test waits until a notice text has been
        // recorded before comparing it.
        QVERIFY(waitUntil([&] { return !app.snackTexts.isEmpty(); }));
        QCOMPARE(app.snackTexts, QStringList{shown});
        const SnackBar *bar = app.snackBars()->currentSnackBar();
        QVERIFY(bar);
        // The background colour and the icon both follow the tone chosen from the success column.
        QCOMPARE(bar->background, noticeColor(success ? Tone::Success : Tone::Error));
        auto *icon = app.snackBars()->current()->findChild<Glyph *>(QStringLiteral("noticeIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->name(), noticeIcon(success ? Tone::Success : Tone::Error));
    }

    void noticeStandsClearOfTheControls()
    {
        // A form at the bottom of the window, as the WhatsApp test message is: the notice of
        // its button covers neither the button nor the fields above it.
        ScreenHarness app(Harness::Options{.size = QSize(420, 800)});
        // A fixed body with a stretch added before the form pushes the form to the window's bottom
        // edge. That is where a notice placed at the bottom would land on it.
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Test message")), Page::Body::Fixed));
        page->contentLayout()->addStretch(1);
        auto *phone = new QLineEdit(page->content());
        phone->setPlaceholderText(QStringLiteral("Phone number"));
        auto *message = new QPlainTextEdit(page->content());
        message->setFixedHeight(110);
        auto *send = new Button(QStringLiteral("Send Test Message"), Button::Variant::Filled, page->content());
        // The casts give the initializer list a single element type.
        for (QWidget *w : {static_cast<QWidget *>(phone), static_cast<QWidget *>(message), static_cast<QWidget *>(send)}) {
            page->contentLayout()->addWidget(w);
            w->show();
        }
        connect(send, &QPushButton::clicked, page,
                [page] { page->notify(QStringLiteral("Message sent successfully"), Tone::Success); });
        // Processing events lets the layout place the form before the click, so the rectangles
        // measured afterwards are final.
        QApplication::processEvents();
        click(send);
        QVERIFY(app.snackBars()->current());
        const QRect notice = noticeRect(app);
        // The notice must lie wholly inside the window and overlap none of the three controls. A
        // failure names the class of the covered widget.
        QVERIFY(app.window()->rect().contains(notice));
        for (QWidget *w : {static_cast<QWidget *>(phone), static_cast<QWidget *>(message), static_cast<QWidget *>(send)})
            QVERIFY2(!notice.intersects(inWindow(app.window(), w)), qPrintable(w->metaObject()->className()));
        app.shot(QStringLiteral("kit-notice-clear-of-form-420x800"));
        // Clearing the notice makes the next noticeRect measure the new one.
        app.snackBars()->clear();

        // Nothing to keep clear of: it stands at the bottom, centred, inset from the edges.
        auto *empty = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none(), Page::Body::Fixed));
        empty->notify(QStringLiteral("Branch details is coming soon!"));
        const QRect bottom = noticeRect(app);
        // The card must keep a gap from both side edges, be centred to within one pixel, and sit
        // within 40 pixels of the window's bottom.
        QVERIFY(bottom.left() > 0 && bottom.right() < app.window()->width() - 1);
        QVERIFY(qAbs(bottom.center().x() - app.window()->width() / 2) <= 1);
        QVERIFY(app.window()->height() - bottom.bottom() < 40);
        // A notice given only text takes the Normal tone.
        QCOMPARE(app.snackBars()->currentSnackBar()->background, noticeColor(Tone::Normal));
    }

    void noticeWithATitleOrASpinner()
    {
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        // A Notice carries an optional title, the text, a tone and a display time in milliseconds,
        // all of which are checked below.
        Notice n;
        n.title = QStringLiteral("Appointment Booked! 🎉");
        n.text = QStringLiteral("Token generated for Asha Rao. WhatsApp notification sent!");
        n.tone = Tone::Success;
        n.durationMs = 2000;
        page->notify(n);
        QWidget *card = app.snackBars()->current();
        QCOMPARE(card->findChild<Text *>(QStringLiteral("noticeTitle"))->text(), n.title);
        QCOMPARE(card->findChild<Text *>(QStringLiteral("noticeText"))->text(), n.text);
        // currentText joins the title and the text with a newline.
        QCOMPARE(app.snackBars()->currentText(), n.title + QLatin1Char('\n') + n.text);
        QCOMPARE(app.snackBars()->currentSnackBar()->durationMs, 2000);
        app.shots(QStringLiteral("kit-notice-title"));
        app.snackBars()->clear();

        // A busy notice shows a spinner in place of the tone's icon.
        Notice busy;
        busy.text = QStringLiteral("Generating Prescription PDF...");
        busy.busy = true;
        page->notify(busy);
        card = app.snackBars()->current();
        QVERIFY(card->findChild<QWidget *>(QStringLiteral("noticeSpinner")));
        QVERIFY(!card->findChild<Glyph *>(QStringLiteral("noticeIcon")));
    }

    // ---- Sheet header ----

    void sheetHeaderClosesItsSheet()
    {
        ScreenHarness app(Harness::Options{.size = QSize(420, 800)});
        app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        auto *sheet = new Card(nullptr, 20);
        // The name is padded with 300 characters so the title cannot fit in a sheet 420 pixels
        // wide.
        const QString name = QStringLiteral("Collect Dues - ") + QString(300, QLatin1Char('A'));
        auto *header = new SheetHeader(name, sheet);
        header->setIcon(QStringLiteral("history"), QColor::fromRgba(AppTheme::secondary));
        header->setSubtitle(QStringLiteral("12 Mar 2026"));
        // The button is created without a parent; addAction places it in the header.
        auto *action = new Button(QStringLiteral("Upload Report"), Button::Variant::Filled);
        header->addAction(action);
        sheet->column()->addWidget(header);
        sheet->column()->addWidget(new Text(QStringLiteral("Body"), AppTheme::body, sheet));
        QSignalSpy closing(header, &SheetHeader::closeRequested);
        auto shown = app.overlays()->showBottomSheet<bool>(sheet);
        // Elision can only be judged once the header is shown and its title has a width, so the
        // test waits for both.
        QVERIFY(waitUntil([&] { return header->isVisible() && header->titleLabel()->width() > 0; }));
        // A long title is cut within the sheet, with the whole in its tooltip; the close icon stays.
        QVERIFY(header->titleLabel()->isElided());
        QCOMPARE(header->titleLabel()->toolTip(), name);
        // Even with the overlong title, the close button stays wholly inside the sheet, and the
        // action sits to its left.
        QVERIFY(sheet->rect().contains(QRect(header->closeButton()->mapTo(sheet, QPoint(0, 0)), header->closeButton()->size())));
        QVERIFY(inWindow(app.window(), action).right() < inWindow(app.window(), header->closeButton()).left());
        QCOMPARE(header->closeButton()->toolTip(), QStringLiteral("Close"));
        app.shot(QStringLiteral("kit-sheet-header-420x800"));
        // One click on close emits closeRequested once, and the sheet then leaves the overlays.
        click(header->closeButton());
        QCOMPARE(closing.count(), 1);
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
    }

    // ---- Filter bar ----

    void filterBarGivesEachLineOneHeight_data()
    {
        // The same bar is built at a wide and a narrow window width.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }

    void filterBarGivesEachLineOneHeight()
    {
        QFETCH(int, width);
        ScreenHarness app(Harness::Options{.size = QSize(width, 800)});
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Closings"))));
        auto *bar = new FilterBar(page->content());
        bar->setHeading(
            QStringLiteral("Daily Closing Reports Verification"),
            QStringLiteral("Verify submitted end-of-day revenue, cash & online balances, and approve clinic closing"));
        // The number after each list of choices is the control's least width.
        QComboBox *branch = bar->addChoice({QStringLiteral("All Branches"), QStringLiteral("Fernwick Clinic")}, 180);
        QComboBox *staff = bar->addChoice({QStringLiteral("All Staff"), QStringLiteral("Pharmacy User")}, 160);
        // An invalid QDate leaves the field without a date, so the placeholder set next is what it
        // shows.
        DateField *day = bar->addDate(app.overlays(), QDate(), {}, 170);
        day->setPlaceholder(QStringLiteral("All Dates"));
        Button *apply = bar->addApply(QStringLiteral("Filter"));
        page->contentLayout()->addWidget(bar);
        bar->show();
        QSignalSpy applied(bar, &FilterBar::applyRequested);
        QVERIFY(waitUntil([&] { return apply->isVisible() && apply->width() > 0; }));
        const QList<QWidget *> controls{branch, staff, day, apply};
        // Every kind of control, including the date field and the button, gets the same height.
        for (QWidget *c : controls)
            QCOMPARE(c->height(), FilterBar::controlHeight);
        // On one line when wide; wrapped, and inside the card, when narrow.
        const QRect card = inWindow(app.window(), bar);
        // Walking the controls in order, each change of top edge starts a new line. All equal tops
        // give 1 line; a wrap gives 2 or more.
        int lines = 0;
        int lastTop = -1;
        for (QWidget *c : controls) {
            const QRect r = inWindow(app.window(), c);
            // Each control must stay inside the bar's rectangle, even after wrapping.
            QVERIFY(card.contains(r));
            if (r.top() != lastTop)
                ++lines;
            lastTop = r.top();
        }
        // The test expects exactly one line at 1280 wide and more than one at 420.
        QCOMPARE(lines == 1, width == 1280);
        click(apply);
        QCOMPARE(applied.count(), 1);
        app.shot(QStringLiteral("kit-filter-bar-%1x800").arg(width));
    }

    void filterBarSharesALineByParts()
    {
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Courier"))));
        auto *bar = new FilterBar(page->content());
        // The last argument is each control's share of the free width. Search, status, payment and
        // date take 3, 2, 2 and 1.
        SearchField *search = bar->addSearch(QStringLiteral("Search patient name, mobile, RX number..."), 120, 3);
        QComboBox *status = bar->addChoice({QStringLiteral("All Statuses")}, 80, 2);
        QComboBox *payment = bar->addChoice({QStringLiteral("All Payments")}, 80, 2);
        DateField *day = bar->addDate(app.overlays(), QDate(), {}, 40, 1);
        bar->addApply(QStringLiteral("Search"), QStringLiteral("search"), Button::ButtonTone::Primary);
        Button *reset = bar->addReset();
        page->contentLayout()->addWidget(bar);
        bar->show();
        QSignalSpy resets(bar, &FilterBar::resetRequested);
        QVERIFY(waitUntil([&] { return reset->isVisible() && reset->width() > 0; }));
        // The free width goes 3 : 2 : 2 : 1 on top of each one's least width.
        const int unit = (search->width() - 120) / 3;
        QVERIFY(unit > 20);
        QVERIFY(qAbs(status->width() - 80 - 2 * unit) <= 2);
        QVERIFY(qAbs(payment->width() - 80 - 2 * unit) <= 2);
        QVERIFY(qAbs(day->width() - 40 - unit) <= 3);
        // The reset button stays on the search's line rather than wrapping.
        QCOMPARE(inWindow(app.window(), reset).top(), inWindow(app.window(), search).top());
        // Reaching the card's right edge: nothing left over at the line's end.
        QVERIFY(bar->controls()->width() - (reset->geometry().right() + 1) <= 1);
        click(reset);
        QCOMPARE(resets.count(), 1);
    }

    // Single-line and multi-line fields start their text at the same inset from their border.
    void fieldsStartTheirTextAtOneInset_data()
    {
        // Each row runs the comparison with the dense property off or on.
        QTest::addColumn<bool>("dense");
        QTest::newRow("standard") << false;
        QTest::newRow("dense") << true;
    }

    void fieldsStartTheirTextAtOneInset()
    {
        QFETCH(bool, dense);
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        auto *line = new QLineEdit(page->content());
        auto *lines = new QPlainTextEdit(page->content());
        for (QWidget *w : {static_cast<QWidget *>(line), static_cast<QWidget *>(lines)}) {
            // Setting a dynamic property does not restyle a widget by itself. Unpolishing and
            // polishing again reapplies the style, so rules keyed on "dense" take effect.
            w->setProperty("dense", dense);
            w->style()->unpolish(w);
            w->style()->polish(w);
            page->contentLayout()->addWidget(w);
            w->show();
        }
        line->setText(QStringLiteral("Hello"));
        lines->setPlainText(QStringLiteral("Hello"));
        // The fields must be laid out and wide enough for their text to be drawn before their
        // pixels are read.
        QVERIFY(waitUntil([&] { return line->width() > 100 && lines->width() > 100; }));
        const int single = firstInkColumn(line);
        const int multi = firstInkColumn(lines);
        QVERIFY(single > 0 && multi > 0);
        // The two fields may differ by at most one pixel; a failure prints both columns.
        QVERIFY2(qAbs(single - multi) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(single).arg(multi)));
    }

    // ---- Range picker ----

    void rangePickerWorksFromTheKeyboard()
    {
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::plain(QStringLiteral("Reports"))));
        // The field is given the overlays so it can open its dialog there, starting from the range
        // passed in.
        auto *field = new DateRangeField(app.overlays(), {QDate(2026, 3, 1), QDate(2026, 3, 14)}, page->content());
        // The calendar bounds set here are what the keyboard checks below move within.
        field->setBounds(QDate(2020, 1, 1), QDate(2030, 1, 1));
        page->contentLayout()->addWidget(field);
        field->show();
        // The shown text gives each end as a two-digit day, short month and year, joined by a
        // spaced hyphen.
        QCOMPARE(field->shownText(), QStringLiteral("01 Mar 2026 - 14 Mar 2026"));
        QSignalSpy changed(field, &DateRangeField::rangeChanged);

        // Tab to the box, Enter opens it.
        field->setFocus(Qt::TabFocusReason);
        key(field, Qt::Key_Return);
        auto *dialog = qobject_cast<DateRangeDialog *>(app.overlays()->topContent());
        QVERIFY(dialog);
        RangeCalendar *calendar = dialog->calendar();
        // Focus moves to the calendar after the dialog opens, so the test waits for it before
        // sending keys.
        QVERIFY(waitUntil([&] { return calendar->hasFocus(); }));
        // At 1280 wide the calendar shows two months, and the dialog stays within its largest
        // allowed size.
        QCOMPARE(calendar->monthCount(), 2);
        QVERIFY(dialog->width() <= DateRangeDialog::maxWidth && dialog->height() <= DateRangeDialog::maxHeight);
        // The marked day starts on the range's first day, and the headline shows both ends.
        QCOMPARE(calendar->markedDay(), QDate(2026, 3, 1));
        QCOMPARE(dialog->headline(), QStringLiteral("Mar 1 – Mar 14"));
        app.shot(QStringLiteral("kit-range-picker-1280x800"));

        // Each Right moves the mark one day. Enter then begins a new range there with no end yet,
        // and the headline shows "End date" in place of the end.
        key(calendar, Qt::Key_Right);
        key(calendar, Qt::Key_Right);
        key(calendar, Qt::Key_Enter); // first day: 3 March
        QCOMPARE(calendar->range(), (DateRange{QDate(2026, 3, 3), QDate()}));
        QCOMPARE(dialog->headline(), QStringLiteral("Mar 3 – End date"));
        // Down moves the mark a week, and each PageDown a month. The first month shown follows, so
        // the marked month stays in view as the second of the two.
        key(calendar, Qt::Key_Down);     // 10 March
        key(calendar, Qt::Key_PageDown); // 10 April: the months follow
        key(calendar, Qt::Key_PageDown); // 10 May
        QCOMPARE(calendar->markedDay(), QDate(2026, 5, 10));
        QCOMPARE(calendar->firstMonth(), QDate(2026, 4, 1));
        // The mark is already on a Sunday, so Home leaves it in place; End moves it six days on to
        // that week's last day.
        key(calendar, Qt::Key_Home); // the Sunday of that week
        QCOMPARE(calendar->markedDay(), QDate(2026, 5, 10));
        key(calendar, Qt::Key_End);
        QCOMPARE(calendar->markedDay(), QDate(2026, 5, 16));
        // Space closes the range at the marked day and moves focus to OK. Return there applies the
        // range, so rangeChanged fires once and the field's text follows.
        key(calendar, Qt::Key_Space); // last day: the next Enter is OK's
        QCOMPARE(calendar->range(), (DateRange{QDate(2026, 3, 3), QDate(2026, 5, 16)}));
        QVERIFY(waitUntil([&] { return dialog->okButton()->hasFocus(); }));
        key(dialog->okButton(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return changed.count() == 1; }));
        QCOMPARE(field->range(), (DateRange{QDate(2026, 3, 3), QDate(2026, 5, 16)}));
        QCOMPARE(field->shownText(), QStringLiteral("03 Mar 2026 - 16 May 2026"));

        // Escape leaves it as it was.
        field->setFocus(Qt::TabFocusReason);
        // Space opens the dialog as well as Return.
        key(field, Qt::Key_Space);
        dialog = qobject_cast<DateRangeDialog *>(app.overlays()->topContent());
        QVERIFY(dialog);
        // A new start is picked inside the dialog, but Escape closes it without applying. The
        // signal count and the field's range stay as they were.
        key(dialog->calendar(), Qt::Key_Left);
        key(dialog->calendar(), Qt::Key_Enter);
        key(dialog->calendar(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(field->range(), (DateRange{QDate(2026, 3, 3), QDate(2026, 5, 16)}));
    }

    void rangeCalendarPicksWithinItsBounds()
    {
        RangeCalendar calendar;
        calendar.setBounds(QDate(2020, 1, 1), QDate(2030, 1, 1));
        calendar.setRange({QDate(2020, 1, 5), QDate(2020, 1, 9)});
        // Sizing the calendar to its hint gives the day cells real positions, for the clicks and
        // dayRect below.
        calendar.resize(calendar.sizeHint());
        calendar.show();
        // The first day cannot be left, nor the first month.
        calendar.setMarkedDay(QDate(2020, 1, 1));
        key(&calendar, Qt::Key_Left);
        key(&calendar, Qt::Key_PageUp);
        QCOMPARE(calendar.markedDay(), QDate(2020, 1, 1));
        QCOMPARE(calendar.firstMonth(), QDate(2020, 1, 1));
        QVERIFY(!calendar.findChild<QToolButton *>(QStringLiteral("rangePrevMonth"))->isEnabled());
        // The last month shown is the bounds' last.
        calendar.showMonth(QDate(2031, 6, 1));
        QCOMPARE(calendar.firstMonth(), QDate(2029, 12, 1));
        QVERIFY(!calendar.findChild<QToolButton *>(QStringLiteral("rangeNextMonth"))->isEnabled());

        // Clicks: a finished range starts again; a day before the first day starts it there.
        calendar.showMonth(QDate(2025, 3, 1));
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(QDate(2025, 3, 20)).center());
        QCOMPARE(calendar.range(), (DateRange{QDate(2025, 3, 20), QDate()}));
        // While only a start is set, clicking an earlier day restarts the range there rather than
        // ending it.
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(QDate(2025, 3, 12)).center());
        QCOMPARE(calendar.range(), (DateRange{QDate(2025, 3, 12), QDate()}));
        // Clicking a day in the second month shown ends the range there.
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(QDate(2025, 4, 2)).center());
        QCOMPARE(calendar.range(), (DateRange{QDate(2025, 3, 12), QDate(2025, 4, 2)}));
        // One day is a range too.
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(QDate(2025, 3, 30)).center());
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(QDate(2025, 3, 30)).center());
        QCOMPARE(calendar.range(), (DateRange{QDate(2025, 3, 30), QDate(2025, 3, 30)}));
        // Beside the grid nothing is picked.
        QVERIFY(!calendar.dayAt(QPoint(2, 2)).isValid());
        QCOMPARE(calendar.dayAt(calendar.dayRect(QDate(2025, 4, 30)).center()), QDate(2025, 4, 30));
        QVERIFY(!calendar.dayRect(QDate(2025, 5, 1)).isValid());
    }

    void rangePickerShowsOneMonthOnANarrowWindow()
    {
        ScreenHarness app(Harness::Options{.size = QSize(420, 800)});
        app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        // The picker is called directly and opened at 420 wide. Its result is kept in picking
        // while the dialog is found as the topmost overlay.
        auto picking = pickDateRange(app.overlays(), {QDate(2026, 3, 1), QDate()}, QDate(2020, 1, 1), QDate(2030, 1, 1));
        auto *dialog = qobject_cast<DateRangeDialog *>(app.overlays()->topContent());
        QVERIFY(dialog);
        // On the narrow window only one month is shown, and the whole dialog fits inside the
        // window.
        QCOMPARE(dialog->calendar()->monthCount(), 1);
        QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
        QVERIFY(app.window()->rect().contains(inWindow(app.window(), dialog)));
        app.shot(QStringLiteral("kit-range-picker-420x800"));
        // OK with only the first day gives that day alone.
        click(dialog->okButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
    }

    // ---- Attachment pictures ----

    // ---- SectionState ----

    void sectionStateFollowsARead()
    {
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        auto *section = new SectionState(page->content());
        page->contentLayout()->addWidget(section);
        // Giving the content a least height of 600 makes the later height check show that this
        // height is not reserved while loading.
        auto *rows = new Text(QStringLiteral("Rosa Diaz"), AppTheme::body, Tone::Normal);
        rows->setMinimumHeight(600);
        section->setContent(rows);
        auto *spinner = section->findChild<Spinner *>(QStringLiteral("sectionSpinner"));
        QSignalSpy retry(section, &SectionState::retryRequested);
        const QString unreachable = QStringLiteral("Cannot reach the server. Check the connection and try again.");

        // Before any read and while the first one runs: the spinner alone, and only its height.
        Remote<QStringList> read;
        section->show(read);
        QCOMPARE(section->state(), SectionState::State::Loading);
        read.startLoading();
        section->show(read);
        // While the first read runs, only the spinner is visible, and the section stays shorter
        // than the content would be.
        QVERIFY(waitUntil([&] { return spinner->isVisible(); }));
        QVERIFY(!rows->isVisible());
        QVERIFY(section->height() < 300);

        // A first read that fails: the page's failure look in place of the content.
        read.fail(unreachable);
        // A failed first read has nothing to keep. The full failed state replaces the content, its
        // title carries the failure message, and the one-line form stays hidden.
        section->show(read);
        QVERIFY(section->failedState()->isVisible());
        QCOMPARE(section->failedState()->title(), unreachable);
        QCOMPARE(section->failureMessage(), unreachable);
        QVERIFY(!section->failedLine()->isVisible());
        QVERIFY(!rows->isVisible() && !spinner->isVisible());
        QVERIFY(!section->keepsContent());
        // The failed state's action button emits retryRequested; the test only counts it and
        // drives the reads itself.
        click(section->failedState()->actionButton());
        QCOMPARE(retry.size(), 1);

        // Starting again after a failure brings the spinner back and hides the failed state.
        read.startLoading();
        section->show(read);
        QVERIFY(spinner->isVisible() && !section->failedState()->isVisible());
        read.succeed({QStringLiteral("Rosa Diaz")});
        // A successful read shows the content and clears the failure message.
        section->show(read);
        QCOMPARE(section->state(), SectionState::State::Content);
        QVERIFY(rows->isVisible());
        QVERIFY(!spinner->isVisible() && !section->failedState()->isVisible() && !section->failedLine()->isVisible());
        QVERIFY(section->failureMessage().isEmpty());

        // A refresh keeps what the user has; when it fails, the held content stays under a line
        // that says so and offers Retry.
        read.startLoading();
        // Once content has been shown, a new read keeps it visible and shows no spinner.
        section->show(read);
        QVERIFY(rows->isVisible() && !spinner->isVisible());
        const QString refused = QStringLiteral("Could not load the patient's history: the server is busy.");
        read.fail(refused);
        // A refresh that fails leaves the section Failed while keeping the content. Only the
        // one-line form appears, carrying the new message.
        section->show(read);
        QCOMPARE(section->state(), SectionState::State::Failed);
        QVERIFY(section->keepsContent());
        QVERIFY(rows->isVisible());
        QVERIFY(section->failedLine()->isVisible());
        QVERIFY(!section->failedState()->isVisible());
        QVERIFY(section->failedLine()->findChild<Text *>()->text() == refused);
        QCOMPARE(section->failureMessage(), refused);
        // The line's own Retry emits the same retryRequested signal, raising the count to 2.
        click(section->failedLineRetry());
        QCOMPARE(retry.size(), 2);
        // A later success hides the line. Even an empty result keeps the content shown, not an
        // empty state.
        read.succeed({});
        section->show(read);
        QVERIFY(!section->failedLine()->isVisible() && rows->isVisible());
    }

    void sectionStateTakesAReadResultAndEmptiness()
    {
        ScreenHarness app;
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        auto *section = new SectionState(page->content());
        page->contentLayout()->addWidget(section);
        auto *rows = new Text(QStringLiteral("Report 1"), AppTheme::body, Tone::Normal);
        section->setContent(rows);
        // showLoading can carry words, shown with the spinner.
        section->showLoading(QStringLiteral("Uploading..."));
        QVERIFY(waitUntil([&] { return section->loadingWords()->isVisible(); }));
        QCOMPARE(section->loadingWords()->text(), QStringLiteral("Uploading..."));

        // A ReadResult failure with a message shows the full failed state, here at status 200.
        section->show(ReadResult<QStringList>::failed(QStringLiteral("The server answered with something unexpected."), 200));
        QVERIFY(section->failedState()->isVisible() && !rows->isVisible());
        QCOMPARE(section->failureMessage(), QStringLiteral("The server answered with something unexpected."));
        // The one failure look: the page's cloud and Retry.
        QCOMPARE(section->failedState()->actionButton()->text(), page->failedState()->actionButton()->text());
        // An ok result, even an empty list, shows the content. The empty state appears only
        // through showEmpty.
        section->show(ReadResult<QStringList>::ok({}));
        QVERIFY(rows->isVisible() && !section->failedState()->isVisible());
        // A read that came back empty is said as such, never as a failure.
        section->showEmpty(QStringLiteral("image_not_supported"), QStringLiteral("No reports or photos found."));
        QVERIFY(section->emptyState()->isVisible() && !rows->isVisible() && !section->failedState()->isVisible());
        QVERIFY(section->failureMessage().isEmpty());
        // A new content takes the old one's place and its visibility.
        auto *other = new Text(QStringLiteral("Report 2"), AppTheme::body, Tone::Normal);
        const QPointer<Text> old(rows);
        section->setContent(other);
        QVERIFY(!other->isVisible());
        section->showContent();
        QVERIFY(other->isVisible());
        // The replaced content is destroyed, which the test sees through the QPointer turning
        // null.
        QVERIFY(waitUntil([&] { return old.isNull(); }));
        // A section as small as a field says its failure on its line, in the content's place.
        section->setCompact(true);
        section->showFailed(QStringLiteral("Cannot reach the server. Check the connection and try again."));
        QVERIFY(section->failedLine()->isVisible());
        QVERIFY(!section->failedState()->isVisible() && !other->isVisible());
        QVERIFY(!section->keepsContent());
    }

    void attachmentPicturesAreFetchedOnce()
    {
        ScreenHarness app;
        // The text file is served as plain text but flagged as a picture below, so its fetch
        // succeeds but cannot be decoded.
        app.server.on("GET", "/files/knee.png", TestServer::Reply{200, png(QSize(300, 200)), "image/png"});
        app.server.on("GET", "/files/notes.txt", TestServer::Reply{200, "plain words", "text/plain"});
        const QString base = app.server.baseUrl();
        auto *page = app.push(new Page(app.ctx()->pageHost(), PageBarOptions::none()));
        // The pictures helper takes the patient record store from the context.
        auto *pictures = new AttachmentPictures(app.ctx()->store<PatientRecordStore>(), page);
        auto image = std::make_shared<PatientAttachment>(PatientAttachment{base + "/files/knee.png", true});
        auto broken = std::make_shared<PatientAttachment>(PatientAttachment{base + "/files/notes.txt", true});
        // The attachment flagged false is never requested.
        auto document = std::make_shared<PatientAttachment>(PatientAttachment{base + "/files/report.pdf", false});
        // Two lists show the same file, and it is opened before it came.
        auto *a = new AttachmentTile(image, page->content());
        auto *b = new AttachmentTile(image, page->content());
        auto *c = new AttachmentTile(broken, page->content());
        auto *d = new AttachmentTile(document, page->content());
        for (AttachmentTile *t : {a, b, c, d})
            pictures->fill(t);
        PictureDialog *opened = pictures->open(app.overlays(), image->fileUrl);
        QVERIFY(waitUntil([&] { return !a->picture().isNull() && !b->picture().isNull(); }));
        QVERIFY(waitUntil([&] { return !opened->viewer()->image().isNull(); }));
        QCOMPARE(opened->viewer()->image().size(), QSize(300, 200));
        QCOMPARE(app.server.count("GET", "/files/knee.png"), 1);
        // isFetching is true while a URL's request is in flight. Waiting for it to clear ensures
        // the broken file's one request is done before its tile is checked.
        QVERIFY(waitUntil([&] { return !pictures->isFetching(broken->fileUrl); }));
        QCOMPARE(app.server.count("GET", "/files/notes.txt"), 1);
        QVERIFY(c->picture().isNull());
        QCOMPARE(app.server.count("GET", "/files/report.pdf"), 0);
        // A later list takes the held picture; the one that could not be read is asked again.
        auto *again = new AttachmentTile(image, page->content());
        pictures->fill(again);
        QVERIFY(!again->picture().isNull());
        // The file that could not be decoded is not kept, so filling another tile for it asks the
        // server again. The good picture is still fetched only once.
        pictures->fill(new AttachmentTile(broken, page->content()));
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/files/notes.txt") == 2; }));
        QCOMPARE(app.server.count("GET", "/files/knee.png"), 1);
    }
};

QTEST_MAIN(KitPartsTest)
#include "test_kit_parts.moc"
