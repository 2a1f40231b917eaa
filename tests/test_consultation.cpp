// The consultation workspace: its rules, and the screen driven through its widgets against the
// real clinic state and the local test server.

#include "DevServerProcess.h"
#include "ScreenHarness.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/FormField.h"
#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "models/Format.h"
#include "models/OrderedJson.h"
#include "platform/FilePicker.h"
#include "screens/consultation/CaseRecordCard.h"
#include "screens/consultation/ConsultationLogic.h"
#include "screens/consultation/ConsultationScreen.h"
#include "screens/consultation/PatientPastSections.h"
#include "screens/consultation/PrescriptionWorkspace.h"
#include "services/FileDownload.h"
#include "toolkit/ImageViewer.h"
#include "widgets/AttachmentViews.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Consultation;

namespace {

// A patient for the pure-logic tests. Its identifier, age, gender, mobile and address reappear as
// the expected first values of the case-record fields.
Patient samplePatient()
{
    Patient p;
    p.id = QStringLiteral("42");
    p.uhid = QStringLiteral("TARQ-26-05-158");
    p.name = QStringLiteral("Asha Rao");
    p.age = 34;
    p.gender = QStringLiteral("Female");
    p.mobile = QStringLiteral("9876543210");
    p.address = QStringLiteral("12 Lake Road, Pune");
    return p;
}

// Every field's first text, by key, as the screen fills them.
QHash<QString, QString> initialValues(const Patient &p, const QDate &opened)
{
    // Keyed by field key, not by caption, and including the six reference fields, matching what
    // the save code receives for a freshly opened card.
    QHash<QString, QString> values;
    for (const CaseSection &s : caseRecordSections())
        for (const CaseField &f : s.fields)
            values.insert(f.key, initialValue(f, p, opened));
    return values;
}

// A medicine line with only name, days and price set. Totals multiply days by price, so line(7,
// 20) contributes 140.
PrescribedMedicine line(int days, double price)
{
    PrescribedMedicine m;
    m.name = QStringLiteral("Arnica");
    m.days = days;
    m.price = price;
    return m;
}

// A prescription as the clinic state holds it, with only the patient id, doctor, date, one symptom
// and one medicine set. In a past visit the medicine comes back as name, potency and dose, with
// its five days turned into text.
PrescriptionPtr heldPrescription(const QString &patientId, const QString &doctor, const QDateTime &date)
{
    auto rx = std::make_shared<Prescription>();
    rx->patient = std::make_shared<Patient>();
    rx->patient->id = patientId;
    rx->doctorName = doctor;
    rx->date = date;
    rx->symptoms = {QStringLiteral("fever")};
    rx->medicines = {{QStringLiteral("Bryonia 200 CH"), QStringLiteral("200 CH"), QStringLiteral("4 Drops TDS"), 5, 20}};
    return rx;
}


// Hands back whatever the test set, as the user choosing it (or cancelling) would.
class ChosenFilePicker : public FilePicker
{
public:
    // Answers at once with whatever answer holds; an empty list plays the user cancelling.
    void pickFiles(QWidget *, const QString &, const QString &, bool, Done done) override
    {
        ++asked;
        done(answer);
    }
    QStringList answer;
    // Counts the calls, so a test can tell the picker was opened exactly once.
    int asked = 0;
};

// An in-memory PNG of one colour. Larger sizes make recoding to JPEG take longer, which the photo
// tests rely on.
QByteArray pngBytes(QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A minimal attachment record as the server lists it. Every record is titled Report, and is_image
// marks it as a picture.
QJsonObject attachmentJson(int id, const QString &url, bool image)
{
    return QJsonObject{{"id", id}, {"title", "Report"}, {"file_url", url}, {"is_image", image}};
}

// A doctor signed in, the consulted patient's records served, and the screen open.
struct Visit
{
    // Window size and a shortened snack time go to the harness.
    explicit Visit(QSize size = QSize(1280, 800))
        : app(Harness::Options{.size = size, .snackTimeScale = 0.01})
    {
        // The picker stands in for the platform file dialog. The three routes an open page uses
        // answer with empty lists and a successful save, so each test overrides only the route it
        // examines. A later server.on for the same route takes its place, which the failed-submit
        // test relies on.
        picker = std::make_shared<ChosenFilePicker>();
        app.plugins.registerPlugin(PluginNames::filePicker, picker);
        app.server.on("GET", "/patient/attachments", Json::ok("attachments", QJsonArray{}));
        app.server.on("POST", "/patient/history", Json::ok("history", QJsonArray{}));
        app.server.on("POST", "/consultation/save", TestServer::json(QJsonObject{{"status", "success"}}));
    }

    // Returns the opened page, or nullptr when sign-in fails.
    ConsultationScreen *open(AppointmentPtr appointment = Harness::sampleAppointment())
    {
        // Sign-in happens only without a current user, so a test that logged in itself, as the
        // demo-server test does, keeps its session.
        if (!app.clinic()->currentUser() && !app.signIn("doctor"))
            return nullptr;
        // Going home first puts the consultation directly on top of the home route, whatever was
        // open before.
        app.shell()->goHome();
        auto *page = qobject_cast<ConsultationScreen *>(app.open(Route::Consultation, {.appointment = appointment}));
        // Lets the work queued by opening the route run once before the page is used.
        QCoreApplication::processEvents();
        return page;
    }

    // Lays the window out so the page's column is exactly `width` wide.
    bool setColumnWidth(ConsultationScreen *page, int width)
    {
        // The window and the column differ by margins and by whatever the layout adds, so one
        // resize is not always exact. Up to six rounds are tried, and the result says whether the
        // exact width was reached.
        for (int i = 0; i < 6; ++i) {
            const int now = page->content()->width();
            if (now == width)
                return true;
            // The window grows or shrinks by the remaining gap: with the column at 700 and 724
            // wanted, the window grows by 24.
            app.window()->resize(app.window()->width() + width - now, app.window()->height());
            QCoreApplication::processEvents();
        }
        return page->content()->width() == width;
    }

    // The harness owns the window, the test server and the plugins. picker is shared so a test can
    // set its answer after construction.
    ScreenHarness app;
    std::shared_ptr<ChosenFilePicker> picker;
};

// Scrolls the page to the widget, then clicks it as a user would.
void press(ConsultationScreen *page, QWidget *w)
{
    QVERIFY2(w, "nothing to press");
    // A reply landing meanwhile can grow the page and move the widget: scroll until it holds still.
    for (int tries = 0; tries < 10; ++tries) {
        QCoreApplication::processEvents();
        // ensureWidgetVisible scrolls until the widget, with a 20 px margin on each side, is
        // inside the viewport.
        page->scrollArea()->ensureWidgetVisible(w, 20, 20);
        QCoreApplication::processEvents();
        // The widget counts as in view once its centre, mapped into window coordinates, lies
        // inside the window.
        if (w->window()->rect().contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()).center()))
            break;
    }
    // After ten tries the widget is clicked wherever it stands.
    Harness::click(w);
}

// Every card has the height its width asks for: nothing is cut short or overlaps the next.
bool laidOutWhole(ConsultationScreen *page)
{
    // A widget shorter than heightForWidth at its width would clip its contents. Widgets that
    // report no height for width return -1 and always pass. content() is included so the page as a
    // whole is checked too.
    const QList<QWidget *> cards{page->banner(), page->caseRecord(), page->workspace(), page->attachments(),
                                 page->pastVisits(), page->content()};
    for (QWidget *w : cards)
        if (w->height() < w->heightForWidth(w->width()))
            return false;
    return true;
}

// qobject_cast gives null when the top overlay is missing or of another type, so callers can check
// that the dialog they expect opened.
template <typename T>
T *topDialog(ScreenHarness &app)
{
    return qobject_cast<T *>(app.overlays()->topContent());
}

// Looks a field up by object name; the result is null if the dialog has no such field.
QLineEdit *dialogField(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QLineEdit *>(name);
}

// Adds a line through the add-medicine dialog as a doctor types it.
void addMedicine(ScreenHarness &app, ConsultationScreen *page, const QString &name, const QString &days,
                 const QString &price, const QString &potency = QStringLiteral("30 CH"))
{
    // A QVERIFY failing in this helper returns from the helper only. The calling test is marked
    // failed but keeps running.
    press(page, Harness::find(page, "addMedicine"));
    auto *dialog = topDialog<MedicineDialog>(app);
    QVERIFY(dialog);
    QLineEdit *nameEdit = dialogField(dialog, "medicine_name");
    // The dialog must give the name field the focus as it opens.
    QVERIFY(nameEdit->hasFocus());
    Harness::type(nameEdit, name);
    for (const auto &[field, text] : {std::pair{"medicine_potency", potency}, {"medicine_days", days}, {"medicine_price", price}}) {
        QLineEdit *e = dialogField(dialog, field);
        // Clearing first makes the typed text all the field holds, replacing anything the dialog
        // put there. An empty potency therefore leaves the field empty, so the dialog's default
        // applies.
        e->clear();
        Harness::type(e, text);
    }
    Harness::click(Harness::find<QPushButton>(dialog, "dialogAdd"));
    // No overlays left means the line was accepted. A refused line keeps the dialog open, so this
    // wait fails on a refusal.
    QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
}

// The remedy fields are typed into without clearing. Empty remarks are accepted, and the table
// then shows As directed.
void addRemedy(ScreenHarness &app, ConsultationScreen *page, const QString &name, const QString &remarks)
{
    press(page, Harness::find(page, "addRemedy"));
    auto *dialog = topDialog<RemedyDialog>(app);
    QVERIFY(dialog);
    Harness::type(dialogField(dialog, "remedy_name"), name);
    Harness::type(dialogField(dialog, "remedy_remarks"), remarks);
    Harness::click(Harness::find<QPushButton>(dialog, "dialogAdd"));
    QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
}

