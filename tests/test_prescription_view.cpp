// The prescription screen driven as a doctor would: its two forms, the history beside or
// below it with its details dialog, and the WhatsApp, Download and Print actions, against
// the local test server.

#include "ReadingOrder.h"
#include "ScreenHarness.h"

#include "documents/DocumentFonts.h"
#include "documents/PrescriptionPdf.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Divider.h"
#include "kit/Page.h"
#include "kit/EmptyState.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include <QScrollArea>
#include "platform/PlatformPlugins.h"
#include "platform/PrintingService.h"
#include "platform/ShareSheet.h"
#include "platform/UrlLauncher.h"
#include "theme/DocumentTheme.h"
#include "screens/prescriptions/ConsultationDetailDialog.h"
#include "screens/prescriptions/MedicalHistoryCard.h"
#include "screens/prescriptions/PrescriptionCards.h"
#include "screens/prescriptions/PrescriptionViewScreen.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryFile>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

using namespace Harness;

namespace {

// Keeps every URL it is asked to launch and returns answer, so a test can read the chat link the
// screen built and can also make a launch fail.
class RecordingLauncher : public UrlLauncher
{
public:
    // The result of each launch. Setting it to false drives the screen's "could not be opened"
    // snack.
    bool answer = true;
    // The URLs in call order. A launch that answers false is still recorded, because the URL is
    // appended before the answer is returned.
    QList<QUrl> urls;
    bool launch(const QUrl &url) override
    {
        urls << url;
        return answer;
    }
};

// Records each list of paths passed to the share sheet and always reports success. The second
// argument is ignored.
class RecordingShare : public ShareSheet
{
public:
    // One entry per shareFiles call. The download test expects exactly one list holding the saved
    // path, and expects it to stay at one after a failed save.
    QList<QStringList> shared;
    bool shareFiles(const QStringList &paths, const QString &) override
    {
        shared << paths;
        return true;
    }
};

// Prints to a PDF file instead of showing the dialog.
class FilePrinter : public PrintingService
{
public:
    // The PDF file that each print writes. The fixture sets it inside the harness folder before
    // any screen opens.
    QString path;
    // Job names in the order the screen asked for them.
    QStringList jobs;
    // Prints synchronously: the screen's render callback draws into a high-resolution PDF printer,
    // and done is called at once. Success means render returned an empty error string. The parent
    // widget is not used.
    void print(QWidget *, const QString &jobName, Render render, Done done) override
    {
        jobs << jobName;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // render returns error text, and an empty string counts as success. That text is passed on
        // unchanged to done.
        const QString error = render(printer);
        done(error.isEmpty(), error, {});
    }
};

// Runs pdftotext with "-" so the text goes to standard output, waits up to 30 s, and collapses
// whitespace. For example, "RX #:\n  RX/2024 0901" becomes "RX #: RX/2024 0901", so a phrase
// broken across PDF lines still matches with single spaces. If pdftotext cannot run, the result is
// empty.
QString pdfText(const QString &path)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput()).simplified();
}

// Builds one record in the shape of the /patient/history reply: number, date, a fixed doctor,
// clinic, notes, and one medicine that has a day count of 5.
QJsonObject historyEntry(const QString &number, const QString &date, const QJsonObject &proforma = {})
{
    QJsonObject e{{"prescription_number", number}, {"date", date}, {"doctor", "Dr. Asha Verma"}, {"clinic_name", "Kothrud Clinic"},
                  {"notes", "server notes"}, {"medicines_list", QJsonArray{QJsonObject{{"name", "Arnica"}, {"potency", "30C"}, {"dose", "2 pills"}, {"days", 5}}}}};
    // An empty proforma leaves the key out entirely, so an entry without a case record carries no
    // "proforma" at all rather than an empty object.
    if (!proforma.isEmpty())
        e.insert("proforma", proforma);
    return e;
}

PrescriptionPtr prescription()
{
    auto p = samplePrescription();
    p->date = QDateTime(QDate(2025, 3, 7), QTime(15, 5));
    p->symptoms = {QStringLiteral("Headache")};
    // Aggregate initialisation, so the values follow the order of the medicine type's fields.
    p->medicines = {{QStringLiteral("Nux Vomica"), QStringLiteral("30C"), QStringLiteral("4 pills twice a day"), 7, 15}};
    p->totalAmount = 1234.5;
    p->status = QStringLiteral("DELIVERED");
    // The screen's own case record. The opening test shows that a matching history entry's record
    // replaces it once the history arrives.
    p->proforma = QJsonObject{{"diagnosis", "Own diagnosis"}, {"bp", "110/70"}};
    return p;
}

// Scrolls the page to the widget first, as a user would, then clicks it.
void press(Kit::Page *page, QWidget *w)
{
    // A null widget records a failure and leaves this helper before anything is clicked.
    QVERIFY(w);
    // A reply landing meanwhile can grow the page and move the widget: scroll until it holds still.
    for (int tries = 0; tries < 10; ++tries) {
        // Lets pending replies and layout changes land before measuring.
        QCoreApplication::processEvents();
        // Scrolls the page's scroll area so the widget is in view, with a 10 px margin on each
        // side.
        page->scrollArea()->ensureWidgetVisible(w, 10, 10);
        QCoreApplication::processEvents();
        // Stops once the widget's centre, mapped to window coordinates, lies inside the window.
        // After ten tries the loop ends and the widget is clicked anyway.
        if (w->window()->rect().contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()).center()))
            break;
    }
    click(w);
}

