// The patient records and front-desk screens driven as staff and doctors would, against the
// local test server: the merged visit history with its sheet, card and details; the profile in
// its two layouts with its links, reports, edit dialog and consultation; the directory's search
// and pages; the server-wide history search; the day's appointments; and the dues with their
// collection.

#include "FitCheck.h"
#include "ReadingOrder.h"
#include "ScreenHarness.h"

#include "kit/Kit.h"
#include "models/ChatLinks.h"
#include "models/Format.h"
#include "models/VisitHistory.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "platform/UrlLauncher.h"
#include "screens/consultation/ConsultationScreen.h"
#include "screens/consultation/PatientPastSections.h"
#include "screens/patients/PatientEditDialog.h"
#include "screens/patients/PatientHistoryScreen.h"
#include "screens/patients/PatientProfileScreen.h"
#include "screens/patients/PatientsListScreen.h"
#include "screens/patients/PatientsLogic.h"
#include "screens/patients/ReportsSheet.h"
#include "screens/patients/VisitHistoryViews.h"
#include "screens/reception/CollectDuesSheet.h"
#include "screens/reception/FrontDeskLogic.h"
#include "screens/reception/OutstandingDuesScreen.h"
#include "screens/reception/TodaysAppointmentsScreen.h"
#include "services/ApiService.h"
#include "services/WriteResult.h"
#include "toolkit/ImageViewer.h"
#include "widgets/AttachmentViews.h"
#include "widgets/ContactLinks.h"
#include "widgets/ReportUpload.h"

#include <QBuffer>
#include <QComboBox>
#include <QMutex>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

using namespace Harness;

namespace {

// Stands in for the platform launcher. It records each URL in its encoded form and returns answer,
// so a test can make a launch fail and check what the screen says.
class RecordingLauncher : public UrlLauncher
{
public:
    bool answer = true;
    QStringList urls;
    bool launch(const QUrl &url) override
    {
        urls << QString::fromUtf8(url.toEncoded());
        return answer;
    }
};

// Hands back whatever the test set, as the user choosing it (or cancelling) would.
class ChosenFilePicker : public FilePicker
{
public:
    // Counts each request and answers at once with answer, in the same call. An empty list is how
    // a cancelled choice arrives.
    void pickFiles(QWidget *, const QString &, const QString &, bool, Done done) override
    {
        ++asked;
        done(answer);
    }
    QStringList answer;
    int asked = 0;
};

// Encodes a plain dark green image as PNG in memory. The test server serves these bytes as a
// picture, and the image viewer's size is checked against the 300×200 used here.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A photo the user may pick, in a folder of the test's.
QString writePhoto(const QTemporaryDir &folder)
{
    // A failed write is ignored and the path is still returned, so the upload step gets the same
    // path either way.
    const QString photo = folder.filePath("knee.png");
    QFile file(photo);
    if (file.open(QIODevice::WriteOnly))
        file.write(pngBytes(QSize(300, 200)));
    return photo;
}

// The attachment shape the server handlers return. image decides whether the tile opens the
// picture dialog or nothing.
QJsonObject attachmentJson(int id, const QString &url, bool image)
{
    return QJsonObject{{"id", id}, {"title", "Report"}, {"file_url", url}, {"is_image", image}};
}

// A local-time date and time; seconds default to 0, so only the boundary rows have to spell them
// out.
QDateTime at(int y, int m, int d, int h, int min, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); }

// Starts from samplePrescription() and sets the patient id, date and notes, the three fields the
// merge compares. This gives the held (local) side of a visit.
PrescriptionPtr held(const QString &patientId, const QDateTime &date, const QString &notes)
{
    auto p = samplePrescription();
    p->patient->id = patientId;
    p->date = date;
    p->notes = notes;
    return p;
}

// An order with one medicine, numbered "RX-" plus its id (id "1" gives "RX-1"), with the date and
// notes the history merge compares against a server visit.
QJsonObject orderFor(const QJsonObject &patient, const QString &id, const QString &date, const QString &notes)
{
    QJsonObject o = Json::order(id, QStringLiteral("RX-") + id, patient, QJsonArray{Json::medicine(QStringLiteral("Arnica"), 5)});
    o.insert("date", date);
    o.insert("notes", notes);
    o.insert("doctorName", "Dr. Asha Verma");
    return o;
}

// A server history entry with a full medicines_list. notes is inserted only when given, so "no
// notes key" stays distinct from an explicit null.
QJsonObject serverVisit(const QString &date, const QJsonValue &notes = QJsonValue::Undefined)
{
    QJsonObject e{{"date", date}, {"doctor", "Dr. Kiran Rao"}, {"branch", "Kothrud"}, {"time", "10:30 AM"},
                  {"medicines_list", QJsonArray{QJsonObject{{"name", "Bryonia"}, {"potency", "200C"}, {"dose", "2 pills"}, {"days", 7}}}}};
    if (!notes.isUndefined())
        e.insert("notes", notes);
    return e;
}

// Ids 1 to n, names zero-padded to three digits and mobiles "98" followed by the id padded to
// eight. For example, 2 gives "Patient 002" and "9800000002".
QJsonArray patients(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(Json::patient(QString::number(i), QStringLiteral("Patient %1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))));
    return out;
}

// processEvents first so the row rectangle is current. The click lands 30,20 from the row's
// top-left, inside the row. A failed QVERIFY here returns only from this helper but still marks
// the test failed.
void clickRow(Kit::RowList *list, int row)
{
    QVERIFY(list);
    QCoreApplication::processEvents();
    const QRect r = list->rowRect(row);
    QVERIFY2(r.isValid(), "row not shown");
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.top() + 20));
}

// Clicks the centre of the named action button within a row. An invalid rectangle means the button
// is not drawn for that row.
void clickAction(Kit::RowList *list, int row, const QString &key)
{
    QVERIFY(list);
    QCoreApplication::processEvents();
    const QRect r = list->actionRect(row, key);
    QVERIFY2(r.isValid(), "button not shown");
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, r.center());
}

// Substring match over all visible texts joined by newlines, so a longer text that contains the
// wanted one also counts.
bool textShown(QWidget *root, const QString &text) { return visibleTexts(root).join(QLatin1Char('\n')).contains(text); }

// Several rounds of event processing, because a layout pass can post further events such as
// resizes and minimum-size updates.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Renders at both widths, each laid out in full first.
void shotsAtBothWidths(ScreenHarness &app, const QString &name)
{
    // The window's size is restored afterwards, so the tests that follow keep the layout they had.
    const QSize before = app.window()->size();
    for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
        // Twice: a narrow layout lowers the window's least width only once it is in place.
        for (int i = 0; i < 2; ++i) {
            app.window()->resize(size);
            settle();
        }
        app.shot(QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
    app.window()->resize(before);
    settle();
}

// Every test gets its own harness, with the recording launcher registered so Call and WhatsApp
// actions are recorded instead of opened.
struct Fixture
{
    ScreenHarness app;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    Fixture() { app.plugins.registerPlugin(PluginNames::urlLauncher, launcher); }

    // delayMs holds the answer back, so a test can see the loading state before the rows arrive.
    void serveHistory(const QJsonArray &entries, int delayMs = 0)
    {
        TestServer::Reply r = Json::ok("history", entries);
        r.delayMs = delayMs;
        app.server.on("POST", "/patient/history", r);
    }
    // qobject_cast returns null if the route opened something else, which the callers' checks
    // catch.
    PatientProfileScreen *openProfile(const PatientPtr &p)
    {
        RouteArgs args;
        args.patient = p;
        return qobject_cast<PatientProfileScreen *>(app.open(Route::PatientProfile, args));
    }
};

// Drags a bottom sheet's handle (the strip above content) to toY of its layer, as a mouse does.
void dragSheetHandle(QWidget *content, int toY)
{
    // The handle is grabbed at its middle: centred across the layer and half the handle's height
    // above the content's top, in the layer's coordinates.
    QWidget *layer = content->parentWidget();
    const QPoint handle(layer->width() / 2, content->y() - OverlayHost::sheetHandleHeight / 2);
    QTest::mousePress(layer, Qt::LeftButton, {}, handle);
    // The move is built by hand so it carries the held left button. The sheet drags only while
    // that button is down.
    QMouseEvent move(QEvent::MouseMove, QPointF(handle.x(), toY), layer->mapToGlobal(QPointF(handle.x(), toY)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer, &move);
    QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(handle.x(), toY));
}

} // namespace

class PatientsTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- the merged history ----

    void historyMerge_data()
    {
        QTest::addColumn<QString>("serverDate");
        QTest::addColumn<QJsonValue>("serverNotes");
        QTest::addColumn<QDateTime>("heldDate");
        QTest::addColumn<QString>("heldNotes");
        QTest::addColumn<bool>("sameVisit");
        // Merge rules these rows pin down: a dated server visit within 4:59 of the held one is the
        // same visit whatever the notes, while at 5:00 the notes must match. A date-only visit
        // matches on its day only with equal trimmed notes, and missing or null notes never match
        // it. An unreadable or absent date never matches.
        const QDateTime ten = at(2025, 3, 5, 10, 0);
        QTest::newRow("4:59 apart, other notes") << "2025-03-05 10:04:59" << QJsonValue("x") << ten << "y" << true;
        QTest::newRow("5:00 apart, other notes") << "2025-03-05 10:05:00" << QJsonValue("x") << ten << "y" << false;
        // Shows that a "T" between date and time is read as well as a space.
        QTest::newRow("5:00 apart, same notes") << "2025-03-05T10:05:00" << QJsonValue("same") << ten << "same" << true;
        QTest::newRow("4:59 before") << "2025-03-05 09:55:01" << QJsonValue() << ten << "" << true;
        const QDateTime eleven = at(2025, 3, 5, 11, 20);
        QTest::newRow("date only, equal notes") << "2025-03-05" << QJsonValue("fever") << eleven << "fever" << true;
        QTest::newRow("date only, notes trimmed") << "2025-03-05" << QJsonValue("  fever ") << eleven << " fever" << true;
        QTest::newRow("date only, other notes") << "2025-03-05" << QJsonValue("cough") << eleven << "fever" << false;
        QTest::newRow("date only, no notes") << "2025-03-05" << QJsonValue(QJsonValue::Undefined) << eleven << "fever" << false;
        QTest::newRow("date only, null notes") << "2025-03-05" << QJsonValue(QJsonValue::Null) << eleven << "" << false;
        // Four minutes apart across midnight still counts as one visit; closeness in time decides,
        // not the calendar day.
        QTest::newRow("across midnight, 4 min") << "2025-03-06 00:02:00" << QJsonValue("a") << at(2025, 3, 5, 23, 58) << "b" << true;
        QTest::newRow("next day, same notes") << "2025-03-06 10:00:00" << QJsonValue("a") << ten << "a" << false;
        QTest::newRow("not a date") << "05/03/2025" << QJsonValue("a") << ten << "a" << false;
        QTest::newRow("no date") << "" << QJsonValue("a") << ten << "a" << false;
    }

    void historyMerge()
    {
        QFETCH(QString, serverDate);
        QFETCH(QJsonValue, serverNotes);
        QFETCH(QDateTime, heldDate);
        QFETCH(QString, heldNotes);
        QFETCH(bool, sameVisit);
        // Keys are inserted only when the row gives them, so "no date" and "no notes" reach the
        // parser as absent keys.
        QJsonObject server;
        if (!serverDate.isEmpty())
            server.insert("date", serverDate);
        if (!serverNotes.isUndefined())
            server.insert("notes", serverNotes);
        const auto local = VisitHistory::localEntry(*held(QStringLiteral("41"), heldDate, heldNotes));
        // Both the pairwise predicate and the full merge are checked. A match gives one merged
        // row, and no match keeps both rows.
        QCOMPARE(VisitHistory::visitHistoryMatches(Json::visit(server), local), sameVisit);
        const auto merged =
            VisitHistory::mergedAsListed({Json::visit(server)}, {held(QStringLiteral("41"), heldDate, heldNotes)}, QStringLiteral("41"));
        QCOMPARE(merged.size(), sameVisit ? 1 : 2);
    }

    // Held entries keep the order they are listed in, even though 2 January precedes 1 March only
    // by position. The other patient's prescription is dropped, and the server's visits follow in
    // the server's own order.
    void mergeKeepsTheHeldOrderThenTheServersAndOnlyThisPatient()
    {
        const QList<PrescriptionPtr> list{held("41", at(2025, 1, 2, 9, 0), "later held"), held("7", at(2025, 1, 3, 9, 0), "other patient"),
                                          held("41", at(2025, 3, 1, 9, 0), "earlier held")};
        const QList<HistoryVisit> server = Json::visits({serverVisit("2024-01-01 10:00:00", "old"), serverVisit("2025-06-01 10:00:00", "new")});
        const auto merged = VisitHistory::mergedAsListed(server, list, QStringLiteral("41"));
        QStringList notes;
        for (const auto &e : merged)
            notes << e.visit.notes.value_or(QString());
        QCOMPARE(notes, QStringList({"later held", "earlier held", "old", "new"}));
        QVERIFY(merged.first().visit.isLocal);
        // A held entry is shown with its day as two digits, a short month name, a 12-hour time,
        // and "Main Branch" since it carries no branch.
        QCOMPARE(merged.first().visit.day, std::optional<QString>("02"));
        QCOMPARE(merged.first().visit.month, std::optional<QString>("Jan"));
        QCOMPARE(merged.first().visit.time, std::optional<QString>("09:00 AM"));
        QCOMPARE(VisitHistory::branch(merged.first().visit), QStringLiteral("Main Branch"));
        // Two empty inputs give an empty result, not a placeholder row.
        QVERIFY(VisitHistory::mergedAsListed({}, {}, "41").isEmpty());
    }

    // "Dr" with or without a point becomes "Dr. ". A lower-case "dr." is not taken as the title
    // and gets the prefix again. A name merely starting with "Dr" is not a title. A missing doctor
    // reads "Unknown", and a number is shown as digits.
    void doctorTitle_data()
    {
        QTest::addColumn<QJsonValue>("doctor");
        QTest::addColumn<QString>("line");
        QTest::newRow("with title") << QJsonValue("Dr. N") << "Consulted by Dr. N";
        QTest::newRow("without point") << QJsonValue("Dr N") << "Consulted by Dr. N";
        QTest::newRow("bare name") << QJsonValue("Meera Rao") << "Consulted by Dr. Meera Rao";
        QTest::newRow("small title kept") << QJsonValue("dr. N") << "Consulted by Dr. dr. N";
        QTest::newRow("name that begins with Dr") << QJsonValue("Drishti Jain") << "Consulted by Dr. Drishti Jain";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Consulted by Dr. Unknown";
        QTest::newRow("a number") << QJsonValue(12) << "Consulted by Dr. 12";
    }

    void doctorTitle()
    {
        QFETCH(QJsonValue, doctor);
        QFETCH(QString, line);
        QJsonObject map;
        if (!doctor.isUndefined())
            map.insert("doctor", doctor);
        // The second member of the pair is left empty, so only the server visit's doctor field is
        // read.
        QCOMPARE(VisitHistory::doctorLine({Json::visit(map), std::nullopt}), line);
    }

    // Two held orders: one the server also lists three minutes later with the same notes, and one
    // it does not list yet. The 200 ms delay leaves the spinner visible long enough to check.
    void historyCardSheetAndDetails()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        const QJsonObject patient = Json::patient("41", "Meera Iyer", "9876543210");
        // Held: one the server lists (3 minutes off) and one it does not list yet.
        f.app.serveRefresh({patient}, {}, {orderFor(patient, "1", "2025-03-05 10:00:00", "listed"), orderFor(patient, "2", "2025-03-07 15:05:00", "new one")});
        f.app.refresh();
        f.serveHistory({serverVisit("2025-03-05 10:03:00", "listed"),
                        QJsonObject{{"date", "2024-12-01"}, {"medicines", "Sulphur"}, {"notes", "—"}, {"advice", "Drink water"},
                                    {"formatted_date", "01 Dec 2024"}, {"symptoms", QJsonArray{"Fever", "Cough"}}}},
                       200);
        // The profile opens at the harness's default window size, which the check requires to be
        // the wide layout with the history card.
        auto *page = f.openProfile(f.app.clinic()->patients().first());
        QVERIFY(page && page->isWide());
        auto *card = page->historyCard();
        QVERIFY(card && card->isVisible());
        QVERIFY(card->history()->isLoading());
        QVERIFY(find<QWidget>(card, "sectionSpinner")->isVisible());
        QTRY_VERIFY(!card->history()->isLoading());
        const auto rows = card->history()->rows();
        // Three rows: the unlisted held order first, then the merged one, then the server-only
        // visit. The merged row takes the server's side, so it is not marked local.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].entry.visit.notes, std::optional<QString>("new one"));
        QCOMPARE(rows[1].entry.visit.notes, std::optional<QString>("listed"));
        QVERIFY(!rows[1].entry.visit.isLocal);
        // A plain "medicines" string fills the one-line summary even though the visit has no
        // medicines_list.
        QCOMPARE(VisitHistory::medicinesLine(rows[2].entry.visit, VisitHistoryList::noMedicinesText(VisitHistoryList::Form::Card)),
                 QStringLiteral("Sulphur"));
        // The patient id goes out as a JSON number, 41, not as the string it is held in.
        QCOMPARE(f.app.server.last("POST", "/patient/history")->json.toObject().value("patient_id"), QJsonValue(41));
        QVERIFY(textShown(card, "Complete medical timeline for Meera Iyer (UHID: U-41)"));
        shotsAtBothWidths(f.app, QStringLiteral("patient-profile"));

        // A visit's details: the server's own date line, no notes block for "—", the advice.
        card->history()->openRow(2);
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        auto *dialog = qobject_cast<HistoryDetailDialog *>(f.app.overlays()->topContent());
        QVERIFY(dialog);
        // formatted_date from the server is shown as it is instead of being rebuilt from date.
        // Notes of "—" count as none, and the plain medicines string does not produce the table.
        QCOMPARE(find<QLabel>(dialog, "detailDate")->text(), QStringLiteral("01 Dec 2024"));
        QVERIFY(textShown(dialog, "Consulted by Dr. Unknown"));
        QVERIFY(textShown(dialog, "Main Branch"));
        QVERIFY(find<QWidget>(dialog, "detailNoMedicines"));
        QVERIFY(!find<QWidget>(dialog, "detailNotes"));
        QVERIFY(textShown(dialog, "Drink water"));
        QStringList chips;
        for (auto *pill : dialog->findChildren<Kit::Pill *>())
            chips << pill->text();
        QCOMPARE(chips, QStringList({"Fever", "Cough"}));
        f.app.shot(QStringLiteral("history-details-empty"));
        click(find<QWidget>(dialog, "detailCloseButton"));
        QTRY_COMPARE(f.app.overlays()->count(), 0);

        // A server visit with medicines: the table, days with "d", "—" where a value is missing.
        card->history()->openRow(1);
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        dialog = qobject_cast<HistoryDetailDialog *>(f.app.overlays()->topContent());
        // The table comes from medicines_list; the days value 7 is shown as "7d".
        QCOMPARE(texts(dialog, "medicineCell"), QStringList({"Bryonia", "200C", "2 pills", "7d"}));
        QVERIFY(textShown(dialog, "Consulted by Dr. Kiran Rao"));
        QVERIFY(textShown(dialog, "listed"));
        // A bordered table: its frame runs whole round it, corners too.
        auto *table = find<Kit::Card>(dialog, "detailMedicines");
        QVERIFY(table);
        // frameGap returns an empty string when the border colour runs unbroken around the card.
        QCOMPARE(frameGap(table, table->borderColor()), QString());
        f.app.shot(QStringLiteral("history-details"));
        f.app.overlays()->closeAll();
        QTRY_COMPARE(f.app.overlays()->count(), 0);

        // Narrow: no card; the timeline sheet asks the server again.
        f.app.window()->resize(420, 800);
        settle();
        QTRY_VERIFY(!page->isWide());
        QVERIFY(!card->isVisible());
        const int asked = f.app.server.count("POST", "/patient/history");
        click(page->action("History"));
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        auto *sheet = qobject_cast<MedicalHistorySheet *>(f.app.overlays()->topContent());
        QVERIFY(sheet);
        QCOMPARE(find<Kit::ElidedLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Medical History — Meera Iyer"));
        QTRY_COMPARE(sheet->history()->rows().size(), 3);
        QCOMPARE(f.app.server.count("POST", "/patient/history"), asked + 1);
        f.app.shot(QStringLiteral("history-sheet-420x800"));

        // Its handle drags it between half and 95 % of the window's height; it starts at 75 %.
        QWidget *window = f.app.window();
        // The sheet's top is measured at its handle, which sits above its content.
        auto sheetTop = [&] { return sheet->mapTo(window, QPoint(0, 0)).y() - OverlayHost::sheetHandleHeight; };
        // Worked example at 800 px: it starts at 75 %, so the top is at 800 − 600 = 200. Dragging
        // to 0 stops at 95 % (top 40), and dragging to the bottom stops at half (top 400).
        QTRY_COMPARE(sheetTop(), window->height() - int(window->height() * 0.75));
        const auto drag = [&](int toY) { dragSheetHandle(sheet, toY); };
        drag(0);
        QCOMPARE(sheetTop(), window->height() - int(window->height() * 0.95));
        f.app.shot(QStringLiteral("history-sheet-dragged-420x800"));
        drag(window->height() - 10);
        QCOMPARE(sheetTop(), window->height() - int(window->height() * 0.5));
        // The extra half handle height cancels the grab point's offset, so the top lands at 30 %
        // of the height, give or take 2 px of rounding.
        drag(window->height() * 0.3 + OverlayHost::sheetHandleHeight / 2);
        QVERIFY(qAbs(sheetTop() - int(window->height() * 0.3)) <= 2);
        QCOMPARE(f.app.overlays()->count(), 1); // a drag is no click on the barrier
    }

    // Both history endpoints fail. The card must show a failure with a retry, not the empty "no
    // history" state.
    void failedHistoryIsAFailureWithRetry()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        f.app.server.on("POST", "/patient/history", TestServer::json(QJsonObject{{"status", "error"}}, 500));
        f.app.server.on("GET", "/patient-history", TestServer::json(QJsonObject{{"status", "error"}}, 500));
        auto *page = f.openProfile(samplePatient());
        auto *history = page->historyCard()->history();
        QTRY_VERIFY(history->isFailed());
        QVERIFY(history->failureView()->isVisible());
        QVERIFY(!history->list()->isVisible()); // not "no history"
        QVERIFY(!textShown(page, VisitHistoryList::emptyText(VisitHistoryList::Form::Card)));
        f.app.shot(QStringLiteral("history-failed"));
        // After the retry the server answers with an empty list, and only then does the empty
        // state appear.
        f.serveHistory({});
        click(history->retryButton());
        QTRY_VERIFY(!history->isFailed() && !history->isLoading());
        QVERIFY(history->list()->isVisible());
        QCOMPARE(history->list()->emptyState()->title(), VisitHistoryList::emptyText(VisitHistoryList::Form::Card));
    }

    // Two loads on one list. The first is held back 600 ms and would show two visits; the second
    // answers at once with one.
    void aReplacedHistoryRequestIsIgnored()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        // The first answer is slow and would show two visits; the second, quick one shows one.
        int asked = 0;
        f.app.server.on("POST", "/patient/history", [&asked](const TestServer::Request &) {
            TestServer::Reply r = Json::ok("history", ++asked == 1 ? QJsonArray{serverVisit("2025-01-01"), serverVisit("2025-01-02")}
                                                                   : QJsonArray{serverVisit("2025-02-02")});
            r.delayMs = asked == 1 ? 600 : 0;
            return r;
        });
        VisitHistoryList history(f.app.ctx(), samplePatient(), VisitHistoryList::Form::Card);
        auto first = history.load();
        // The test waits until the first request has reached the server, so the second load
        // replaces a request that is still in flight.
        QTRY_COMPARE(f.app.server.count("POST", "/patient/history"), 1);
        auto second = history.load();
        QCoro::waitFor(std::move(second));
        QVERIFY(!history.isLoading());
        QCOMPARE(history.rows().size(), 1);
        // The late first answer must leave both the rows and the loading flag as the second load
        // left them.
        QCoro::waitFor(std::move(first)); // lands last, changes nothing
        QCOMPARE(history.rows().size(), 1);
        QVERIFY(!history.isLoading());
    }

    // ---- the profile ----

    // A name that overrides its direction leaves the timeline's UHID and the profile's lines
    // reading as they should; the bell in the address is not drawn.
    void anOverridingNameTurnsNothingBesideIt()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        f.app.serveRefresh({Harness::overridePatient("43")});
        f.app.refresh();
        f.serveHistory({});
        auto *page = f.openProfile(f.app.clinic()->patients().first());
        QVERIFY(page && page->isWide());
        QTRY_VERIFY(!page->historyCard()->history()->isLoading());
        const std::pair<QLabel *, QStringList> lines[] = {
            {find<QLabel>(page->historyCard(), "historySubtitle"), {"Complete medical timeline for", "(UHID:", Harness::overrideUhid, ")"}},
            {page->detailValue("Mobile Number"), {"+91", Harness::overrideMobile}},
            {page->detailValue("Address"), {"12 MG Road", "Pune"}},
        };
        for (const auto &[label, pieces] : lines) {
            const QString why = readingOrderProblem(label, pieces);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        shotsAtBothWidths(f.app, QStringLiteral("patient-profile-overriding-name"));
    }

    // The wide layout starts at exactly 800 px; at 799 it is narrow and the History action
    // appears. Very wide, the content stops growing at PatientProfileScreen::widest and sits at a
    // fixed left offset.
    void profileLayoutsFollowTheWidth()
    {
        Fixture f;
        f.serveHistory({});
        auto *page = f.openProfile(samplePatient());
        auto widthAt = [&](int w) {
            f.app.window()->resize(w, 800);
            settle();
            return page->width();
        };
        QCOMPARE(widthAt(800), 800);
        QVERIFY(page->isWide());
        QVERIFY(!page->action("History")->isVisible());
        QCOMPARE(widthAt(799), 799);
        QVERIFY(!page->isWide());
        QVERIFY(page->action("History")->isVisible());
        QCOMPARE(widthAt(1600), 1600);
        QTRY_COMPARE(page->content()->geometry().left(), 124);
        QCOMPARE(page->contentWidth(), PatientProfileScreen::widest);
    }

    // Initials come from the first two words, upper-cased, with extra spaces skipped. Dues use
    // Indian digit grouping with two decimals, e.g. 125000 gives "1,25,000.00" and 1234567 gives
    // "12,34,567.00".
    void initialsAndMoney_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<double>("dues");
        QTest::addColumn<QString>("shown");
        QTest::newRow("double space") << "tara  vinod lal" << "TV" << 125000.0 << "₹ 1,25,000.00";
        QTest::newRow("one word") << "meera" << "M" << 99.5 << "₹ 99.50";
        QTest::newRow("empty") << "" << "" << 0.0 << "₹ 0.00";
        QTest::newRow("leading space") << " asha rao" << "AR" << 1234567.0 << "₹ 12,34,567.00";
    }

    void initialsAndMoney()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(double, dues);
        QFETCH(QString, shown);
        // initials is checked directly as well as on the avatar, so both the rule and the screen's
        // use of it are pinned down.
        QCOMPARE(PatientsLogic::initials(name), initials);
        Fixture f;
        f.serveHistory({});
        auto p = samplePatient();
        p->name = name;
        p->duesAmount = dues;
        p->registeredOn = at(2025, 3, 5, 9, 0);
        auto *page = f.openProfile(p);
        QCOMPARE(page->avatar()->text(), initials);
        QCOMPARE(find<QLabel>(page, "duesValue")->text(), shown);
        // The registration date is shown as "dd MMM yyyy", and the mobile number with "+91 " in
        // front.
        QCOMPARE(page->detailValue("Registered On")->text(), QStringLiteral("05 Mar 2025"));
        QCOMPARE(page->detailValue("Mobile Number")->text(), QStringLiteral("+91 9876543210"));
        QCOMPARE(page->detailValue("Age / Gender")->text(), QStringLiteral("34 Y / Female"));
    }

    // The space in the mobile is dropped: the call link keeps the ten digits, and the chat link
    // adds the 91 country code.
    void callChatAndNoMobile()
    {
        Fixture f;
        f.serveHistory({});
        auto p = samplePatient();
        p->mobile = QStringLiteral("98765 43210");
        auto *page = f.openProfile(p);
        click(page->action("Call"));
        click(page->action("WhatsApp"));
        QCOMPARE(f.launcher->urls, QStringList({"tel:9876543210", "https://wa.me/919876543210"}));
        // Without a mobile neither action launches anything; the first snack says there is no
        // number.
        p->mobile.clear();
        click(page->action("WhatsApp"));
        click(page->action("Call"));
        QCOMPARE(f.launcher->urls.size(), 2);
        QCOMPARE(f.app.snackTexts.value(0), ContactLinks::noMobileText);
        // The launcher now reports failure, and the chat action shows its own failure text.
        f.launcher->answer = false;
        p->mobile = QStringLiteral("9876543210");
        f.app.snackBars()->clear();
        click(page->action("WhatsApp"));
        QCOMPARE(f.app.snackBars()->currentText(), ContactLinks::chatFailedText);
    }

    // Unreserved marks ! * ' ( ) ~ _ . - stay as they are; the rupee sign becomes its three UTF-8
    // bytes. Reserved characters such as & = ? / # + and the comma are escaped, so a message
    // cannot break the link's query.
    void linkEncoding()
    {
        QCOMPARE(ChatLinks::encodeComponent(QStringLiteral("Hello Tara, due ₹300.00 !*'() ~_.-&=?/#+")),
                 QStringLiteral("Hello%20Tara%2C%20due%20%E2%82%B9300.00%20!*'()%20~_.-%26%3D%3F%2F%23%2B"));
        auto p = samplePatient();
        p->name = QStringLiteral("Tara Devi");
        QCOMPARE(*ChatLinks::whatsApp(p->mobile, PatientsListScreen::greeting(*p)),
                 QStringLiteral("https://wa.me/919876543210?text=Hello%20Tara%20Devi%2C%20greeting%20from%20Halvenor%20Clinic!"));
        // Non-digits are removed. A number that already starts with 91 keeps it once, giving
        // "tel:919876543210".
        QCOMPARE(*ChatLinks::telephone(QStringLiteral("+91 98765-43210")), QStringLiteral("tel:919876543210"));
        // With no digits at all there is no link; std::nullopt lets the caller say so.
        QVERIFY(!ChatLinks::whatsApp(QStringLiteral(" - ")));
        QVERIFY(!ChatLinks::telephone(QString()));
    }

    // The attachment list and uploads are held in shared state under a mutex, because the server's
    // handlers use it while the test's flags switch their answers between runs.
    void reportsSheetListsOpensUploadsAndSaysFailures()
    {
        Fixture f;
        auto picker = std::make_shared<ChosenFilePicker>();
        f.app.plugins.registerPlugin(PluginNames::filePicker, picker);
        f.serveHistory({});
        QTemporaryDir folder;
        const QString photo = writePhoto(folder);
        const QString base = f.app.server.baseUrl();
        auto held = std::make_shared<QJsonArray>(QJsonArray{attachmentJson(1, base + "/files/knee.png", true),
                                                            attachmentJson(2, base + "/files/report.pdf", false)});
        auto lock = std::make_shared<QMutex>();
        // The list fails first so the sheet's failure view can be checked before any tiles arrive.
        auto listFails = std::make_shared<std::atomic_bool>(true);
        f.app.server.on("GET", "/patient/attachments", [held, lock, listFails](const TestServer::Request &) {
            if (*listFails)
                return TestServer::Reply{500, "{}"};
            QMutexLocker l(lock.get());
            return Json::ok("attachments", *held);
        });
        auto uploadStatus = std::make_shared<std::atomic_int>(500);
        f.app.server.on("POST", "/patient/upload-attachment", [held, lock, uploadStatus, base](const TestServer::Request &) {
            if (*uploadStatus != 200)
                return TestServer::json(QJsonObject{{"status", "error"}}, *uploadStatus);
            QMutexLocker l(lock.get());
            const QJsonObject stored = attachmentJson(3, base + "/files/new.jpg", true);
            held->append(stored);
            return TestServer::json(QJsonObject{{"status", "success"}, {"attachment", stored}});
        });
        // Only the image file is served; the document tile is never fetched as a picture.
        f.app.server.on("GET", "/files/knee.png", TestServer::Reply{200, pngBytes(QSize(300, 200)), "image/png"});

        f.app.window()->resize(420, 800);
        auto *page = f.openProfile(samplePatient());
        settle();
        click(page->action("Reports"));
        auto *sheet = qobject_cast<ReportsSheet *>(f.app.overlays()->topContent());
        QVERIFY(sheet);
        // A failed read is a failure with a retry, not "no reports".
        QVERIFY(waitUntil([&] { return sheet->isFailed(); }));
        QVERIFY(!textShown(sheet, "No reports or photos found."));
        *listFails = false;
        click(sheet->failedView()->actionButton());
        QVERIFY(waitUntil([&] { return sheet->tiles().size() == 2; }));
        AttachmentTile *image = sheet->tiles().at(0);
        // The tile's picture loads after the tile appears, so the test waits for it before opening
        // the zoom.
        QVERIFY(waitUntil([&] { return !image->picture().isNull(); }));
        shotsAtBothWidths(f.app, "profile-reports");

        // A picture opens to zoom; a document tile opens nothing.
        click(sheet->tiles().at(1));
        QCOMPARE(qobject_cast<ReportsSheet *>(f.app.overlays()->topContent()), sheet);
        click(image);
        auto *dialog = qobject_cast<PictureDialog *>(f.app.overlays()->topContent());
        QVERIFY(dialog);
        // The viewer holds the full 300×200 image as served, not the tile's thumbnail.
        QCOMPARE(dialog->viewer()->image().size(), QSize(300, 200));
        click(find<QToolButton>(dialog, "pictureClose"));
        QVERIFY(waitUntil([&] { return f.app.overlays()->topContent() == sheet; }));

        // Cancelled: nothing is sent.
        click(sheet->uploadButton());
        // The picker was asked once, and its empty answer sent nothing to the server.
        QCOMPARE(picker->asked, 1);
        QCOMPARE(f.app.server.count("POST", "/patient/upload-attachment"), 0);
        // Refused: said, and the list stays.
        picker->answer = {photo};
        // Read before the failing upload, so the check that the list was not read again has a
        // count to compare with.
        const int listed = f.app.server.count("GET", "/patient/attachments");
        click(sheet->uploadButton());
        // From the moment it is chosen the sheet says the photo is being prepared (it is recoded
        // on a worker), and takes no second upload meanwhile.
        QVERIFY(sheet->isUploading());
        QCOMPARE(sheet->progressText(), QString("Preparing the photo…"));
        QVERIFY(!sheet->uploadButton()->isEnabled());
        QVERIFY(waitUntil([&] { return f.app.snackTexts.contains("Upload failed."); }));
        QVERIFY(waitUntil([&] { return !sheet->isLoading() && !sheet->isUploading(); }));
        QVERIFY(sheet->uploadButton()->isEnabled());
        QCOMPARE(sheet->tiles().size(), 2);
        // A refused upload leaves the list as it was and does not read it again.
        QCOMPARE(f.app.server.count("GET", "/patient/attachments"), listed);
        const auto req = f.app.server.last("POST", "/patient/upload-attachment");
        QVERIFY(req);
        QStringList names;
        for (const auto &part : req->parts)
            names << part.name;
        // A profile upload has no visit, so no visit_id part is sent; the title and patient_id
        // parts carry the fixed title and the patient's id.
        QVERIFY(!names.contains("visit_id"));
        QCOMPARE(req->parts.value(names.indexOf("title")).data, QByteArray("Profile Upload"));
        QCOMPARE(req->parts.value(names.indexOf("patient_id")).data, samplePatient()->id.toUtf8());
        // Stored: said, and the list is read again.
        *uploadStatus = 200;
        click(sheet->uploadButton());
        // After a stored upload the sheet says so and reads the list again, which now holds three
        // tiles.
        QVERIFY(waitUntil([&] { return f.app.snackTexts.contains("Uploaded successfully!"); }));
        QVERIFY(waitUntil([&] { return sheet->tiles().size() == 3; }));
    }

    // A photo whose upload got no answer it could read may have been stored: both screens that
    // upload one say so, never "Upload failed." at once, read the patient's files back and say
    // what they show; the list shows it without a reload by hand.
    void aLostUploadAnswerIsSaidAsUnconfirmed_data()
    {
        QTest::addColumn<bool>("consultation");
        QTest::addColumn<bool>("timesOut"); // else the server drops the line
        QTest::addColumn<bool>("stores");   // the server stored the file before it went quiet
        QTest::newRow("profile sheet, no answer") << false << true << true;
        QTest::newRow("profile sheet, line dropped") << false << false << true;
        QTest::newRow("profile sheet, dropped unstored") << false << false << false;
        QTest::newRow("consultation, no answer") << true << true << true;
        QTest::newRow("consultation, line dropped") << true << false << true;
        QTest::newRow("consultation, dropped unstored") << true << false << false;
    }

    // The handler records the file before going quiet when stores is set. It either never answers
    // or drops the connection, so the client never reads a confirmation.
    void aLostUploadAnswerIsSaidAsUnconfirmed()
    {
        QFETCH(bool, consultation);
        QFETCH(bool, timesOut);
        QFETCH(bool, stores);
        Fixture f;
        auto picker = std::make_shared<ChosenFilePicker>();
        f.app.plugins.registerPlugin(PluginNames::filePicker, picker);
        f.serveHistory({});
        QTemporaryDir folder;
        const QString photo = writePhoto(folder);
        picker->answer = {photo};
        const QString base = f.app.server.baseUrl();
        // Starts empty, so any tile afterwards can only come from reading the list back after the
        // lost answer.
        auto held = std::make_shared<QJsonArray>();
        auto lock = std::make_shared<QMutex>();
        f.app.server.on("GET", "/patient/attachments", [held, lock](const TestServer::Request &) {
            QMutexLocker l(lock.get());
            return Json::ok("attachments", *held);
        });
        f.app.server.on("POST", "/patient/upload-attachment", [held, lock, base, timesOut, stores](const TestServer::Request &) {
            const QJsonObject stored = attachmentJson(3, base + "/files/new.pdf", false);
            if (stores) {
                QMutexLocker l(lock.get());
                held->append(stored);
            }
            TestServer::Reply reply = TestServer::json(QJsonObject{{"status", "success"}, {"attachment", stored}});
            if (timesOut)
                reply.delayMs = TestServer::never;
            else
                reply.dropConnection = true;
            return reply;
        });

        // Both screens expose the same grid and upload button, so the checks below apply to either
        // one.
        AttachmentGrid *grid = nullptr;
        Kit::Button *upload = nullptr;
        ReportsSheet *sheet = nullptr;
        if (consultation) {
            QVERIFY(f.app.signIn("doctor"));
            auto *page = qobject_cast<ConsultationScreen *>(
                f.app.open(Route::Consultation, {.appointment = Harness::sampleAppointment()}));
            QVERIFY(page);
            grid = page->attachments()->grid();
            upload = page->attachments()->uploadButton();
            QVERIFY(waitUntil([&] { return grid->files().isOk(); }));
            // The button is scrolled into view so the synthetic click lands on it.
            page->scrollArea()->ensureWidgetVisible(upload, 20, 20);
            settle();
        } else {
            f.app.window()->resize(420, 800);
            auto *page = f.openProfile(samplePatient());
            settle();
            click(page->action("Reports"));
            sheet = qobject_cast<ReportsSheet *>(f.app.overlays()->topContent());
            QVERIFY(sheet);
            grid = sheet->grid();
            upload = sheet->uploadButton();
        }
        QVERIFY(waitUntil([&] { return grid->files().isOk(); }));
        QCOMPARE(grid->tiles().size(), 0);
        const int listed = f.app.server.count("GET", "/patient/attachments");

        // Only the upload waits on a short clock: its limits are taken as it is sent.
        if (timesOut)
            ApiService::setTimeScale(0.02);
        click(upload);
        QVERIFY(waitUntil([&] { return f.app.server.count("POST", "/patient/upload-attachment") == 1; }));
        ApiService::setTimeScale(1.0);
        // The message has to match what the read-back found: saved if the file is listed, not
        // saved if it is not.
        const QString verdict = stores ? ApiText::checkedSaved : ApiText::checkedNotSaved;
        QVERIFY(waitUntil([&] { return f.app.snackTexts.contains(verdict); }));
        // First that the answer was lost and the files are being read back.
        QVERIFY(f.app.snackTexts.indexOf(ApiText::checking) >= 0);
        QVERIFY(f.app.snackTexts.indexOf(ApiText::checking) < f.app.snackTexts.indexOf(verdict));
        QVERIFY(!f.app.snackTexts.contains(ReportUpload::failedText));
        QVERIFY(!f.app.snackTexts.contains(ReportUpload::uploadedText));
        // Exactly one upload request: the client checks the list instead of sending the file
        // again.
        QCOMPARE(f.app.server.count("POST", "/patient/upload-attachment"), 1);
        QVERIFY(waitUntil([&] { return grid->tiles().size() == (stores ? 1 : 0) && grid->files().isOk(); }));
        QVERIFY(f.app.server.count("GET", "/patient/attachments") > listed);
        // The progress has gone and another upload may be asked for.
        if (sheet) {
            QVERIFY(!sheet->isUploading());
            QVERIFY(upload->isEnabled());
        } else {
            QVERIFY(waitUntil([&] { return f.app.overlays()->count() == 0; }));
        }
    }

    // "F" is not one of the gender box's choices, so the box starts with no selection (index -1),
    // and a save without a new choice keeps "F".
    void editDialogValidatesThenChangesTheShownRecord()
    {
        Fixture f;
        f.serveHistory({});
        auto p = samplePatient();
        p->gender = QStringLiteral("F"); // not one of the three
        auto *page = f.openProfile(p);
        const int asked = f.app.server.count("POST", "/patient/history");
        click(page->action("Edit Profile"));
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        auto *dialog = qobject_cast<PatientEditDialog *>(f.app.overlays()->topContent());
        QVERIFY(dialog);
        QCOMPARE(dialog->genderBox()->currentIndex(), -1);
        QCOMPARE(dialog->ageField()->text(), QStringLiteral("34"));
        f.app.shot(QStringLiteral("patient-edit"));

        // A blank name and a five-digit mobile both fail validation. The dialog stays open and the
        // record is unchanged.
        dialog->nameField()->setText(QStringLiteral("   "));
        dialog->mobileField()->setText(QStringLiteral("12345"));
        click(dialog->saveButton());
        QVERIFY(dialog->nameField()->hasError());
        QVERIFY(dialog->mobileField()->hasError());
        QCOMPARE(f.app.overlays()->count(), 1);
        QCOMPARE(p->name, QStringLiteral("Meera Iyer"));
        f.app.shot(QStringLiteral("patient-edit-errors"));

        // Name and address are trimmed, the mobile loses its spaces, and an unreadable age keeps
        // the current 34.
        dialog->nameField()->setText(QStringLiteral("  Meera K Iyer "));
        dialog->mobileField()->setText(QStringLiteral(" 91234 56789 "));
        dialog->ageField()->setText(QStringLiteral("abc"));
        dialog->addressEdit()->setPlainText(QStringLiteral("  12 Hill Road \n"));
        click(dialog->saveButton());
        QTRY_COMPARE(f.app.overlays()->count(), 0);
        QCOMPARE(p->name, QStringLiteral("Meera K Iyer"));
        QCOMPARE(p->mobile, QStringLiteral("9123456789"));
        QCOMPARE(p->age, 34);
        QCOMPARE(p->gender, QStringLiteral("F"));
        QCOMPARE(p->address, QStringLiteral("12 Hill Road"));
        QCOMPARE(page->avatar()->text(), QStringLiteral("MK"));
        QCOMPARE(page->detailValue("Address")->text(), QStringLiteral("12 Hill Road"));
        // A save is followed by one new history request for the patient.
        QTRY_COMPARE(f.app.server.count("POST", "/patient/history"), asked + 1);

        // ageFrom trims and parses a whole number. For "4.5" it returns the fallback (30), and for
        // a negative number it returns nothing.
        QCOMPARE(PatientEditDialog::ageFrom(QStringLiteral(" 41 "), 30), std::optional<int>(41));
        QCOMPARE(PatientEditDialog::ageFrom(QStringLiteral("4.5"), 30), std::optional<int>(30));
        QCOMPARE(PatientEditDialog::ageFrom(QStringLiteral("-5"), 30), std::nullopt);

        // Cancel changes nothing; a chosen gender is saved.
        click(page->action("Edit Profile"));
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        dialog = qobject_cast<PatientEditDialog *>(f.app.overlays()->topContent());
        dialog->nameField()->setText(QStringLiteral("Someone Else"));
        click(dialog->cancelButton());
        QTRY_COMPARE(f.app.overlays()->count(), 0);
        QCOMPARE(p->name, QStringLiteral("Meera K Iyer"));
        click(page->action("Edit Profile"));
        QTRY_COMPARE(f.app.overlays()->count(), 1);
        dialog = qobject_cast<PatientEditDialog *>(f.app.overlays()->topContent());
        // Index 2 of the box is "Other", the value saved.
        dialog->genderBox()->setCurrentIndex(2);
        click(dialog->saveButton());
        QTRY_COMPARE(f.app.overlays()->count(), 0);
        QCOMPARE(p->gender, QStringLiteral("Other"));
    }

    // The doctor role books with doctor_id 7; reception sends no doctor_id at all.
    void consultNowBooksAVisitAndOpensItsConsultation_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonValue>("doctor"); // the booking's doctor_id
        QTest::newRow("the doctor books with herself") << "doctor" << QJsonValue(7);
        QTest::newRow("reception names no doctor") << "reception" << QJsonValue();
    }

    void consultNowBooksAVisitAndOpensItsConsultation()
    {
        // The consultation is saved against its visit: a visit the server never booked is
        // refused when saved.
        QFETCH(QString, role);
        QFETCH(QJsonValue, doctor);
        Fixture f;
        const QJsonObject meera = Json::patient("41", "Meera Iyer", "9876543210");
        f.app.serveRefresh({meera});
        QVERIFY(f.app.signIn(role));
        f.serveHistory({});
        // Only after the booking does the queue list appointment 61, so the consultation can open
        // only for the visit the server actually booked.
        auto booked = std::make_shared<std::atomic_bool>(false);
        f.app.server.on("POST", "/appointments/book", [booked](const TestServer::Request &) {
            booked->store(true);
            return TestServer::json(QJsonObject{{"status", "success"}, {"appointment_id", 61}});
        });
        const QJsonArray afterBooking{Json::appointment("61", "#9", meera)};
        f.app.server.on("GET", "/queue", [booked, afterBooking](const TestServer::Request &) -> TestServer::Reply {
            return Json::ok("appointments", *booked ? afterBooking : QJsonArray{});
        });
        f.app.server.on("POST", "/queue/approve", TestServer::json(QJsonObject{{"status", "success"}}));
        auto *page = f.openProfile(f.app.clinic()->patients().first());
        page->scrollArea()->ensureWidgetVisible(page->consultButton());
        click(page->consultButton());
        // The button is busy from the first press, so a second press while the booking runs cannot
        // book twice.
        QVERIFY(page->consultButton()->isBusy()); // one press, one booking
        ConsultationScreen *consultation = nullptr;
        QTRY_VERIFY((consultation = f.app.topAs<ConsultationScreen>()));
        QCOMPARE(consultation->appointment()->id, QStringLiteral("61"));
        QCOMPARE(consultation->appointment()->patient->id, QStringLiteral("41"));
        QCOMPARE(f.app.server.count("POST", "/appointments/book"), 1);
        const QJsonObject booking = f.app.server.last("POST", "/appointments/book")->json.toObject();
        QCOMPARE(booking.value("patient_id"), QJsonValue(41));
        // QJsonValue() is null, which marks the row where the key must be left out.
        if (doctor.isNull())
            QVERIFY(!booking.contains("doctor_id"));
        else
            QCOMPARE(booking.value("doctor_id"), doctor);
        // The opened consultation's visit is approved on the server with the booked id, 61.
        QCOMPARE(f.app.server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(61));
    }

    // The server's refusal message is added to the screen's own sentence. The profile stays on top
    // and nothing is approved.
    void consultNowSaysWhyNoVisitWasBooked()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("doctor")));
        f.serveHistory({});
        f.app.server.on("POST", "/appointments/book",
                        TestServer::json(QJsonObject{{"status", "error"}, {"message", "Branch closed today"}}, 422));
        auto *page = f.openProfile(samplePatient());
        page->scrollArea()->ensureWidgetVisible(page->consultButton());
        click(page->consultButton());
        QTRY_VERIFY(!page->consultButton()->isBusy());
        QTRY_VERIFY(f.app.snackTexts.join('|').contains(QStringLiteral("Could not start the consultation. Branch closed today")));
        QCOMPARE(f.app.top(), page);
        QCOMPARE(f.app.server.count("POST", "/queue/approve"), 0);
    }

    // ---- the directory ----

    void cleaning_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("server");
        QTest::newRow("punctuation and blanks") << " Ra-j! " << "raj" << "Raj";
        QTest::newRow("apostrophe") << "o'brien" << "obrien" << "obrien";
        QTest::newRow("only punctuation") << "?!-" << "" << "";
        QTest::newRow("UHID with slashes") << "UH/24-0041" << "uh240041" << "UH240041";
        QTest::newRow("mobile") << "98765 43210" << "98765 43210" << "98765 43210";
        QTest::newRow("accents") << "José" << "jos" << "Jos";
        QTest::newRow("non-Latin only") << "राम" << "" << "";
        QTest::newRow("underscore kept") << "a_b" << "a_b" << "a_b";
    }

    void cleaning()
    {
        QFETCH(QString, query);
        QFETCH(QString, normalised);
        QFETCH(QString, server);
        QCOMPARE(PatientsLogic::normaliseQuery(query), normalised);
        QCOMPARE(Format::cleanSearchQuery(query), server);
    }

    // Every patient's id is its name, so only name matching can decide the result.
    void directoryMatching()
    {
        auto named = [](const QString &n) {
            auto p = samplePatient();
            p->id = n;
            p->name = n;
            return p;
        };
        const QList<PatientPtr> all{named("Rajesh Kumar"), named("Suraj"), named("O'Brien"), named("José Luis"), named("Anita")};
        auto names = [&](const QString &q) {
            QStringList out;
            for (const auto &p : PatientsLogic::matches(all, q))
                out << p->name;
            return out;
        };
        // " Ra-j! " normalises to "raj", found inside both the first and the second name.
        QCOMPARE(names(" Ra-j! "), QStringList({"Rajesh Kumar", "Suraj"}));
        QCOMPARE(names("obrien"), QStringList({"O'Brien"}));
        QCOMPARE(names("o'brien"), QStringList({"O'Brien"}));
        // Each word of the query is matched on its own, and the accented letter is dropped on both
        // sides, so "jos l" finds the accented name.
        QCOMPARE(names("jos l"), QStringList({"José Luis"}));
        // A query that normalises to nothing matches everyone.
        QCOMPARE(names("!!").size(), all.size());
        QCOMPARE(names("U-41"), QStringList()); // UHIDs are not searched
    }

    // Pages hold 20 rows. A requested page past the end drops to the last page, and zero matches
    // still count as page 1 of 1. The page count is capped at 9999, so 200000 matches, which would
    // need 10000 pages, show page 9999 as rows 199961–199980.
    void pager_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("showing");
        QTest::newRow("1 of 12") << 240 << 1 << 1 << 12 << 20 << "1 2 ... 12" << "Showing 1–20 of 240 patients";
        QTest::newRow("5 of 12") << 240 << 5 << 5 << 12 << 20 << "1 ... 4 5 6 ... 12" << "Showing 81–100 of 240 patients";
        QTest::newRow("4 of 5") << 100 << 4 << 4 << 5 << 20 << "1 ... 3 4 5" << "Showing 61–80 of 100 patients";
        QTest::newRow("3 of 5") << 100 << 3 << 3 << 5 << 20 << "1 2 3 4 5" << "Showing 41–60 of 100 patients";
        QTest::newRow("exactly 20") << 20 << 1 << 1 << 1 << 20 << "1" << "Showing 1–20 of 20 patients";
        QTest::newRow("21, page 2") << 21 << 2 << 2 << 2 << 1 << "1 2" << "Showing 21–21 of 21 patients";
        QTest::newRow("shrunk under page 3") << 30 << 3 << 2 << 2 << 10 << "1 2" << "Showing 21–30 of 30 patients";
        QTest::newRow("none") << 0 << 4 << 1 << 1 << 0 << "1" << "No records found matching search";
        QTest::newRow("beyond 9999 pages") << 200000 << 9999 << 9999 << 9999 << 20 << "1 ... 9998 9999"
                                           << "Showing 199961–199980 of 200000 patients";
    }

    void pager()
    {
        QFETCH(int, matches);
        QFETCH(int, wanted);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(int, rows);
        QFETCH(QString, buttons);
        QFETCH(QString, showing);
        const PatientsLogic::Page pg = PatientsLogic::pageFor(matches, wanted);
        QCOMPARE(pg.page, page);
        QCOMPARE(pg.pages, pages);
        QCOMPARE(pg.rows, rows);
        QStringList b;
        // nearNumbers returns 0 for each gap, shown here as "...".
        for (int n : Kit::Pager::nearNumbers(pg.page, pg.pages))
            b << (n ? QString::number(n) : QStringLiteral("..."));
        QCOMPARE(b.join(' '), buttons);
        QCOMPARE(PatientsLogic::showingText(pg), showing);
    }

    // 45 patients make three pages of 20, 20 and 5.
    void directoryPagesSearchesAndGreets()
    {
        Fixture f;
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        f.app.serveRefresh(patients(45));
        f.app.refresh();
        auto *page = qobject_cast<PatientsListScreen *>(f.app.open(Route::PatientsList));
        QVERIFY(page);
        QCOMPARE(page->registeredChip()->text(), QStringLiteral("45 Registered"));
        QCOMPARE(page->showingLine()->text(), QStringLiteral("Showing 1–20 of 45 patients"));
        QVERIFY(page->pageBar()->isVisible());
        QCOMPARE(page->pageLabel()->text(), QStringLiteral("Page 1 of 3 (20 items)"));
        QVERIFY(!page->prevButton()->isEnabled());
        // Age and gender, then the mobile beside its phone icon, whole at both widths.
        QCOMPARE(page->patientList()->model()->index(0, 0).data(Kit::RowModelBase::CardRole).value<Kit::CardFace>().info.value(2).icon,
                 QStringLiteral("phone"));
        for (QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            f.app.window()->resize(size);
            QTRY_VERIFY(page->patientList()->width() <= size.width() - 32);
            QTRY_COMPARE(page->patientList()->cardTexts(0), (QStringList{"Patient 001", "40 Y / Male", "\u2022", "+91 9800000001"}));
        }
        shotsAtBothWidths(f.app, QStringLiteral("patients-directory"));

        click(page->pageButton(3));
        QCOMPARE(page->page().page, 3);
        QCOMPARE(page->pageRows().size(), 5);
        QCOMPARE(page->pageRows().first()->name, QStringLiteral("Patient 041"));
        QVERIFY(!page->nextButton()->isEnabled());

        // A refresh that shrinks the list under page 3 moves to page 2.
        f.app.serveRefresh(patients(30));
        f.app.refresh();
        QCOMPARE(page->page().page, 2);
        QCOMPARE(page->pageLabel()->text(), QStringLiteral("Page 2 of 2 (10 items)"));
        QCOMPARE(page->registeredChip()->text(), QStringLiteral("30 Registered"));

        // Any new search text goes back to page 1; a single page has no bar.
        type(page->searchField(), QStringLiteral("Patient 01"));
        QCOMPARE(page->page().page, 1);
        QCOMPARE(page->pageRows().size(), 10);
        QVERIFY(!page->pageBar()->isVisible());
        QVERIFY(page->searchField()->clearButton());

        page->searchField()->clear();
        // UHIDs are not searched, so "U-7" finds no one; the registered count still shows the
        // whole list.
        type(page->searchField(), QStringLiteral("U-7"));
        QCOMPARE(page->pageRows().size(), 0);
        QCOMPARE(page->showingLine()->text(), QStringLiteral("No records found matching search"));
        QCOMPARE(page->patientList()->emptyState()->text(),
                 QStringLiteral("No records match \"U-7\". Try searching with a different UHID or mobile number."));
        QCOMPARE(page->registeredChip()->text(), QStringLiteral("30 Registered"));
        shotsAtBothWidths(f.app, QStringLiteral("patients-directory-empty"));
        click(page->searchField()->clearButton());
        QCOMPARE(page->searchQuery(), QString());
        QCOMPARE(page->pageRows().size(), 20);
        // The clear button exists only while there is text in the field.
        QVERIFY(!page->searchField()->clearButton());

        // The WhatsApp action on row 1 opens the second patient's chat and leaves the directory on
        // top.
        clickAction(page->patientList(), 1, QStringLiteral("whatsapp"));
        QCOMPARE(f.launcher->urls.value(0),
                 QStringLiteral("https://wa.me/919800000002?text=Hello%20Patient%20002%2C%20greeting%20from%20Halvenor%20Clinic!"));
        QCOMPARE(f.app.top(), page);

        f.serveHistory({});
        clickRow(page->patientList(), 2);
        auto *profile = f.app.topAs<PatientProfileScreen>();
        QVERIFY(profile);
        // Row 2 opens the third patient's profile, the same object the clinic holds.
        QCOMPARE(profile->patient(), f.app.clinic()->patients().at(2));
        f.app.nav()->pop();
        QCoreApplication::processEvents();
        clickAction(page->patientList(), 0, QStringLiteral("profile"));
        QVERIFY(f.app.topAs<PatientProfileScreen>());
    }

    // ---- the history search ----

    void historySearch()
    {
        Fixture f;
        auto *page = qobject_cast<PatientHistoryScreen *>(f.app.open(Route::PatientHistory));
        QVERIFY(page);
        QVERIFY(!page->hasSearched());
        QVERIFY(!page->resultList()->isVisible());
        QVERIFY(!textShown(page, PatientHistoryScreen::noMatchText));
        shotsAtBothWidths(f.app, QStringLiteral("patient-history-start"));

        // Blanks and punctuation only: nothing is asked.
        type(page->searchField(), QStringLiteral("  ?!- "));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        click(page->searchButton());
        QCOMPARE(f.app.server.count("GET", "/patients"), 0);
        QVERIFY(!page->hasSearched());

        const QJsonObject tara = Json::patient("5", "Tara Devi", "+919812345678");
        // The handler matches only the cleaned UHID, so a result proves the slashes and dash were
        // removed before sending. The 150 ms delay leaves the spinner visible.
        f.app.server.on("GET", "/patients", [tara](const TestServer::Request &r) {
            TestServer::Reply reply = Json::ok("patients", r.query.queryItemValue("search") == "UH240041" ? QJsonArray{tara} : QJsonArray{});
            reply.delayMs = 150;
            return reply;
        });
        page->searchField()->clear();
        type(page->searchField(), QStringLiteral("UH/24-0041"));
        click(page->searchButton());
        QVERIFY(page->isSearching());
        QVERIFY(find<QWidget>(page, "sectionSpinner")->isVisible());
        QTRY_VERIFY(!page->isSearching());
        QCOMPARE(f.app.server.last("GET", "/patients")->query.queryItemValue("search"), QStringLiteral("UH240041"));
        // The field keeps what was typed; only the request carries the cleaned form.
        QCOMPARE(page->searchField()->text(), QStringLiteral("UH/24-0041"));
        QCOMPARE(page->results().size(), 1);
        shotsAtBothWidths(f.app, QStringLiteral("patient-history-results"));

        clickRow(page->resultList(), 0);
        auto *profile = f.app.topAs<PatientProfileScreen>();
        QVERIFY(profile);
        QCOMPARE(profile->patient()->name, QStringLiteral("Tara Devi"));
        // A mobile that already has +91 still gets the prefix added once more.
        QCOMPARE(profile->detailValue("Mobile Number")->text(), QStringLiteral("+91 +919812345678"));
        f.app.nav()->pop();
        QCoreApplication::processEvents();
        // The results outlive the trip to the profile and back.
        QCOMPARE(page->results().size(), 1);

        page->searchField()->clear();
        type(page->searchField(), QStringLiteral("nobody"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!page->isSearching());
        QCOMPARE(page->results().size(), 0);
        QCOMPARE(page->resultList()->emptyState()->title(), PatientHistoryScreen::noMatchText);
        QVERIFY(page->resultList()->emptyState()->isVisible());
    }

    // The handler returns the query back as the patient's name, so the name shown tells which
    // answer was applied.
    void staleSearchAnswerIsDropped()
    {
        Fixture f;
        auto *page = qobject_cast<PatientHistoryScreen *>(f.app.open(Route::PatientHistory));
        f.app.server.on("GET", "/patients", [](const TestServer::Request &r) {
            const QString q = r.query.queryItemValue("search");
            TestServer::Reply reply = Json::ok("patients", QJsonArray{Json::patient("1", q, "9800000001")});
            reply.delayMs = q == "slow" ? 700 : 50;
            return reply;
        });
        type(page->searchField(), QStringLiteral("slow"));
        // The coroutine is kept so its late answer can be awaited after the quick one.
        auto slow = page->performSearch();
        QTRY_COMPARE(f.app.server.count("GET", "/patients"), 1);
        page->searchField()->clear();
        type(page->searchField(), QStringLiteral("quick"));
        click(page->searchButton());
        QTRY_VERIFY(!page->isSearching());
        QCOMPARE(page->results().value(0)->name, QStringLiteral("quick"));
        QCoro::waitFor(std::move(slow));
        // The slow answer lands last and changes nothing.
        QCOMPARE(page->results().value(0)->name, QStringLiteral("quick"));
        QVERIFY(!page->isSearching());
        QCOMPARE(f.app.server.count("GET", "/patients"), 2);
    }

    // A failed search shows the failure state, not the empty state; its action button runs the
    // search again against the new reply.
    void failedSearchIsAFailure()
    {
        Fixture f;
        auto *page = qobject_cast<PatientHistoryScreen *>(f.app.open(Route::PatientHistory));
        f.app.server.on("GET", "/patients", TestServer::json(QJsonObject{{"status", "error"}}, 500));
        type(page->searchField(), QStringLiteral("Tara"));
        click(page->searchButton());
        QTRY_VERIFY(page->resultList()->isFailed());
        QVERIFY(!page->resultList()->emptyState()->isVisible());
        f.app.shot(QStringLiteral("patient-history-failed"));
        f.app.server.on("GET", "/patients", Json::ok("patients", QJsonArray{Json::patient("5", "Tara Devi", "9812345678")}));
        click(page->resultList()->failedState()->actionButton());
        QTRY_COMPARE(page->results().size(), 1);
        QVERIFY(!page->resultList()->isFailed());
    }

    // ---- the front desk: today's appointments ----

    void dayFilterAndDateTexts()
    {
        // The day runs from 00:00:00 to 23:59:59 inclusive. An invalid date is on no day.
        const QDateTime day = at(2026, 3, 5, 14, 30);
        QVERIFY(!FrontDesk::onDay(at(2026, 3, 4, 23, 59, 59), day));
        QVERIFY(FrontDesk::onDay(at(2026, 3, 5, 0, 0), day));
        QVERIFY(FrontDesk::onDay(at(2026, 3, 5, 23, 59, 59), day));
        QVERIFY(!FrontDesk::onDay(at(2026, 3, 6, 0, 0), day));
        QVERIFY(!FrontDesk::onDay(QDateTime(), day));
        // Each value's day in its own zone.
        QVERIFY(FrontDesk::onDay(QDateTime(QDate(2026, 3, 5), QTime(23, 30), QTimeZone::utc()), day));
        // The date box uses "dd-MM-yyyy"; the text form uses the day without padding and the full
        // month name.
        QCOMPARE(TodaysAppointmentsScreen::formatDateBox(at(2026, 3, 5, 9, 0)), QStringLiteral("05-03-2026"));
        QCOMPARE(TodaysAppointmentsScreen::formatDateText(at(2026, 3, 5, 9, 0)), QStringLiteral("5 March 2026"));
        QCOMPARE(TodaysAppointmentsScreen::formatDateText(at(2025, 12, 25, 9, 0)), QStringLiteral("25 December 2025"));
    }

    // Status words are matched without regard to case and grouped into four labels. An unknown
    // status is shown as it is, in the muted tone.
    void statusPillsAndTokens_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        QTest::newRow("Consulted") << "Consulted" << "Done" << int(Kit::Tone::Success);
        QTest::newRow("DONE") << "DONE" << "Done" << int(Kit::Tone::Success);
        QTest::newRow("approved") << "approved" << "Confirmed" << int(Kit::Tone::Info);
        QTest::newRow("confirmed") << "Confirmed" << "Confirmed" << int(Kit::Tone::Info);
        QTest::newRow("pending") << "pending" << "Waiting" << int(Kit::Tone::Warning);
        QTest::newRow("waiting") << "Waiting" << "Waiting" << int(Kit::Tone::Warning);
        QTest::newRow("No Show") << "No Show" << "No Show" << int(Kit::Tone::Error);
        QTest::newRow("completed") << "completed" << "completed" << int(Kit::Tone::Muted);
        QTest::newRow("empty") << "" << "" << int(Kit::Tone::Muted);
    }

    void statusPillsAndTokens()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(int, tone);
        const Kit::PillFace pill = FrontDesk::statusPill(status);
        QCOMPARE(pill.text, label);
        QCOMPARE(pill.color, Kit::toneColor(Kit::Tone(tone)));
        // A "#" is added only when the token does not already start with one.
        QCOMPARE(FrontDesk::tokenText("105"), QStringLiteral("#105"));
        QCOMPARE(FrontDesk::tokenText("#105"), QStringLiteral("#105"));
        QCOMPARE(FrontDesk::tokenText("A-7"), QStringLiteral("#A-7"));
    }

    void appointmentsOfTheDaySearchedAndOpened()
    {
        Fixture f;
        // The dates are built from the real clock, because the screen opens on today.
        const QDateTime now = QDateTime::currentDateTime();
        const QString today = now.date().toString("yyyy-MM-dd");
        const QString yesterday = now.date().addDays(-1).toString("yyyy-MM-dd");
        const QString tomorrow = now.date().addDays(1).toString("yyyy-MM-dd");
        auto booking = [](const QString &id, const QString &token, const QJsonObject &patient, const QString &when,
                          const QString &status, const QString &doctor = "Dr. Kiran Rao") {
            QJsonObject a = Json::appointment(id, token, patient, status);
            a.insert("appointmentTime", when);
            a.insert("doctorName", doctor);
            return a;
        };
        const QJsonObject tara = Json::patient("1", "Tara Devi", "9876500001");
        const QJsonObject ravi = Json::patient("2", "Ravi Kumar", "9876500002");
        const QJsonObject sunil = Json::patient("3", "Sunil Rao", "9876500003");
        // One booking just before today, one at 00:00 today and one on the following day test both
        // edges of the day.
        f.app.serveRefresh({tara, ravi, sunil},
                           {booking("11", "101", tara, yesterday + " 23:59:00", "consulted"),
                            booking("12", "#102", ravi, today + " 00:00:00", "pending", ""),
                            booking("13", "103", sunil, today + " 14:30:00", "approved"),
                            booking("14", "104", tara, today + " 16:05:00", "No Show"),
                            booking("15", "201", ravi, tomorrow + " 10:00:00", "pending")});
        QVERIFY(f.app.signIn(QStringLiteral("reception")));
        f.app.refresh();
        auto *page = qobject_cast<TodaysAppointmentsScreen *>(f.app.open(Route::TodaysAppointments));
        QVERIFY(page);
        auto ids = [&] {
            QStringList out;
            for (const AppointmentPtr &a : page->shownRows())
                out << a->id;
            return out;
        };
        // Only the three bookings dated today are shown.
        QCOMPARE(ids(), QStringList({"12", "13", "14"}));
        QCOMPARE(page->countChip()->face().text, QStringLiteral("3 Bookings"));
        QVERIFY(page->viewingLine()->text().startsWith("Viewing appointments for: " + TodaysAppointmentsScreen::formatDateText(now)));
        QCOMPARE(page->dateBox()->shownText(), TodaysAppointmentsScreen::formatDateBox(now));
        Kit::RowModelBase *m = page->table()->model();
        // A token that already has "#" is not given a second one; an empty doctor name is shown as
        // "Dr. Not Assigned".
        QCOMPARE(m->index(0, 0).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().text, QStringLiteral("#102"));
        QCOMPARE(m->index(1, 0).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().text, QStringLiteral("#103"));
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Dr. Not Assigned"));
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("02:30 PM"));
        QCOMPARE(m->index(2, 5).data().toString(), QStringLiteral("No Show"));
        // The name over the mobile number with its phone icon.
        QCOMPARE(m->index(0, 2).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().lines.value(0).icon, QStringLiteral("phone"));
        QCOMPARE(page->table()->cellLines(0, 2), (QStringList{"Ravi Kumar", "9876500002"}));
        shotsAtBothWidths(f.app, QStringLiteral("appointments"));
        // Narrow, the table keeps its width and scrolls sideways.
        f.app.window()->resize(420, 800);
        settle();
        // At 420 px the table keeps its columns and can be scrolled sideways.
        QVERIFY(page->table()->view()->horizontalScrollBar()->maximum() > 0);
        f.app.window()->resize(1280, 800);
        settle();

        // The count follows the search: name, UHID, token (any case) and mobile.
        type(page->searchField(), QStringLiteral("RAVI"));
        QCOMPARE(ids(), QStringList({"12"}));
        // The chip uses the same word for a single booking, "1 Bookings".
        QCOMPARE(page->countChip()->face().text, QStringLiteral("1 Bookings"));
        // Search covers the UHID, the token with or without "#", and part of a mobile number. A
        // query of only blanks shows every row.
        for (const auto &[query, expected] : {std::pair{"u-3", QStringList{"13"}}, {"#10", QStringList{"12"}},
                                              {"500003", QStringList{"13"}}, {"  ", QStringList{"12", "13", "14"}},
                                              {"nobody", QStringList{}}}) {
            page->setSearch(QString::fromUtf8(query));
            QCOMPARE(ids(), expected);
        }
        QVERIFY(textShown(page, "No appointments booked for this date."));
        page->setSearch({});

        // Another day shows the queue's bookings of that day; the same instant changes nothing.
        page->setSelectedValue(QDateTime(now.date().addDays(-1), QTime(0, 0)));
        QCOMPARE(ids(), QStringList({"11"}));
        QCOMPARE(page->dateBox()->shownText(), TodaysAppointmentsScreen::formatDateBox(now.addDays(-1)));
        const QDateTime picked = page->selectedDate();
        page->setSelectedValue(picked);
        QCOMPARE(page->selectedDate(), picked);
        click(find(page, "todayButton"));
        QCOMPARE(ids(), QStringList({"12", "13", "14"}));

        // WhatsApp opens the patient's chat with the reminder and says so.
        clickAction(page->table(), 1, QStringLiteral("whatsapp"));
        QCOMPARE(f.launcher->urls.size(), 1);
        QVERIFY(f.launcher->urls.first().startsWith("https://wa.me/919876500003?text=Hello%20Sunil%20Rao%2C"));
        QCOMPARE(f.app.snackTexts.last(), QStringLiteral("Opening WhatsApp to remind Sunil Rao (9876500003)"));

        // Reception: a row opens the profile; a doctor: the consultation.
        f.serveHistory({});
        // For reception, clicking a row opens the patient's profile.
        clickRow(page->table(), 1);
        auto *profile = f.app.topAs<PatientProfileScreen>();
        QVERIFY(profile);
        QCOMPARE(profile->patient()->name, QStringLiteral("Sunil Rao"));
        f.app.nav()->pop();
        settle();
    }

    // The booking is dated now, so it is on today's list; for a doctor, clicking the row opens the
    // consultation instead of the profile.
    void aDoctorsRowOpensTheConsultation()
    {
        Fixture f;
        QJsonObject a = Json::appointment("13", "103", Json::patient("3", "Sunil Rao", "9876500003"), "approved");
        a.insert("appointmentTime", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
        f.app.serveRefresh({}, {a});
        QVERIFY(f.app.signIn(QStringLiteral("doctor")));
        f.app.refresh();
        auto *page = qobject_cast<TodaysAppointmentsScreen *>(f.app.open(Route::TodaysAppointments));
        QVERIFY(page);
        QCOMPARE(page->shownRows().size(), 1);
        clickRow(page->table(), 0);
        auto *consultation = f.app.topAs<ConsultationScreen>();
        QVERIFY(consultation);
    }

    // ---- the front desk: outstanding dues ----

    void duesListAndAmounts_data()
    {
        // An amount of -1 marks input that must be refused with an error message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("amount"); // -1: refused
        QTest::newRow("whole due") << "1250.0" << 1250.0 << 1250.0;
        QTest::newRow("part") << " 500 " << 1250.0 << 500.0;
        QTest::newRow("grouped") << "1,000" << 1250.0 << 1000.0;
        QTest::newRow("paise") << "99.5" << 99.5 << 99.5;
        QTest::newRow("letters") << "abc" << 1250.0 << -1.0;
        QTest::newRow("empty") << "" << 1250.0 << -1.0;
        QTest::newRow("zero") << "0" << 1250.0 << -1.0;
        QTest::newRow("negative") << "-5" << 1250.0 << -1.0;
        QTest::newRow("nan") << "nan" << 1250.0 << -1.0;
        QTest::newRow("infinite") << "inf" << 1250.0 << -1.0;
        QTest::newRow("above due") << "1250.01" << 1250.0 << -1.0;
        // Money has two decimals: a finer amount is refused, not rounded and sent.
        QTest::newRow("a tenth of a paisa") << "0.001" << 1250.0 << -1.0;
        QTest::newRow("three decimals") << "12.505" << 1250.0 << -1.0;
        QTest::newRow("exponent") << "1e2" << 1250.0 << -1.0;
        QTest::newRow("two decimals") << "12.50" << 1250.0 << 12.5;
    }

    void duesListAndAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, due);
        QFETCH(double, amount);
        // Amounts are trimmed and may use grouping commas. They must be above zero, finite, no
        // more than the due, and have at most two decimals, with no exponent form.
        const FrontDesk::Amount a = FrontDesk::parseAmount(typed, due);
        if (amount < 0) {
            QVERIFY(!a.value);
            QVERIFY(!a.error.isEmpty());
        } else {
            QCOMPARE(a.value.value_or(-1), amount);
        }
        auto owing = [](double d) {
            auto p = samplePatient();
            p->duesAmount = d;
            return p;
        };
        // Only positive, finite dues are listed: 300 and 0.01, which total 300.01.
        const QList<PatientPtr> listed = FrontDesk::withDues({owing(0), owing(-5), owing(qQNaN()), owing(300), owing(0.01)});
        QCOMPARE(listed.size(), 2);
        QCOMPARE(FrontDesk::totalDues(listed), 300.01);
        auto p = samplePatient();
        p->name = QStringLiteral("Tara Devi");
        p->duesAmount = 1234.5;
        // The reminder shows the due with two decimals, e.g. 1234.5 as ₹1234.50.
        QCOMPARE(FrontDesk::duesReminder(*p), QStringLiteral("Hello Tara Devi, this is a reminder regarding your outstanding "
                                                             "due of ₹1234.50 at Velmora Homeopathy."));
    }

    // The server keeps its own dues list. A collection lowers the matching patient's due but not
    // below zero, so the next read shows the new balance.
    void duesCollectedAgainstTheServer()
    {
        Fixture f;
        auto held = std::make_shared<QJsonArray>(QJsonArray{Json::patient("1", "Tara Devi", "9876500001", 1250),
                                                            Json::patient("2", "Ravi Kumar", "9876500002", 0),
                                                            Json::patient("3", "Sunil Rao", "9876500003", 300),
                                                            Json::patient("4", "Meera Shah", "9876500004", -20)});
        auto lock = std::make_shared<QMutex>();
        f.app.server.on("GET", "/patients", [held, lock](const TestServer::Request &) {
            QMutexLocker l(lock.get());
            return Json::ok("patients", *held);
        });
        // While refuse is set the handler answers with an error status and message, and changes
        // nothing.
        auto refuse = std::make_shared<std::atomic_bool>(false);
        f.app.server.on("POST", "/dues/collect", [held, lock, refuse](const TestServer::Request &r) {
            if (*refuse)
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "Collection is closed for today."}});
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            QMutexLocker l(lock.get());
            for (qsizetype i = 0; i < held->size(); ++i) {
                QJsonObject p = held->at(i).toObject();
                if (p.value("id") == body.value("patient_id")) {
                    p.insert("duesAmount", std::max(0.0, p.value("duesAmount").toDouble() - body.value("amount").toDouble()));
                    held->replace(i, p);
                }
            }
            return TestServer::json(QJsonObject{{"status", "success"}, {"whatsapp_sent", true}});
        });
        QVERIFY(f.app.signIn(QStringLiteral("pharmacy")));
        f.app.refresh();
        auto *page = qobject_cast<OutstandingDuesScreen *>(f.app.open(Route::OutstandingDues));
        QVERIFY(page);
        auto names = [&] {
            QStringList out;
            for (const PatientPtr &p : page->shownRows())
                out << p->name;
            return out;
        };
        // Zero and negative dues are left out; 1250 plus 300 gives the total of ₹1550.00, and the
        // first row starts selected.
        QCOMPARE(names(), QStringList({"Tara Devi", "Sunil Rao"}));
        QCOMPARE(page->totalLabel()->text(), QStringLiteral("₹1550.00"));
        QCOMPARE(page->selectedPatient()->name, QStringLiteral("Tara Devi"));
        QCOMPARE(page->table()->model()->index(0, 3).data().toString(), QStringLiteral("₹1250.00"));
        QVERIFY(page->collectionsTable()->emptyState()->isVisible());
        shotsAtBothWidths(f.app, QStringLiteral("dues"));
        f.app.window()->resize(420, 800);
        settle();
        // The search sits beside the title only in the wide layout.
        QVERIFY(!page->searchBesideTitle());
        f.app.window()->resize(1280, 800);
        settle();
        QVERIFY(page->searchBesideTitle());

        // The total is the whole list's, whatever the search shows.
        type(page->searchField(), QStringLiteral("SUNIL"));
        QCOMPARE(names(), QStringList({"Sunil Rao"}));
        QCOMPARE(page->totalLabel()->text(), QStringLiteral("₹1550.00"));
        // Part of a mobile number finds the first patient.
        page->setSearch(QStringLiteral("500001"));
        QCOMPARE(names(), QStringList({"Tara Devi"}));
        page->setSearch(QStringLiteral("nobody"));
        QVERIFY(textShown(page, "No Outstanding Dues!"));
        click(page->searchField()->clearButton());
        QCOMPARE(names().size(), 2);

        // Reminder and call links.
        clickAction(page->table(), 1, QStringLiteral("whatsapp"));
        clickAction(page->table(), 1, QStringLiteral("call"));
        QCOMPARE(f.launcher->urls,
                 QStringList({"https://wa.me/919876500003?text=Hello%20Sunil%20Rao%2C%20this%20is%20a%20reminder%20regarding%20"
                              "your%20outstanding%20due%20of%20%E2%82%B9300.00%20at%20Velmora%20Homeopathy.",
                              "tel:9876500003"}));

        // The sheet follows its handle down: a short pull puts it back, a long one closes it
        // with nothing recorded.
        clickAction(page->table(), 0, QStringLiteral("collect"));
        auto *sheet = qobject_cast<CollectDuesSheet *>(f.app.overlays()->topContent());
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->geometry().bottom(), sheet->parentWidget()->height() - 1);
        const int sheetTop = sheet->y();
        // A pull of a sixth of the sheet's height lets it spring back to where it was; a pull of
        // half its height closes it.
        dragSheetHandle(sheet, sheetTop + sheet->height() / 6);
        QCOMPARE(f.app.overlays()->topContent(), sheet);
        QCOMPARE(sheet->y(), sheetTop);
        dragSheetHandle(sheet, sheetTop + sheet->height() / 2);
        QTRY_COMPARE(f.app.overlays()->count(), 0);
        QCOMPARE(f.app.server.count("POST", "/dues/collect"), 0);

        // Refused amounts keep the sheet open and send nothing.
        clickAction(page->table(), 0, QStringLiteral("collect"));
        sheet = qobject_cast<CollectDuesSheet *>(f.app.overlays()->topContent());
        QVERIFY(sheet);
        // The field starts filled with the whole due, and the mode with "Cash".
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("1250.0"));
        QCOMPARE(find<QLabel>(sheet, "outstandingValue")->text(), QStringLiteral("₹ 1250.0"));
        QCOMPARE(sheet->payMode(), QStringLiteral("Cash"));
        f.app.shot(QStringLiteral("dues-collect-1280x800"));
        // A narrow window: the sheet keeps its button's words whole.
        FitCheck::resizeTo(f.app.window(), QSize(420, 800));
        QCOMPARE(f.app.window()->width(), 420);
        QVERIFY2(!sheet->recordButton()->isCut(), qPrintable(QString::number(sheet->recordButton()->width())));
        f.app.shot(QStringLiteral("dues-collect-420x800"));
        FitCheck::resizeTo(f.app.window(), QSize(1280, 800));
        // Each bad amount, including 1300, which is above the due, must show an error and send
        // nothing.
        for (const char *bad : {"abc", "", "0", "-5", "nan", "1300"}) {
            sheet->amountField()->clearError();
            sheet->amountField()->setText(QString::fromUtf8(bad));
            click(sheet->recordButton());
            QVERIFY(sheet->amountField()->hasError());
        }
        QCOMPARE(f.app.server.count("POST", "/dues/collect"), 0);

        // A refusal is said in the sheet, and the due comes back.
        *refuse = true;
        sheet->amountField()->setText(QStringLiteral("1,000"));
        click(sheet->modeChips()->chip(QStringLiteral("UPI / QR")));
        QCOMPARE(sheet->payMode(), QStringLiteral("UPI / QR"));
        // Read before the refused attempt, so the test can show that a refusal adds nothing to the
        // day's online takings.
        const double online = f.app.clinic()->onlineCollection();
        click(sheet->recordButton());
        QVERIFY(waitUntil([&] { return sheet->failureLine()->isVisible(); }));
        QCOMPARE(sheet->failureLine()->text(), QStringLiteral("Collection is closed for today."));
        QVERIFY(waitUntil([&] { return !sheet->recordButton()->isBusy(); }));
        QCOMPARE(f.app.overlays()->topContent(), sheet);
        // The due stays 1250 and the sheet stays open with the server's message.
        QCOMPARE(page->shownRows().first()->duesAmount, 1250.0);
        QCOMPARE(f.app.clinic()->onlineCollection(), online);
        QVERIFY(!f.app.snackTexts.contains(OutstandingDuesScreen::collectedText));

        // Accepted: the sheet closes, the list, the total and the day's takings change.
        *refuse = false;
        click(sheet->recordButton());
        QVERIFY(waitUntil([&] { return f.app.snackTexts.contains(OutstandingDuesScreen::collectedText); }));
        QVERIFY(waitUntil([&] { return f.app.overlays()->count() == 0; }));
        const auto body = f.app.server.last("POST", "/dues/collect")->json.toObject();
        QCOMPARE(body.value("amount").toDouble(), 1000.0);
        QCOMPARE(body.value("payment_mode").toString(), QStringLiteral("UPI / QR"));
        // The UPI collection raises the online takings by exactly the amount collected.
        QCOMPARE(f.app.clinic()->onlineCollection(), online + 1000);
        QVERIFY(waitUntil([&] { return page->totalLabel()->text() == QStringLiteral("₹550.00"); }));
        // 1250 − 1000 leaves 250 on the row, which stays selected.
        QCOMPARE(page->shownRows().first()->duesAmount, 250.0);
        QCOMPARE(page->selectedPatient(), page->shownRows().first());

        // The whole due removes the row.
        clickAction(page->table(), 1, QStringLiteral("collect"));
        sheet = qobject_cast<CollectDuesSheet *>(f.app.overlays()->topContent());
        QVERIFY(sheet);
        // The amount field starts at the whole due of 300, so recording it clears the row and the
        // total drops to ₹250.00.
        click(sheet->recordButton());
        QVERIFY(waitUntil([&] { return names() == QStringList({"Tara Devi"}); }));
        QVERIFY(waitUntil([&] { return page->totalLabel()->text() == QStringLiteral("₹250.00"); }));

        // Breakdown opens the profile.
        f.serveHistory({});
        // Breakdown opens the patient's profile; its history is served empty so the profile can
        // load.
        clickAction(page->table(), 0, QStringLiteral("breakdown"));
        QVERIFY(f.app.topAs<PatientProfileScreen>());
    }

};

// QTEST_MAIN builds the application and runs each private slot as a test, including the
// data-driven ones. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PatientsTest)
#include "test_patients.moc"