// The display text of one model column, row by row, as the table shows it.
QStringList columnTexts(Kit::RowList *list, int column)
{
    QStringList out;
    QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// Returns an empty string when no such label exists, so a comparison fails instead of crashing.
QString labelText(QWidget *root, const QString &name)
{
    auto *l = root->findChild<QLabel *>(name);
    return l ? l->text() : QString();
}

} // namespace

// Pure rules are tested first by calling them directly; the screen is then driven through its
// widgets. One test runs against a demo server process started for it.
class TestConsultation : public QObject
{
    Q_OBJECT

private slots:
    // ---- The case-record map ----

    void caseRecordKeysInWireOrder()
    {
        const Patient p = samplePatient();
        // No remedies are passed, so no remedies entry is appended.
        const ApiBody map = ConsultationSave::caseRecord(initialValues(p, QDate(2026, 3, 5)), {});
        QStringList keys;
        // ApiBody iterates as key and value pairs in insertion order.
        for (const auto &[key, value] : map)
            keys.append(key);
        const QStringList expected{
            "guardian_name", "marital_status", "email", "religion", "nationality", "socio_economic", "occupation",
            "education", "address", "diagnosis", "assessment", "presenting_complaints", "past_history",
            "family_history", "personal_history", "height", "weight", "temperature", "pulse", "respiratory_rate", "bp",
            "spo2", "thirst", "appetite", "thermal_reaction", "craving", "aggravations", "stool", "urine",
            "perspiration", "sleep", "dreams", "mental_symptoms", "built", "nutrition", "pallor", "icterus",
            "cyanosis", "oedema", "clubbing", "lymphadenopathy", "oral", "skin", "unit"};
        QCOMPARE(keys, expected);
        // Every key the map carries is a field of the card, and the six reference fields are not in it.
        QStringList cardKeys, reference;
        for (const CaseSection &s : caseRecordSections())
            for (const CaseField &f : s.fields)
                (f.inMap ? cardKeys : reference).append(f.key);
        // 44 sent fields plus 6 reference fields make up the card's 50.
        QCOMPARE(cardKeys.size(), 44);
        for (const QString &k : expected)
            QVERIFY2(cardKeys.contains(k), qPrintable(k));
        QCOMPARE(reference.size(), 6);
        // No reference field appears among the sent keys.
        for (const QString &k : reference)
            QVERIFY(!keys.contains(k));

        // On the wire the values are strings in this order, whatever QJsonObject would sort them into.
        const QByteArray wire = OrderedJson::object(map);
        QVERIFY(wire.startsWith(R"({"guardian_name":"","marital_status":"Unmarried","email":"","religion":"Hindu")"));
        QVERIFY(wire.endsWith(R"("oral":"","skin":"","unit":"Unit 1"})"));
    }

    void caseRecordInitialValues()
    {
        // Keyed by caption, as the card labels the fields. The opening date is written
        // day/month/year with slashes, the patient's details fill their fields, and the drop-downs
        // start on fixed defaults. Fields with no source, such as diagnosis and SpO2, start empty.
        const Patient p = samplePatient();
        QHash<QString, QString> shown;
        for (const CaseSection &s : caseRecordSections())
            for (const CaseField &f : s.fields)
                shown.insert(f.caption, initialValue(f, p, QDate(2026, 3, 5)));
        QCOMPARE(shown.value("OPD REG. NO."), QString("TARQ-26-05-158"));
        QCOMPARE(shown.value("DATE"), QString("05/03/2026"));
        QCOMPARE(shown.value("UNIT"), QString("Unit 1"));
        QCOMPARE(shown.value("NAME"), QString("Asha Rao"));
        QCOMPARE(shown.value("AGE"), QString("34"));
        QCOMPARE(shown.value("SEX (GENDER)"), QString("Female"));
        QCOMPARE(shown.value("MARITAL STATUS"), QString("Unmarried"));
        QCOMPARE(shown.value("ADDRESS"), QString("12 Lake Road, Pune"));
        QCOMPARE(shown.value("CONTACT NO."), QString("9876543210"));
        QCOMPARE(shown.value("RELIGION"), QString("Hindu"));
        QCOMPARE(shown.value("NATIONALITY"), QString("Indian"));
        QCOMPARE(shown.value("SOCIO-ECONOMIC STATUS"), QString("Middle Class"));
        QCOMPARE(shown.value("EDUCATIONAL STATUS"), QString("Graduate"));
        QCOMPARE(shown.value("DIAGNOSIS"), QString());
        QCOMPARE(shown.value("SPO2 (%)"), QString());
    }

    void caseRecordValuesTrimmedAndKept()
    {
        // Starting from the initial values, each change tests one rule: blank text becomes empty,
        // padding is trimmed, non-numeric text is sent as typed, and the placeholder is sent as it
        // stands.
        QHash<QString, QString> values = initialValues(samplePatient(), QDate(2026, 3, 5));
        values["diagnosis"] = "   ";
        values["height"] = " 172 ";
        values["pulse"] = "seventy";
        values["marital_status"] = selectOption;
        // patient_name is a reference field, so even a changed value is not sent.
        values["patient_name"] = "Someone Else";
        values.remove("assessment"); // never typed into
        const QList<Remedy> remedies{{"Sulphur 200", "As directed"}, {"Nux Vomica 30", "At night"}};
        const ApiBody map = ConsultationSave::caseRecord(values, remedies);
        QJsonObject o;
        for (const auto &[key, value] : map)
            o.insert(key, value);
        // Whitespace-only text is sent as empty. A field missing from the values is still sent, as
        // an empty string.
        QCOMPARE(o.value("diagnosis"), QJsonValue(""));
        QCOMPARE(o.value("assessment"), QJsonValue(""));
        QCOMPARE(o.value("height"), QJsonValue("172")); // a string, not a number
        QCOMPARE(o.value("pulse"), QJsonValue("seventy"));
        // The placeholder is sent as its own text, Select...
        QCOMPARE(o.value("marital_status"), QJsonValue("Select..."));
        QVERIFY(!o.contains("patient_name"));
        // Remedies are appended as the last entry: an array of name and remarks objects after the
        // 44 case fields.
        QCOMPARE(map.last().first, QString("remedies"));
        QCOMPARE(o.value("remedies"), QJsonValue(QJsonArray{QJsonObject{{"name", "Sulphur 200"}, {"remarks", "As directed"}},
                                                          QJsonObject{{"name", "Nux Vomica 30"}, {"remarks", "At night"}}}));
        // Without remedies nothing is appended, leaving exactly the 44 fields.
        QCOMPARE(ConsultationSave::caseRecord(values, {}).size(), 44);
    }

    void dropDownShowsOnlyItsOptions()
    {
        // dropDownShown keeps a value only when it matches an option exactly, case included.
        // Anything else, empty text too, shows the placeholder.
        const QStringList options{selectOption, "Married", "Unmarried"};
        QCOMPARE(dropDownShown("Unmarried", options), QString("Unmarried"));
        QCOMPARE(dropDownShown("unmarried", options), selectOption);
        QCOMPARE(dropDownShown("", options), selectOption);
    }

    // ---- The add-medicine and add-remedy dialogs ----

