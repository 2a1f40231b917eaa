// One clinic day across the roles, through the real screens against one running demo
// server: reception registers and books, the doctor consults, the pharmacy dispenses and
// closes the day, the admin approves it and keeps the masters, and the prescription is saved
// as a PDF. Each step is its own test function, run in order over the same app and server,
// so a break between two screens fails with the step's name; each step checks what the next
// role will see before handing over.
#include "DevServerProcess.h"
#include "ScreenHarness.h"

#include "kit/Button.h"
#include "kit/Notice.h"
#include "kit/RowList.h"
#include "kit/SearchField.h"
#include "platform/FilePicker.h"
#include "providers/ClosingStore.h"
#include "providers/PharmacyReportStore.h"
#include "providers/ReportStores.h"
#include "services/ApiService.h"
#include "theme/AppTheme.h"
#include "toolkit/SnackBarHost.h"
#include "screens/admin/ManageBranchesScreen.h"
#include "screens/admin/ManageStaffScreen.h"
#include "screens/admin/ManageSymptomsScreen.h"
#include "screens/admin/MasterDialog.h"
#include "screens/closing/DailyClosingReportsScreen.h"
#include "screens/closing/DailyClosingScreen.h"
#include "screens/courier/CourierDialogs.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "screens/consultation/ConsultationScreen.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "screens/consultation/PatientPastSections.h"
#include "screens/consultation/PrescriptionWorkspace.h"
#include "screens/home/DoctorDashboardView.h"
#include "screens/patients/PatientHistoryScreen.h"
#include "screens/patients/PatientProfileScreen.h"
#include "screens/patients/VisitHistoryViews.h"
#include "screens/home/ReceptionDashboard.h"
#include "screens/home/ReceptionQueue.h"
#include "screens/pharmacy/DispensedTodayScreen.h"
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"
#include "screens/pharmacy/PharmacyOrdersScreen.h"
#include "screens/reception/CollectDuesSheet.h"
#include "screens/prescriptions/PrescriptionViewScreen.h"
#include "screens/reception/OutstandingDuesScreen.h"
#include "screens/reports/AdvancedReportsScreen.h"
#include "screens/reports/MyPrescriptionsScreen.h"
#include "kit/FormField.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// Longer than any local reply on a loaded machine: the walk waits on what the screens show.
constexpr int patience = 20000;

const QString newMobile = QStringLiteral("9000077001");
const QString newName = QStringLiteral("Ishaan Mehrotra");

// Stands in for the platform file picker: each pickFiles call hands back whatever `answer` holds
// at that moment and ignores its other arguments, so a step sets `answer` before it presses upload
// and clears it afterwards.
class ChosenFilePicker : public FilePicker
{
public:
    // The callback runs inside pickFiles itself, so the screen gets the chosen paths before
    // pickFiles returns; with an empty `answer` it gets an empty list.
    void pickFiles(QWidget *, const QString &, const QString &, bool, Done done) override { done(answer); }
    QStringList answer;
};

// Reads a saved PDF back as text through the pdftotext tool, writing to standard output ("-"),
// with every whitespace run collapsed to one space so that phrases split across layout lines still
// match.
QString pdfText(const QString &path)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // If pdftotext cannot start or runs past 30 seconds, the result is empty, so the caller's
    // contains checks fail and print the empty text.
    if (!proc.waitForFinished(30000))
        return {};
    // pdftotext breaks lines where the layout wraps them.
    return QString::fromUtf8(proc.readAllStandardOutput()).simplified();
}

// The face a card-style list draws for a row, read from column 0; a row with no card data gives a
// default face with no lines or actions.
Kit::CardFace cardAt(Kit::RowList *list, int row)
{
    return list->model()->index(row, 0).data(Kit::RowModelBase::CardRole).value<Kit::CardFace>();
}

// The row whose card or cells show the text, or -1.
int rowShowing(Kit::RowList *list, const QString &text)
{
    // Card lines are checked before the plain cells, so one helper serves card lists and table
    // lists alike. The match is a substring match and the first row wins, so a text that also
    // appears inside an earlier row's text returns that earlier row.
    QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const Kit::CardFace face = cardAt(list, r);
        for (const auto &line : face.lines)
            if (line.text.contains(text))
                return r;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString().contains(text))
                return r;
    }
    return -1;
}

// All texts the harness counts as visible under the widget, one per line, so one contains check
// covers every label on a page.
QString visibleText(QWidget *root) { return Harness::visibleTexts(root).join(QLatin1Char('\n')); }

// Scrolls the widget into its page, then clicks it as a user would.
void press(QWidget *w)
{
    // A null widget fails the running test here, which reports which lookup came back empty.
    QVERIFY2(w, "nothing to press");
    // A reply landing meanwhile can grow the page and move the widget: scroll until it holds still.
    for (int tries = 0; tries < 10; ++tries) {
        // Events are flushed before and after the scroll, so replies that resize the page take
        // effect before the position is measured.
        QCoreApplication::processEvents();
        // Every enclosing scroll area is asked in turn, with a 20-pixel margin, because nested
        // areas each clip the widget.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                area->ensureWidgetVisible(w, 20, 20);
        QCoreApplication::processEvents();
        // The loop stops as soon as the centre of the widget's rectangle, mapped into window
        // coordinates, lies inside the window. After ten tries the click goes ahead anyway.
        if (w->window()->rect().contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()).center()))
            break;
    }
    Harness::click(w);
}

// When the dialog has a Kit::FormField of that object name with a line edit, that line edit, cast
// to T, is the answer; otherwise it is a direct child of type T with that name. A null dialog
// gives null.
template <typename T>
T *dialogField(QWidget *dialog, const QString &name)
{
    auto *f = dialog ? dialog->findChild<Kit::FormField *>(name) : nullptr;
    if (f && f->lineEdit())
        return qobject_cast<T *>(f->lineEdit());
    return dialog ? dialog->findChild<T *>(name) : nullptr;
}

// Selects an entry by its exact, case-sensitive text, as QComboBox::findText does by default, and
// fails the test naming the text when no entry has it.
void choose(QComboBox *box, const QString &text)
{
    QVERIFY(box);
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex only emits currentIndexChanged; activated is the signal for a user's choice,
    // so it is sent by hand for screens that react only to that.
    emit box->activated(i);
}