// The window at both widths, each laid out in full before it is rendered (the page's
// columns follow its width over a few layout passes).
void shotsAtBothWidths(ScreenHarness &app, const QString &name)
{
    // The size is restored at the end, so the steps after a screenshot run at the window's earlier
    // width.
    const QSize before = app.window()->size();
    // 1280 px is wide enough for the side-by-side layout and 420 px forces the stacked one.
    for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
        app.window()->resize(size);
        // Four rounds of events give the page's width-dependent columns time to settle before the
        // shot.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // The shot name carries the size, for example "prescription-letterhead-420x800".
        app.shot(QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
    app.window()->resize(before);
    QCoreApplication::processEvents();
}

// Joins the visible texts with newlines and searches for a substring, so a text can match part of
// one label but does not match across two labels.
bool textShown(QWidget *root, const QString &text)
{
    return visibleTexts(root).join(QLatin1Char('\n')).contains(text);
}

// One card of the screen built on its own, as the screen builds it, and shown at a width.
struct CardOnScreen
{
    using Build = QWidget *(*)(const Prescription &, const DocumentValues &, QWidget *);
    // Parent of the card, so the card is destroyed along with this struct.
    QWidget host;
    QWidget *card = nullptr;

    // Builds the card the way the screen does. Document fonts are loaded first so the card is
    // measured in the document faces. The values come from the prescription's case record and a
    // clinic name. The host is 4000 px tall with a stretch under the card, so the card keeps its
    // natural height and only the width decides its layout.
    CardOnScreen(Build build, const Prescription &p, int width = 1000)
    {
        DocumentFonts::ensureLoaded();
        DocumentValues values;
        // proforma is an optional. When it is absent, the card gets an empty object.
        values.caseRecord = p.proforma.value_or(QJsonObject());
        values.clinicName = QStringLiteral("Kothrud Clinic");
        auto *layout = new QVBoxLayout(&host);
        card = build(p, values, &host);
        layout->addWidget(card);
        layout->addStretch(1);
        host.resize(width, 4000);
        host.show();
        QCoreApplication::processEvents();
    }
    // The texts under widget name (the whole card when empty), in reading order.
    QStringList texts(const QString &name = {}) const
    {
        // findChild searches the whole tree. A missing name yields a one-item list such as "<no
        // metaRow>", so a failed comparison names what was not found.
        QWidget *root = name.isEmpty() ? card : card->findChild<QWidget *>(name);
        return root ? visibleTexts(root) : QStringList{QStringLiteral("<no ") + name + QLatin1Char('>')};
    }
    // What follows label among the texts under name: a field's or a chip's value.
    QString after(const QString &label, const QString &name = {}, int step = 1) const
    {
        const QStringList all = texts(name);
        const qsizetype at = all.indexOf(label);
        return at >= 0 ? all.value(at + step, QStringLiteral("<none>")) : QStringLiteral("<no ") + label + QLatin1Char('>');
    }
    bool has(const QString &name) const
    {
        // A widget that exists but is hidden counts as absent.
        QWidget *w = card->findChild<QWidget *>(name);
        return w && w->isVisible();
    }
};

} // namespace

class PrescriptionViewTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        ScreenHarness app;
        // The plugins are shared pointers, so the fixture still reaches them after handing them to
        // the plugin registry.
        std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
        std::shared_ptr<RecordingShare> share = std::make_shared<RecordingShare>();
        std::shared_ptr<FilePrinter> printer = std::make_shared<FilePrinter>();
        PrescriptionViewScreen *page = nullptr;

        // Registers all three plugins and the history reply before any screen opens, so the screen
        // finds them when it first needs them. historyDelayMs holds the reply back so a test can
        // see the loading state.
        explicit Fixture(QJsonArray history = {}, int historyDelayMs = 0)
        {
            app.plugins.registerPlugin(PluginNames::urlLauncher, launcher);
            app.plugins.registerPlugin(PluginNames::shareSheet, share);
            app.plugins.registerPlugin(PluginNames::printing, printer);
            printer->path = app.dir.filePath(QStringLiteral("printed.pdf"));
            // Every history request gets a successful reply carrying the given entries. An empty
            // array means the patient has no past consultations.
            TestServer::Reply reply = TestServer::json(QJsonObject{{"status", "success"}, {"history", history}});
            reply.delayMs = historyDelayMs;
            app.server.on(QStringLiteral("POST"), QStringLiteral("/patient/history"), reply);
        }
        // Opens the prescription route. qobject_cast yields null if the route gives another kind
        // of screen. Opening again replaces page, and waitForHistory then follows the newest
        // screen.
        PrescriptionViewScreen *open(PrescriptionPtr p = prescription())
        {
            RouteArgs args;
            args.prescription = std::move(p);
            page = qobject_cast<PrescriptionViewScreen *>(app.open(Route::PrescriptionView, args));
            return page;
        }
        void waitForHistory()
        {
            // Polls until the history section is no longer loading, whether it then shows rows, an
            // empty state or a failure.
            QTRY_VERIFY(page->historyCard()->section()->state() != Kit::SectionState::State::Loading);
        }
    };

