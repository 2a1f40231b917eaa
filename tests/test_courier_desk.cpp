// The courier desk against the local test server: the page query its controls send, the
// table's states and paging, the rows' cells, the dispatch update, the details, and the
// shipping slip with its A5 label (printed and saved, read back with pdfinfo and pdftotext).

#include "DevServerProcess.h"
#include "FitCheck.h"
#include "ScreenHarness.h"

#include "documents/ShippingLabelPdf.h"
#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/Pager.h"
#include "kit/RowList.h"
#include "kit/SearchField.h"
#include "kit/SectionState.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "models/CourierRules.h"
#include "models/Format.h"
#include "platform/PrintingService.h"
#include "screens/shared/Printing.h"
#include "providers/ClinicProvider.h"
#include "providers/CourierStore.h"
#include "services/ApiService.h"
#include "navigation/Shell.h"
#include "screens/courier/CourierDialogs.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QHash>
#include <QtTest>

#include <atomic>

using namespace Harness;

// Drives the courier desk screen against an in-process test server and checks what it sends, shows
// and prints. Each Desk fixture registers a printer that writes PDFs to a file, serves two
// branches and a first dashboard page, pushes the screen and waits for its first read. Helpers
// build order and page JSON, read table cells through the model's cell role, and measure the
// colours of rendered buttons. Slots go from the pure rules through the query, body states,
// paging, cells, dispatch updates, details and shipping slips, whose PDFs are read back with
// pdfinfo and pdftotext. One slot needs the demo server to start; registering Reply as a metatype
// lets it be a QTest data column.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// A widget as it shows on a white dialog.
QImage onWhite(QWidget *w)
{
    // An opaque RGB32 image filled white first means any transparent part of the widget reads as
    // white, so colour checks match what shows on a white dialog.
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w->render(&img);
    return img;
}

// The colour most of a widget's pixels have, and how dark its darkest pixel is (0..255).
QRgb commonestColour(QWidget *w)
{
    // Every pixel of the white-backed render is counted by colour, then the most frequent one is
    // picked.
    const QImage img = onWhite(w);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y) | 0xFF000000];
    // Because every key has its alpha byte set, key 0 never occurs and counts.value(0) is 0, so
    // the first counted colour replaces it; ties go to whichever colour the hash yields first.
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(best))
            best = it.key();
    return best;
}

// Lowest qGray over all pixels of the white-backed render: a dark label gives a small number (the
// save button must be under 60), a mid-grey label lands between 70 and 160, and a blank render
// returns 255.
int darkestGrey(QWidget *w)
{
    const QImage img = onWhite(w);
    int least = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            least = qMin(least, qGray(img.pixel(x, y)));
    return least;
}

// Builds one order as the dashboard sends it, with the fields that depend on the id, e.g. id 7
// gives RX-7 and Patient 7; keys in over replace these defaults or add new ones such as medicines.
QJsonObject order(int id, const QJsonObject &over = {})
{
    // The total 123456.5 is what the rows, the slip and the label later show as ₹1,23,456.50.
    QJsonObject o{{"id", id},
                  {"prescription_number", QStringLiteral("RX-%1").arg(id)},
                  {"date_formatted", "05 Mar 2025"},
                  {"patient", QJsonObject{{"name", QStringLiteral("Patient %1").arg(id)}, {"mobile", "9876543210"}}},
                  {"shipping_address", "12 MG Road, Pune 411001"},
                  {"payment_status", "unpaid"},
                  {"total_amount", 123456.5},
                  {"payment_mode", "COD"},
                  {"dispatch_status", "pending"},
                  {"courier_partner", ""},
                  {"tracking_number", ""},
                  {"courier_notes", ""},
                  {"medicines_count", 2}};
    // Overrides are applied after the defaults, so an override always wins for the same key.
    for (auto it = over.begin(); it != over.end(); ++it)
        o[it.key()] = it.value();
    return o;
}

// Wraps orders in a success page reply. A negative total falls back to the number of orders given;
// empty stats fall back to fixed counters whose pending COD amount 1234567.5 shows as
// ₹12,34,567.50. current_page is always 1 here, yet the pager tests see page 2 or 3, so the desk's
// summary follows the page it asked for.
QJsonObject pageReply(const QJsonArray &orders, int lastPage = 1, int total = -1, const QJsonObject &stats = {})
{
    return QJsonObject{{"status", "success"},
                       {"orders", orders},
                       {"stats", stats.isEmpty() ? QJsonObject{{"pending_count", 3}, {"dispatched_count", 2}, {"delivered_count", 1},
                                                               {"pending_cod_amount", 1234567.5}}
                                                 : stats},
                       {"pagination", QJsonObject{{"current_page", 1}, {"last_page", lastPage}, {"total", total < 0 ? orders.size() : total}}}};
}

// Consecutive ids starting at first, e.g. orders(16, 15) gives ids 16 to 30, the second page of
// 15.
QJsonArray orders(int first, int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(order(first + i));
    return a;
}

// Prints to a PDF file instead of showing the dialog; A4 proposed, as the system's dialog does.
class FilePrinter : public PrintingService
{
public:
    // Every job writes to this one path, so a later job replaces the file of an earlier one.
    QString path;
    // One job name per print() call, in order; a call counts even when rendering then fails.
    QStringList jobs;
    bool none = false; // no printer set up
    // With none set the desk must not call print(); the no-printer slot checks that jobs stays
    // empty.
    bool hasPrinter() const override { return !none; }
    // Renders at once into a PDF instead of opening a dialog, then reports success only when
    // render returned an empty error string.
    void print(QWidget *, const QString &jobName, Render render, Done done) override
    {
        jobs << jobName;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A4 is proposed so the tests can prove the label sets its own page size: pdfinfo must
        // still report an A5 page.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(path);
        // An output path in a folder that does not exist makes render return an error; the slip
        // slot expects that error to reach the user as a snack.
        const QString error = render(printer);
        done(error.isEmpty(), error, {});
    }
};

// Starts the program, waits up to 30 seconds and returns its standard output as UTF-8; if the tool
// is missing or hangs the text is whatever was read, usually empty, so the checks on it fail
// instead of blocking.
QString run(const QString &program, const QStringList &args)
{
    QProcess proc;
    proc.start(program, args);
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}
// -layout keeps the label's columns on their lines, and "-" sends the text to standard output
// instead of a file.
QString pdfText(const QString &path) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}); }
// pdfinfo prints the "Pages:" and "Page size:" lines that the label checks match with regular
// expressions.
QString pdfInfo(const QString &path) { return run(QStringLiteral("pdfinfo"), {path}); }

// The table's columns, in order.
enum Column { NumberColumn, RxColumn, PatientColumn, AddressColumn, PaymentColumn, DispatchColumn, TrackingColumn };

// Reads the Kit::Cell stored under CellRole at a row and column of the order list's model; the
// Column enum values are those column indexes.
Kit::Cell cellOf(DeliveryDashboardScreen *desk, int row, int column)
{
    return desk->orderList()->model()->index(row, column).data(Kit::RowModelBase::CellRole).value<Kit::Cell>();
}

// What a cell says: its text (or pill), then its lines.
QStringList cellTexts(const Kit::Cell &c)
{
    // A pill takes the place of the text as the first entry, e.g. a paid payment cell reads PAID,
    // the amount, then its "Mode:" line.
    QStringList out{c.pill ? c.pill->text : c.text};
    for (const Kit::CardLine &line : c.lines)
        out << line.text;
    return out;
}

// One desk per slot: a fresh harness, a file printer, two branches and the first dashboard page,
// with the screen already past its first read.
struct Desk : ScreenHarness
{
    // Held as a shared pointer so the plugin registry and the tests see the same printer and its
    // jobs list.
    std::shared_ptr<FilePrinter> printer = std::make_shared<FilePrinter>();
    DeliveryDashboardScreen *desk = nullptr;