// A small 60 by 40 single-colour PNG encoded in memory, written to a file for the consultation's
// report upload.
QByteArray pngBytes()
{
    QImage image(QSize(60, 40), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and each step reads the fields the
// earlier steps filled and relies on the role signed in last, so a step run on its own stops at
// its first QVERIFY on those fields.
class ClinicDayTest : public QObject
{
    Q_OBJECT

    DevServer demo;
    // Made in initTestCase and destroyed in cleanupTestCase before the server is stopped.
    std::unique_ptr<ScreenHarness> app;
    // Shared with the harness's plugin registry, so the test can change `answer` after registering
    // it.
    std::shared_ptr<ChosenFilePicker> picker;
    // Holds the report picture and is removed with the test object.
    QTemporaryDir files;
    // What one role leaves for the next.
    PatientPtr patient;
    // The token number of the new booking, set by the reception step.
    QString token;
    // Set when the pharmacy finds the doctor's order; used to select it and to find it in the
    // day's dispensing log.
    QString orderId;
    // Its prescriptionNumber ties the pharmacy's date-wise report and the doctor's archive and PDF
    // back to this walk.
    PrescriptionPtr order;
    // The branch the pharmacy's closing was submitted from, read before the admin signs in, and
    // reused by the advanced reports step.
    QString dayBranch;

    // Any signed-in user is signed out first. Login runs as a coroutine started by a lambda with
    // no captures that takes everything as parameters, so the coroutine frame holds its own copies
    // and pointers rather than references into a temporary lambda. The result is true only when
    // the coroutine finishes within `patience` and login reports success.
    bool signInAs(const QString &role)
    {
        if (app->clinic()->currentUser())
            app->shell()->signOut();
        bool done = false, ok = false;
        [](ClinicProvider *c, QString role, bool *d, bool *o) -> QCoro::Task<> {
            // The account name and the password are both built from the role string, so the roles
            // used here must match the demo server's accounts.
            const QString email = role + QStringLiteral("@sorvane.test");
            const QString password = QStringLiteral("demo-") + role;
            auto task = c->login(email, password, role);
            *o = co_await std::move(task);
            *d = true;
        }(app->clinic(), role, &done, &ok);
        const bool in = waitUntil([&] { return done; }, patience) && ok;
        if (!in)
            qWarning().noquote() << "signing in as" << role << "failed:" << app->clinic()->loginMessage().value_or(QStringLiteral("(no reply)"));
        return in;
    }

    // Looks at every snack bar shown since the app started, not only new ones, so a matching text
    // left from an earlier step already counts.
    bool snackShown(const QString &text) const
    {
        return waitUntil([&] {
            return std::any_of(app->snackTexts.begin(), app->snackTexts.end(), [&](const QString &t) { return t.contains(text); });
        }, patience);
    }

    // Fails the server's next answer to method+path: "500", "html" (a page in place of JSON)
    // or "drop" (the reply cut off).
    bool failNext(const QByteArray &method, const QString &path, const QString &kind, int times = 1)
    {
        QNetworkAccessManager net;
        QNetworkRequest req(QUrl(demo.base + QStringLiteral("/__faults")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QJsonObject body{{"method", QString::fromLatin1(method)}, {"path", path}, {"kind", kind}, {"times", times}};
        QNetworkReply *reply = net.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The spy runs a local event loop while waiting, so the test blocks without freezing the
        // app's other network traffic.
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The wait is skipped when the reply is already complete, because the spy would never see
        // a signal that has already fired.
        if (!reply->isFinished())
            done.wait(patience);
        const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        reply->deleteLater();
        return ok;
    }

    // The snack bars shown since `from`.
    QStringList snacksSince(qsizetype from) const { return app->snackTexts.mid(from); }
    bool anySince(qsizetype from, const QString &text) const
    {
        // Substring match against each newer text; the first hit is enough.
        const QStringList shown = snacksSince(from);
        return std::any_of(shown.begin(), shown.end(), [&](const QString &t) { return t.contains(text); });
    }

    void home()
    {
        // Events are flushed so the home page is built before the next lookup.
        app->shell()->goHome();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Only with --test-faults does the server take failNext's rules.
        QVERIFY2(demo.start({QStringLiteral("--test-faults")}), "the demo server did not start");
        // Snack bar display times are scaled by 0.001, so queued snack bars appear almost at once
        // and their texts are recorded without waiting.
        app = std::make_unique<ScreenHarness>(Harness::Options{.snackTimeScale = 0.001});
        picker = std::make_shared<ChosenFilePicker>();
        // Registered before any screen opens, so every later file pick goes through
        // ChosenFilePicker.
        app->plugins.registerPlugin(PluginNames::filePicker, picker);
        ApiService::setBaseUrl(demo.base);
    }

    void cleanupTestCase()
    {
        // The app goes first so no screen sends requests while the session and connections are
        // torn down.
        app.reset();
        ApiService::clearSession();
        // Cached keep-alive connections to the demo server are closed before it is asked to stop,
        // so stop can report a clean end.
        ApiService::network()->clearConnectionCache();
        QVERIFY2(demo.stop(), "the demo server did not end cleanly");
    }

    // ---- Reception ----

    void receptionRegistersAMissingPatientAndBooks()
    {
        QVERIFY(signInAs(QStringLiteral("reception")));
        auto *view = app->open(Route::Dashboard)->findChild<ReceptionDashboardView *>();
        QVERIFY(view);
        auto field = [&](const char *name) { return view->findChild<QLineEdit *>(QLatin1String(name)); };
        field("searchField")->setText(newMobile);
        press(view->findChild<QPushButton *>("searchButton"));
        // The search counts as done only when the view is no longer busy and reports that a search
        // happened, so a result left over from before the search does not count.
        QVERIFY(waitUntil([&] { return !view->isBusy() && view->hasSearched(); }, patience));
        // The mobile number must be new to the demo data; the register form then opens with the
        // searched number already in its mobile field.
        QVERIFY2(Harness::shown(view->findChild<QWidget *>("notFoundNotice")), "the search found a patient who is not there");
        QVERIFY(Harness::shown(view->findChild<QWidget *>("registerForm")));
        QCOMPARE(field("mobileField")->text(), newMobile);
        Harness::type(field("nameField"), newName);
        Harness::type(field("ageField"), QStringLiteral("34"));
        press(view->findChild<QPushButton *>("registerButton"));
        // The registration dialog asks for an OK.
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 1; }, patience));
        // Every button labelled exactly "OK" in the top overlay is clicked.
        for (QPushButton *b : app->overlays()->topContent()->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                Harness::click(b);
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 0; }, patience));
        // Registering also selects the new patient for booking, shown by this snack and by a
        // non-null selected patient id.
        QVERIFY(snackShown(newName + QStringLiteral(" selected for booking.")));
        QVERIFY(view->selectedPatientId());

        // The server fails the booking: said in plain words, the patient stays chosen.
        QVERIFY(failNext("POST", QStringLiteral("/appointments/book"), QStringLiteral("500")));
        qsizetype mark = app->snackTexts.size();
        press(view->findChild<QPushButton *>("bookButton"));
        QVERIFY(waitUntil([&] { return anySince(mark, QStringLiteral("Booking Failed")); }, patience));
        // On failure the joined list of newer snacks is printed to show what appeared in place of
        // the token.
        QVERIFY2(!anySince(mark, QStringLiteral("Token generated")), qPrintable(snacksSince(mark).join('|')));
        // The button has to be usable again, or the retry below could not be pressed.
        QVERIFY(waitUntil([&] { return view->findChild<QPushButton *>("bookButton")->isEnabled(); }, patience));
        // No token was made; the registration was kept, so when the desk has let go of the
        // patient the search finds them now.
        QVERIFY(!std::any_of(app->clinic()->appointments().begin(), app->clinic()->appointments().end(),
                             [](const AppointmentPtr &a) { return a->patient && a->patient->name == newName; }));
        // Both outcomes are accepted: the view may keep the patient selected after the failure, or
        // clear the selection. When it is cleared, a fresh search by mobile must now find the
        // registered patient and its first select button chooses them.
        if (!view->selectedPatientId()) {
            field("searchField")->setText(newMobile);
            press(view->findChild<QPushButton *>("searchButton"));
            QVERIFY(waitUntil([&] { return !view->isBusy() && !view->findChildren<QPushButton *>("selectButton").isEmpty(); }, patience));
            QVERIFY2(!Harness::shown(view->findChild<QWidget *>("notFoundNotice")), "the registered patient is not found");
            QVERIFY(visibleText(view).contains(newName));
            press(view->findChildren<QPushButton *>("selectButton").first());
            QVERIFY(view->selectedPatientId());
        }

        // New mark: the "Booking Failed" snack from before must not hide a missing success text.
        mark = app->snackTexts.size();
        press(view->findChild<QPushButton *>("bookButton"));
        QVERIFY(waitUntil([&] { return anySince(mark, QStringLiteral("Token generated for ") + newName); }, patience));

        // The live queue on the desk holds the new token.
        auto *queue = view->findChild<Kit::RowList *>("queueList");
        QVERIFY(queue);
        // The queue is filled from the server, so the row can show up later than the success
        // snack.
        QVERIFY2(waitUntil([&] { return rowShowing(queue, newName) >= 0; }, patience), "the booked token is not in the live queue");
        // The walk's patient and token come from the clinic's appointment list; if several
        // appointments carry the name, the last one wins.
        for (const AppointmentPtr &a : app->clinic()->appointments())
            if (a->patient && a->patient->name == newName) {
                patient = a->patient;
                token = a->tokenNumber;
            }
        QVERIFY(patient);
        QVERIFY(!token.isEmpty());
    }

    void receptionCollectsADue()
    {
        // Reception is still signed in from the previous step.
        auto *page = qobject_cast<OutstandingDuesScreen *>(app->open(Route::OutstandingDues));
        QVERIFY(page);
        QVERIFY2(waitUntil([&] { return !page->shownRows().isEmpty(); }, patience), "no dues to collect in the demo data");
        const PatientPtr owing = page->shownRows().first();
        const double due = owing->duesAmount;
        // More than 10 owed means collecting 10 is a part payment: the patient stays in the list
        // with due - 10, which the final check looks for, e.g. 250 owed leaves 240.
        QVERIFY(due > 10);
        // The collect action is a drawn area inside the row, so the click goes to the viewport at
        // that area's centre rather than to a widget.
        const QRect r = page->table()->actionRect(0, QStringLiteral("collect"));
        QVERIFY(r.isValid());
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, r.center());
        auto *sheet = qobject_cast<CollectDuesSheet *>(app->overlays()->topContent());
        QVERIFY(sheet);
        // Collects 10 of the due.
        sheet->amountField()->setText(QStringLiteral("10"));
        // A guarded pointer, because the sheet closes and is destroyed once the collection is
        // taken.
        QPointer<CollectDuesSheet> open(sheet);
        // Either the dues screen's own notice or the generic text shown when a read-back of the
        // records finds the write saved counts as collected.
        const auto collected = [&] {
            return std::any_of(app->snackTexts.begin(), app->snackTexts.end(), [](const QString &t) {
                return t.contains(OutstandingDuesScreen::collectedText) || t.contains(ApiText::checkedSaved);
            });
        };
        // On a busy machine the reply can come after the write's wait: the records read back
        // then say it was saved, which is as good for the walk; or that it was not, and the
        // sheet offers to send it again, as the user then does.
        for (int attempt = 0; attempt < 2 && !collected(); ++attempt) {
            press(sheet->recordButton());
            // `open` is checked before use, because the sheet may already be gone when the
            // collection notice arrives.
            QVERIFY(waitUntil([&] { return collected() || (open && open->failureLine()->isVisible()); }, patience));
            if (!collected()) {
                qWarning().noquote() << "the collection was not taken:" << open->failureLine()->text();
                // Only the read-back's "not saved" text is an accepted failure; any other failure
                // text fails the step.
                QCOMPARE(open->failureLine()->text(), ApiText::checkedNotSaved);
                // The record button must be enabled again before the second attempt presses it.
                QVERIFY(waitUntil([&] { return open->recordButton()->isEnabled(); }, patience));
            }
        }
        QVERIFY2(collected(), qPrintable(QStringLiteral("no collected notice; shown: ") + app->snackTexts.join(QStringLiteral(" | "))));
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 0; }, patience));
        // The row is found by patient id and compared within 0.01, so float rounding of amounts
        // such as 250.5 - 10 still matches 240.5.
        QVERIFY2(waitUntil([&] {
            for (const PatientPtr &p : page->shownRows())
                if (p->id == owing->id)
                    return qAbs(p->duesAmount - (due - 10)) < 0.01;
            return false;
        }, patience), "the dues list does not show what was collected");
        // Back to the home page before the doctor signs in.
        home();
    }

    // ---- Doctor ----

    void doctorApprovesCallsAndConsults()
    {
        // Without the reception step's patient there is nothing for the doctor to see.
        QVERIFY(patient);
        QVERIFY(signInAs(QStringLiteral("doctor")));
        auto *view = app->open(Route::Dashboard)->findChild<DoctorDashboardView *>();
        QVERIFY(view);
        Kit::RowList *list = view->queueList();
        QVERIFY2(waitUntil([&] { return rowShowing(list, newName) >= 0; }, patience), "the doctor does not see reception's token");
        int row = rowShowing(list, newName);
        // A fresh token first offers "Approve"; after approval its first action becomes "Consult".
        QCOMPARE(cardAt(list, row).actions.first().label, QStringLiteral("Approve"));
        // Actions are pressed by key, which is the lowercase form of the shown label.
        list->pressAction(row, QStringLiteral("approve"));
        QVERIFY(snackShown(QStringLiteral("Approved!")));
        // The row index is looked up again on each poll, because the list can reorder or reload
        // after approval.
        QVERIFY(waitUntil([&] { return rowShowing(list, newName) >= 0
                                        && cardAt(list, rowShowing(list, newName)).actions.first().label == QLatin1String("Consult"); },
                          patience));
        list->pressAction(rowShowing(list, newName), QStringLiteral("consult"));
        // The consultation screen is recognised by its object name before being cast.
        QVERIFY(waitUntil([&] { return app->top() && app->top()->objectName() == QLatin1String("ConsultationScreen"); }, patience));
        auto *page = qobject_cast<ConsultationScreen *>(app->top());
        QVERIFY(page);
        QVERIFY(visibleText(page).contains(newName));

        // The case record.
        Harness::type(Harness::find<QLineEdit>(page, "case_diagnosis"), QStringLiteral("Seasonal rhinitis"));
        Harness::type(Harness::find<QLineEdit>(page, "case_pulse"), QStringLiteral("76"));
        auto *entry = Harness::find<QLineEdit>(page, "symptomEntry");
        Harness::type(entry, QStringLiteral("sneezing"));
        // Return in the symptom field adds the typed symptom to the case.
        QTest::keyClick(entry, Qt::Key_Return);

        // Two medicines and a private remedy.
        auto addMedicine = [&](const QString &name, const QString &potency, const QString &days, const QString &price) {
            press(Harness::find(page, "addMedicine"));
            QWidget *dialog = app->overlays()->topContent();
            QVERIFY(dialog);
            for (const auto &[key, text] : {std::pair{"medicine_name", name}, {"medicine_potency", potency},
                                            {"medicine_days", days}, {"medicine_price", price}}) {
                auto *e = dialog->findChild<QLineEdit *>(QLatin1String(key));
                QVERIFY(e);
                e->clear();
                Harness::type(e, text);
            }
            Harness::click(Harness::find<QPushButton>(dialog, "dialogAdd"));
            QVERIFY(waitUntil([&] { return app->overlays()->count() == 0; }));
        };
        // Price 120 for 7 days and 80 for 5 days: the pharmacy step expects a total of 120 * 7 +
        // 80 * 5 = 840 + 400 = 1240.
        addMedicine(QStringLiteral("Allium Cepa"), QStringLiteral("30 CH"), QStringLiteral("7"), QStringLiteral("120"));
        addMedicine(QStringLiteral("Arsenicum Album"), QStringLiteral("200 CH"), QStringLiteral("5"), QStringLiteral("80"));
        // The private remedy goes to its own table and is not counted among the order's medicines
        // later.
        press(Harness::find(page, "addRemedy"));
        QWidget *remedy = app->overlays()->topContent();
        QVERIFY(remedy);
        Harness::type(remedy->findChild<QLineEdit *>("remedy_name"), QStringLiteral("Sabadilla 6"));
        Harness::type(remedy->findChild<QLineEdit *>("remedy_remarks"), QStringLiteral("Only if the sneezing returns"));
        Harness::click(Harness::find<QPushButton>(remedy, "dialogAdd"));
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 0; }));

        // A report picture.
        const QString photo = files.filePath(QStringLiteral("report.png"));
        {
            // Inside a block so the file is closed and flushed before the picker hands its path to
            // the upload.
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes());
        }
        picker->answer = {photo};
        // Counting the tiles before the upload lets the check ask for exactly one new tile,
        // whatever reports the patient already had.
        const int tilesBefore = int(page->attachments()->tiles().size());
        press(page->attachments()->uploadButton());
        QVERIFY(snackShown(QStringLiteral("Uploaded successfully!")));
        QVERIFY2(waitUntil([&] { return page->attachments()->tiles().size() == tilesBefore + 1; }, patience),
                 "the uploaded picture is not among the reports");
        // Cleared so a later pick in the walk gets no file.
        picker->answer.clear();

        // The server answers the submit with a page instead of JSON: a failure, and the
        // prescription stays on the page to send again.
        QVERIFY(failNext("POST", QStringLiteral("/consultation/save"), QStringLiteral("html")));
        // The screen closes itself after a successful submit, so a guarded pointer tells whether
        // it is still open.
        QPointer<ConsultationScreen> alive(page);
        qsizetype mark = app->snackTexts.size();
        press(page->workspace()->submitButton());
        // Any new snack means the reply has been handled; that snack must not be the success text.
        QVERIFY(waitUntil([&] { return !snacksSince(mark).isEmpty(); }, patience));
        QVERIFY(!anySince(mark, QStringLiteral("submitted successfully")));
        QVERIFY(alive);
        QVERIFY(waitUntil([&] { return page->workspace()->submitButton()->isEnabled(); }, patience));
        // The failed submit must leave both medicines and the remedy in their tables, and the case
        // record as typed.
        QVERIFY2(rowShowing(page->workspace()->medicineTable(), QStringLiteral("Allium Cepa")) >= 0
                     && rowShowing(page->workspace()->medicineTable(), QStringLiteral("Arsenicum Album")) >= 0
                     && rowShowing(page->workspace()->remedyTable(), QStringLiteral("Sabadilla 6")) >= 0,
                 "the failed submit lost the medicines");
        QCOMPARE(Harness::find<QLineEdit>(page, "case_diagnosis")->text(), QStringLiteral("Seasonal rhinitis"));

        mark = app->snackTexts.size();
        press(page->workspace()->submitButton());
        QVERIFY(waitUntil([&] { return anySince(mark, QStringLiteral("Prescription submitted successfully!")); }, patience));
        // Only a successful submit closes the screen, seen as the guarded pointer turning null.
        QVERIFY(waitUntil([&] { return alive.isNull(); }, patience));
    }

    void doctorReadsHistoryProfileAndDiagnose()
    {
        // The doctor is still signed in from the consultation step.
        QVERIFY(patient);
        // The history lookup finds the patient by mobile and opens the profile, whose
        // medical history holds today's visit.
        auto *lookup = qobject_cast<PatientHistoryScreen *>(app->open(Route::PatientHistory));
        QVERIFY(lookup);
        Harness::type(lookup->searchField(), newMobile);
        press(lookup->searchButton());
        // Searched, no longer searching and at least one row: all three, so an empty list from
        // before the search is not taken as the result.
        QVERIFY2(waitUntil([&] { return lookup->hasSearched() && !lookup->isSearching()
                                         && lookup->resultList()->model()->rowCount() > 0; }, patience),
                 "the history lookup does not find the patient");
        QVERIFY(rowShowing(lookup->resultList(), newName) >= 0);
        // The row is clicked at the centre of its drawn rectangle in the viewport.
        Harness::click(lookup->resultList()->view()->viewport(),
                       lookup->resultList()->rowRect(rowShowing(lookup->resultList(), newName)).center());
        QVERIFY(waitUntil([&] { return app->topAs<PatientProfileScreen>() != nullptr; }, patience));
        auto *profile = app->topAs<PatientProfileScreen>();
        QVERIFY(waitUntil([&] { return visibleText(profile).contains(newName); }, patience));
        VisitHistoryList *visits = profile->historyCard()->history();
        QVERIFY2(waitUntil([&] {
            // Waits until the history has loaded and some visit lists a medicine whose optional
            // name contains "Allium Cepa", which only this walk's consultation gave the patient.
            if (visits->isLoading() || visits->rows().isEmpty())
                return false;
            for (const HistoryRow &row : visits->rows())
                for (const HistoryMedicine &m : row.entry.visit.medicines)
                    if (m.name.value_or(QString()).contains(QLatin1String("Allium Cepa")))
                        return true;
            return false;
        }, patience), "the profile's history does not show today's visit");
        // Two pops: the profile, then the lookup screen under it.
        app->nav()->pop();
        app->nav()->pop();

        auto *diagnose = qobject_cast<DiagnoseScreen *>(app->open(Route::Diagnose));
        QVERIFY(diagnose);
        QComboBox *symptoms = diagnose->symptomPicker();
        // More than one entry must be loaded before index 1 is chosen; index 0 is skipped.
        QVERIFY(waitUntil([&] { return symptoms->count() > 1; }, patience));
        symptoms->setCurrentIndex(1);
        emit symptoms->activated(1);
        press(diagnose->filterButton());
        // Results and NoCases both pass; only Failed fails the step, with the message below.
        QVERIFY(waitUntil([&] {
            const auto s = diagnose->resultState();
            return s == DiagnoseScreen::ResultState::Results || s == DiagnoseScreen::ResultState::NoCases
                || s == DiagnoseScreen::ResultState::Failed;
        }, patience));
        QVERIFY2(diagnose->resultState() != DiagnoseScreen::ResultState::Failed, "the diagnose search failed");
        app->nav()->pop();
    }

    // ---- Pharmacy ----

    void pharmacyDispensesTheOrder()
    {
        QVERIFY(patient);
        QVERIFY(signInAs(QStringLiteral("pharmacy")));
        // The clinic's lists are read again for the pharmacy user before the orders desk opens.
        app->refresh();
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app->open(Route::PharmacyOrders));
        QVERIFY(desk);
        // The first queued prescription for the walk's patient, or null.
        auto find = [&] {
            for (const PrescriptionPtr &rx : desk->queue())
                if (rx->patient && rx->patient->id == patient->id)
                    return rx;
            return PrescriptionPtr();
        };
        // As the desk's own refresh would, read the lists again while the order is not there.
        for (int round = 0; round < 4 && !find(); ++round) {
            if (!waitUntil([&] { return bool(find()); }, patience / 4))
                app->refresh();
        }
        QVERIFY2(find(), "the pharmacy does not see the doctor's order");
        order = find();
        orderId = order->id;
        // Two medicines: the remedy is not part of the order.
        QCOMPARE(order->medicines.size(), 2);
        // Each line is its price a day for its days.
        QCOMPARE(order->totalAmount, 120.0 * 7 + 80.0 * 5);
        desk->selectOrder(orderId);
        QCOMPARE(desk->shownOrder()->id, orderId);
        QVERIFY(rowShowing(desk->medicineList(), QStringLiteral("Allium Cepa")) >= 0);
        // The payment mode is chosen before dispensing; the admin's report later expects a UPI
        // dispensing.
        press(desk->modeChip(QStringLiteral("UPI")));
        // The reply to the dispense is cut off: no success, the order stays to dispense again.
        QVERIFY(failNext("POST", QStringLiteral("/orders/dispense"), QStringLiteral("drop")));
        qsizetype mark = app->snackTexts.size();
        press(desk->dispenseButton());
        // The failure is handled once a new snack has shown and the dispense button is enabled
        // again.
        QVERIFY(waitUntil([&] { return !snacksSince(mark).isEmpty() && desk->dispenseButton()->isEnabled(); }, patience));
        QVERIFY2(!anySince(mark, PharmacyOrdersScreen::dispensedText) && !anySince(mark, QStringLiteral("successfully")),
                 qPrintable(snacksSince(mark).join('|')));
        // The latest snack bar has to be drawn in the theme's danger colour.
        QCOMPARE(app->snackBars()->currentSnackBar()->background, QColor::fromRgba(AppTheme::danger));
        QVERIFY2(find(), "the failed dispense dropped the order from the queue");
        // The order and mode are chosen again before the retry, so the retry does not depend on
        // what the failure left selected.
        desk->selectOrder(orderId);
        press(desk->modeChip(QStringLiteral("UPI")));

        mark = app->snackTexts.size();
        press(desk->dispenseButton());
        // The server's own words, or ours when it sends none.
        QVERIFY2(waitUntil([&] { return anySince(mark, QStringLiteral("dispensed")); }, patience), qPrintable(snacksSince(mark).join('|')));
        QCOMPARE(app->snackBars()->currentSnackBar()->background, Kit::noticeColor(Kit::Tone::Success));
        // A successful dispense removes the order from the queue.
        QVERIFY(waitUntil([&] { return !find(); }, patience));

        auto *log = qobject_cast<DispensedTodayScreen *>(app->open(Route::DispensedToday));
        QVERIFY(log);
        QVERIFY2(waitUntil([&] {
            return std::any_of(log->log().begin(), log->log().end(), [&](const PrescriptionPtr &rx) { return rx->id == orderId; });
        }, patience), "the day log does not hold the dispensed order");
        app->nav()->pop();

        auto *report = qobject_cast<PharmacyDatewiseReportsScreen *>(app->open(Route::PharmacyDatewiseReports));
        QVERIFY(report);
        // The rows are read only after the report has loaded successfully.
        QVERIFY(waitUntil([&] { return report->store()->report().isOk(); }, patience));
        // A dispensing row matches when its rxNumber equals the order's prescription number.
        QVERIFY2(std::any_of(report->shownRows().begin(), report->shownRows().end(),
                             [&](const PharmacyDispensing &d) { return d.rxNumber == order->prescriptionNumber; }),
                 "the date-wise report does not list the dispensing");
        app->nav()->pop();
    }

    // ---- Courier ----

    void courierDispatchesAndPrintsTheLabel()
    {
        // The courier desk ships the branch's online orders (the walk's own order was sold at
        // the counter): the first one waiting to be packed goes out with its firm and docket,
        // and its label is saved as a PDF.
        QVERIFY(signInAs(QStringLiteral("courier")));
        // For the courier role the home page holds the delivery dashboard.
        home();
        DeliveryDashboardScreen *desk = nullptr;
        // `desk` is set inside the predicate, so the loop ends with the found dashboard.
        QVERIFY(waitUntil([&] { return (desk = app->top()->findChild<DeliveryDashboardScreen *>()) != nullptr; }, patience));
        using Body = DeliveryDashboardScreen::Body;
        QVERIFY(waitUntil([&] { return desk->body() == Body::Rows; }, patience));
        // The status filter is set through the combo box, as a user picks it.
        choose(desk->statusBox(), QStringLiteral("\U0001F7E1 Pending"));
        // The filter's status value reading "pending" confirms the rows shown are the filtered
        // ones.
        QVERIFY2(waitUntil([&] { return desk->body() == Body::Rows && desk->filters().status == QLatin1String("pending"); }, patience),
                 "no online order waits to be packed in the demo data");
        Kit::RowList *rows = desk->orderList();
        // Fixed column positions in the order table: order number, dispatch state and tracking.
        constexpr int numberColumn = 1, dispatchColumn = 5, trackingColumn = 6;
        // The first pending order's number identifies it after the filter is reset.
        const QString number = rows->model()->index(0, numberColumn).data().toString();
        QVERIFY(!number.isEmpty());
        QTest::mouseClick(rows->view()->viewport(), Qt::LeftButton, {}, rows->actionRect(0, QStringLiteral("update")).center());
        auto *update = qobject_cast<DispatchUpdateDialog *>(app->overlays()->topContent());
        QVERIFY(update);
        choose(update->dispatchBox(), QStringLiteral("Dispatched / In Transit"));
        // Each field is cleared before typing, so text filled in by the dialog does not join the
        // typed text.
        update->partnerEdit()->clear();
        Harness::type(update->partnerEdit(), QStringLiteral("Blue Dart"));
        update->trackingEdit()->clear();
        Harness::type(update->trackingEdit(), QStringLiteral("BLD123456789"));
        qsizetype mark = app->snackTexts.size();
        press(update->saveButton());
        // The dialog must close and the dispatch snack appear.
        QVERIFY2(waitUntil([&] { return app->overlays()->count() == 0 && anySince(mark, QStringLiteral("Dispatch details of")); }, patience),
                 qPrintable(snacksSince(mark).join('|')));

        // Found again among all the orders, it reads dispatched, with its docket.
        press(desk->resetButton());
        Harness::type(desk->searchBox(), number);
        press(desk->searchButton());
        // Waits until the search filter holds the number and a row shows it; the row's position is
        // looked up again afterwards.
        QVERIFY(waitUntil([&] { return desk->body() == Body::Rows && desk->filters().search == number
                                        && rowShowing(rows, number) >= 0; }, patience));
        const int row = rowShowing(rows, number);
        QCOMPARE(rows->model()->index(row, dispatchColumn).data().toString(), QStringLiteral("DISPATCHED"));
        // The tracking cell can span several lines; the docket must be one of them.
        QVERIFY(rows->cellLines(row, trackingColumn).contains(QStringLiteral("BLD123456789")));

        QTest::mouseClick(rows->view()->viewport(), Qt::LeftButton, {}, rows->actionRect(row, QStringLiteral("slip")).center());
        QVERIFY(waitUntil([&] { return qobject_cast<ShippingSlipDialog *>(app->overlays()->topContent()) != nullptr; }, patience));
        auto *slip = qobject_cast<ShippingSlipDialog *>(app->overlays()->topContent());
        QCOMPARE(slip->slip().prescriptionNumber, number);
        const QString recipient = slip->slip().recipientName;
        mark = app->snackTexts.size();
        press(slip->saveButton());
        // The saved path is taken from the snack text after this prefix; with several matches the
        // last one wins.
        const QString saved = QStringLiteral("Shipping label saved to: ");
        QVERIFY(waitUntil([&] { return anySince(mark, saved); }, patience));
        QString path;
        for (const QString &t : snacksSince(mark))
            if (t.startsWith(saved))
                path = t.mid(saved.size());
        // The file name carries the order number.
        QVERIFY2(path.endsWith(QStringLiteral("Shipping_Label_") + number + QStringLiteral(".pdf")), qPrintable(path));
        const QString text = pdfText(path);
        QVERIFY2(text.contains(number) && text.contains(recipient), qPrintable(text.left(400)));
        // The label states the payment in one of two forms.
        QVERIFY(text.contains(QStringLiteral("PREPAID")) || text.contains(QStringLiteral("COD (UNPAID)")));
        // All overlays are closed before the user changes.
        app->overlays()->closeAll();
        // The closing step that follows does not sign in itself, so the pharmacy user is signed in
        // again here.
        QVERIFY(signInAs(QStringLiteral("pharmacy")));
    }

    // ---- Closing and the admin ----

    void pharmacySubmitsTheDailyClosing()
    {
        // Runs as the pharmacy user signed in at the end of the courier step.
        auto *day = qobject_cast<DailyClosingScreen *>(app->open(Route::DailyClosing));
        QVERIFY(day);
        // Loaded and not busy, so the status button's label reflects the day's real state.
        QVERIFY(waitUntil([&] { return day->store()->day().isOk() && !day->isBusy(); }, patience));
        // Before submission the button offers to submit; afterwards it reads "Pending Approval".
        QCOMPARE(day->statusButton()->label(), QStringLiteral("Submit Day Closing to Admin"));
        press(day->statusButton());
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 1; }, patience));
        // The confirm dialog's button is found by its object name.
        Harness::click(app->overlays()->topContent()->findChild<QWidget *>("submitConfirm"));
        QVERIFY(snackShown(QStringLiteral("Daily closing report submitted!")));
        QVERIFY(waitUntil([&] { return day->statusButton()->label() == QLatin1String("Pending Approval"); }, patience));
        app->nav()->pop();
    }

    void adminApprovesTheClosing()
    {
        // Read while still signed in as pharmacy, before signing in as admin.
        const QString branch = app->clinic()->activeBranch()->name;
        dayBranch = branch;
        QVERIFY(signInAs(QStringLiteral("admin")));
        auto *list = qobject_cast<DailyClosingReportsScreen *>(app->open(Route::DailyClosingReports));
        QVERIFY(list);
        // The list first loads with its default filters; choosing a branch and date before that
        // ends could be overwritten by the first load.
        QVERIFY(waitUntil([&] { return list->isFiltered() && !list->isBusy(); }, patience));
        list->chooseBranch(branch);
        list->chooseDate(QDate::currentDate());
        // Exactly one report for the branch and today: the one just submitted.
        QVERIFY(waitUntil([&] { return !list->isBusy() && list->shownReports().size() == 1; }, patience));
        QVERIFY(list->shownReports().first().isPendingApproval());
        // The approve action on the only row opens the approval dialog.
        list->reportList()->pressAction(0, QStringLiteral("approve"));
        QVERIFY(waitUntil([&] { return app->overlays()->count() == 1; }, patience));
        auto *dialog = qobject_cast<ApproveClosingDialog *>(app->overlays()->topContent());
        QVERIFY(dialog);
        dialog->notesEdit()->setPlainText(QStringLiteral("Counted at the end of the day."));
        Harness::click(dialog->confirmButton());
        QVERIFY(snackShown(QStringLiteral("Daily closing report approved!")));
        // After approval the list reloads and its first report must read approved.
        QVERIFY(waitUntil([&] { return !list->isBusy() && !list->shownReports().isEmpty()
                                        && list->shownReports().first().isApproved(); }, patience));
        app->nav()->pop();
    }

    void adminReadsTheAdvancedReports()
    {
        // Today's figures of the walk's branch hold what the day brought: the UPI dispensing,
        // the due collected at reception and the consultation.
        auto *report = qobject_cast<AdvancedReportsScreen *>(app->open(Route::AdvancedReports));
        QVERIFY(report);
        // The branch can only be chosen once the admin's branch list holds it.
        QVERIFY(waitUntil([&] { return report->branchChoices().contains(dayBranch); }, patience));
        report->chooseBranch(dayBranch);
        // A one-day range, today to today.
        report->setRange({QDate::currentDate(), QDate::currentDate()});
        QVERIFY(waitUntil([&] { return report->store()->report().isOk(); }, patience));
        // The second wait makes sure the figures are read only while no load is in progress.
        QVERIFY(waitUntil([&] { return !report->store()->report().isLoading(); }, patience));
        const QStringList figures = report->figures();
        // Seven figures; the checks below use positions 0, 2, 3 and 5.
        QCOMPARE(figures.size(), 7);
        // "₹1,240.00" and the like, as numbers.
        const auto amount = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9.]"))).toDouble(); };
        // At least because other dispensings in the demo data on the same day add to this figure.
        QVERIFY2(amount(figures.at(5)) >= 120.0 * 7 + 80.0 * 5, qPrintable(figures.join(" | ")));
        // Figure 0 may not be smaller than figure 5.
        QVERIFY2(amount(figures.at(0)) >= amount(figures.at(5)), qPrintable(figures.join(" | ")));
        // The 10 collected at reception must show in figure 2.
        QVERIFY2(amount(figures.at(2)) >= 10, qPrintable(figures.join(" | ")));
        // The part before the slash as a whole number, e.g. "3 / 5" gives 3, which must be at
        // least 1.
        QVERIFY2(figures.at(3).section(QLatin1Char('/'), 0, 0).trimmed().toInt() >= 1, qPrintable(figures.join(" | "))); // consulted / booked
        app->nav()->pop();
    }

    void adminAddsStaffBranchAndSymptom()
    {
        // Reads the top overlay again on each call, so it always gives the dialog currently open.
        auto dialog = [&] { return qobject_cast<MasterDialog *>(app->overlays()->topContent()); };
        // A name is listed when some row's column 0 equals it exactly, either as its display text
        // or as its cell text.
        auto listed = [](MasterScreen *page, const QString &name) {
            QAbstractItemModel *m = page->list()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == name
                    || m->index(r, 0).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().text == name)
                    return true;
            return false;
        };

        auto *staff = qobject_cast<ManageStaffScreen *>(app->open(Route::ManageStaff));
        QVERIFY(staff);
        // The first rows must be loaded before adding, so the reload after the add is what brings
        // the new row.
        QVERIFY(waitUntil([&] { return staff->list()->model()->rowCount() > 0; }, patience));
        Harness::click(staff->addButton());
        QVERIFY(dialog());
        // Fields are found by object name, inside a form field or directly.
        Harness::type(dialogField<QLineEdit>(dialog(), "staffName"), QStringLiteral("Ritu Sen"));
        Harness::type(dialogField<QLineEdit>(dialog(), "staffEmail"), QStringLiteral("ritu.sen@sorvane.test"));
        Harness::type(dialogField<QLineEdit>(dialog(), "staffMobile"), QStringLiteral("9876504321"));
        Harness::type(dialogField<QLineEdit>(dialog(), "staffPassword"), QStringLiteral("ritu-secret"));
        // The role box holds its options as visible text; the exact label must be present.
        choose(dialogField<QComboBox>(dialog(), "staffRole"), QStringLiteral("Pharmacy"));
        // The dialog's primary button submits the record.
        Harness::click(dialog()->primary());
        QVERIFY(snackShown(QStringLiteral("New user added successfully!")));
        QVERIFY(waitUntil([&] { return listed(staff, QStringLiteral("Ritu Sen")); }, patience));
        app->nav()->pop();

        auto *branches = qobject_cast<ManageBranchesScreen *>(app->open(Route::ManageBranches));
        QVERIFY(branches);
        QVERIFY(waitUntil([&] { return branches->list()->model()->rowCount() > 0; }, patience));
        Harness::click(branches->addButton());
        QVERIFY(dialog());
        Harness::type(dialogField<QLineEdit>(dialog(), "branchName"), QStringLiteral("Riverside Clinic"));
        Harness::click(dialog()->primary());
        QVERIFY(snackShown(QStringLiteral("Branch added successfully!")));
        QVERIFY(waitUntil([&] { return listed(branches, QStringLiteral("Riverside Clinic")); }, patience));
        app->nav()->pop();

        auto *symptoms = qobject_cast<ManageSymptomsScreen *>(app->open(Route::ManageSymptoms));
        QVERIFY(symptoms);
        QVERIFY(waitUntil([&] { return symptoms->list()->model()->rowCount() > 0; }, patience));
        Harness::click(symptoms->addButton());
        QVERIFY(dialog());
        Harness::type(dialogField<QLineEdit>(dialog(), "symptomName"), QStringLiteral("Itchy eyes"));
        Harness::click(dialog()->primary());
        QVERIFY(snackShown(QStringLiteral("Symptom added successfully!")));
        QVERIFY(waitUntil([&] { return listed(symptoms, QStringLiteral("Itchy eyes")); }, patience));
        app->nav()->pop();
    }

    // ---- The doctor's prescription as a PDF ----

    void doctorSavesThePrescriptionAsPdf()
    {
        // Needs the order found in the pharmacy step.
        QVERIFY(order);
        QVERIFY(signInAs(QStringLiteral("doctor")));
        // From the dashboard's tile to the archive; the search finds the day's patient, whose
        // row opens the prescription.
        auto *view = app->open(Route::Dashboard)->findChild<DoctorDashboardView *>();
        QVERIFY(view);
        QAbstractButton *tile = nullptr;
        // Looks through the first six dashboard tiles for the one labelled "My Prescriptions"; if
        // none has that label, press fails on null.
        for (int i = 0; i < 6 && !tile; ++i)
            if (auto *t = qobject_cast<QAbstractButton *>(view->tile(i)); t && t->text() == QLatin1String("My Prescriptions"))
                tile = t;
        press(tile);
        QVERIFY(waitUntil([&] { return app->topAs<MyPrescriptionsScreen>() != nullptr; }, patience));
        auto *archive = app->topAs<MyPrescriptionsScreen>();
        // The archive is searched by the patient's name and matched by prescription number.
        Harness::type(archive->searchBox(), newName);
        Kit::RowList *rows = archive->table();
        QVERIFY2(waitUntil([&] { return rowShowing(rows, order->prescriptionNumber) >= 0; }, patience),
                 "the archive does not list the day's prescription");
        const int row = rowShowing(rows, order->prescriptionNumber);
        // Clicking the row's centre opens the prescription view.
        QTest::mouseClick(rows->view()->viewport(), Qt::LeftButton, {}, rows->rowRect(row).center());
        QVERIFY(waitUntil([&] { return app->topAs<PrescriptionViewScreen>() != nullptr; }, patience));
        auto *page = app->topAs<PrescriptionViewScreen>();
        QCOMPARE(page->prescription()->prescriptionNumber, order->prescriptionNumber);
        // The download button is found by its object name.
        press(page->findChild<QWidget *>("downloadButton"));
        QVERIFY(snackShown(QStringLiteral("Prescription saved to: ")));
        QString path;
        // Every snack is scanned and the last one with the prefix gives the path, so this latest
        // download is the one checked.
        for (const QString &t : app->snackTexts)
            if (t.startsWith(QLatin1String("Prescription saved to: ")))
                path = t.mid(QStringLiteral("Prescription saved to: ").size());
        QVERIFY(QFile::exists(path));
        // The PDF must show the patient's name, both medicines and the prescription number.
        const QString text = pdfText(path);
        QVERIFY2(text.contains(newName), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Allium Cepa")));
        QVERIFY(text.contains(QStringLiteral("Arsenicum Album")));
        QVERIFY(text.contains(order->prescriptionNumber));
    }
};

// Creates the application, runs the slots in order and exits with the test result.
QTEST_MAIN(ClinicDayTest)
#include "test_clinic_day.moc"