private slots:
    // The chat link holds the whole message; the system's opener gets it and the console
    // never shows it, whether the opener is missing or fails loudly.
    void chatLinkNeverReachesTheConsole()
    {
        // The link carries a patient name and a mobile number. The console checks below look for
        // exactly those two pieces.
        const QUrl link(QStringLiteral("https://wa.me/919876543210?text=Ravi%20Kumar%20Acidity"));
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script writes a complaint quoting its argument to stderr, records the argument in a
        // ".seen" file beside itself, and exits with status 3. It behaves like an opener that
        // receives the link and then fails loudly.
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\necho \"$1\" > \"$0.seen\"\nexit 3\n");
        opener.close();
        // The owner must be able to execute the script so that it can be found and run through
        // PATH.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Used later as a PATH that holds no opener at all.
        QTemporaryDir empty;

        // Static because the message handler below must be a capture-less lambda to convert to a
        // function pointer. It is cleared in case the slot runs again.
        static QStringList messages;
        messages.clear();
        const QByteArray path = qgetenv("PATH");
        QTemporaryFile err;
        QVERIFY(err.open());
        // Anything buffered for stderr is flushed first, so only output written after this point
        // goes to the temporary file. Descriptor 2 is saved so it can be restored.
        fflush(stderr);
        const int savedErr = dup(2);
        dup2(err.handle(), 2);
        // Collects every Qt message while the launcher runs, so the message text can be checked as
        // well as the raw stderr.
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        // Puts the script's folder first in PATH, so the launcher runs this xdg-open.
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        LinuxUrlLauncher launcher;
        launcher.launch(link);
        // Waits up to 20 s for the ".seen" file, which proves the opener received the link.
        const bool seen = waitUntil([&] { return QFile::exists(opener.fileName() + ".seen"); }, 20000);
        // An always-false condition makes this a plain 300 ms wait.
        waitUntil([] { return false; }, 300); // the opener's complaint, if it were shown, is written by now
        qputenv("PATH", empty.path().toUtf8());
        // With PATH pointing at an empty folder no opener can be found, and the launch is expected
        // to report failure.
        const bool launchedWithoutOpener = launcher.launch(link);
        // PATH, the message handler and stderr are all restored before any check. A failing
        // QVERIFY returns from the slot, and doing the checks first would leave the process
        // altered.
        qputenv("PATH", path);
        qInstallMessageHandler(before);
        fflush(stderr);
        dup2(savedErr, 2);
        ::close(savedErr);

        QVERIFY(seen);
        QFile got(opener.fileName() + ".seen");
        QVERIFY(got.open(QIODevice::ReadOnly));
        // The opener got the whole message, not a shortened form.
        QVERIFY(got.readAll().contains("Ravi"));
        QVERIFY(!launchedWithoutOpener);
        QVERIFY(!err.readAll().contains("Ravi"));
        // No Qt message may contain the name or the number.
        for (const QString &m : messages)
            QVERIFY2(!m.contains("Ravi") && !m.contains("9876543210"), qPrintable(m));
    }

    void opensOnTheCaseRecordThenTakesTheHistorysRecord()
    {
        // The history lists the on-screen prescription with a lower-case number and the same date
        // and time, carrying its own record, plus an older visit. The reply is held back 300 ms.
        Fixture f(QJsonArray{historyEntry("rx-2024-0901", "2025-03-07 15:05:00",
                                          QJsonObject{{"diagnosis", "History diagnosis"}, {"vitals", QJsonObject{{"bp", "120/80"}}}}),
                             historyEntry("RX-OLD", "2024-01-02")},
                  300);
        auto *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Prescription #RX-2024-0901"));
        // Tab 0 is the case record, which the screen opens on.
        QCOMPARE(page->selectedTab(), 0);
        QVERIFY(find<QWidget>(page, QStringLiteral("opdCaseRecordCard")));
        // Still loading right after opening, because of the 300 ms delay.
        QCOMPARE(page->historyCard()->section()->state(), Kit::SectionState::State::Loading);
        // The prescription's own record is shown while the history is pending.
        QVERIFY(textShown(page, QStringLiteral("Own diagnosis"))); // before the history arrives
        f.waitForHistory();
        // Once the history is in, the matching entry's record takes over, which shows the number
        // is matched regardless of case.
        QVERIFY(textShown(page, QStringLiteral("History diagnosis")));
        // The clinic name comes from the history entry, and the letterhead shows it in capitals.
        QCOMPARE(page->documentValues().clinicName, QStringLiteral("Kothrud Clinic"));
        QVERIFY(textShown(page, QStringLiteral("KOTHRUD CLINIC")));
        QVERIFY(textShown(page, QStringLiteral("Delivered")));
        QVERIFY(textShown(page, QStringLiteral("₹ 1234.50")));
        shotsAtBothWidths(f.app, QStringLiteral("prescription-case-record"));

        // The letterhead shows nothing of the case record.
        press(page, f.page->findChildren<Kit::TapArea *>().value(1));
        // The second TapArea on the page is taken as the letterhead tab. value(1) gives null if
        // there is none, and press then fails.
        QCOMPARE(page->selectedTab(), 1);
        QVERIFY(find<QWidget>(page, QStringLiteral("letterheadCard")));
        // The history's case record does not leak onto the letterhead, while the symptoms do show.
        QVERIFY(!textShown(page, QStringLiteral("History diagnosis")));
        QVERIFY(textShown(page, QStringLiteral("Headache")));
        QVERIFY(textShown(page, QStringLiteral("This is a digitally generated prescription.")));
        shotsAtBothWidths(f.app, QStringLiteral("prescription-letterhead"));
        // The medicines table's border runs whole round it, corners too.
        int tables = 0;
        // frameGap is expected to return an empty string when the card's border colour runs
        // unbroken all round.
        for (auto *table : page->findChildren<Kit::Card *>(QStringLiteral("medicinesTable")))
            if (table->isVisible()) {
                ++tables;
                QCOMPARE(frameGap(table, table->borderColor()), QString());
            }
        // Guards against the loop passing with no visible table to check.
        QVERIFY(tables > 0);
    }

    // A name that overrides its direction leaves the timeline's UHID reading as it should.
    void anOverridingNameTurnsNothingBesideIt()
    {
        Fixture f;
        auto rx = prescription();
        // The harness's name with a direction override, together with matching mobile and UHID
        // values.
        rx->patient->name = Harness::overrideName;
        rx->patient->mobile = Harness::overrideMobile;
        rx->patient->uhid = Harness::overrideUhid;
        auto *page = f.open(rx);
        QVERIFY(page);
        f.waitForHistory();
        // The subtitle's parts must read in this order. The override inside the name must not
        // reverse the UHID or the brackets around it.
        const QString why = readingOrderProblem(find<QLabel>(page, "timelineSubtitle"), {"Timeline for", "(UHID:", Harness::overrideUhid, ")"});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        shotsAtBothWidths(f.app, QStringLiteral("prescription-overriding-name"));
    }

    void layoutTurnsSideBySideAbove1050()
    {
        Fixture f;
        auto *page = f.open();
        // Changes the window width by the gap between the wanted and the actual body width, up to
        // four times, since scrollbars and margins can shift the result. For a body of 1000 that
        // should be 900, the window shrinks by 100 and is measured again.
        auto bodyAt = [&](int width) {
            // Widen the window until the page body is exactly that wide.
            for (int i = 0; i < 4 && page->contentWidth() != width; ++i) {
                f.app.window()->resize(f.app.window()->width() + width - page->contentWidth(), 800);
                QCoreApplication::processEvents();
            }
            return page->contentWidth();
        };
        // Stacked, both columns sit in the middle of the body, as wide as they may be.
        for (const int width : {900, 1050}) {
            // 1050 is still stacked, so the switch happens only above it.
            QCOMPARE(bodyAt(width), width);
            QVERIFY(!page->isSideBySide());
            for (QWidget *column : {page->findChild<QWidget *>("documentColumn"), static_cast<QWidget *>(page->historyCard())}) {
                const QRect r(column->mapTo(page->content(), QPoint(0, 0)), column->size());
                // Centred within 2 px, which allows for rounding when the body width is odd.
                QVERIFY2(qAbs(r.center().x() - page->content()->width() / 2) <= 2, qPrintable(QString::number(r.center().x())));
            }
            // When stacked, the document column keeps its fixed maximum width rather than filling
            // the body.
            QCOMPARE(page->findChild<QWidget *>("documentColumn")->width(), PrescriptionViewScreen::documentMaxWidth);
        }
        // 1051 px is the first width that puts the columns side by side.
        QCOMPARE(bodyAt(1051), 1051);
        QVERIFY(page->isSideBySide());
        QCOMPARE(page->findChild<QWidget *>("documentColumn")->width(), PrescriptionViewScreen::documentMaxWidth);
        // The history card is capped at its own maximum width.
        QVERIFY(page->historyCard()->width() <= MedicalHistoryCard::maxWidth);
        // QTRY because the columns may take more than one layout pass to align their tops.
        QTRY_COMPARE(page->historyCard()->geometry().top(), page->findChild<QWidget *>("documentColumn")->geometry().top());
        QVERIFY(page->historyCard()->geometry().left() > page->findChild<QWidget *>("documentColumn")->geometry().right());
        // Narrowed again, they stack, and the page fits the window without scrolling sideways.
        f.app.window()->resize(420, 800);
        // Shrinking to 420 stacks the columns again, and the content must not be wider than the
        // viewport, so there is no sideways scrolling.
        QTRY_VERIFY(!page->isSideBySide());
        QTRY_VERIFY2(page->content()->width() <= page->scrollArea()->viewport()->width(),
                     qPrintable(QString::number(page->content()->width())));
    }

    void historyMergesHeldPrescriptionsNewestFirst()
    {
        // The server lists an old visit and the on-screen one; the clinic holds a
        // prescription written minutes ago that the server does not list yet.
        QJsonObject old = historyEntry("RX-OLD", "2024-01-02");
        // The old visit gets a second medicine with no day count. The detail dialog later shows
        // that as "—d" and lays out a head plus two rows.
        old.insert("medicines_list", QJsonArray{old.value("medicines_list").toArray().first(),
                                                QJsonObject{{"name", "Bryonia"}, {"potency", "200C"}, {"dose", "4 pills"}}});
        // The on-screen number arrives padded and in lower case, yet its row is still marked
        // current, so the match trims and ignores case.
        Fixture f(QJsonArray{old, historyEntry(" rx-2024-0901 ", "2025-03-07 15:05:00")});
        const QJsonObject patient{{"id", 41}, {"uhid", "UH-0041"}, {"name", "Meera Iyer"}, {"mobile", "9876543210"}};
        // A prescription held by the clinic, dated now so that it sorts as the newest. Only the
        // patient id changes between calls.
        auto order = [&](const QString &number, const QString &patientId) {
            QJsonObject p = patient;
            p.insert("id", patientId);
            return QJsonObject{{"id", number}, {"prescriptionNumber", number}, {"patient", p}, {"notes", "held"},
                               {"date", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
                               {"medicines", QJsonArray{QJsonObject{{"name", "Bryonia"}}}}};
        };
        // The refresh serves two held orders for different patient ids. The clinic keeps both, but
        // only one is expected in this patient's history.
        f.app.serveRefresh({}, {}, QJsonArray{order("RX-NEW", "41"), order("RX-OTHER", "42")});
        QVERIFY(f.app.signIn(QStringLiteral("doctor")));
        f.app.refresh();
        QCOMPARE(f.app.clinic()->prescriptions().size(), 2);
        auto *page = f.open();
        f.waitForHistory();
        MedicalHistoryCard *card = page->historyCard();
        // Three rows, newest first: the held order, the current prescription, then the old visit.
        QCOMPARE(card->rowCount(), 3);
        // The held order's row shows a branch name, two spaces, a bullet and its number.
        QVERIFY(visibleTexts(card->row(0)).join(' ').contains(QStringLiteral("Main Branch  • RX-NEW")));
        QCOMPARE(card->row(1)->objectName(), QStringLiteral("historyRowCurrent"));
        QVERIFY(visibleTexts(card->row(1)).contains(QStringLiteral("Current")));
        QCOMPARE(card->row(2)->objectName(), QStringLiteral("historyRow"));

        // A row opens its consultation; Close closes it.
        press(page, card->row(2));
        // The dialog opens as the only overlay.
        QTRY_VERIFY(f.app.overlays()->count() == 1);
        auto *dialog = qobject_cast<ConsultationDetailDialog *>(f.app.overlays()->topContent());
        QVERIFY(dialog);
        // The subtitle is the date, a bullet with two spaces on each side, then "Rx:" and the
        // number.
        QCOMPARE(find<QLabel>(dialog, QStringLiteral("detailSubtitle"))->text(), QStringLiteral("2024-01-02  •  Rx: RX-OLD"));
        QVERIFY(textShown(dialog, QStringLiteral("Consulted by Dr. Asha Verma")));
        QVERIFY(textShown(dialog, QStringLiteral("Arnica")));
        QVERIFY(textShown(dialog, QStringLiteral("server notes")));
        // The old visit has no case record, so no vitals row is built.
        QVERIFY(!find<QWidget>(dialog, QStringLiteral("vitalsRow")));
        // At most 620 px wide, as wide as that on a wide window, its foot on its white card.
        QTRY_COMPARE(dialog->width(), ConsultationDetailDialog::maxWidth);
        // The close button's grandparent is a Card, so the dialog's foot sits on the card and not
        // on the backdrop.
        QVERIFY(qobject_cast<Kit::Card *>(find<QWidget>(dialog, QStringLiteral("detailCloseButton"))->parentWidget()->parentWidget()));
        // The medicines: a rule under the head and between the rows, none after the last;
        // a missing day count is "—d".
        QWidget *medicines = find<QWidget>(dialog, QStringLiteral("detailMedicines"));
        QVERIFY(textShown(medicines, QStringLiteral("\u2014d")));
        // Walks the card's column layout and names each widget a rule or a row. Items that are not
        // widgets, such as spacers, are skipped.
        QLayout *rows = qobject_cast<Kit::Card *>(medicines)->column();
        QStringList kinds;
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget *w = rows->itemAt(i)->widget())
                kinds << (qobject_cast<Kit::Divider *>(w) ? QStringLiteral("rule") : QStringLiteral("row"));
        // Head, rule, first medicine, rule, second medicine: no rule after the last row.
        QCOMPARE(kinds, (QStringList{"row", "rule", "row", "rule", "row"}));
        QCOMPARE(frameGap(medicines, qobject_cast<Kit::Card *>(medicines)->borderColor()), QString());
        shotsAtBothWidths(f.app, QStringLiteral("prescription-history-detail"));
        // Clicked directly, because the dialog is not inside the page's scroll area.
        click(find<QWidget>(dialog, QStringLiteral("detailCloseButton")));
        QTRY_COMPARE(f.app.overlays()->count(), 0);

        // By keyboard: Enter on the focused close icon closes it, and so does Escape.
        press(page, card->row(2));
        QTRY_VERIFY(f.app.overlays()->count() == 1);
        dialog = qobject_cast<ConsultationDetailDialog *>(f.app.overlays()->topContent());
        auto *closeIcon = find<QWidget>(dialog, QStringLiteral("detailClose"));
        // Focus is given with the tab reason, as keyboard navigation would give it, before Return
        // is pressed.
        closeIcon->setFocus(Qt::TabFocusReason);
        QTest::keyClick(closeIcon, Qt::Key_Return);
        QTRY_COMPARE(f.app.overlays()->count(), 0);
        press(page, card->row(2));
        QTRY_VERIFY(f.app.overlays()->count() == 1);
        // Escape goes to whichever widget holds focus, or to the dialog's content if nothing does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.app.overlays()->topContent(), Qt::Key_Escape);
        QTRY_COMPARE(f.app.overlays()->count(), 0);
    }

    // A long medicine list takes two lines of the history row, then ends with "…"; a short
    // one takes one.
    void historyMedicinesTakeUpToTwoLines()
    {
        QJsonObject many = historyEntry("RX-MANY", "2024-01-02");
        QJsonArray medicines;
        // Forty medicines, far more than two lines of a row can hold.
        for (int i = 1; i <= 40; ++i)
            medicines.append(QJsonObject{{"name", QStringLiteral("Remedy %1").arg(i)}});
        many["medicines_list"] = medicines;
        Fixture f(QJsonArray{many, historyEntry("RX-ONE", "2024-01-03")});
        auto *page = f.open();
        f.waitForHistory();
        shotsAtBothWidths(f.app, QStringLiteral("prescription-history-medicines"));
        // Two medicine lines are expected, one for each history visit.
        QList<Kit::Text *> lines = page->historyCard()->findChildren<Kit::Text *>(QStringLiteral("historyMedicines"));
        QCOMPARE(lines.size(), 2);
        // findChildren does not promise row order, so the lines are swapped until the long list
        // comes first.
        if (!lines.at(0)->text().contains(QStringLiteral("Remedy")))
            std::swap(lines[0], lines[1]);
        // One line's height. With a spacing of 20, the long list must be 40 to 59 px tall and the
        // short one under 40.
        const int step = lines.at(0)->fontMetrics().lineSpacing();
        QVERIFY(lines.at(0)->isCut());
        QVERIFY2(lines.at(0)->height() >= 2 * step && lines.at(0)->height() < 3 * step, qPrintable(QString::number(lines.at(0)->height())));
        QVERIFY(!lines.at(1)->isCut());
        QVERIFY(lines.at(1)->height() < 2 * step);
    }

    // The signature is the doctor's name in the handwriting face shipped with the app, on
    // both cards; it is cut with "…" (the whole name in its tooltip) only where its line
    // cannot hold it.
    void signatureIsHandwrittenAndCutOnlyWithoutRoom_data()
    {
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cut");
        const QString longName = QStringLiteral("Dr. Venkatasubramanian Raghavendra Iyer");
        QTest::newRow("short at 1280") << "Dr. Asha Verma" << QSize(1280, 800) << false;
        QTest::newRow("short at 420") << "Dr. Asha Verma" << QSize(420, 800) << false;
        QTest::newRow("long at 1280") << longName << QSize(1280, 800) << false;
        // Only the long name at 420 px lacks room and must be cut.
        QTest::newRow("long at 420") << longName << QSize(420, 800) << true;
    }
    void signatureIsHandwrittenAndCutOnlyWithoutRoom()
    {
        QFETCH(QString, doctor);
        QFETCH(QSize, size);
        QFETCH(bool, cut);
        // The signature face must resolve to Caveat. If it fell back to another font, the pixel
        // comparison below would be meaningless.
        QCOMPARE(QFontInfo(PrescriptionCards::SignatureName::face()).family(), QStringLiteral("Caveat"));
        Fixture f;
        // Resized before opening, so the cards are first laid out at this width.
        f.app.window()->resize(size);
        auto p = prescription();
        p->doctorName = doctor;
        auto *page = f.open(p);
        QVERIFY(page);
        f.waitForHistory(); // the cards are built again once it is in
        for (int tab : {0, 1}) {
            // The letterhead tab, reached as in the opening test.
            if (tab == 1)
                press(page, page->findChildren<Kit::TapArea *>().value(1));
            QTRY_COMPARE(page->selectedTab(), tab);
            // The card of the tab, once it is built and shown.
            const QString card = tab == 0 ? QStringLiteral("opdCaseRecordCard") : QStringLiteral("letterheadCard");
            // A QPointer becomes null if the card is rebuilt and this signature destroyed, so the
            // QTRY loop looks it up again instead of touching a deleted widget.
            QPointer<PrescriptionCards::SignatureName> signature;
            QTRY_VERIFY(shown(signature = find<QWidget>(page, card) ? find<QWidget>(page, card)->findChild<PrescriptionCards::SignatureName *>()
                                                                  : nullptr));
            f.app.shot(QStringLiteral("prescription-signature-%1-%2").arg(tab).arg(size.width()));
            QTRY_COMPARE(signature->isCut(), cut);
            if (cut) {
                // Cut text ends with the ellipsis character U+2026, and the tooltip holds the
                // whole name.
                QVERIFY(signature->shownText().endsWith(QChar(0x2026)));
                QCOMPARE(signature->toolTip(), doctor);
                // Cut only for want of room: its row gave it all it could.
                QVERIFY(signature->width() < signature->sizeHint().width());
            } else {
                QCOMPARE(signature->shownText(), doctor);
                // An uncut name carries no tooltip.
                QVERIFY(signature->toolTip().isEmpty());
            }
            // What it paints is the name in the handwriting face, not in the theme's.
            QImage drawn(signature->size(), QImage::Format_ARGB32_Premultiplied);
            // Rendered onto a transparent image without the widget's background, so only the
            // glyphs are compared.
            drawn.fill(Qt::transparent);
            signature->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            // Paints the shown text the same way the signature is expected to: centred, on a
            // single line, in the document blue, at the widget's size.
            auto inFace = [&](const QFont &face) {
                QImage img(signature->size(), QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                QPainter painter(&img);
                painter.setFont(face);
                painter.setPen(AppTheme::color(DocumentTheme::blue));
                painter.drawText(img.rect(), Qt::AlignCenter | Qt::TextSingleLine, signature->shownText());
                return img;
            };
            // Exact pixel equality with the handwriting face, and a difference once the family is
            // swapped for Inter, show the face really is used when painting.
            QCOMPARE(drawn, inFace(PrescriptionCards::SignatureName::face()));
            QFont theme = PrescriptionCards::SignatureName::face();
            theme.setFamily(QStringLiteral("Inter"));
            QVERIFY(drawn != inFace(theme));
        }
    }

    // Labels with room show their whole text: the vitals' names wrap in their tiles.
    void vitalsLabelsShowWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("label");
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            // Eight rows, for example "PULSE at 420": every label at both widths.
            for (const char *label : {"BLOOD PRESSURE", "TEMPERATURE", "PULSE", "WEIGHT"})
                QTest::addRow("%s at %d", label, size.width()) << size << QString::fromLatin1(label);
        }
    }
    void vitalsLabelsShowWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, label);
        // A history entry carrying vitals, so the case record builds its vitals row once the
        // history arrives.
        Fixture f(QJsonArray{historyEntry("RX-V", "2025-03-07 15:05:00", QJsonObject{{"vitals", QJsonObject{{"bp", "120/80"}}}})});
        f.app.window()->resize(size);
        auto *page = f.open();
        f.waitForHistory();
        // QTRY because the row appears only after the history reply.
        QTRY_VERIFY(find<QWidget>(page, QStringLiteral("vitalsRow")));
        f.app.shot(QStringLiteral("prescription-vitals-%1").arg(size.width()));
        Kit::Text *shown = nullptr;
        for (Kit::Text *t : find<QWidget>(page, QStringLiteral("vitalsRow"))->findChildren<Kit::Text *>())
            shown = t->text() == label ? t : shown;
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isCut());
        // A label that can elide must also report that it did not.
        if (auto *elided = qobject_cast<Kit::ElidedLabel *>(shown))
            QVERIFY(!elided->isElided());
        // A wrapped label must be as tall as its text needs at its width, within 2 px. An
        // unwrapped one must fit its whole text on one line.
        if (shown->wordWrap()) // every line has its height (a pixel of rounding aside)
            QVERIFY2(shown->height() + 2 >= shown->heightForWidth(shown->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(shown->height()).arg(shown->heightForWidth(shown->width()))));
        else
            QVERIFY(shown->fontMetrics().horizontalAdvance(label) <= shown->contentsRect().width());
        // No word is broken inside: each fits the tile's line.
        for (const QString &word : label.split(' '))
            QVERIFY(shown->fontMetrics().horizontalAdvance(word) <= shown->contentsRect().width());
    }

    void historyFailureSaysSoAndRetries()
    {
        Fixture f;
        // Both the POST and the GET history routes fail with 500, so neither way of fetching
        // history can succeed.
        f.app.server.on(QStringLiteral("POST"), QStringLiteral("/patient/history"), TestServer::json(QJsonObject{}, 500));
        f.app.server.on(QStringLiteral("GET"), QStringLiteral("/patient-history"), TestServer::json(QJsonObject{}, 500));
        auto *page = f.open();
        Kit::SectionState *history = page->historyCard()->section();
        // The failed state shows once every attempt has failed.
        QTRY_VERIFY(history->failedState()->isVisible());
        QCOMPARE(history->failureMessage(), QStringLiteral("The past consultations could not be loaded."));
        // The screen keeps its own case record when no history arrives.
        QCOMPARE(page->documentValues().caseRecord.value("diagnosis").toString(), QStringLiteral("Own diagnosis"));
        // The POST route now succeeds, so the retry that follows can load the one old visit.
        f.app.server.on(QStringLiteral("POST"), QStringLiteral("/patient/history"),
                        TestServer::json(QJsonObject{{"status", "success"}, {"history", QJsonArray{historyEntry("RX-OLD", "2024-01-02")}}}));
        press(page, history->failedState()->actionButton());
        QTRY_COMPARE(page->historyCard()->rowCount(), 1);
        // After a successful retry, both the failed state and its line are hidden.
        QVERIFY(!history->failedState()->isVisible() && !history->failedLine()->isVisible());
    }

    void whatsAppOpensTheChatOrSaysWhy()
    {
        Fixture f;
        auto p = prescription();
        // The number contains a space. The expected URL shows the space dropped and a country code
        // added in front.
        p->patient->mobile = QStringLiteral("98765 43210");
        auto *page = f.open(p);
        press(page, find<QWidget>(page, QStringLiteral("whatsAppButton")));
        QCOMPARE(f.launcher->urls.size(), 1);
        const QString url = QString::fromUtf8(f.launcher->urls[0].toEncoded());
        QVERIFY2(url.startsWith(QStringLiteral("https://wa.me/919876543210?text=")), qPrintable(url));
        // The message carries the case record's diagnosis, URL-encoded with %20 for the space.
        QVERIFY(url.contains(QStringLiteral("Own%20diagnosis")));

        // The launch is now reported as failed, and the screen must say so in a snack.
        f.launcher->answer = false;
        press(page, find<QWidget>(page, QStringLiteral("whatsAppButton")));
        QTRY_VERIFY(f.app.snackTexts.contains(QStringLiteral("WhatsApp could not be opened on this computer.")));

        auto none = prescription();
        none->patient->mobile.clear();
        // A second screen opened on a prescription with no mobile number.
        auto *other = f.open(none);
        press(other, find<QWidget>(other, QStringLiteral("whatsAppButton")));
        // Still two URLs: without a number nothing is launched, and the snack explains why.
        QCOMPARE(f.launcher->urls.size(), 2);
        QTRY_VERIFY(f.app.snackTexts.contains(QStringLiteral("This patient has no mobile number to send the prescription to.")));
    }

    void downloadSavesSharesAndNamesThePath()
    {
        Fixture f;
        auto p = prescription();
        // A number with a slash and a space. The file name below drops both, so "RX/2024 0901"
        // becomes "Prescription_RX20240901.pdf".
        p->prescriptionNumber = QStringLiteral("RX/2024 0901");
        auto *page = f.open(p);
        press(page, find<QWidget>(page, QStringLiteral("downloadButton")));
        const QString path = QDir(f.app.tmp->dir).filePath(QStringLiteral("Prescription_RX20240901.pdf"));
        // The snack names the full path, inside the harness's temporary folder.
        QTRY_VERIFY(f.app.snackTexts.contains(QStringLiteral("Prescription saved to: ") + path));
        // A progress snack comes before the saved one.
        QVERIFY(f.app.snackTexts.contains(QStringLiteral("Generating Prescription PDF...")));
        QCOMPARE(f.share->shared, QList<QStringList>{{path}});
        // The PDF keeps the number exactly as written, slash and space included.
        QVERIFY(pdfText(path).contains(QStringLiteral("RX #: RX/2024 0901")));

        // A folder that cannot take the file: a failure with its reason, and nothing shared.
        f.app.tmp->dir = QDir(f.app.dir.path()).filePath(QStringLiteral("prefs.json/sub"));
        press(page, find<QWidget>(page, QStringLiteral("downloadButton")));
        // The failure snack starts with this sentence, and the reason follows it.
        QTRY_VERIFY(std::any_of(f.app.snackTexts.begin(), f.app.snackTexts.end(), [](const QString &t) {
            return t.startsWith(QStringLiteral("The prescription PDF was not saved. "));
        }));
        // The failed save shares nothing, so only the first save's list remains.
        QCOMPARE(f.share->shared.size(), 1);
    }

    // ---- The case record card and the letterhead, each built as the screen builds it ----

    // Empty values: a field is "—" only when it has no character at all; the unit, the
    // diagnosis, the vitals, the history and the generals are trimmed first. The assessment
    // shows when it has any character; a vital of blanks loses its unit.
    void caseRecordEmptyMarks()
    {
        auto p = prescription();
        // The lower-case status "cancelled" still shows as "Pending", as the badge check at the
        // end expects.
        p->status = QStringLiteral("cancelled");
        // A mix of blank and real values. Blanks of the trimmed fields show as "—", while blank
        // occupation and assessment keep their spaces.
        p->proforma = QJsonObject{{"unit", "   "},
                                  {"diagnosis", "  "},
                                  {"assessment", "  "},
                                  {"past_history", " "},
                                  {"bp", "130/85"},
                                  {"vitals", QJsonObject{{"pulse", 72}, {"weight", "  "}}},
                                  {"patient_details", QJsonObject{{"occupation", " "}}},
                                  {"physical_generals", QJsonObject{{"thirst", "  "}, {"sleep", "Sound"}}}};
        CardOnScreen c(&PrescriptionCards::opdCaseRecord, *p);
        const QString dash = QStringLiteral("\u2014");
        // With no registration number in the record, the patient's UHID is shown.
        QCOMPARE(c.after(QStringLiteral("OPD Reg. No."), QStringLiteral("metaRow")), QStringLiteral("UH-0041"));
        QCOMPARE(c.after(QStringLiteral("UNIT"), QStringLiteral("metaRow")), dash);
        QCOMPARE(c.after(QStringLiteral("GUARDIAN NAME"), QStringLiteral("socialFields")), dash);
        // Occupation is not trimmed, so a single space is shown as is.
        QCOMPARE(c.after(QStringLiteral("OCCUPATION"), QStringLiteral("socialFields")), QStringLiteral(" "));
        // The group's pulse, the top level's bp (the group has none); a blank weight has no unit.
        QCOMPARE(c.after(QStringLiteral("BLOOD PRESSURE"), QStringLiteral("vitalsRow")), QStringLiteral("130/85"));
        QCOMPARE(c.after(QStringLiteral("BLOOD PRESSURE"), QStringLiteral("vitalsRow"), 2), QStringLiteral("mmHg"));
        // The numeric pulse 72 from the group is shown as "72" with bpm.
        QCOMPARE(c.after(QStringLiteral("PULSE"), QStringLiteral("vitalsRow")), QStringLiteral("72"));
        QCOMPARE(c.after(QStringLiteral("PULSE"), QStringLiteral("vitalsRow"), 2), QStringLiteral("bpm"));
        QCOMPARE(c.after(QStringLiteral("WEIGHT"), QStringLiteral("vitalsRow")), dash);
        // After the blank weight's "—" comes the next tile's label, so the weight has no unit.
        QCOMPARE(c.after(QStringLiteral("WEIGHT"), QStringLiteral("vitalsRow"), 2), QStringLiteral("HEIGHT"));
        QCOMPARE(c.after(QStringLiteral("DIAGNOSIS"), QStringLiteral("diagnosisBox")), dash);
        // The assessment is not trimmed, so two spaces count as written.
        QCOMPARE(c.after(QStringLiteral("CLINICAL ASSESSMENT:"), QStringLiteral("diagnosisBox")), QStringLiteral("  "));
        QCOMPARE(c.after(QStringLiteral("Past Medical History:"), QStringLiteral("historyNarrative")), dash);
        // No mental symptoms key means no box.
        QVERIFY(!c.has(QStringLiteral("mentalSymptoms")));
        QCOMPARE(c.after(QStringLiteral("THIRST"), QStringLiteral("physicalGenerals")), dash);
        QCOMPARE(c.after(QStringLiteral("SLEEP PATTERN"), QStringLiteral("physicalGenerals")), QStringLiteral("Sound"));
        QCOMPARE(c.after(QStringLiteral("TOTAL AMOUNT"), QStringLiteral("totalBox")), QStringLiteral("\u20B9 1234.50"));
        // The case record's badge reads "Pending" for "cancelled".
        QCOMPARE(c.texts(QStringLiteral("statusBadge")), QStringList{"Pending"});

        // The number given as 0 is shown as 0; mental symptoms of blanks still have their box.
        p->proforma = QJsonObject{{"opd_reg_no", 0}, {"mental_symptoms", " "}};
        CardOnScreen zero(&PrescriptionCards::opdCaseRecord, *p);
        QCOMPARE(zero.after(QStringLiteral("OPD Reg. No."), QStringLiteral("metaRow")), QStringLiteral("0"));
        QVERIFY(zero.has(QStringLiteral("mentalSymptoms")));
    }

    // The address: the patient's, else the delivery address when there is one (even an
    // empty one), else the record's.
    void caseRecordAddress_data()
    {
        QTest::addColumn<QString>("patient");
        // A null variant means the prescription has no delivery address.
        QTest::addColumn<QVariant>("shipping"); // null: none
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the patient's") << "12 MG Road" << QVariant(QStringLiteral("Ship Lane")) << "Record Street" << "12 MG Road";
        QTest::newRow("the delivery address") << "" << QVariant(QStringLiteral("Ship Lane")) << "Record Street" << "Ship Lane";
        QTest::newRow("none to deliver to: the record's") << "" << QVariant() << "Record Street" << "Record Street";
        // An empty delivery address is still taken over the record's address, and shows as "—".
        QTest::newRow("an empty delivery address") << "" << QVariant(QString()) << "Record Street" << "\u2014";
        QTest::newRow("nothing anywhere") << "" << QVariant() << "" << "\u2014";
    }
    void caseRecordAddress()
    {
        QFETCH(QString, patient);
        QFETCH(QVariant, shipping);
        QFETCH(QString, record);
        QFETCH(QString, shown);
        auto p = prescription();
        p->patient->address = patient;
        // A null variant gives no delivery address; any other value becomes the address, even an
        // empty string.
        p->shippingAddress = shipping.isNull() ? std::nullopt : std::optional<QString>(shipping.toString());
        // An empty record string leaves the address key out of the record entirely.
        p->proforma = record.isEmpty() ? QJsonObject{} : QJsonObject{{"address", record}};
        CardOnScreen c(&PrescriptionCards::opdCaseRecord, *p);
        QCOMPARE(c.after(QStringLiteral("ADDRESS"), QStringLiteral("demographics")), shown);
    }

    // Section VIII stands only for what was written; the status reads the same on both cards;
    // the letterhead shows the advice but never the notes.
    void adviceNotesAndStatus_data()
    {
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // Status labels: "DISPENSED" becomes "Dispensed", "pending" becomes "Pending", and the
        // unlisted "on hold" also becomes "Pending".
        QTest::newRow("neither") << "" << "" << "DISPENSED" << "Dispensed";
        QTest::newRow("notes only") << "" << "Review in two weeks" << "Delivered" << "Delivered";
        QTest::newRow("advice only") << "No coffee" << "" << "pending" << "Pending";
        QTest::newRow("both") << "No coffee" << "Review in two weeks" << "on hold" << "Pending";
    }
    void adviceNotesAndStatus()
    {
        QFETCH(QString, advice);
        QFETCH(QString, notes);
        QFETCH(QString, status);
        QFETCH(QString, label);
        auto p = prescription();
        p->advice = advice;
        p->notes = notes;
        p->status = status;
        CardOnScreen record(&PrescriptionCards::opdCaseRecord, *p);
        // The section heading appears if either the advice or the notes are written.
        QCOMPARE(record.texts().contains(QStringLiteral("VIII. ADVICE, DIET REGIMEN & NOTES")), !advice.isEmpty() || !notes.isEmpty());
        QCOMPARE(record.has(QStringLiteral("adviceBox")), !advice.isEmpty());
        QCOMPARE(record.has(QStringLiteral("notesBox")), !notes.isEmpty());
        if (!notes.isEmpty())
            QCOMPARE(record.after(QStringLiteral("Follow-up & Clinical Notes:"), QStringLiteral("notesBox")), notes);
        // The case record's badge text for this status.
        QCOMPARE(record.texts(QStringLiteral("statusBadge")), QStringList{label});

        CardOnScreen letter(&PrescriptionCards::letterhead, *p);
        QCOMPARE(letter.texts().contains(QStringLiteral("DOCTOR ADVICE & INSTRUCTIONS")), !advice.isEmpty());
        QCOMPARE(letter.has(QStringLiteral("adviceBox")), !advice.isEmpty());
        // The notes never appear on the letterhead, whatever else it shows.
        QVERIFY(notes.isEmpty() || !letter.texts().contains(notes));
        // Both cards map the same status to the same label.
        QCOMPARE(letter.texts(QStringLiteral("statusBadge")), QStringList{label});
    }

    // The letterhead's patient box puts the age pill beside the name above 460 px inside it
    // and under the details at 460 px or less; a delivery address stands under the pill only
    // when there is one; no symptoms reads as such; nothing of the case record shows.
    void letterheadPatientBox()
    {
        auto p = prescription();
        // No symptoms, so the letterhead shows its "No symptoms recorded." line.
        p->symptoms.clear();
        p->shippingAddress = QStringLiteral("Flat 4, Lake View");
        CardOnScreen c(&PrescriptionCards::letterhead, *p);
        QVERIFY(c.texts().contains(QStringLiteral("No symptoms recorded.")));
        // Neither the record's diagnosis nor its bp may reach the letterhead.
        QVERIFY(!c.texts().join(' ').contains(QStringLiteral("Own diagnosis")));
        QVERIFY(!c.texts().join(' ').contains(QStringLiteral("110/70")));
        QWidget *box = c.card->findChild<QWidget *>(QStringLiteral("patientBox"));
        QVERIFY(box);
        QVERIFY(c.texts(QStringLiteral("patientBox")).contains(QStringLiteral("Flat 4, Lake View")));
        // Finds the label in the box whose text is exactly this, or null.
        const auto labelOf = [&](const QString &text) {
            for (QLabel *l : box->findChildren<QLabel *>())
                if (l->text() == text)
                    return l;
            return static_cast<QLabel *>(nullptr);
        };
        QLabel *name = labelOf(QStringLiteral("Meera Iyer"));
        QLabel *age = labelOf(QStringLiteral("34 Yrs / Female"));
        QVERIFY(name && age);
        // Widens or narrows the card until the box has inner (its width less its 14 px padding each side).
        const auto boxInner = [&](int inner) {
            for (int i = 0; i < 6 && box->width() - 28 != inner; ++i) {
                c.host.resize(c.host.width() + inner - (box->width() - 28), c.host.height());
                QCoreApplication::processEvents();
            }
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            return box->width() - 28;
        };
        // A widget's top-left corner in the box's coordinates.
        const auto top = [&](QWidget *w) { return w->mapTo(box, QPoint(0, 0)); };
        QCOMPARE(boxInner(461), 461);
        // At 461 the pill sits beside the name: its top is above the name's bottom and its left is
        // past the name's middle.
        QTRY_VERIFY(top(age).y() < top(name).y() + name->height() && top(age).x() > top(name).x() + name->width() / 2);
        QCOMPARE(boxInner(460), 460);
        // At 460 the pill drops below the name.
        QTRY_VERIFY(top(age).y() > top(name).y() + name->height());
        QVERIFY(qAbs(top(age->parentWidget()).x() - top(name).x()) <= 2); // the pill, left-aligned under the name

        // An empty delivery address adds no line here, while the case record shows "—" for one.
        p->shippingAddress = QString();
        CardOnScreen bare(&PrescriptionCards::letterhead, *p);
        // Exactly four texts in this order: name, UHID, mobile, age pill.
        QCOMPARE(bare.texts(QStringLiteral("patientBox")), (QStringList{"Meera Iyer", "UHID: UH-0041", "9876543210", "34 Yrs / Female"}));
    }

    void printFromTheLetterheadPrintsTheCaseRecord()
    {
        Fixture f;
        auto *page = f.open();
        // Starts on the letterhead to show that printing still uses the case record.
        page->selectTab(1);
        press(page, find<QWidget>(page, QStringLiteral("printButton")));
        // The job name is the prescription number after "Prescription_".
        QCOMPARE(f.printer->jobs, QStringList{QStringLiteral("Prescription_RX-2024-0901")});
        const QString t = pdfText(f.printer->path);
        // The printed PDF holds the case record's diagnosis, the status as stored, and the total
        // written with INR.
        QVERIFY(t.contains(QStringLiteral("CLINICAL DIAGNOSIS: Own diagnosis")));
        QVERIFY(t.contains(QStringLiteral("STATUS: DELIVERED")));
        QVERIFY(t.contains(QStringLiteral("INR 1234.50")));
    }
};

// Creates the application and runs every private slot, together with its data rows.
QTEST_MAIN(PrescriptionViewTest)
#include "test_prescription_view.moc"