    void medicineLine_data()
    {
        // Each row gives the typed texts and either the line they make or the refusal shown. The
        // potency is appended to the trimmed name, unless it is left empty. In that case the name
        // stays bare and the potency defaults to 30 CH.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("potency");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<QString>("linePotency");
        QTest::addColumn<int>("lineDays");
        QTest::addColumn<double>("linePrice");
        QTest::addColumn<QString>("refusal"); // empty: added

        QTest::newRow("as proposed") << "Arnica Montana" << "200 CH" << "7" << "20" << "Arnica Montana 200 CH" << "200 CH" << 7 << 20.0 << "";
        QTest::newRow("trimmed") << "  Arnica  " << " 1M " << " 15 " << " 10 " << "Arnica 1M" << "1M" << 15 << 10.0 << "";
        QTest::newRow("no potency") << "Arnica" << "" << "7" << "20" << "Arnica" << "30 CH" << 7 << 20.0 << "";
        // A mistyped number is refused in place, never replaced by the default.
        QTest::newRow("days 7.5") << "Arnica" << "30 CH" << "7.5" << "20" << "" << "" << 0 << 0.0 << "Enter the days as a whole number, such as 7.";
        // Empty days fall back to 7.
        QTest::newRow("days empty") << "Arnica" << "30 CH" << "" << "20" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days letters") << "Arnica" << "30 CH" << "abc" << "20" << "" << "" << 0 << 0.0 << "Enter the days as a whole number, such as 7.";
        // A leading plus sign is accepted.
        QTest::newRow("days +3") << "Arnica" << "30 CH" << "+3" << "20" << "Arnica 30 CH" << "30 CH" << 3 << 20.0 << "";
        QTest::newRow("price abc") << "Arnica" << "30 CH" << "7" << "abc" << "" << "" << 0 << 0.0 << "Enter the price as a number, such as 20 or 12.50.";
        QTest::newRow("price 12.5x") << "Arnica" << "30 CH" << "7" << "12.5x" << "" << "" << 0 << 0.0 << "Enter the price as a number, such as 20 or 12.50.";
        QTest::newRow("price NaN") << "Arnica" << "30 CH" << "7" << "NaN" << "" << "" << 0 << 0.0 << "Enter the price as a number, such as 20 or 12.50.";
        // 1e309 is beyond the double range. Like NaN and any exponent form, it is refused as not a
        // number.
        QTest::newRow("price 1e309") << "Arnica" << "30 CH" << "7" << "1e309" << "" << "" << 0 << 0.0 << "Enter the price as a number, such as 20 or 12.50.";
        // A price that is only a blank falls back to 20, like an empty one.
        QTest::newRow("price empty") << "Arnica" << "30 CH" << "7" << " " << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("price 12.5") << "Arnica" << "30 CH" << "7" << "12.5" << "Arnica 30 CH" << "30 CH" << 7 << 12.5 << "";
        // Two decimals are allowed and three are not: 12.55 passes, while 12.555 and .005 are
        // refused.
        QTest::newRow("price 12.55") << "Arnica" << "30 CH" << "7" << "12.55" << "Arnica 30 CH" << "30 CH" << 7 << 12.55 << "";
        QTest::newRow("price 12.555") << "Arnica" << "30 CH" << "7" << "12.555" << "" << "" << 0 << 0.0
                                      << "Enter the price with at most two decimals (paise), such as 12.50.";
        QTest::newRow("price .005") << "Arnica" << "30 CH" << "7" << ".005" << "" << "" << 0 << 0.0
                                    << "Enter the price with at most two decimals (paise), such as 12.50.";
        // Zero is an allowed price.
        QTest::newRow("price zero") << "Arnica" << "30 CH" << "7" << "0" << "Arnica 30 CH" << "30 CH" << 7 << 0.0 << "";
        QTest::newRow("price exponent") << "Arnica" << "30 CH" << "7" << "1e3" << "" << "" << 0 << 0.0 << "Enter the price as a number, such as 20 or 12.50.";
        // Whole numbers below 1 are refused for their range, not their format.
        QTest::newRow("days -3") << "Arnica" << "30 CH" << "-3" << "20" << "" << "" << 0 << 0.0 << "Days must be 1 or more.";
        QTest::newRow("days 0") << "Arnica" << "30 CH" << "0" << "20" << "" << "" << 0 << 0.0 << "Days must be 1 or more.";
        // Twenty digits overflow any integer type, yet the refusal is about the range, not the
        // format.
        QTest::newRow("days overflow") << "Arnica" << "30 CH" << "99999999999999999999" << "20" << "" << "" << 0 << 0.0 << "Days must be 9999 or fewer.";
        QTest::newRow("price -5") << "Arnica" << "30 CH" << "7" << "-5" << "" << "" << 0 << 0.0 << "Price per day cannot be negative.";
        // 400 nines are read as a number but exceed the largest allowed price.
        QTest::newRow("price huge") << "Arnica" << "30 CH" << "7" << QString(400, '9') << "" << "" << 0 << 0.0 << "Price per day is too large.";
    }