    // The default first reply is one page of three orders with ids 1 to 3.
    explicit Desk(const QJsonObject &first = pageReply(orders(1, 3))) : Desk(TestServer::json(first)) {}
    // The snack time scale of 0.001 makes snack bars come and go quickly, so successive snacks in
    // one slot do not wait on each other.
    explicit Desk(const TestServer::Reply &first) : ScreenHarness({.snackTimeScale = 0.001})
    {
        // The printer is registered before the screen exists, so printing from the screen finds
        // this one.
        plugins.registerPlugin(PluginNames::printing, printer);
        printer->path = dir.filePath(QStringLiteral("printed.pdf"));
        serveBranches(twoBranches());
        // The route must be set before the push because the screen reads page 1 as it opens;
        // settle(1) then waits for exactly that read.
        server.on("GET", "/courier/dashboard", first);

        desk = push(new DeliveryDashboardScreen(ctx()));
        settle(1);
    }
    // Waits until n page reads reached the server and the desk shows the last.
    void settle(int reads)
    {
        // reads is a running total of dashboard reads, e.g. settle(5) after the fifth; the count
        // alone could be met while the reply is still loading, hence the second condition.
        QVERIFY(waitUntil([&] { return server.count("GET", "/courier/dashboard") >= reads && desk->body() != DeliveryDashboardScreen::Body::Loading; }));
    }
    // Presses a control below the fold as a user does: once the page is laid out, scrolled to it.
    void clickInView(QWidget *w)
    {
        // Layout is settled before scrolling so the control's position is known, and again after
        // so the scroll has taken effect before the click lands.
        FitCheck::settle(window());
        desk->scrollArea()->ensureWidgetVisible(w);
        FitCheck::settle(window());
        click(w);
    }
    QUrlQuery lastQuery() const { return server.last("GET", "/courier/dashboard")->query; }
    // The target is the path with its query exactly as sent, so parameter order and
    // percent-encoding can be compared literally.
    QString lastTarget() const { return server.last("GET", "/courier/dashboard")->target; }
    int rowCount() const { return desk->orderList()->model()->rowCount(); }
    // A row's key is its order id as a string, e.g. "200" for the first order of orders(200, 2).
    QString orderId(int row) const { return desk->orderList()->model()->keyAt(row); }
    Kit::Cell cell(int row, int column) const { return cellOf(desk, row, column); }
    template <typename T>
    T *topDialog() const
    {
        // Null when there is no overlay or the topmost one is not a T.
        return qobject_cast<T *>(overlays()->topContent());
    }
};


} // namespace

// Slots run in declaration order, each with its own fixture; all but onTheDemoServer use only the
// local test server.
class CourierDeskTest : public QObject
{
    Q_OBJECT
private slots:
    void rules()
    {
        // Indian grouping: the last three digits, then pairs, always two decimals, so 123456.5
        // becomes 1,23,456.50 and 1234567.5 becomes 12,34,567.50.
        QCOMPARE(Format::rupeesGrouped(123456.5), QStringLiteral("₹1,23,456.50"));
        QCOMPARE(Format::rupeesGrouped(1234567.5), QStringLiteral("₹12,34,567.50"));
        QCOMPARE(Format::rupeesGrouped(0), QStringLiteral("₹0.00"));
        // With 15 orders a page the number is (page − 1) × 15 + index + 1: page 2, index 0 gives
        // 16 and index 14 gives 30.
        QCOMPARE(CourierRules::rowNumber(2, 0), 16);
        QCOMPARE(CourierRules::rowNumber(2, 14), 30);
        // Underscores become spaces and letters are upper-cased.
        QCOMPARE(CourierRules::dispatchText("out_for_delivery"), QStringLiteral("OUT FOR DELIVERY"));
        // The look is chosen case-insensitively; unknown or empty statuses fall into Other.
        QVERIFY(CourierRules::dispatchLook("DeLiVeReD") == CourierRules::DispatchLook::Delivered);
        QVERIFY(CourierRules::dispatchLook("packing") == CourierRules::DispatchLook::Other);
        QVERIFY(CourierRules::dispatchLook("") == CourierRules::DispatchLook::Other);
        QCOMPARE(CourierRules::medicinesText(1), QStringLiteral("1 Medicines"));
        QCOMPARE(CourierRules::pagingText(2, 3, 34), QStringLiteral("Showing page 2 of 3 (34 total orders)"));
        // Case and surrounding blanks are ignored for paid; every other value, the empty one
        // included, reads as cash on delivery.
        for (const QString paid : {"PAID", "paid", "Paid", " paid "})
            QCOMPARE(CourierRules::paymentLine(paid), QStringLiteral("PREPAID"));
        for (const QString other : {"UNPAID", "unpaid", "", "pending", "partial"})
            QCOMPARE(CourierRules::paymentLine(other), QStringLiteral("COD (UNPAID)"));
    }