    void medicineLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, potency);
        QFETCH(QString, days);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        // The fields are name, potency, dose, days and price, in that order. The dose is the same
        // in every row and must come through unchanged.
        const MedicineOutcome out = readMedicine({name, potency, "4 Drops TDS", days, price});
        QCOMPARE(out.refusal, refusal);
        // Exactly one of a line or a refusal comes back.
        QCOMPARE(out.line.has_value(), refusal.isEmpty());
        if (!out.line)
            return;
        QTEST(out.line->name, "lineName");
        QTEST(out.line->potency, "linePotency");
        QTEST(out.line->days, "lineDays");
        QTEST(out.line->price, "linePrice");
        QCOMPARE(out.line->dose, QString("4 Drops TDS"));
    }

    // A blank name is checked first: there is no line and no refusal, even though the days and
    // price here would each be refused.
    void medicineWithoutNameIsIgnoredSilently()
    {
        const MedicineOutcome out = readMedicine({"   ", "30 CH", "", "-3", "-5"});
        QVERIFY(!out.line);
        QVERIFY(out.refusal.isEmpty());
    }

    // readRemedy gives no remedy for a blank name, and both parts are trimmed.
    void remedies()
    {
        QVERIFY(!readRemedy("  ", "x"));
        // Blank remarks become the default, As directed.
        QCOMPARE(readRemedy(" Sulphur 200 ", "  ")->remarks, QString("As directed"));
        QCOMPARE(readRemedy("Sulphur 200", " At night ")->name, QString("Sulphur 200"));
        QCOMPARE(readRemedy("Sulphur 200", " At night ")->remarks, QString("At night"));
    }

    // The total days are those of the longest line, not the sum: 7 and 15 give 15. The amount sums
    // days times price: 7 × 20 + 15 × 10 = 290. An empty list still reads 1 Days and ₹0.00, and 3
    // × 411.5 shows as ₹1234.50, with two decimals and no grouping. A single line's price shows
    // one decimal, and its days end in d.
    void totals()
    {
        const QList<PrescribedMedicine> two{line(7, 20), line(15, 10)};
        QCOMPARE(totalDays(two), 15);
        QCOMPARE(totalAmountText(totalAmount(two)), QString("₹290.00"));
        QCOMPARE(totalDaysText(totalDays({})), QString("1 Days"));
        QCOMPARE(totalAmountText(totalAmount({})), QString("₹0.00"));
        QCOMPARE(totalDaysText(totalDays({line(1, 5)})), QString("1 Days"));
        QCOMPARE(totalAmountText(totalAmount({line(3, 411.5)})), QString("₹1234.50"));
        QCOMPARE(linePriceText(20), QString("₹20.0"));
        QCOMPARE(linePriceText(12.5), QString("₹12.5"));
        QCOMPARE(lineDaysText(7), QString("7d"));
    }

    // addSymptom refuses blank text and trims the rest, but keeps duplicates. Blank notes and
    // advice fall back to fixed texts; anything else is trimmed.
    void symptomsAndTexts()
    {
        QStringList symptoms;
        QVERIFY(!addSymptom(symptoms, "   "));
        QVERIFY(addSymptom(symptoms, " fever "));
        QVERIFY(addSymptom(symptoms, "fever"));
        QCOMPARE(loggedSymptomsText(symptoms), QString("fever, fever"));
        QCOMPARE(notesToSend("  "), QString("Take medicine 30 minutes before food."));
        QCOMPARE(adviceToSend(""), QString("Avoid sour food, raw onion."));
        QCOMPARE(notesToSend(" Twice daily "), QString("Twice daily"));
    }

    // ---- Submitting ----

    void submitSendsTheDraftInOrder()
    {
        // A fixture with a stubbed server and a signed-in doctor. submit() is then called directly
        // with a hand-built draft rather than through the screen.
        ClinicFixture f;
        const QJsonObject patient = Json::patient("42", "Asha Rao", "9876543210");
        f.serveBranches({Json::branch(1, "Main")});
        f.serveRefresh({patient}, {Json::appointment("100", "#101", patient)});
        QVERIFY(f.signIn(Json::user(1, "doctor"), "doctor"));
        f.server.on("POST", "/consultation/save", TestServer::json(QJsonObject{{"status", "success"}}));

        // An appointment the queue does not hold is saved all the same.
        auto visit = std::make_shared<Appointment>();
        visit->id = "new_app";
        visit->patient = f.clinic->patients().first();
        Draft draft;
        draft.caseValues = initialValues(*visit->patient, QDate::currentDate());
        // Padding to be trimmed, duplicate symptoms to be kept, and blank notes to be replaced by
        // the default.
        draft.caseValues["diagnosis"] = " Migraine ";
        draft.symptoms = {"headache", "headache"};
        draft.medicines = {line(7, 20), line(15, 10)};
        draft.remedies = {{"Sulphur 200", "As directed"}};
        draft.notes = "  ";
        draft.advice = "No coffee";
        // QCoro::waitFor runs the event loop until the coroutine ends, and QVERIFY needs its
        // result to be true.
        QVERIFY(QCoro::waitFor(submit(f.clinic.get(), visit, draft)));

        // The last save the fixture's server received.
        const auto req = f.server.last("POST", "/consultation/save");
        QVERIFY(req);
        const QJsonObject body = req->json.toObject();
        // The id is sent as given, even though the queue does not hold it.
        QCOMPARE(body.value("appointment_id"), QJsonValue("new_app"));
        // The blank notes were replaced by the default.
        QCOMPARE(body.value("notes"), QJsonValue("Take medicine 30 minutes before food."));
        QCOMPARE(body.value("advice"), QJsonValue("No coffee"));
        // 7 × 20 + 15 × 10 = 290.
        QCOMPARE(body.value("total_amount").toDouble(), 290.0);
        QCOMPARE(body.value("medicines").toArray().size(), 2);
        QCOMPARE(body.value("diagnosis"), QJsonValue("Migraine"));
        // Duplicate symptoms are kept.
        QCOMPARE(body.value("symptoms"), QJsonValue(QJsonArray{"headache", "headache"}));
        // Fixed keys, then the case record in its own order, remedies, symptoms last.
        const QStringList order{"appointment_id", "notes", "advice", "total_amount", "medicines", "guardian_name",
                                "marital_status", "diagnosis", "assessment", "height", "thirst", "mental_symptoms",
                                "built", "unit", "remedies", "symptoms"};
        qsizetype at = -1;
        for (const QString &key : order) {
            // The offset of each key in the raw body must rise. A missing key gives -1, which is
            // never greater than the previous offset, so a missing key fails too. The first key
            // passes at any offset from 0, since at starts at -1.
            const qsizetype next = req->body.indexOf('"' + key.toUtf8() + "\":");
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }
    }

    // ---- Past visits ----

    void pastVisitsLocalFirst()
    {
        // Four held prescriptions: another patient's, a null entry, and two of patient 42, the
        // second a day older.
        const QDateTime when(QDate(2026, 3, 5), QTime(10, 0));
        const QList<PrescriptionPtr> held{heldPrescription("7", "Dr. Other", when),
                                          heldPrescription("42", "Dr. Vaid", when), nullptr,
                                          heldPrescription("42", "Meera", when.addDays(-1))};
        const QList<HistoryVisit> server{Json::visit(QJsonObject{{"date", "2026-03-05"}, {"doctor", "Vaid"}})};
        // Only patient 42's prescriptions are listed, the local ones first and then the server's
        // visit. The null entry is skipped.
        const QList<HistoryVisit> visits = pastVisits(held, "42", server);
        QCOMPARE(visits.size(), 3);
        // A local visit shows its date with the fixed Main Branch.
        QCOMPARE(visitHeading(visits[0]), QString("05 Mar 2026 | Main Branch"));
        QCOMPARE(visitDoctor(visits[0]), QString("Dr. Vaid"));
        // A bare doctor name gains the Dr. title.
        QCOMPARE(visitDoctor(visits[1]), QString("Dr. Meera"));
        QVERIFY(visits[2] == server[0]); // the same visit from the server is listed too
        QVERIFY(visits[0].isLocal && !visits[2].isLocal);
        QCOMPARE(visits[0].medicines.size(), 1);
        // The local medicine keeps its name, potency and dose, and its days become text.
        QVERIFY(visits[0].medicines[0] == (HistoryMedicine{"Bryonia 200 CH", "200 CH", "4 Drops TDS", "5"}));
        QCOMPARE(visitSymptoms(visits[0]), QStringList{"fever"});
        // An unknown patient with no server visits gives an empty list.
        QVERIFY(pastVisits(held, "99", {}).isEmpty());
    }

    void visitDoctorTitle_data()
    {
        // A missing or null doctor reads Dr. Unknown. An existing title is recognised only as a
        // capital Dr followed by a dot or a blank, and it is normalised to Dr. plus a blank.
        // Lower-case dr. and a name merely beginning with Dr both get the title added. A number is
        // shown as its digits.
        QTest::addColumn<QJsonValue>("doctor");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Dr. Unknown";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Dr. Unknown";
        QTest::newRow("bare") << QJsonValue("Vaid") << "Dr. Vaid";
        QTest::newRow("titled") << QJsonValue("Dr. Vaid") << "Dr. Vaid";
        QTest::newRow("no dot") << QJsonValue("Dr Vaid") << "Dr. Vaid";
        QTest::newRow("no blank") << QJsonValue("Dr.Vaid") << "Dr. Vaid";
        QTest::newRow("lower case kept") << QJsonValue("dr. Vaid") << "Dr. dr. Vaid";
        QTest::newRow("a name beginning Dr") << QJsonValue("Drake Mehta") << "Dr. Drake Mehta";
        QTest::newRow("a number") << QJsonValue(17) << "Dr. 17";
    }

    void visitDoctorTitle()
    {
        QFETCH(QJsonValue, doctor);
        QJsonObject entry;
        // QJsonObject::insert with an Undefined value would remove the key, so the missing row
        // leaves the key out explicitly.
        if (!doctor.isUndefined())
            entry.insert("doctor", doctor);
        QTEST(visitDoctor(Json::visit(entry)), "shown");
    }

    void serverEntryFallbacks()
    {
        // A server entry with a free-text date, empty symptoms, and a medicine list holding two
        // objects and a stray string.
        const QJsonObject bare{{"date", "12 Jan 2026"}, {"symptoms", QJsonArray()},
                               {"medicines_list", QJsonArray{QJsonObject{{"dose", "4 Drops"}}, "junk",
                                                             QJsonObject{{"name", "Sulphur"}, {"days", 7}}}}};
        // The date is shown as sent. Without a branch, the heading ends in Main Branch.
        QCOMPARE(visitHeading(Json::visit(bare)), QString("12 Jan 2026 | Main Branch"));
        QVERIFY(visitSymptoms(Json::visit(bare)).isEmpty());
        const QList<VisitMedicine> lines = visitMedicines(Json::visit(bare));
        // The stray string is skipped, so three entries give two lines.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].name, QString());
        QCOMPARE(lines[0].dose, QString("4 Drops"));
        // Missing days read as a dash; a number reads as days followed by d.
        QCOMPARE(lines[0].days, QString("—"));
        QCOMPARE(lines[1].days, QString("7d"));
        // No date gives a dash, and a sent branch replaces Main Branch.
        QCOMPARE(visitHeading(Json::visit(QJsonObject{{"branch", "Ashdown"}})), QString("— | Ashdown"));
        // A medicines_list that is not an array gives no lines.
        QVERIFY(visitMedicines(Json::visit(QJsonObject{{"medicines_list", "3 pills"}})).isEmpty());
    }

    // ---- The screen ----


    void opensWithThePatientAndTheDefaults()
    {
        // The page opens on the harness's sample appointment, whose patient and token fill the
        // banner.
        Visit v;
        ConsultationScreen *page = v.open();
        QVERIFY(page);
        QCOMPARE(labelText(page, "bannerName"), QString("Meera Iyer"));
        QCOMPARE(labelText(page, "bannerAgeSex"), QString("34 Y / Female"));
        QCOMPARE(labelText(page, "bannerMobile"), QString("9876543210"));
        QCOMPARE(labelText(page, "bannerUhid"), QString("UHID: UH-0041"));
        QCOMPARE(Harness::find<Kit::Pill>(page, "bannerToken")->text(), QString("Token: 104"));
        QCOMPARE(labelText(page, "todayDate"), Format::dateDdMmmYyyy(QDate::currentDate()));
        QVERIFY(Harness::visibleTexts(page).contains("Current Visit & Prescription"));

        // The registration number is filled from the UHID and cannot be edited.
        auto *regNo = Harness::find<QLineEdit>(page, "case_opd_reg_no");
        QCOMPARE(regNo->text(), QString("UH-0041"));
        QVERIFY(!regNo->isEnabled());
        QCOMPARE(Harness::find<QLineEdit>(page, "case_opd_date")->text(), Format::dateSlashed(QDate::currentDate()));
        QCOMPARE(Harness::find<QComboBox>(page, "case_marital_status")->currentText(), QString("Unmarried"));
        QCOMPARE(Harness::find<QComboBox>(page, "case_socio_economic")->currentText(), QString("Middle Class"));
        QCOMPARE(Harness::find<QPlainTextEdit>(page, "case_address")->toPlainText(), QString("7 Lake View Road"));
        QCOMPARE(Harness::find<QPlainTextEdit>(page, "instructions")->toPlainText(),
                 QString("Take medicine 30 minutes before food."));
        // With no lines the totals read 1 Days and ₹0.00, as in the logic tests.
        QCOMPARE(labelText(page, "totalDays"), QString("1 Days"));
        QCOMPARE(labelText(page, "totalAmount"), QString("₹0.00"));
        const QStringList seen = Harness::visibleTexts(page);
        QVERIFY(seen.contains("No medicines prescribed yet."));
        QVERIFY(seen.contains("No remedies added."));
        // The attachments request answers after the page opens, so its empty state is waited for.
        QVERIFY(waitUntil([&] { return Harness::visibleTexts(page).contains("No previous reports or photos found."); }));
        // The past visits start collapsed.
        QVERIFY(!page->pastVisits()->isExpanded());
    }

    void layoutBreakpoints_data()
    {
        // Column widths on either side of each breakpoint. Up to 900 px the cards stack; above
        // that they sit side by side. The banner's inner width is 24 px less than the column. A
        // 724 px column therefore gives 700 inside, where the banner stacks, and 725 gives 701,
        // where it lays out in one row.
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<bool>("bannerRow");
        QTest::newRow("900: one column") << 900 << false << true;
        QTest::newRow("901: two columns") << 901 << true << true;
        QTest::newRow("banner 700 inside: stacked") << 724 << false << false;
        QTest::newRow("banner 701 inside: one row") << 725 << false << true;
    }

    void layoutBreakpoints()
    {
        QFETCH(int, column);
        Visit v;
        ConsultationScreen *page = v.open();
        // The row fails if the window cannot bring the column to the exact width.
        QVERIFY(v.setColumnWidth(page, column));
        QTEST(page->isTwoColumns(), "twoColumns");
        QTEST(page->banner()->isOneRow(), "bannerRow");
        // Layout settles over several events, so the check waits until no card is cut short.
        QVERIFY(waitUntil([&] { return laidOutWhole(page); }));
        const QRect caseBox = page->caseRecord()->geometry();
        const QPoint workspaceAt = page->workspace()->mapTo(page->content(), QPoint(0, 0));
        const QPoint caseAt = page->caseRecord()->mapTo(page->content(), QPoint(0, 0));
        if (page->isTwoColumns()) {
            // Side by side, the case record on the left, 11 : 10.
            QCOMPARE(workspaceAt.y(), caseAt.y());
            QVERIFY(workspaceAt.x() > caseAt.x() + caseBox.width());
            // |10c − 11w| < 220 means the case-record width c is within 22 px of 1.1 times the
            // workspace width w.
            QVERIFY(qAbs(caseBox.width() * 10 - page->workspace()->width() * 11) < 11 * 20);
        } else {
            // Stacked: the same left edge, with the workspace below the case record.
            QCOMPARE(workspaceAt.x(), caseAt.x());
            QVERIFY(workspaceAt.y() > caseAt.y() + caseBox.height());
            const QPoint attachmentsAt = page->attachments()->mapTo(page->content(), QPoint(0, 0));
            // Stacked, the attachments follow the workspace.
            QVERIFY(attachmentsAt.y() > workspaceAt.y());
        }
    }

    // Crossing the two-column breakpoint and refreshing the clinic state must keep the same field
    // widget. Text typed but not yet saved must stay.
    void typedTextSurvivesTheLayoutAndTheRefresh()
    {
        Visit v;
        ConsultationScreen *page = v.open();
        auto *diagnosis = Harness::find<QLineEdit>(page, "case_diagnosis");
        Harness::type(diagnosis, "Migraine");
        QVERIFY(v.setColumnWidth(page, 600));
        // Refreshing the clinic state mid-edit must not reset the form.
        v.app.refresh();
        QVERIFY(v.setColumnWidth(page, 1100));
        QCOMPARE(diagnosis->text(), QString("Migraine"));
        // The same widget pointer shows the field was moved, not rebuilt.
        QCOMPARE(Harness::find<QLineEdit>(page, "case_diagnosis"), diagnosis);
    }

    // Two lines go through the dialog, the second with an empty potency. Totals follow the logic
    // tests: 15 days and 7 × 20 + 15 × 10 = 290.
    void addMedicineDialog()
    {
        Visit v;
        ConsultationScreen *page = v.open();
        addMedicine(v.app, page, "Arnica Montana", "7", "20", "200 CH");
        addMedicine(v.app, page, "Bryonia", "15", "10", "");
        Kit::RowList *table = page->workspace()->medicineTable();
        QCOMPARE(columnTexts(table, 0), (QStringList{"Arnica Montana 200 CH", "Bryonia"}));
        QCOMPARE(columnTexts(table, 1), (QStringList{"4 Drops TDS", "4 Drops TDS"}));
        QCOMPARE(columnTexts(table, 2), (QStringList{"7d", "15d"}));
        QCOMPARE(columnTexts(table, 3), (QStringList{"₹20.0", "₹10.0"}));
        QCOMPARE(labelText(page, "totalDays"), QString("15 Days"));
        QCOMPARE(labelText(page, "totalAmount"), QString("₹290.00"));
        QVERIFY(!Harness::visibleTexts(page).contains("No medicines prescribed yet."));
        // The empty-potency line stores 30 CH, though its shown name stays bare.
        QCOMPARE(page->workspace()->medicines().at(1).potency, QString("30 CH"));
    }

    void addMedicineDialogRefusesAndStaysOpen_data()
    {
        // The no-name row expects no message anywhere, yet the dialog must still stay open and add
        // nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("field");   // where the message stands; empty: none
        QTest::addColumn<QString>("message");
        QTest::newRow("days below 1") << "Arnica" << "-3" << "20" << "medicine_days" << "Days must be 1 or more.";
        QTest::newRow("negative price") << "Arnica" << "7" << "-5" << "medicine_price" << "Price per day cannot be negative.";
        QTest::newRow("mistyped price") << "Arnica" << "7" << "12.5x" << "medicine_price"
                                        << "Enter the price as a number, such as 20 or 12.50.";
        QTest::newRow("a price finer than paise") << "Arnica" << "7" << "12.555" << "medicine_price"
                                                  << "Enter the price with at most two decimals (paise), such as 12.50.";
        QTest::newRow("days in letters") << "Arnica" << "abc" << "20" << "medicine_days"
                                         << "Enter the days as a whole number, such as 7.";
        QTest::newRow("no name") << "" << "7" << "20" << "" << "";
    }

    void addMedicineDialogRefusesAndStaysOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, days);
        QFETCH(QString, price);
        QFETCH(QString, field);
        QFETCH(QString, message);
        Visit v;
        ConsultationScreen *page = v.open();
        press(page, Harness::find(page, "addMedicine"));
        auto *dialog = topDialog<MedicineDialog>(v.app);
        QVERIFY(dialog);
        Harness::type(dialogField(dialog, "medicine_name"), name);
        // setText replaces whatever the dialog put there.
        dialogField(dialog, "medicine_days")->setText(days);
        dialogField(dialog, "medicine_price")->setText(price);
        // Return in the price field submits the dialog.
        QTest::keyClick(dialogField(dialog, "medicine_price"), Qt::Key_Return);
        // The dialog is still the top overlay, because a refusal keeps it open.
        QCOMPARE(v.app.overlays()->topContent(), dialog);
        // The message must sit under the named field, and the other field must show none.
        for (const char *f : {"days", "price"}) {
            Kit::FormField *box = dialog->field(f);
            // Compares medicine_ plus the short name against the row's field.
            const bool here = field == QStringLiteral("medicine_") + f;
            QCOMPARE(box->error(), here ? message : QString());
        }
        // Nothing reached the table.
        QVERIFY(page->workspace()->medicines().isEmpty());
        // Typing a sound value takes the message away; Cancel adds nothing.
        if (!field.isEmpty()) {
            // Any edit clears that field's message, and Backspace is enough.
            QTest::keyClick(dialogField(dialog, field), Qt::Key_Backspace);
            // mid(9) drops the nine characters of medicine_, leaving days or price.
            QVERIFY(!dialog->field(field.mid(9))->hasError());
        }
        // Cancel closes the dialog and adds nothing, even after an edit.
        Harness::click(Harness::find<QPushButton>(dialog, "dialogCancel"));
        QVERIFY(waitUntil([&] { return v.app.overlays()->count() == 0; }));
        QVERIFY(page->workspace()->medicines().isEmpty());
    }

    // Three lines, the first and last identical. A deletion acts on the row position pressed, so
    // deleting row 1 removes the middle line while rows 0 and 2 stay equal. After row 0 is
    // deleted, one line of 7 × 20 = 140 remains.
    void deleteRemovesTheRowItShows()
    {
        Visit v;
        ConsultationScreen *page = v.open();
        addMedicine(v.app, page, "Arnica", "7", "20");
        addMedicine(v.app, page, "Bryonia", "5", "20");
        addMedicine(v.app, page, "Arnica", "7", "20");
        Kit::RowList *table = page->workspace()->medicineTable();
        // pressAction presses a row's action by row index and action name.
        table->pressAction(1, "delete");
        QCOMPARE(columnTexts(table, 0), (QStringList{"Arnica 30 CH", "Arnica 30 CH"}));
        table->pressAction(0, "delete");
        QCOMPARE(columnTexts(table, 0), QStringList{"Arnica 30 CH"});
        QCOMPARE(labelText(page, "totalAmount"), QString("₹140.00"));

        addRemedy(v.app, page, "Sulphur 200", "");
        addRemedy(v.app, page, "Nux Vomica 30", "At night");
        Kit::RowList *remedies = page->workspace()->remedyTable();
        // Blank remarks show as As directed.
        QCOMPARE(columnTexts(remedies, 1), (QStringList{"As directed", "At night"}));
        // Deleting the first remedy leaves the second.
        remedies->pressAction(0, "delete");
        QCOMPARE(columnTexts(remedies, 0), QStringList{"Nux Vomica 30"});
        QCOMPARE(labelText(page, "totalAmount"), QString("₹140.00")); // remedies count in no total
    }

    // Return and the add button both log the entry. An accepted entry clears the field, otherwise
    // the second typing would not log a second plain fever. Blank text is refused and left in the
    // field.
    void symptomsAreLogged()
    {
        Visit v;
        ConsultationScreen *page = v.open();
        auto *entry = Harness::find<QLineEdit>(page, "symptomEntry");
        Harness::type(entry, "fever");
        QTest::keyClick(entry, Qt::Key_Return);
        Harness::type(entry, "  fever ");
        press(page, Harness::find(page, "addSymptom"));
        Harness::type(entry, "   ");
        press(page, Harness::find(page, "addSymptom"));
        // The logged list is joined with a comma and a blank.
        QCOMPARE(Harness::find<QLineEdit>(page, "loggedSymptoms")->text(), QString("fever, fever"));
        QCOMPARE(entry->text(), QString("   "));
        // The workspace holds both entries, trimmed, with the duplicate kept.
        QCOMPARE(page->workspace()->symptoms(), (QStringList{"fever", "fever"}));
    }

    // Fills the form as a doctor would: a padded diagnosis, an edited reference field, one
    // symptom, one line, one remedy with blank remarks, and the advice emptied.
    void submitSavedClosesTheScreen()
    {
        Visit v;
        ConsultationScreen *page = v.open();
        // Watches for the page being deleted once the save succeeds.
        QPointer<ConsultationScreen> alive(page);
        Harness::type(Harness::find<QLineEdit>(page, "case_diagnosis"), "  Migraine ");
        Harness::type(Harness::find<QLineEdit>(page, "case_height"), "172");
        Harness::type(Harness::find<QLineEdit>(page, "case_patient_name"), " changed");
        auto *entry = Harness::find<QLineEdit>(page, "symptomEntry");
        Harness::type(entry, "headache");
        QTest::keyClick(entry, Qt::Key_Return);
        addMedicine(v.app, page, "Belladonna", "7", "20");
        addRemedy(v.app, page, "Sulphur 200", "");
        auto *advice = Harness::find<QPlainTextEdit>(page, "dietaryAdvice");
        advice->clear();

        press(page, page->workspace()->submitButton());
        QVERIFY(waitUntil([&] { return v.app.snackTexts.contains("Prescription submitted successfully! 🎉"); }));
        // The page is deleted after the save succeeds.
        QVERIFY(waitUntil([&] { return alive.isNull(); }));
        // Another page is now on top.
        QVERIFY(v.app.top() != page);

        const auto req = v.app.server.last("POST", "/consultation/save");
        QVERIFY(req);
        const QJsonObject body = req->json.toObject();
        // 501 is the sample appointment's id.
        QCOMPARE(body.value("appointment_id"), QJsonValue("501"));
        QCOMPARE(body.value("diagnosis"), QJsonValue("Migraine"));
        QCOMPARE(body.value("height"), QJsonValue("172"));
        // The emptied advice is sent as the default text.
        QCOMPARE(body.value("advice"), QJsonValue("Avoid sour food, raw onion."));
        QCOMPARE(body.value("total_amount").toDouble(), 140.0);
        QCOMPARE(body.value("symptoms"), QJsonValue(QJsonArray{"headache"}));
        QCOMPARE(body.value("remedies"), QJsonValue(QJsonArray{QJsonObject{{"name", "Sulphur 200"}, {"remarks", "As directed"}}}));
        QVERIFY(!body.contains("patient_name"));
        // The reference field's edit appears nowhere in the raw body.
        QVERIFY(!req->body.contains("changed"));
        // The fixed keys come before the case record, whose last field comes before remedies.
        QVERIFY(req->body.indexOf("\"medicines\":") < req->body.indexOf("\"guardian_name\":"));
        QVERIFY(req->body.indexOf("\"skin\":") < req->body.indexOf("\"unit\":"));
        QVERIFY(req->body.indexOf("\"unit\":") < req->body.indexOf("\"remedies\":"));
        // Exactly one save was sent.
        QCOMPARE(v.app.server.count("POST", "/consultation/save"), 1);
    }

    // The failure says why: the server's own words, or that it could not be reached.
    void submitFailedKeepsEverything_data()
    {
        // When reachable is false, the client is pointed at a port with nothing listening.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("said");
        QTest::newRow("refused") << true << "Failed to submit prescription. Invalid appointment";
        QTest::newRow("server down")
            << false << "Failed to submit prescription. Cannot reach the server. Check the connection and try again.";
    }
    void submitFailedKeepsEverything()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, said);
        Visit v;
        // A 422 answer with a message: the snack must carry the server's message after the fixed
        // prefix.
        v.app.server.on("POST", "/consultation/save",
                        TestServer::json(QJsonObject{{"status", "error"}, {"message", "Invalid appointment"}}, 422));
        ConsultationScreen *page = v.open();
        Harness::type(Harness::find<QLineEdit>(page, "case_diagnosis"), "Migraine");
        addMedicine(v.app, page, "Belladonna", "7", "20");
        if (!reachable) {
            // A test server made and destroyed at once leaves a port that was just free, with
            // nothing listening on it.
            int freePort = 0;
            {
                TestServer gone;
                freePort = gone.port();
            }
            ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(freePort));
        }
        press(page, page->workspace()->submitButton());
        QVERIFY(waitUntil([&] { return v.app.snackTexts.contains(said); }));
        // The real server is restored only after the failure is seen, so the retry below reaches
        // it.
        ApiService::setBaseUrl(v.app.server.baseUrl());
        // The button must leave its busy state so it can be pressed again.
        QVERIFY(waitUntil([&] { return !page->workspace()->submitButton()->isBusy(); }));
        // The page stays open, and every typed value and line stays with it.
        QCOMPARE(v.app.top(), page);
        QCOMPARE(Harness::find<QLineEdit>(page, "case_diagnosis")->text(), QString("Migraine"));
        QCOMPARE(columnTexts(page->workspace()->medicineTable(), 0), QStringList{"Belladonna 30 CH"});
        QCOMPARE(labelText(page, "totalAmount"), QString("₹140.00"));

        // Pressed again, the whole form goes again.
        v.app.server.on("POST", "/consultation/save", TestServer::json(QJsonObject{{"status", "success"}}));
        press(page, page->workspace()->submitButton());
        QVERIFY(waitUntil([&] { return v.app.snackTexts.contains("Prescription submitted successfully! 🎉"); }));
        // When the server was reachable, the refused first save also reached it, so two saves are
        // counted; otherwise only the retry arrives.
        QCOMPARE(v.app.server.count("POST", "/consultation/save"), reachable ? 2 : 1);
        QCOMPARE(v.app.server.last("POST", "/consultation/save")->json.toObject().value("diagnosis"), QJsonValue("Migraine"));
    }

    // The save answers after 300 ms, so the button is still busy when pressed again, and the
    // second press must send nothing.
    void submitPressedTwiceSendsOnce()
    {
        Visit v;
        v.app.server.on("POST", "/consultation/save",
                        TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, 300});
        ConsultationScreen *page = v.open();
        QPointer<ConsultationScreen> alive(page);
        Kit::Button *submit = page->workspace()->submitButton();
        // The first press starts the save and sets the button busy at once.
        press(page, submit);
        QVERIFY(submit->isBusy());
        // Pressed again while busy: no second save.
        press(page, submit);
        QVERIFY(waitUntil([&] { return alive.isNull(); }));
        // Only one save reached the server.
        QCOMPARE(v.app.server.count("POST", "/consultation/save"), 1);
    }

    void upload_data()
    {
        // When picks is false, the picker's answer stays empty, as when the user cancels.
        QTest::addColumn<bool>("picks");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack"); // empty: none
        QTest::newRow("uploaded") << true << 200 << "Uploaded successfully!";
        QTest::newRow("refused") << true << 500 << "Upload failed.";
        QTest::newRow("nothing picked") << false << 200 << "";
    }

    void upload()
    {
        QFETCH(bool, picks);
        QFETCH(int, status);
        QFETCH(QString, snack);
        Visit v;
        // The photo is written to a temporary folder so the picker can hand over a real file path.
        QTemporaryDir folder;
        const QString photo = folder.filePath("knee.png");
        {
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes());
        }
        if (picks)
            v.picker->answer = {photo};
        // The attachment list is shared with the upload route. A successful upload appends to it,
        // so the next listing returns two records.
        auto held = std::make_shared<QJsonArray>(QJsonArray{attachmentJson(1, v.app.server.baseUrl() + "/files/old.pdf", false)});
        // A mutex guards the shared list between the listing route and the upload route.
        auto lock = std::make_shared<QMutex>();
        v.app.server.on("GET", "/patient/attachments", [held, lock](const TestServer::Request &) {
            QMutexLocker l(lock.get());
            return Json::ok("attachments", *held);
        });
        const QString base = v.app.server.baseUrl();
        v.app.server.on("POST", "/patient/upload-attachment", [held, lock, status, base](const TestServer::Request &) {
            TestServer::Reply reply = TestServer::json(QJsonObject{{"status", "error"}}, status);
            // Only success stores the new attachment; any other status answers with an error body.
            if (status == 200) {
                QMutexLocker l(lock.get());
                const QJsonObject stored = attachmentJson(2, base + "/files/knee.jpg", true);
                held->append(stored);
                reply = TestServer::json(QJsonObject{{"status", "success"}, {"attachment", stored}});
            }
            // The delay keeps the progress overlay up while the test clicks beside it.
            reply.delayMs = 300;
            return reply;
        });
        ConsultationScreen *page = v.open();
        // One tile for the listing's old PDF.
        QVERIFY(waitUntil([&] { return page->attachments()->tiles().size() == 1; }));
        // The listing requests so far, used to tell whether a new list was asked for after the
        // upload.
        const int listed = v.app.server.count("GET", "/patient/attachments");

        press(page, page->attachments()->uploadButton());
        // The upload button opened the picker once, whether or not a file was picked.
        QCOMPARE(v.picker->asked, 1);
        // Cancelling opens no progress, sends nothing and shows no snack.
        if (!picks) {
            QCoreApplication::processEvents();
            QCOMPARE(v.app.overlays()->count(), 0);
            QCOMPARE(v.app.server.count("POST", "/patient/upload-attachment"), 0);
            QVERIFY(v.app.snackTexts.isEmpty());
            return;
        }
        // The modal progress stays until the upload ends; a click beside it does not close it.
        QCOMPARE(v.app.overlays()->count(), 1);
        // A click near the window's bottom-left corner, outside the progress box.
        Harness::clickAt(v.app.window(), QPoint(5, v.app.window()->height() - 5));
        QCOMPARE(v.app.overlays()->count(), 1);
        QVERIFY(waitUntil([&] { return v.app.snackTexts.contains(snack); }));
        // The progress closes as the answer's snack shows.
        QCOMPARE(v.app.overlays()->count(), 0);
        const auto req = v.app.server.last("POST", "/patient/upload-attachment");
        QVERIFY(req);
        QStringList names;
        for (const auto &part : req->parts)
            names << part.name;
        // The multipart parts must come in this order. title is fixed, and visit_id is the sample
        // appointment's id.
        QCOMPARE(names, (QStringList{"patient_id", "title", "visit_id", "file"}));
        QCOMPARE(req->parts[1].data, QByteArray("Consultation Upload"));
        QCOMPARE(req->parts[2].data, QByteArray("501"));
        // The photo goes as a JPEG copy at the picker's quality.
        QCOMPARE(req->parts[3].fileName, QString("knee.jpg"));
        // FF D8 opens every JPEG file.
        QVERIFY(req->parts[3].data.startsWith("\xFF\xD8"));
        if (status == 200) {
            QVERIFY(waitUntil([&] { return page->attachments()->tiles().size() == 2; }));
            // A success lists the attachments again and shows the new tile.
            QVERIFY(v.app.server.count("GET", "/patient/attachments") > listed);
        } else {
            // A failed upload keeps the old tile and asks for no new list.
            QCOMPARE(page->attachments()->tiles().size(), 1);
            QCOMPARE(v.app.server.count("GET", "/patient/attachments"), listed);
        }
    }

    // Recoding a large photo takes seconds: the picker hands the chosen file on at once and
    // makes the copy on a worker, whose answer comes back through the event loop.
    void photoIsRecodedOffTheWindowsThread()
    {
        // A large picture and a non-picture file are each handed through pickPhoto at quality 80.
        QTemporaryDir folder;
        const QString photo = folder.filePath("knee.png");
        {
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(QSize(600, 400)));
        }
        const QString text = folder.filePath("notes.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        ChosenFilePicker picker;
        for (const auto &[chosen, handedOn] : {std::pair{photo, QString("knee.jpg")}, std::pair{text, QString("notes.txt")}}) {
            picker.answer = {chosen};
            QString preparing, copy;
            // The last callback reports the chosen file at once; the first receives the copy
            // later.
            picker.pickPhoto(nullptr, 80, [&copy](const QString &p) { copy = p; }, [&preparing](const QString &p) { preparing = p; });
            // The chosen path is reported at once, while the copy is still being made.
            QCOMPARE(preparing, chosen);
            QVERIFY(copy.isEmpty()); // not made on this thread
            QVERIFY(waitUntil([&] { return !copy.isEmpty(); }));
            QCOMPARE(QFileInfo(copy).fileName(), handedOn);
            // The picture's copy is a JPEG with a .jpg name. The text file is handed on under its
            // own name and is no picture, so the reader finds no format.
            QCOMPARE(QImageReader(copy).format(), QByteArray(chosen == photo ? "jpeg" : ""));
        }
        // The copy is the picker's own; nothing is written beside the user's file.
        QVERIFY(!QFile::exists(folder.filePath("knee.jpg")));
    }

    // The page says what the upload is doing from the moment the photo is chosen: preparing it,
    // then how much of it has gone, until the server answers.
    void uploadShowsWhatItIsDoing()
    {
        // An 800 × 600 picture takes long enough to recode that the preparing text is seen first.
        Visit v;
        QTemporaryDir folder;
        const QString photo = folder.filePath("knee.png");
        {
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(QSize(800, 600)));
        }
        v.picker->answer = {photo};
        auto answer = std::make_shared<std::atomic<bool>>(false);
        const QString base = v.app.server.baseUrl();
        // The handler blocks, so it must run on a thread other than the test's. It sleeps in 1 ms
        // steps, for up to 60 seconds, until the shared atomic flag is set.
        v.app.server.on("POST", "/patient/upload-attachment", [answer, base](const TestServer::Request &) {
            // Held until the test has seen the whole file counted as sent.
            for (int i = 0; i < 60000 && !*answer; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return TestServer::json(QJsonObject{{"status", "success"},
                                                {"attachment", attachmentJson(2, base + "/files/knee.jpg", true)}});
        });
        ConsultationScreen *page = v.open();
        press(page, page->attachments()->uploadButton());
        auto *progress = topDialog<UploadProgress>(v.app);
        QVERIFY(progress);
        // Shown while the photo is recoded, before anything is sent.
        QCOMPARE(progress->text(), QString("Preparing the photo…"));
        // The text then counts the bytes sent; 100 % is reached while the server still holds its
        // answer. Up to 20 s is allowed.
        QVERIFY(waitUntil([&] { return progress->text() == QString("Uploading… 100 %"); }, 20000));
        v.app.shots("consultation-uploading");
        QCOMPARE(v.app.overlays()->count(), 1);
        *answer = true;
        // The flag has just released the held reply, so the answer now closes the progress with
        // its snack.
        QVERIFY(waitUntil([&] { return v.app.snackTexts.contains("Uploaded successfully!"); }));
        QCOMPARE(v.app.overlays()->count(), 0);
        QCOMPARE(v.app.server.count("POST", "/patient/upload-attachment"), 1);
    }

    // A file past the download limit is refused before it is read whole, and its tile says why.
    void oversizedPictureIsRefusedWithItsReason()
    {
        // The listing offers one picture whose file is a valid PNG padded with
        // FileDownload::maxBytes zero bytes. The body is therefore larger than the limit by the
        // PNG's own length.
        Visit v;
        const QString base = v.app.server.baseUrl();
        v.app.server.on("GET", "/patient/attachments",
                        Json::ok("attachments", QJsonArray{attachmentJson(1, base + "/files/huge.png", true)}));
        QByteArray huge = pngBytes();
        huge.append(QByteArray(int(FileDownload::maxBytes), '\0'));
        v.app.server.on("GET", "/files/huge.png", TestServer::Reply{200, huge, "image/png"});
        ConsultationScreen *page = v.open();
        QVERIFY(waitUntil([&] { return page->attachments()->tiles().size() == 1; }));
        AttachmentTile *tile = page->attachments()->tiles().at(0);
        // The tile gives up with a reason instead of a picture.
        QVERIFY(waitUntil([&] { return !tile->problem().isEmpty(); }, 20000));
        QCOMPARE(tile->problem(), QString("The file is larger than 25 MB and was not downloaded."));
        // The tooltip repeats the reason.
        QCOMPARE(tile->toolTip(), tile->problem());
        QVERIFY(tile->picture().isNull());
        // Pressing the tile still opens the picture dialog, which reports the same reason.
        press(page, tile);
        auto *dialog = topDialog<PictureDialog>(v.app);
        QVERIFY(dialog);
        QVERIFY(waitUntil([&] { return dialog->problem() == tile->problem(); }, 20000));
        v.app.shots("consultation-picture-too-large");
    }

    void attachmentTiles()
    {
        // A session cookie is set to show that it is not sent with file downloads.
        Visit v;
        ApiService::setCookie(QStringLiteral("ci_session=abc"));
        const QString base = v.app.server.baseUrl();
        v.app.server.on("GET", "/patient/attachments",
                        Json::ok("attachments", QJsonArray{attachmentJson(1, base + "/files/knee.png", true),
                                                           attachmentJson(2, base + "/files/report.pdf", false)}));
        TestServer::Reply picture{200, pngBytes(QSize(300, 200)), "image/png"};
        v.app.server.on("GET", "/files/knee.png", picture);
        ConsultationScreen *page = v.open();
        // One tile per listed record, the picture first.
        QVERIFY(waitUntil([&] { return page->attachments()->tiles().size() == 2; }));
        AttachmentTile *image = page->attachments()->tiles().at(0);
        AttachmentTile *document = page->attachments()->tiles().at(1);
        QVERIFY(waitUntil([&] { return !image->picture().isNull(); }));
        // The fetched picture keeps the file's 300 × 200 size.
        QCOMPARE(image->picture().size(), QSize(300, 200));
        // The file is fetched as it is named, without the session.
        const auto fetched = v.app.server.last("GET", "/files/knee.png");
        // The file request carries no cookie and no authorisation header.
        QVERIFY(!fetched->headers.contains("cookie"));
        QVERIFY(!fetched->headers.contains("authorization"));
        // A document tile stays within the tile edge.
        QVERIFY(document->width() <= AttachmentTile::edge);

        // Pressing a document opens no overlay.
        press(page, document);
        QCOMPARE(v.app.overlays()->count(), 0);
        press(page, image);
        auto *dialog = topDialog<PictureDialog>(v.app);
        QVERIFY(dialog);
        QCOMPARE(dialog->viewer()->image().size(), QSize(300, 200));
        const QRect inWindow(dialog->mapTo(v.app.window(), QPoint(0, 0)), dialog->size());
        // The picture dialog fills the window less 10 px on every side.
        QCOMPARE(inWindow, v.app.window()->rect().adjusted(10, 10, -10, -10));
        ImageViewer *viewer = dialog->viewer();
        // An angle delta of 240 is two standard wheel notches of 120 each, and it must zoom past
        // 1.5.
        QWheelEvent wheel(viewer->rect().center(), viewer->mapToGlobal(viewer->rect().center()), {}, QPoint(0, 240),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer, &wheel);
        QVERIFY(viewer->zoom() > 1.5);
        // Dragged far, the zoomed picture stops at its edge; a drag closes nothing.
        const auto drag = [viewer](QPoint by) {
            const QPoint c = viewer->rect().center();
            QTest::mousePress(viewer, Qt::LeftButton, {}, c);
            QTest::mouseMove(viewer, c + by / 100);
            QTest::mouseMove(viewer, c + by);
            QTest::mouseRelease(viewer, Qt::LeftButton, {}, c + by);
        };
        // Dragged far toward the top-left, the image's right and bottom edges stop at the viewer's
        // right and bottom edges.
        drag(QPoint(-5000, -5000));
        QCOMPARE(qRound(viewer->imageRect().right()), viewer->width());
        QCOMPARE(qRound(viewer->imageRect().bottom()), viewer->height());
        QCOMPARE(v.app.overlays()->count(), 1);
        // At zoom 1 the whole picture shows and stays put.
        viewer->resetView();
        const QRectF fitted = viewer->imageRect();
        // At reset zoom the whole picture fits inside the viewer.
        QVERIFY(QRectF(viewer->rect()).contains(fitted));
        drag(QPoint(300, 200));
        // A drag at fitted zoom does not move the picture.
        QCOMPARE(viewer->imageRect(), fitted);
        Harness::click(Harness::find<QToolButton>(dialog, "pictureClose"));
        QVERIFY(waitUntil([&] { return v.app.overlays()->count() == 0; }));
    }

    // Every read fails with 500, and both history routes are covered. The past visits are expanded
    // so their failure shows.
    void failedReadsAreSaidWithARetry()
    {
        Visit v;
        v.app.server.on("GET", "/patient/attachments", TestServer::Reply{500, "{}"});
        v.app.server.on("POST", "/patient/history", TestServer::Reply{500, "{}"});
        v.app.server.on("GET", "/patient-history", TestServer::Reply{500, "{}"});
        ConsultationScreen *page = v.open();
        page->pastVisits()->setExpanded(true);
        QVERIFY(waitUntil([&] {
            const QStringList seen = Harness::visibleTexts(page);
            return seen.contains("Could not load the reports and photos. Check the connection and try again.")
                && seen.contains("The past consultations could not be loaded.");
        }));
        // A failed read must not be shown as an empty result.
        QVERIFY(!Harness::visibleTexts(page).contains("No previous reports or photos found."));
        v.app.server.on("GET", "/patient/attachments", Json::ok("attachments", QJsonArray{}));
        // The failed state's action button asks again, and is now served an empty list.
        press(page, page->attachments()->grid()->section()->failedState()->actionButton());
        QVERIFY(waitUntil([&] { return Harness::visibleTexts(page).contains("No previous reports or photos found."); }));
    }

    void pastVisitsLocalFirstNewestAnswerWins()
    {
        Visit v;
        // The clinic state holds a prescription of this patient and one of another.
        QJsonObject mine = Json::order("77", "RX-77", QJsonObject{{"id", 41}, {"name", "Meera Iyer"}},
                                       QJsonArray{Json::medicine("Bryonia", 5)});
        // The local prescription's date and doctor supply the first card's heading and doctor.
        mine["date"] = "2026-03-05 10:00:00";
        mine["doctorName"] = "Dr. Asha Verma";
        mine["symptoms"] = QJsonArray{"fever"};
        const QJsonObject other = Json::order("78", "RX-78", QJsonObject{{"id", 9}, {"name", "Someone"}});
        // Two orders in the clinic state; only the first belongs to the consulted patient.
        v.app.serveRefresh({}, {}, {mine, other});
        // The first history answer comes late; the one asked for after it comes at once.
        auto asked = std::make_shared<std::atomic<int>>(0);
        v.app.server.on("POST", "/patient/history", [asked](const TestServer::Request &) {
            // The count is atomic because the route's handler and the test share it. The first
            // answer is held for 400 ms; the second is sent at once.
            const int n = ++*asked;
            TestServer::Reply r = Json::ok("history", QJsonArray{QJsonObject{
                {"date", n == 1 ? "old answer" : "new answer"}, {"doctor", "Dr Rao"}, {"branch", "Ashdown"}}});
            r.delayMs = n == 1 ? 400 : 0;
            return r;
        });
        LogCapture log;
        ConsultationScreen *page = v.open();
        v.app.refresh(); // the clinic state changed: asked again
        // Both answers have landed, the late one last.
        QVERIFY(waitUntil([&] { return log.matching("Response [/patient/history]").size() >= 2; }));
        // Lets the page apply the late answer before it is read.
        QCoreApplication::processEvents();
        const QList<HistoryVisit> shown = page->pastVisits()->visits();
        // One local visit, then the newer request's answer. The older answer is dropped, even
        // though it landed last.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(visitHeading(shown[0]), QString("05 Mar 2026 | Main Branch"));
        QCOMPARE(visitHeading(shown[1]), QString("new answer | Ashdown"));

        // Expanded, the cards show the same two visits in the same order.
        page->pastVisits()->setExpanded(true);
        QCoreApplication::processEvents();
        QCOMPARE(Harness::texts(page, "visitHeading"), (QStringList{"05 Mar 2026 | Main Branch", "new answer | Ashdown"}));
        // The server's undotted title is normalised to Dr.
        QCOMPARE(Harness::texts(page, "visitDoctor"), (QStringList{"Dr. Asha Verma", "Dr. Rao"}));
        QVERIFY(Harness::visibleTexts(page).contains("Symptoms:"));
    }

    // The whole road against the demo server: a doctor consults a waiting token, and the
    // pharmacy's order list then holds the prescription.
    void doctorSubmitsAndThePharmacySeesTheOrder()
    {
        // The demo server process is started for this test and stopped only after the inner scope
        // has closed the harness.
        DevServer dev;
        QVERIFY2(dev.start(), "the devserver did not start");
        {
            Visit v;
            // The client is pointed at the demo server after the harness set up its own.
            ApiService::setBaseUrl(dev.base);
            QVERIFY(QCoro::waitFor(v.app.clinic()->login("doctor@sorvane.test", "demo-doctor", "doctor")));
            v.app.refresh();
            AppointmentPtr visit;
            // The first appointment still waiting, pending or approved, in the order served.
            for (const AppointmentPtr &a : v.app.clinic()->appointments())
                if (a->status == QLatin1String("pending") || a->status == QLatin1String("approved")) {
                    visit = a;
                    break;
                }
            QVERIFY2(visit, "the demo queue holds no waiting token");
            ConsultationScreen *page = v.open(visit);
            QVERIFY(page);
            QPointer<ConsultationScreen> alive(page);
            Harness::type(Harness::find<QLineEdit>(page, "case_diagnosis"), "Acute migraine");
            Harness::type(Harness::find<QLineEdit>(page, "case_pulse"), "78");
            auto *entry = Harness::find<QLineEdit>(page, "symptomEntry");
            Harness::type(entry, "headache");
            QTest::keyClick(entry, Qt::Key_Return);
            addMedicine(v.app, page, "Belladonna", "7", "20", "200 CH");
            addMedicine(v.app, page, "Bryonia Alba", "15", "10");
            addRemedy(v.app, page, "Sulphur 200", "Once a week");
            press(page, page->workspace()->submitButton());
            QVERIFY(waitUntil([&] { return v.app.snackTexts.contains("Prescription submitted successfully! 🎉"); }, 15000));
            QVERIFY(waitUntil([&] { return alive.isNull(); }));

            // Signing out, and back in as the pharmacy user, goes through ApiService directly,
            // outside the screen.
            ApiService::clearSession();
            const auto signedIn = QCoro::waitFor(ApiService::login("pharmacy@sorvane.test", "demo-pharmacy"));
            QVERIFY(signedIn && signedIn->value("status") == QJsonValue("success"));
            const auto orders = QCoro::waitFor(ApiService::getOrders(v.app.clinic()->activeBranch()->id));
            QVERIFY(orders);
            PrescriptionPtr order;
            // The order is found by patient and by the total 7 × 20 + 15 × 10 = 290.
            for (const PrescriptionPtr &rx : orders->records)
                if (rx->patient && rx->patient->id == visit->patient->id && rx->totalAmount == 290.0)
                    order = rx;
            QVERIFY2(order, "the pharmacy does not see the new order");
            QCOMPARE(order->medicines.size(), 2);
            QCOMPARE(order->medicines.at(0).name, QString("Belladonna 200 CH"));
            QVERIFY(order->isPending());
            // The case record reaches the order as its proforma, with values as strings.
            QCOMPARE(order->proforma->value("diagnosis"), QJsonValue("Acute migraine"));
            QCOMPARE(order->proforma->value("pulse"), QJsonValue("78"));
            ApiService::clearSession();
            // Cached connections are cleared before the demo server is stopped.
            ApiService::network()->clearConnectionCache();
        }
        QVERIFY2(dev.stop(), "the devserver did not end cleanly");
    }

    void screenshots()
    {
        // A fully filled page: two lines, a remedy, a symptom, one past visit and two attachments.
        Visit v;
        const QString base = v.app.server.baseUrl();
        v.app.server.on("GET", "/patient/attachments",
                        Json::ok("attachments", QJsonArray{attachmentJson(1, base + "/files/knee.png", true),
                                                           attachmentJson(2, base + "/files/report.pdf", false)}));
        v.app.server.on("GET", "/files/knee.png", TestServer::Reply{200, pngBytes(QSize(300, 200)), "image/png"});
        v.app.server.on("POST", "/patient/history",
                        Json::ok("history", QJsonArray{QJsonObject{
                                                {"date", "12 Jan 2026"}, {"doctor", "Dr. Rao"}, {"branch", "Ashdown"},
                                                {"symptoms", QJsonArray{"fever", "joint pain"}},
                                                {"medicines_list", QJsonArray{QJsonObject{{"name", "Rhus Tox 200 CH"},
                                                                                          {"dose", "4 Drops TDS"}, {"days", 7}}}}}}));
        ConsultationScreen *page = v.open();
        addMedicine(v.app, page, "Arnica Montana", "7", "20", "200 CH");
        addMedicine(v.app, page, "Bryonia Alba", "15", "10");
        addRemedy(v.app, page, "Sulphur 200", "Once a week");
        auto *entry = Harness::find<QLineEdit>(page, "symptomEntry");
        Harness::type(entry, "headache");
        QTest::keyClick(entry, Qt::Key_Return);
        page->pastVisits()->setExpanded(true);
        QVERIFY(waitUntil([&] { return page->pastVisits()->cardCount() == 1 && page->attachments()->tiles().size() == 2; }));
        v.app.shots("consultation");
        // The whole page as one picture, to read every section at once.
        const QString dir = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
        for (int width : {1280, 420}) {
            v.app.window()->resize(width, 800);
            // Each width is grabbed only once every card has its full height.
            QVERIFY(waitUntil([&] { return laidOutWhole(page); }));
            const QImage whole = page->content()->grab().toImage();
            QVERIFY(!whole.isNull());
            if (!dir.isEmpty())
                whole.save(QDir(dir).filePath(QStringLiteral("consultation-page-%1.png").arg(width)));
        }
        // Ends with the add-medicine dialog open over the page.
        press(page, Harness::find(page, "addMedicine"));
        QVERIFY(topDialog<MedicineDialog>(v.app));
        v.app.shots("consultation-medicine-dialog");
    }
};

// QTEST_MAIN supplies main(), and the moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestConsultation)
#include "test_consultation.moc"