    // Each row gives the order, a payment status chosen in the dialog (empty keeps the order's),
    // and the dispatch status, payment status and mode expected in the update.
    void updateValues_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("payment");   // chosen in the dialog; empty: kept
        QTest::addColumn<QStringList>("sent");  // status, payment status, mode
        // An empty payment status is sent as unpaid and an empty mode as COD.
        QTest::newRow("empty payment: unpaid, COD") << order(1, {{"payment_status", ""}, {"payment_mode", ""}}) << QString()
                                                    << QStringList{"pending", "unpaid", "COD"};
        QTest::newRow("paid by UPI keeps UPI") << order(1, {{"payment_status", "PAID"}, {"payment_mode", "UPI"}}) << QString()
                                               << QStringList{"pending", "paid", "UPI"};
        // Choosing unpaid forces the mode to COD, whatever mode the order had.
        QTest::newRow("paid by UPI switched to unpaid") << order(1, {{"payment_status", "paid"}, {"payment_mode", "UPI"}}) << "unpaid"
                                                        << QStringList{"pending", "unpaid", "COD"};
        // Paid with no mode still sends a mode, COD.
        QTest::newRow("paid without a mode") << order(1, {{"payment_status", "paid"}, {"payment_mode", ""}}) << QString()
                                             << QStringList{"pending", "paid", "COD"};
        // An empty dispatch status is sent empty, with no default put in its place.
        QTest::newRow("no dispatch status sends none") << order(1, {{"dispatch_status", ""}}) << QString()
                                                       << QStringList{"", "unpaid", "COD"};
    }
    void updateValues()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, payment);
        QFETCH(QStringList, sent);
        // The order must parse before it is dereferenced to seed the draft.
        const auto parsed = CourierOrder::fromJson(row);
        QVERIFY(parsed);
        CourierRules::Draft d = CourierRules::Draft::of(**parsed);
        if (!payment.isEmpty())
            d.paymentStatus = payment;
        // Blank-only notes must come out empty and the partner trimmed on both sides, whatever the
        // row.
        d.trackingNumber = QString();
        d.courierNotes = QStringLiteral("   ");
        d.courierPartner = QStringLiteral("  Blue Dart ");
        const CourierRules::UpdateValues u = CourierRules::updateValues(d);
        QCOMPARE((QStringList{u.dispatchStatus, u.paymentStatus, u.paymentMode}), sent);
        QCOMPARE(u.trackingNumber, QString());
        QCOMPARE(u.courierNotes, QString());
        QCOMPARE(u.courierPartner, QStringLiteral("Blue Dart"));
    }

    void theControlsMakeTheQuery()
    {
        Desk app;
        // Opening sends only the page and its size.
        QCOMPARE(app.lastTarget(), QStringLiteral("/api/app/courier/dashboard?page=1&per_page=15"));

        // Blanks only: no search.
        app.desk->searchBox()->setText(QStringLiteral("   "));
        // Blanks only are trimmed to nothing, so the read sends no search parameter.
        app.click(app.desk->searchButton());
        app.settle(2);
        QCOMPARE(app.lastTarget(), QStringLiteral("/api/app/courier/dashboard?page=1&per_page=15"));

        // "&", "#", "+" and other scripts arrive whole, trimmed.
        const QString words = QStringLiteral("Nila & Co #5 +1 नीला 😀");
        app.desk->searchBox()->setText(QStringLiteral("  ") + words + QStringLiteral("  "));
        // Return in the search box submits just as the search button does.
        QTest::keyClick(app.desk->searchBox(), Qt::Key_Return);
        app.settle(3);
        QCOMPARE(app.lastQuery().queryItemValue("search", QUrl::FullyDecoded), words);
        // The raw target must carry &, # and + percent-encoded, or the server would read them as a
        // separator, a fragment and a space.
        QVERIFY(app.lastTarget().contains(QStringLiteral("%26")) && app.lastTarget().contains(QStringLiteral("%23"))
                && app.lastTarget().contains(QStringLiteral("%2B")));
        // A new search always restarts at page 1.
        QCOMPARE(app.lastQuery().queryItemValue("page"), QStringLiteral("1"));

        // A status, then a payment filter; each goes back to page 1.
        app.desk->statusBox()->setCurrentIndex(3);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so
        // the test emits it to act as the user.
        emit app.desk->statusBox()->activated(3);
        app.settle(4);
        // Status index 3 is sent as dispatched.
        QCOMPARE(app.lastQuery().queryItemValue("status"), QStringLiteral("dispatched"));
        app.desk->paymentBox()->setCurrentIndex(2);
        emit app.desk->paymentBox()->activated(2);
        app.settle(5);
        // Payment index 2 is sent as unpaid.
        QCOMPARE(app.lastQuery().queryItemValue("payment_status"), QStringLiteral("unpaid"));

        // A day: shown dd-MM-yyyy, sent yyyy-MM-dd.
        app.desk->chooseDay(QDate(2025, 3, 5));
        app.settle(6);
        QCOMPARE(app.desk->dateBox()->shownText(), QStringLiteral("05-03-2025"));
        QCOMPARE(app.lastQuery().queryItemValue("date"), QStringLiteral("2025-03-05"));

        // Typed but not submitted: the next page step takes it along.
        app.desk->searchBox()->setText(QStringLiteral("Ravi"));
        // Paging reads the search box as it stands, so the typed text goes along unsubmitted.
        app.desk->goToPage(2);
        app.settle(7);
        // Parameters go in a fixed order: status, payment_status, date, search, page, per_page,
        // with empty ones left out.
        QCOMPARE(app.lastTarget(), QStringLiteral("/api/app/courier/dashboard?status=dispatched&payment_status=unpaid&date=2025-03-05"
                                                  "&search=Ravi&page=2&per_page=15"));

        // Reset clears every control.
        app.click(app.desk->resetButton());
        // The reset triggers a fresh read of page 1 with no filters.
        app.settle(8);
        QCOMPARE(app.lastTarget(), QStringLiteral("/api/app/courier/dashboard?page=1&per_page=15"));
        QCOMPARE(app.desk->statusBox()->currentIndex(), 0);
        QCOMPARE(app.desk->dateBox()->date(), QDate());
        QCOMPARE(app.desk->searchBox()->text(), QString());
    }

    void bodyStatesAndTheirOrder()
    {
        Desk app(pageReply(orders(1, 3), 3, 34));
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Rows);
        QCOMPARE(app.rowCount(), 3);
        // Counter 3 shows the default stats' pending COD amount in grouped rupees.
        QCOMPARE(app.desk->counter(3)->value(), QStringLiteral("₹12,34,567.50"));

        // Loading wins while a read runs.
        TestServer::Reply held = TestServer::json(pageReply(orders(1, 3), 3, 34));
        // A gated reply is held by the server until openGate is called with the same name.
        held.gate = QStringLiteral("page");
        app.server.on("GET", "/courier/dashboard", held);
        // fetchData reads again with the query the desk already has.
        app.desk->fetchData();
        QVERIFY(waitUntil([&] { return app.desk->body() == DeliveryDashboardScreen::Body::Loading; }));
        QCOMPARE(app.desk->tableBody()->state(), Kit::SectionState::State::Loading);
        QCOMPARE(app.desk->tableBody()->loadingWords()->text(), QStringLiteral("Loading orders..."));
        // Releasing the gate lets the held page arrive; it is the second read in all.
        app.server.openGate(QStringLiteral("page"));
        app.settle(2);

        // A failure after a page: the failure with Retry, the page still on screen.
        app.server.on("GET", "/courier/dashboard", TestServer::Reply{500, "{}"});
        app.desk->fetchData();
        app.settle(3);
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Failed);
        Kit::SectionState *body = app.desk->tableBody();
        // The failure shows as a line over the previous page instead of replacing it, so the rows,
        // counters and pager stay.
        QVERIFY(body->keepsContent());
        QCOMPARE(body->failureMessage(), "Failed to load courier orders. " + ApiText::refused);
        QCOMPARE(app.rowCount(), 3);
        QCOMPARE(app.desk->counter(0)->value(), QStringLiteral("3"));
        QVERIFY(app.desk->pager()->isVisible());
        // Retry lives in the failure line here, not in the full-page failed state used when there
        // is no page yet.
        QVERIFY(waitUntil([&] { return Harness::shown(body->failedLineRetry()) && Harness::shown(app.desk->orderList()); }));
        app.shot(QStringLiteral("courier-failed"));

        // Retry reads the same query again; an empty page says so.
        app.server.on("GET", "/courier/dashboard", TestServer::json(pageReply({})));
        body->failedLineRetry()->click();
        app.settle(4);
        // Four reads in all: the Retry click made exactly one.
        QCOMPARE(app.server.count("GET", "/courier/dashboard"), 4);
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Empty);
        QCOMPARE(app.desk->tableBody()->findChild<Kit::EmptyState *>("courierEmpty")->text(), QStringLiteral("No courier orders found."));
        // An empty result hides the pager.
        QVERIFY(!app.desk->pager()->isVisible());
    }

    // The failure says what failed: the connection only when it was the connection.
    void aFirstReadThatFailsSaysSoInPlace_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<QString>("said");
        const QString failed = QStringLiteral("Failed to load courier orders. ");
        // When the error JSON carries a message, it follows the desk's prefix as the server wrote
        // it.
        QTest::newRow("the server's words")
            << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Courier module is switched off"}}, 503)
            << failed + "Courier module is switched off";
        // An HTML error page is treated as the server refusing.
        QTest::newRow("a gateway's page") << TestServer::Reply{502, "<html>Bad Gateway</html>", "text/html"}
                                          << failed + ApiText::refused;
        // A 200 with HTML is a reply the desk cannot read, not a refusal.
        QTest::newRow("a portal's page") << TestServer::Reply{200, "<html>Sign in to the Wi-Fi</html>", "text/html"}
                                         << failed + ApiText::notUnderstood;
        // JSON of the wrong shape, orders as a string, is also not understood.
        QTest::newRow("orders of another shape") << TestServer::json(QJsonObject{{"status", "success"}, {"orders", "none"}})
                                                 << failed + ApiText::notUnderstood;
        // A dropped connection shows the store's own failure text as it stands, with no prefix
        // added by the test.
        QTest::newRow("the line dropped") << TestServer::dropped() << CourierStore::pageFailedText;
    }

    void aFirstReadThatFailsSaysSoInPlace()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(QString, said);
        Desk app(reply);
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Failed);
        Kit::SectionState *body = app.desk->tableBody();
        // With no earlier page there is nothing to keep, so the full failed state stands in place
        // of the table.
        QVERIFY(!body->keepsContent());
        QCOMPARE(body->failureMessage(), said);
        QVERIFY(waitUntil([&] { return Harness::shown(body->failedState()) && !Harness::shown(app.desk->orderList()); }));
        app.server.on("GET", "/courier/dashboard", TestServer::json(pageReply(orders(1, 2))));
        // The failed state's action retries; the new route answers with two orders.
        app.click(body->failedState()->actionButton());
        app.settle(2);
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Rows);
        QCOMPARE(app.rowCount(), 2);
        QVERIFY(waitUntil([&] { return Harness::shown(app.desk->orderList()); }));
    }

    void oddMedicineLinesCostNoRow()
    {
        // The desk shows the lines' count only: lines it would not show cannot fail the page.
        const QJsonArray odd{QJsonObject{{"medicine_name", "Arnica"}, {"potency", 200}, {"dosage", 4}, {"days", "7"}},
                             QStringLiteral("Arnica 30"), 7, QJsonValue()};
        // Row 1 has medicines of mixed shapes and row 2 an object in place of the array; since
        // only the count is shown, both rows still load.
        Desk app(pageReply(QJsonArray{order(1, {{"medicines", odd}}), order(2, {{"medicines", QJsonObject{}}})}));
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Rows);
        QCOMPARE(app.rowCount(), 2);
        QCOMPARE(app.orderId(0), QStringLiteral("1"));
    }

    void overlappingReadsTheNewestDecides()
    {
        Desk app;
        // The slow reply answers page 2 but is held until the gate opens.
        TestServer::Reply slow = TestServer::json(pageReply(orders(100, 1)));
        slow.gate = QStringLiteral("old");
        app.server.on("GET", "/courier/dashboard", slow);
        app.desk->goToPage(2);
        // The route may change only after the page 2 request has reached the server, or that
        // request would get the fast reply.
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/courier/dashboard") == 2; }));
        app.server.on("GET", "/courier/dashboard", TestServer::json(pageReply(orders(200, 2))));
        app.desk->goToPage(3);
        app.settle(3);
        // The stale page 2 reply is released only after page 3 is on screen; the wait gives it
        // time to land.
        app.server.openGate(QStringLiteral("old"));
        QTest::qWait(200);
        // Page 3's rows, ids 200 and 201, must still be shown: the newer read decides.
        QCOMPARE(app.rowCount(), 2);
        QCOMPARE(app.orderId(0), QStringLiteral("200"));
    }

    void pagingRowAndRowNumbers()
    {
        // A single page hides the pager.
        Desk app(pageReply(orders(1, 1), 1));
        QVERIFY(!app.desk->pager()->isVisible());

        // 34 orders at 15 a page make 3 pages.
        app.server.on("GET", "/courier/dashboard", TestServer::json(pageReply(orders(1, 15), 3, 34)));
        app.desk->fetchData();
        app.settle(2);
        QVERIFY(app.desk->pager()->isVisible());
        // On page 1 there is no previous page.
        QVERIFY(!app.desk->pager()->previousButton()->isEnabled());
        QVERIFY(app.desk->pager()->nextButton()->isEnabled());
        // The pager sits below the fold, so it is scrolled into view before the click.
        app.clickInView(app.desk->pager()->nextButton());
        app.settle(3);
        QCOMPARE(app.lastQuery().queryItemValue("page"), QStringLiteral("2"));
        // The summary shows page 2 although the reply says current_page 1, so it follows the page
        // the desk asked for.
        QCOMPARE(app.desk->pager()->summary(), QStringLiteral("Showing page 2 of 3 (34 total orders)"));
        QStringList numbers;
        for (int row = 0; row < app.rowCount(); ++row)
            numbers << app.cell(row, NumberColumn).avatar;
        // Page 2 numbers its rows from 16 to 30, from the desk's page and not the ids in the
        // reply.
        QCOMPARE(numbers.first(), QStringLiteral("16"));
        QCOMPARE(numbers.last(), QStringLiteral("30"));
        app.desk->goToPage(3);
        app.settle(4);
        QVERIFY(app.desk->pager()->previousButton()->isEnabled());
        QVERIFY(!app.desk->pager()->nextButton()->isEnabled());
        // On page 3 there is a previous page but no next one.
        app.shots(QStringLiteral("courier-desk"));

        // A failed step back keeps page 3's rows, numbered as page 3, on page 3 of the pager.
        const QString first = app.cell(0, NumberColumn).avatar;
        app.server.on("GET", "/courier/dashboard", TestServer::Reply{500, "{}"});
        app.clickInView(app.desk->pager()->previousButton());
        app.settle(5);
        // The failed request asked for page 2, yet the screen stays on page 3 with its numbering.
        QCOMPARE(app.lastQuery().queryItemValue("page"), QStringLiteral("2"));
        QCOMPARE(app.desk->body(), DeliveryDashboardScreen::Body::Failed);
        QCOMPARE(first, QStringLiteral("31"));
        QCOMPARE(app.cell(0, NumberColumn).avatar, first);
        QCOMPARE(app.desk->pager()->summary(), QStringLiteral("Showing page 3 of 3 (34 total orders)"));
        QVERIFY(!app.desk->pager()->nextButton()->isEnabled());
        // Retry asks for the page that failed.
        app.server.on("GET", "/courier/dashboard", TestServer::json(pageReply(orders(16, 15), 3, 34)));
        app.desk->tableBody()->failedLineRetry()->click();
        app.settle(6);
        // Retry repeats the request for page 2, the one that failed, not the page still shown.
        QCOMPARE(app.lastQuery().queryItemValue("page"), QStringLiteral("2"));
        QCOMPARE(app.cell(0, NumberColumn).avatar, QStringLiteral("16"));
        QCOMPARE(app.desk->pager()->summary(), QStringLiteral("Showing page 2 of 3 (34 total orders)"));
    }

    void rowCells()
    {
        // Row 0 mixes cases in its payment status, row 1 has an upper-case dispatch status and an
        // empty payment status, and row 2 has tracking and an address of 400 characters plus an
        // emoji.
        QJsonArray list{order(1, {{"dispatch_status", "out_for_delivery"}, {"payment_status", "Paid"}, {"medicines_count", 1}}),
                        order(2, {{"dispatch_status", "DELIVERED"}, {"payment_status", ""}, {"courier_partner", "Blue Dart"}}),
                        order(3, {{"courier_partner", "Delhivery"}, {"tracking_number", "DEL123456789"},
                                  {"shipping_address", QString(400, QChar(u'अ')) + " 😀 end"}})};
        Desk app(pageReply(list));
        QCOMPARE(app.rowCount(), 3);
        // Dereferences the pill, so it is used only on dispatch and payment cells, which carry
        // one.
        auto pill = [&](int row, int column) { return *app.cell(row, column).pill; };
        QCOMPARE(pill(0, DispatchColumn).text, QStringLiteral("OUT FOR DELIVERY"));
        // Out for delivery and delivered get different pill backgrounds, and a paid pill shares
        // delivered's.
        QCOMPARE(pill(0, DispatchColumn).background, QColor::fromRgba(0xFF8B5CF6));
        QCOMPARE(pill(1, DispatchColumn).text, QStringLiteral("DELIVERED"));
        QCOMPARE(pill(1, DispatchColumn).background, QColor::fromRgba(0xFF10B981));
        QCOMPARE(pill(0, PaymentColumn).text, QStringLiteral("PAID"));
        QCOMPARE(pill(0, PaymentColumn).background, QColor::fromRgba(0xFF10B981));
        // An empty payment status gives an empty pill text with a background unlike the paid one.
        QCOMPARE(pill(1, PaymentColumn).text, QString());
        QCOMPARE(pill(1, PaymentColumn).background, QColor::fromRgba(0xFFEF4444));
        // The RX cell reads the number, then the date and the medicines count.
        QCOMPARE(cellTexts(app.cell(0, RxColumn)), (QStringList{"RX-1", "05 Mar 2025", "1 Medicines"}));
        QVERIFY(cellTexts(app.cell(1, TrackingColumn)).contains(QStringLiteral("No Tracking Yet")));
        // Tracking reads an empty text, then the partner and number lines.
        QCOMPARE(cellTexts(app.cell(2, TrackingColumn)), (QStringList{QString(), "Delhivery", "DEL123456789"}));
        QCOMPARE(cellTexts(app.cell(0, PaymentColumn)), (QStringList{"PAID", "₹1,23,456.50", "Mode: COD"}));
        QCOMPARE(cellTexts(app.cell(0, PatientColumn)), (QStringList{"Patient 1", "9876543210"}));
        // A long address is cut on its second line, whole in the tooltip.
        Kit::RowList *table = app.desk->orderList();
        // Cell lines are laid out only once the table shows, so the check waits for them.
        QVERIFY(waitUntil([&] { return Harness::shown(table) && table->cellLines(2, AddressColumn).size() == 2; }));
        // The long address is cut to two lines, the second ending in an ellipsis.
        QVERIFY(table->cellLines(2, AddressColumn).last().endsWith(QStringLiteral("…")));
        const QRect address = table->view()->visualRect(table->model()->index(2, AddressColumn));
        // The tooltip holds the whole address, so it ends with the last word.
        QVERIFY(table->toolTipAt(address.center()).endsWith(QStringLiteral("end")));
        // A short one shows whole, with no tooltip.
        QCOMPARE(table->cellLines(0, AddressColumn), QStringList{"12 MG Road, Pune 411001"});
        QCOMPARE(table->toolTipAt(table->view()->visualRect(table->model()->index(0, AddressColumn)).center()), QString());
        app.shots(QStringLiteral("courier-rows"));
        // The row's buttons say what they do and open what they say.
        QCOMPARE(table->toolTipAt(table->actionRect(0, QStringLiteral("update")).center()), QStringLiteral("Update dispatch"));
        table->pressAction(0, QStringLiteral("update"));
        QVERIFY(app.topDialog<DispatchUpdateDialog>());
    }

    void dispatchUpdateSavesAndReloadsTheSamePage()
    {
        Desk app(pageReply(orders(1, 3), 3, 34));
        // Status index 1 is pending.
        app.desk->statusBox()->setCurrentIndex(1);
        emit app.desk->statusBox()->activated(1);
        app.settle(2);
        app.desk->goToPage(3);
        app.settle(3);
        app.server.on("POST", "/courier/status-update", TestServer::json(QJsonObject{{"status", "success"}}));

        // The dialog opens for the first row of the page now shown.
        app.desk->openUpdate(0);
        auto *dialog = app.topDialog<DispatchUpdateDialog>();
        QVERIFY(dialog);
        // "Update & Save" is amber with a dark label, "Cancel" grey.
        QCOMPARE(commonestColour(dialog->saveButton()), QColor(0xFF, 0xB0, 0x20).rgb());
        QVERIFY(darkestGrey(dialog->saveButton()) < 60);
        const int cancelInk = darkestGrey(dialog->cancelButton());
        QVERIFY2(cancelInk > 70 && cancelInk < 160, qPrintable(QString::number(cancelInk)));
        // The order is unpaid, so the dialog starts on unpaid and hides the mode row.
        QCOMPARE(dialog->paymentBox()->currentText(), QStringLiteral("UNPAID (Collect Cash / COD)"));
        QVERIFY(!dialog->modeRow()->isVisible());
        // Index 1 is paid: the mode row appears, starting on COD.
        emit dialog->paymentBox()->activated(1); // paid: the mode row shows on COD
        QVERIFY(dialog->modeRow()->isVisible());
        QCOMPARE(dialog->modeBox()->currentText(), QStringLiteral("COD"));
        // Mode index 1 is sent as UPI.
        dialog->modeBox()->setCurrentIndex(1);
        emit dialog->modeBox()->activated(1);
        // Dispatch index 2 is sent as dispatched.
        dialog->dispatchBox()->setCurrentIndex(2);
        emit dialog->dispatchBox()->activated(2);
        type(dialog->partnerEdit(), QStringLiteral("  Blue Dart "));
        dialog->notesEdit()->setPlainText(QStringLiteral("   "));
        app.click(dialog->saveButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        const QJsonObject body = app.server.last("POST", "/courier/status-update")->json.toObject();
        // The body leaves out tracking and notes, which are empty and blank-only, and trims the
        // partner.
        QCOMPARE(body, (QJsonObject{{"prescription_id", 1}, {"dispatch_status", "dispatched"}, {"courier_partner", "Blue Dart"},
                                    {"payment_status", "paid"}, {"payment_mode", "UPI"}}));
        // The reload keeps the desk's filters and page, and the rows agree with them.
        app.settle(4);
        // After saving, the desk reads again with the pending filter and page 3 it had.
        QCOMPARE(app.lastTarget(), QStringLiteral("/api/app/courier/dashboard?status=pending&page=3&per_page=15"));
        QCOMPARE(app.desk->statusBox()->currentText(), QStringLiteral("🟡 Pending"));
        QCOMPARE(app.desk->pager()->summary(), QStringLiteral("Showing page 3 of 3 (34 total orders)"));
        // The saved snack can come after the reload, so it is waited for.
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(DispatchUpdateDialog::savedText); }));
    }

    void dispatchUpdateRefusalKeepsTheDialog()
    {
        Desk app;
        app.server.on("POST", "/courier/status-update",
                      TestServer::json(QJsonObject{{"status", "error"}, {"message", "RX-1 is not a courier order."}}, 422));
        app.desk->openUpdate(0);
        auto *dialog = app.topDialog<DispatchUpdateDialog>();
        QVERIFY(dialog);
        type(dialog->trackingEdit(), QStringLiteral("TRK9"));
        app.click(dialog->saveButton());
        QVERIFY(waitUntil([&] { return Harness::shown(dialog->errorLine()); }));
        // The dialog puts its own sentence before the server's message.
        QCOMPARE(dialog->errorLine()->text(), QStringLiteral("Failed to update. Please try again. RX-1 is not a courier order."));
        QCOMPARE(app.overlays()->topContent(), dialog);
        QCOMPARE(dialog->trackingEdit()->text(), QStringLiteral("TRK9"));
        // Only the opening read: a refused save reloads nothing.
        QCOMPARE(app.server.count("GET", "/courier/dashboard"), 1); // nothing reloaded
        // The save button is enabled again so the user can retry.
        QVERIFY(dialog->saveButton()->isEnabled());
    }

    // The update reached the server and the line dropped before its answer: the page read back
    // says whether the order took it, and shows it; the dialog stays only when it did not.
    void aLostUpdateAnswerIsReadBack_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    void aLostUpdateAnswerIsReadBack()
    {
        QFETCH(bool, stored);
        // The flag is shared by both handlers, which hold copies of the pointer; the dashboard
        // handler reads what the update handler set.
        auto saved = std::make_shared<std::atomic<bool>>(false);
        Desk app;
        // The page read back shows the tracking number only once an update was stored.
        app.server.on("GET", "/courier/dashboard", [saved](const TestServer::Request &) {
            const QJsonObject first = order(1, *saved ? QJsonObject{{"tracking_number", "TRK9"}} : QJsonObject{});
            return TestServer::json(pageReply(QJsonArray{first, order(2), order(3)}));
        });
        // Either way the connection drops after the request arrives; only the stored case marks
        // the update as saved.
        app.server.on("POST", "/courier/status-update", [saved, stored](const TestServer::Request &) {
            if (stored)
                *saved = true;
            return TestServer::dropped();
        });
        app.desk->openUpdate(0);
        auto *dialog = app.topDialog<DispatchUpdateDialog>();
        QVERIFY(dialog);
        type(dialog->trackingEdit(), QStringLiteral("TRK9"));
        app.click(dialog->saveButton());
        // Stored: the read-back finds it, so the dialog closes with the checked-saved snack.
        if (stored) {
            QVERIFY(waitUntil([&] { return app.snackTexts.contains(ApiText::checkedSaved); }));
            QCOMPARE(app.overlays()->count(), 0);
        } else {
            QVERIFY(waitUntil([&] { return Harness::shown(dialog->errorLine()); }));
            QCOMPARE(dialog->errorLine()->text(), ApiText::checkedNotSaved);
            QCOMPARE(dialog->trackingEdit()->text(), QStringLiteral("TRK9"));
            QVERIFY(dialog->saveButton()->isEnabled());
        }
        QVERIFY(app.snackTexts.contains(ApiText::checking));
        // The update was sent once; the desk read the page back to check instead of resending it.
        QCOMPARE(app.server.count("POST", "/courier/status-update"), 1);
        // Two dashboard reads: the opening one and the single read-back.
        QCOMPARE(app.server.count("GET", "/courier/dashboard"), 2);
        // The store's page holds what the server said, so the first order has TRK9 only when
        // stored.
        QCOMPARE(app.ctx()->store<CourierStore>()->page().value().orders.first()->trackingNumber, stored ? QStringLiteral("TRK9") : QString());
    }

    void closingDuringTheSaveStillSaves()
    {
        Desk app;
        TestServer::Reply held = TestServer::json(QJsonObject{{"status", "success"}, {"message", "Saved RX-1"}});
        // The save reply is held so the dialog can be closed while the request is pending.
        held.gate = QStringLiteral("save");
        app.server.on("POST", "/courier/status-update", held);
        app.desk->openUpdate(0);
        auto *dialog = app.topDialog<DispatchUpdateDialog>();
        app.click(dialog->saveButton());
        QVERIFY(waitUntil([&] { return app.server.count("POST", "/courier/status-update") == 1; }));
        // The save button shows as busy while the request is pending.
        QVERIFY(dialog->saveButton()->isBusy());
        app.click(dialog->cancelButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        app.server.openGate(QStringLiteral("save"));
        // Once released, the save still leads to the desk's second read.
        app.settle(2);
        QTest::qWait(100);
        // The server's message is not shown as a snack once the dialog has been closed.
        QVERIFY(!app.snackTexts.contains(QStringLiteral("Saved RX-1")));
    }

    void detailsDialog_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("medicines");
        QTest::addColumn<bool>("noHistory");
        const QJsonArray meds{QJsonObject{{"medicine_name", "Arnica"}, {"potency", "30C"}, {"dosage", "4 pills"}, {"days", 7}}};
        // A current prescription with an empty history.
        QTest::newRow("current, empty history")
            << QJsonObject{{"status", "success"}, {"current_prescription", QJsonObject{{"prescription_number", "RX-1"}, {"medicines", meds}}},
                           {"patient_history", QJsonArray{}}}
            << "Prescription Details - RX-1" << QStringList{"- Arnica (30C) : 4 pills x 7 days"} << true;
        // No current prescription: the title ends after the dash, there are no medicine lines, and
        // the history shows "number - date".
        QTest::newRow("no current prescription")
            << QJsonObject{{"status", "success"},
                           {"patient_history", QJsonArray{QJsonObject{{"prescription_number", "RX-0"}, {"date_formatted", "01 Jan 2025"}, {"medicines", meds}}}}}
            << "Prescription Details - " << QStringList{} << false;
    }
    void detailsDialog()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, title);
        QFETCH(QStringList, medicines);
        QFETCH(bool, noHistory);
        Desk app;
        app.server.on("GET", "/courier/prescription-details", TestServer::json(reply));
        (void)app.desk->openDetails(0);
        QVERIFY(waitUntil([&] { return app.topDialog<PrescriptionDetailsDialog>() != nullptr; }));
        auto *dialog = app.topDialog<PrescriptionDetailsDialog>();
        QCOMPARE(dialog->findChild<Kit::ElidedLabel *>()->text(), title);
        QCOMPARE(texts(dialog, "currentMedicine"), medicines);
        QCOMPARE(dialog->findChild<QWidget *>("noHistory") != nullptr, noHistory);
        if (!noHistory)
            QVERIFY(visibleTexts(dialog).contains(QStringLiteral("RX-0 - 01 Jan 2025")));
        // The request names the first row's order id.
        QCOMPARE(app.server.last("GET", "/courier/prescription-details")->query.queryItemValue("prescription_id"), QStringLiteral("1"));
    }

    void detailsThatFailSaySo()
    {
        Desk app;
        app.server.on("GET", "/courier/prescription-details", TestServer::json(QJsonObject{{"status", "error"}}, 404));
        (void)app.desk->openDetails(0);
        // A failed details read says so in a snack and opens no dialog.
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(QStringLiteral("Failed to load details")); }));
        QCOMPARE(app.overlays()->count(), 0);
    }

    void slipFromTheRowWhenTheServerHasNone()
    {
        // The helpline comes from this environment variable; it is unset at the end of the slot.
        qputenv("HALVENOR_CLINIC_HELPLINE", "+91 98220 00000");
        Desk app;
        // With no slip from the server, the desk builds one from the row and the clinic data.
        app.server.on("GET", "/courier/shipping-slip/1", TestServer::Reply{500, "{}"});
        (void)app.desk->openSlip(0);
        QVERIFY(waitUntil([&] { return app.topDialog<ShippingSlipDialog>() != nullptr; }));
        auto *dialog = app.topDialog<ShippingSlipDialog>();
        const ShippingSlip &slip = dialog->slip();
        QCOMPARE(slip.clinicName, QStringLiteral("Velmora Zerudarazu Zeride"));
        QCOMPARE(slip.branch, QStringLiteral("Central Branch"));
        QCOMPARE(slip.helpline, QStringLiteral("+91 98220 00000"));
        QCOMPARE(slip.totalAmountFormatted, QStringLiteral("₹1,23,456.50"));
        // The row's unpaid status is upper-cased on the slip.
        QCOMPARE(slip.paymentStatus, QStringLiteral("UNPAID"));
        QCOMPARE(dialog->findChild<Kit::Text *>("labelPaymentLine")->text(), QStringLiteral("COD (UNPAID)"));
        // The label heading shows the clinic name upper-cased, while the sender line keeps its
        // case.
        QCOMPARE(dialog->findChild<Kit::ElidedLabel *>("labelClinic")->text(), QStringLiteral("VELMORA ZERUDARAZU ZERIDE"));
        QCOMPARE(dialog->findChild<Kit::Text *>("labelSender")->text(), QStringLiteral("Velmora Zerudarazu Zeride"));
        app.shot(QStringLiteral("courier-slip"));

        // Printed: the job's name, one A5 page though A4 was proposed.
        app.click(dialog->printButton());
        QVERIFY(waitUntil([&] { return app.printer->jobs.size() == 1; }));
        // The job is named Shipping_Label_ followed by the prescription number.
        QCOMPARE(app.printer->jobs, QStringList{"Shipping_Label_RX-1"});
        QCOMPARE(app.overlays()->count(), 0);
        // The PDF is copied out only when a screenshot folder is set.
        if (const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR"); !shots.isEmpty())
            QFile::copy(app.printer->path, shots + QStringLiteral("/courier-label.pdf"));
        const QString info = pdfInfo(app.printer->path);
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        // A5 is 148 × 210 mm, about 419.5 × 595.3 points, so the width may read 419.x or 420
        // against a height of 595.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+4(19\\.[0-9]+|20) x 595(\\.[0-9]+)? pts")), qPrintable(info));
        const QString text = pdfText(app.printer->path);
        // Each of these words must appear in the text pdftotext reads from the printed label.
        for (const QString &s : {"VELMORA ZERUDARAZU", "COD (UNPAID)", "₹1,23,456.50", "Central Branch", "Helpline: +91 98220 00000",
                                 "Mobile: 9876543210", "FRAGILE MEDICINE", "RX-1"})
            QVERIFY2(text.contains(s), qPrintable(s + " in " + text));
        // The helpline variable is removed so later slots do not inherit it.
        qunsetenv("HALVENOR_CLINIC_HELPLINE");
    }

    // A narrow window: the counters wrap their labels, the slip's buttons stand one under
    // another, and none of their words is cut.
    void narrowWindowCutsNoCounterOrSlipButton()
    {
        Desk app;
        app.server.on("GET", "/courier/shipping-slip/1", TestServer::Reply{500, "{}"});
        // At 420 pixels wide the counters and the slip's buttons must still fit.
        FitCheck::resizeTo(app.window(), QSize(420, 800));
        QCOMPARE(app.window()->width(), 420);
        // None of the four counters' labels may be cut; they wrap instead.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(!app.desk->counter(i)->labelLabel()->isElided(), qPrintable(app.desk->counter(i)->label()));
        (void)app.desk->openSlip(0);
        QVERIFY(waitUntil([&] { return app.topDialog<ShippingSlipDialog>() != nullptr; }));
        auto *dialog = app.topDialog<ShippingSlipDialog>();
        FitCheck::settle(app.window());
        app.shot(QStringLiteral("courier-slip-420"));
        for (Kit::Button *b : {dialog->closeButton(), dialog->saveButton(), dialog->printButton()}) {
            QVERIFY2(!b->isCut(), qPrintable(b->label()));
            // Each button lies wholly inside the dialog.
            QVERIFY(dialog->rect().contains(QRect(b->mapTo(dialog, QPoint()), b->size())));
        }
        // On a narrow window print stands below close.
        QVERIFY(dialog->printButton()->y() > dialog->closeButton()->y());
        // Wide again, they share one line.
        FitCheck::resizeTo(app.window(), QSize(1280, 800));
        // Back at 1280 wide, print and close share one line.
        QCOMPARE(dialog->printButton()->y(), dialog->closeButton()->y());
    }

    void serverSlipIsShownAsSent()
    {
        Desk app;
        // The server's slip is used as sent, its amount text included.
        app.server.on("GET", "/courier/shipping-slip/1",
                      TestServer::json(QJsonObject{{"status", "success"},
                                                   {"shipping_slip",
                                                    QJsonObject{{"prescription_number", "RX-SRV"}, {"date", "06 Mar 2025"},
                                                                {"recipient", QJsonObject{{"name", "Nila"}, {"mobile", "900"}, {"address", "Baner"}}},
                                                                {"payment", QJsonObject{{"status", "Paid"}, {"total_amount_formatted", "Rs 99"}}},
                                                                {"sender", QJsonObject{{"clinic_name", "Kothrud Clinic"}, {"branch", "Kothrud"}, {"helpline", "020"}}}}}}));
        (void)app.desk->openSlip(0);
        QVERIFY(waitUntil([&] { return app.topDialog<ShippingSlipDialog>() != nullptr; }));
        auto *dialog = app.topDialog<ShippingSlipDialog>();
        // The amount text is shown as the server sent it, not reformatted.
        QCOMPARE(dialog->slip().totalAmountFormatted, QStringLiteral("Rs 99"));
        QCOMPARE(dialog->slip().paymentStatus, QStringLiteral("Paid"));
        // Paid in any case reads PREPAID on the label.
        QCOMPARE(dialog->findChild<Kit::Text *>("labelPaymentLine")->text(), QStringLiteral("PREPAID"));
        // "Close" is grey beside the green print.
        const int closeInk = darkestGrey(dialog->closeButton());
        QVERIFY2(closeInk > 70 && closeInk < 160, qPrintable(QString::number(closeInk)));
        QCOMPARE(commonestColour(dialog->printButton()), QColor(0x10, 0xB9, 0x81).rgb());

        // Saved as a PDF into the downloads folder, like the prescription.
        app.click(dialog->saveButton());
        QVERIFY(waitUntil([&] { return !app.snackTexts.isEmpty(); }));
        QVERIFY2(app.snackTexts.last().startsWith(QStringLiteral("Shipping label saved to: ")), qPrintable(app.snackTexts.last()));
        // The path is whatever follows the fixed prefix of the snack.
        const QString path = app.snackTexts.last().mid(QStringLiteral("Shipping label saved to: ").size());
        QVERIFY(path.endsWith(QStringLiteral("Shipping_Label_RX-SRV.pdf")));
        QVERIFY(pdfText(path).contains(QStringLiteral("PREPAID")));

        // A printer that does not start is told, not only logged.
        app.printer->path = app.dir.filePath(QStringLiteral("no-such-folder/label.pdf"));
        // After saving, the dialog is still the top overlay.
        QTRY_VERIFY(app.topDialog<ShippingSlipDialog>());
        app.click(app.topDialog<ShippingSlipDialog>()->printButton());
        // print() is called, so a job is recorded even though rendering fails.
        QVERIFY(waitUntil([&] { return app.printer->jobs.size() == 1; }));
        // The failure is shown as a snack.
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(QStringLiteral("Print failed: The printer could not be started.")); }));
    }

    // With no printer the system's dialog offered "Print to File" alone, into the home folder,
    // readable by everyone, and nothing was said: now it is said, and the PDF saved on request.
    void withoutAPrinterTheLabelIsOfferedAsAFile()
    {
        Desk app;
        // The printer reports that none is set up.
        app.printer->none = true;
        std::function<void()> action;
        QString actionLabel;
        // Keeps the action and label of any snack bar that offers one, so the test can press it as
        // a user would.
        QObject::connect(app.ctx()->snackBars(), &SnackBarHost::shown, app.ctx()->snackBars(), [&] {
            if (const SnackBar *bar = app.ctx()->snackBars()->currentSnackBar(); bar && bar->onAction) {
                action = bar->onAction;
                actionLabel = bar->actionLabel;
            }
        });
        (void)app.desk->openSlip(0);
        QVERIFY(waitUntil([&] { return app.topDialog<ShippingSlipDialog>() != nullptr; }));
        app.click(app.topDialog<ShippingSlipDialog>()->printButton());
        // With no printer the desk says so and never calls print().
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(ScreenPrinting::noPrinterText); }));
        QVERIFY(app.printer->jobs.isEmpty());
        QCOMPARE(actionLabel, QStringLiteral("SAVE PDF"));
        QVERIFY(action);
        // Running the action saves the label as a PDF.
        action();
        QVERIFY(waitUntil([&] { return app.snackTexts.last().startsWith(QStringLiteral("Shipping label saved to: ")); }));
        const QString path = app.snackTexts.last().mid(QStringLiteral("Shipping label saved to: ").size());
        QVERIFY2(path.endsWith(QStringLiteral(".pdf")) && QFileInfo::exists(path), qPrintable(path));
        // The user bits are masked out; what remains must be read and write for the owner alone,
        // with no group or other bits.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void labelPaymentLineAndJobNames_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("PAID") << "PAID" << "PREPAID";
        QTest::newRow("paid") << "paid" << "PREPAID";
        QTest::newRow("UNPAID") << "UNPAID" << "COD (UNPAID)";
        QTest::newRow("empty") << "" << "COD (UNPAID)";
        QTest::newRow("other word") << "partial" << "COD (UNPAID)";
    }
    void labelPaymentLineAndJobNames()
    {
        QFETCH(QString, status);
        QFETCH(QString, line);
        ShippingSlip slip;
        slip.prescriptionNumber = QStringLiteral("RX-1");
        slip.paymentStatus = status;
        slip.totalAmountFormatted = Format::rupeesGrouped(123456.5);
        slip.clinicName = QStringLiteral("Velmora Zerudarazu Zeride");
        QString error;
        // The label is built straight into bytes with no printer; on failure error says why.
        const auto bytes = ShippingLabelPdf::build(slip, &error);
        QVERIFY2(bytes, qPrintable(error));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("label.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
        f.close();
        const QString text = pdfText(path);
        QVERIFY2(text.contains(line), qPrintable(text));
        // PREPAID appears only when it is the expected line, so cash labels never carry it.
        QCOMPARE(text.contains(QStringLiteral("PREPAID")), line == QStringLiteral("PREPAID"));
        QVERIFY(text.contains(QStringLiteral("₹1,23,456.50")));
        const QString info = pdfInfo(path);
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+4(19\\.[0-9]+|20) x 595(\\.[0-9]+)? pts")), qPrintable(info));
        // An empty number gives the bare prefix.
        QCOMPARE(ShippingLabelPdf::jobName(QString()), QStringLiteral("Shipping_Label_"));
        // Slashes in the number are kept out of the file name, so it cannot point into another
        // folder.
        const QString name = ShippingLabelPdf::fileName(QStringLiteral("../RX/1"));
        QVERIFY(name.startsWith(QStringLiteral("Shipping_Label_")) && name.endsWith(QStringLiteral(".pdf")) && !name.contains(QLatin1Char('/')));
    }

    // The road on the demo server: the courier signs in, pages and filters the orders, records
    // a dispatch and sees the counters follow, opens the details and prints a label.
    void onTheDemoServer()
    {
        DevServer dev;
        // Everything below runs against the demo server and fails here if it does not start.
        QVERIFY2(dev.start(), "the demo server did not start");
        ScreenHarness app({.snackTimeScale = 0.001});
        auto printer = std::make_shared<FilePrinter>();
        printer->path = app.dir.filePath(QStringLiteral("label.pdf"));
        app.plugins.registerPlugin(PluginNames::printing, printer);
        // Points every API call at the demo server.
        ApiService::setBaseUrl(dev.base);
        bool done = false, ok = false;
        // The coroutine is called at once and reports through the pointers, since the test does
        // not await it: done when login finished, ok with its result.
        [](ClinicProvider *c, bool *d, bool *o) -> QCoro::Task<> {
            auto task = c->login(QStringLiteral("courier@sorvane.test"), QStringLiteral("demo-courier"), QStringLiteral("courier"));
            *o = co_await std::move(task);
            *d = true;
        }(app.clinic(), &done, &ok);
        QVERIFY(waitUntil([&] { return done; }, 15000) && ok);
        // Going home as the courier lands on the desk.
        app.shell()->goHome();
        DeliveryDashboardScreen *desk = nullptr;
        QVERIFY(waitUntil([&] { return (desk = app.top()->findChild<DeliveryDashboardScreen *>()) != nullptr; }));
        using B = DeliveryDashboardScreen::Body;
        auto rows = [&] { return desk->orderList()->model()->rowCount(); };
        QVERIFY(waitUntil([&] { return desk->body() == B::Rows; }, 15000));
        // The first page holds 15 orders and has more pages after it.
        QCOMPARE(rows(), 15);
        QVERIFY(desk->pager()->isVisible());
        app.click(desk->pager()->nextButton());
        QVERIFY(waitUntil([&] { return desk->body() == B::Rows && desk->pager()->summary().startsWith("Showing page 2 of"); }, 15000));
        // Page 2 starts its numbering at 16.
        QCOMPARE(cellOf(desk, 0, NumberColumn).avatar, QStringLiteral("16"));

        // Index 1 is pending.
        desk->statusBox()->setCurrentIndex(1); // pending
        emit desk->statusBox()->activated(1);
        QVERIFY(waitUntil([&] { return desk->body() == B::Rows || desk->body() == B::Empty; }, 15000));
        // The update below needs at least one pending order.
        QVERIFY(desk->body() == B::Rows);
        // Counter 1 is the dispatched count, kept to check it grows by one.
        const QString dispatchedBefore = desk->counter(1)->value();
        const int pendingRows = rows();
        desk->openUpdate(0);
        auto *dialog = qobject_cast<DispatchUpdateDialog *>(app.overlays()->topContent());
        QVERIFY(dialog);
        // Index 2 is dispatched.
        dialog->dispatchBox()->setCurrentIndex(2);
        emit dialog->dispatchBox()->activated(2);
        type(dialog->trackingEdit(), QStringLiteral("DEL123456789"));
        app.click(dialog->saveButton());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0 && desk->body() == B::Rows; }, 15000));
        QVERIFY(waitUntil([&] { return !app.snackTexts.isEmpty() && app.snackTexts.last().startsWith("Dispatch details of"); }));
        // Still the pending filter: the dispatched order left the list and its counter moved.
        QCOMPARE(rows(), pendingRows - 1);
        QCOMPARE(desk->counter(1)->value().toInt(), dispatchedBefore.toInt() + 1);
        QCOMPARE(desk->statusBox()->currentText(), QStringLiteral("🟡 Pending"));

        (void)desk->openDetails(0);
        QVERIFY(waitUntil([&] { return qobject_cast<PrescriptionDetailsDialog *>(app.overlays()->topContent()) != nullptr; }, 15000));
        QVERIFY(!texts(app.overlays()->topContent(), "currentMedicine").isEmpty());
        app.overlays()->closeAll();
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));

        (void)desk->openSlip(0);
        QVERIFY(waitUntil([&] { return qobject_cast<ShippingSlipDialog *>(app.overlays()->topContent()) != nullptr; }, 15000));
        auto *slip = qobject_cast<ShippingSlipDialog *>(app.overlays()->topContent());
        // The clinic name comes from the demo server's slip.
        QCOMPARE(slip->slip().clinicName, QStringLiteral("Velmora Homeopathy"));
        const QString number = slip->slip().prescriptionNumber;
        app.click(slip->printButton());
        QVERIFY(waitUntil([&] { return printer->jobs.size() == 1; }));
        // The job name and the printed text both carry the slip's prescription number.
        QCOMPARE(printer->jobs.first(), QStringLiteral("Shipping_Label_") + number);
        QVERIFY(pdfText(printer->path).contains(number));
        // The demo server must stop cleanly.
        QVERIFY(dev.stop());
    }

    void leavingWhileTheSlipLoadsOpensNothing()
    {
        Desk app;
        // The slip read is held and would fail once released.
        TestServer::Reply held = TestServer::json(QJsonObject{{"status", "error"}}, 500);
        held.gate = QStringLiteral("slip");
        app.server.on("GET", "/courier/shipping-slip/1", held);
        // The guarded pointer turns null when the desk is destroyed.
        QPointer<DeliveryDashboardScreen> desk = app.desk;
        (void)app.desk->openSlip(0);
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/courier/shipping-slip/1") == 1; }));
        // Replacing the screen destroys the desk while the slip read is pending.
        app.nav()->replace(new QWidget);
        QVERIFY(waitUntil([&] { return !desk; }));
        app.server.openGate(QStringLiteral("slip"));
        QTest::qWait(200);
        // Once the held reply arrives, no slip dialog opens for the desk that is gone.
        QVERIFY(!app.overlays()->topContent() || !qobject_cast<ShippingSlipDialog *>(app.overlays()->topContent()));
    }
};

// Creates the application object the widget tests need and runs every slot.
QTEST_MAIN(CourierDeskTest)
#include "test_courier_desk.moc"
