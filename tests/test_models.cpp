/*
 * Checks the readers that turn server JSON into model records: which values of which type a reply
 * may carry, the defaults and fallbacks for missing or odd values, and how texts, numbers and
 * dates are read. Helpers build each case from a known-good entry: js parses any JSON text,
 * patched applies key changes or removals to a base, baseFor supplies the base for each reader,
 * and readable places the changed entry after its base in a list and asks whether the whole reply
 * reads. Later tests cover the merge of patients into a shared list, the byte-level ReplyReaders
 * with their per-entry marks and memo of an earlier read, PatientIndex, the consultation save body
 * and OrderedJson.
 */
#include "models/ConsultationSave.h"
#include "models/CuredCase.h"
#include "models/JsonRead.h"
#include "models/Models.h"
#include "models/PharmacyRules.h"
#include "models/VisitHistory.h"
#include "models/OrderedJson.h"
#include "models/PatientIndex.h"
#include "models/ReplyReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// JSON written as code: the preprocessor turns it into a string literal.
#define JSON_TEXT(...) #__VA_ARGS__

namespace {

// Any JSON value from its text, scalars included.
QJsonValue js(const QByteArray &text)
{
    // Filled by fromJson; checked before the array is used.
    QJsonParseError err;
    // QJsonDocument only accepts an array or object at the top level, so the text is wrapped in
    // brackets: "12" becomes [12] and at(0) is the number 12.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &err);
    // A malformed literal in a test aborts the run instead of quietly reading as undefined.
    if (err.error != QJsonParseError::NoError)
        qFatal("bad JSON in test: %s", text.constData());
    return doc.array().at(0);
}

QJsonObject obj(const QByteArray &text)
{
    // A value that is not an object reads as an empty object, so obj("[]") gives {}.
    return js(text).toObject();
}

// The base entry with the patch applied; a patch value "<absent>" removes the key.
// Keys may name a nested object with a dot ("patient.mobile").
QJsonObject patched(QJsonObject base, const QByteArray &patch)
{
    // Each key of the patch is applied in turn; a dotted key edits one nested object, for example
    // "patient.mobile" changes mobile inside patient.
    const QJsonObject p = obj(patch);
    for (auto it = p.begin(); it != p.end(); ++it) {
        // Only the first two parts of a dotted key are used, which is the one level of nesting the
        // rows need.
        const QStringList path = it.key().split(QLatin1Char('.'));
        // Only the marker string removes a key; any other value, null included, is written as it
        // stands, so {"name": null} puts a real null into the entry.
        const bool remove = it.value() == QJsonValue(QStringLiteral("<absent>"));
        if (path.size() == 1) {
            if (remove)
                base.remove(path[0]);
            else
                base.insert(path[0], it.value());
        } else {
            // A missing or non-object value reads as an empty object here, so a nested key on an
            // entry without that object creates the object with just that key.
            QJsonObject inner = base.value(path[0]).toObject();
            if (remove)
                inner.remove(path[1]);
            else
                inner.insert(path[1], it.value());
            // Written back because a QJsonObject taken by value is a copy; changing inner alone
            // would leave base unchanged.
            base.insert(path[0], inner);
        }
    }
    return base;
}

// The full list entry that every patient row patches; the "patient as given" row shows it reads
// unchanged.
const QByteArray listPatient = JSON_TEXT({"id": 7, "uhid": "TARQ-24-05-001", "name": "Asha Rao", "age": 34,
    "gender": "Female", "mobile": "9876543210", "address": "12 Lake Road", "registeredOn": "2024-05-01 10:30:00",
    "totalVisits": 3, "duesAmount": 250.5});
// A queue entry whose patient carries only id, uhid, name and mobile; every queue row patches it.
const QByteArray queueEntry = JSON_TEXT({"patient": {"id": 7, "uhid": "TARQ-24-05-001", "name": "Asha Rao",
    "mobile": "9876543210"}, "id": 41, "tokenNumber": "#101", "branchId": 2,
    "appointmentTime": "2024-05-01T09:05:00", "status": "pending", "isEmergency": false, "doctorName": "Dr. Mehta"});
// The nested patient carries totalVisits 9 and dues 300, which the order reader is expected to
// read as 1 and 0 (see orderPatientCarriesOneVisitAndNoDues).
const QByteArray orderEntry = JSON_TEXT({"patient": {"id": 7, "uhid": "TARQ-24-05-001", "name": "Asha Rao",
    "mobile": "9876543210", "totalVisits": 9, "duesAmount": 300}, "medicines": [{"name": "Arnica 30 CH",
    "potency": "30 CH", "dose": "4 Drops TDS", "days": 7, "price": 20}], "id": 90, "prescriptionNumber": "RX-90",
    "date": "2024-05-01 11:00:00", "totalAmount": 140, "status": "pending"});
// Courier orders use snake_case keys and amounts as text; "450.00" reads as 450 in courierPage.
const QByteArray courierOrder = JSON_TEXT({"id": 5, "prescription_number": "RX-5", "date_formatted": "01 May 2024",
    "patient": {"name": "Asha Rao", "mobile": "9876543210"}, "shipping_address": "12 Lake Road",
    "payment_status": "paid", "total_amount": "450.00", "payment_mode": "UPI", "dispatch_status": "pending",
    "courier_partner": "", "tracking_number": "", "courier_notes": "", "medicines_count": 2,
    "medicines": [{"medicine_name": "Arnica", "potency": "30 CH", "dosage": "4 drops", "days": "7",
    "price_per_day": 20}]});
// file_path is null and file_size is text; the url has no extension, so whether it is an image
// rests on the other fields.
const QByteArray attachment = JSON_TEXT({"id": 3, "title": "X-ray", "file_url": "https://files.example/a/report",
    "file_path": null, "file_type": "application/pdf", "file_size": "2048", "uploaded_by": "reception",
    "visit_id": 41, "created_at": "2024-05-01 10:00:00", "created_at_formatted": "01 May 2024"});

// Returns the known-good base for a reader name; qFatal ends the run for any name not listed.
QJsonObject baseFor(const QString &reader)
{
    if (reader == QLatin1String("patients")) return obj(listPatient);
    if (reader == QLatin1String("queue")) return obj(queueEntry);
    if (reader == QLatin1String("orders")) return obj(orderEntry);
    if (reader == QLatin1String("branches")) return obj(JSON_TEXT({"id": 2, "name": "North Branch", "address": "Baner"}));
    if (reader == QLatin1String("courier")) return obj(courierOrder);
    if (reader == QLatin1String("attachments")) return obj(attachment);
    // The slip reader takes the object that holds shipping_slip, not the slip itself.
    if (reader == QLatin1String("slip"))
        return obj(JSON_TEXT({"shipping_slip": {"prescription_number": "RX-5", "date": "01 May 2024",
            "recipient": {"name": "Asha", "mobile": "98", "address": "Lake Road"},
            "payment": {"status": "paid", "mode": "UPI", "total_amount_formatted": "₹450.00"},
            "sender": {"clinic_name": "Clinic", "branch": "Central", "helpline": "+91 20 1234"}}}));
    qFatal("unknown reader");
}

// Reads one entry as the sole (or a later) element of its reply list.
bool readable(const QString &reader, const QJsonObject &entry)
{
    // The base goes first and must read, so a false result can only come from the patched entry in
    // second place.
    const QJsonArray list{baseFor(reader), entry};
    if (reader == QLatin1String("patients")) return Patient::listFromJson(list).has_value();
    if (reader == QLatin1String("queue")) return Appointment::listFromJson(list).has_value();
    if (reader == QLatin1String("orders")) return Prescription::listFromJson(list).has_value();
    if (reader == QLatin1String("branches")) return Branch::listFromJson(list).has_value();
    if (reader == QLatin1String("attachments")) return PatientAttachment::listFromJson(list).has_value();
    // The courier reader takes a whole page, so the list is wrapped under "orders".
    if (reader == QLatin1String("courier"))
        return CourierDashboardResponse::fromJson(QJsonObject{{QStringLiteral("orders"), list}}).has_value();
    // The slip is a single object, so only the entry itself is read.
    if (reader == QLatin1String("slip")) return ShippingSlip::fromJson(entry).has_value();
    qFatal("unknown reader");
}

// Readers fall back to the time of reading for a missing or unreadable date; this accepts any
// valid value within 5 seconds of now, either side.
bool isAboutNow(const QDateTime &dt)
{
    return dt.isValid() && qAbs(dt.secsTo(QDateTime::currentDateTime())) < 5;
}

} // namespace

// Runs without a GUI application (QTEST_GUILESS_MAIN); each slot is one test, and each _data slot
// supplies the rows of the slot of the same name.
class ModelsTest : public QObject
{
    Q_OBJECT
private slots:
    // One value of the wrong type anywhere in an entry makes the whole reply unreadable;
    // what the rules allow does not.
    void typeStrictness_data()
    {
        // The reader name, the patch applied to its base entry, and whether the reply is expected
        // to read.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<bool>("ok");
        // One row per call, converting the C strings to the column types.
        auto row = [](const char *name, const char *reader, const char *patch, bool ok) {
            QTest::newRow(name) << QString::fromLatin1(reader) << QByteArray(patch) << ok;
        };
        row("patient as given", "patients", "{}", true);
        // A list patient needs uhid, name and mobile as text; a number, null or absent value fails
        // the whole reply.
        row("patient mobile number", "patients", JSON_TEXT({"mobile": 9876543210}), false);
        row("patient without uhid", "patients", JSON_TEXT({"uhid": "<absent>"}), false);
        row("patient null name", "patients", JSON_TEXT({"name": null}), false);
        row("patient without mobile", "patients", JSON_TEXT({"mobile": "<absent>"}), false);
        // Age must be an integer: text, 34.5 and 1e12 (beyond int) fail, while 34.0 counts as an
        // integer.
        row("patient age text", "patients", JSON_TEXT({"age": "34"}), false);
        row("patient age fraction", "patients", JSON_TEXT({"age": 34.5}), false);
        row("patient age 34.0 is an integer", "patients", JSON_TEXT({"age": 34.0}), true);
        row("patient age beyond int", "patients", JSON_TEXT({"age": 1e12}), false);
        row("patient gender number", "patients", JSON_TEXT({"gender": 1}), false);
        // A null address reads; patientDefaults shows it becomes the clinic's city address.
        row("patient address null", "patients", JSON_TEXT({"address": null}), true);
        row("patient visits text", "patients", JSON_TEXT({"totalVisits": "3"}), false);
        // registeredOn must be text: a number fails, but text that is no date reads, falling back
        // to the time of reading.
        row("patient registeredOn number", "patients", JSON_TEXT({"registeredOn": 1714550000}), false);
        row("patient registeredOn junk text", "patients", JSON_TEXT({"registeredOn": "soon"}), true);
        // Dues are read from any value, so text or even an object never fails the reply (see
        // duesKeyOrder).
        row("patient dues text", "patients", JSON_TEXT({"duesAmount": "12.5"}), true);
        row("patient dues object", "patients", JSON_TEXT({"duesAmount": {}}), true);
        // An id of any kind reads; its text form is what the record keeps.
        row("patient id object", "patients", JSON_TEXT({"id": {"a": 1}}), true);

        // A queue patient may lack uhid, unlike a list patient, but a mobile that is a number
        // still fails.
        row("queue patient without uhid", "queue", JSON_TEXT({"patient.uhid": "<absent>"}), true);
        row("queue patient mobile number", "queue", JSON_TEXT({"patient.mobile": 98}), false);
        // isEmergency must be a bool or null; 1 and "true" fail the reply.
        row("queue emergency 1", "queue", JSON_TEXT({"isEmergency": 1}), false);
        row("queue emergency text", "queue", JSON_TEXT({"isEmergency": "true"}), false);
        row("queue emergency null", "queue", JSON_TEXT({"isEmergency": null}), true);
        // The queue entry's patient must be an object: absent, null or text all fail.
        row("queue without patient", "queue", JSON_TEXT({"patient": "<absent>"}), false);
        row("queue patient null", "queue", JSON_TEXT({"patient": null}), false);
        row("queue patient text", "queue", JSON_TEXT({"patient": "Asha"}), false);
        // tokenNumber and status are required text; doctorName and appointmentTime, when present,
        // must be text too.
        row("queue without token", "queue", JSON_TEXT({"tokenNumber": "<absent>"}), false);
        row("queue token number", "queue", JSON_TEXT({"tokenNumber": 101}), false);
        row("queue without status", "queue", JSON_TEXT({"status": "<absent>"}), false);
        row("queue doctor number", "queue", JSON_TEXT({"doctorName": 3}), false);
        // branchId of any kind reads.
        row("queue branchId object", "queue", JSON_TEXT({"branchId": {"id": 2}}), true);
        row("queue time number", "queue", JSON_TEXT({"appointmentTime": 9}), false);

        // A medicine's days must be a number, while a price as text reads; every medicine must be
        // an object with a name.
        row("order medicine days text", "orders", JSON_TEXT({"medicines": [{"name": "Arnica", "days": "7"}]}), false);
        row("order medicine price text", "orders", JSON_TEXT({"medicines": [{"name": "Arnica", "price": "20"}]}), true);
        row("order medicine without name", "orders", JSON_TEXT({"medicines": [{"days": 7}]}), false);
        row("order medicine not an object", "orders", JSON_TEXT({"medicines": ["Arnica"]}), false);
        // medicines must be present and an array: absent, null or an object fail.
        row("order without medicines", "orders", JSON_TEXT({"medicines": "<absent>"}), false);
        row("order medicines null", "orders", JSON_TEXT({"medicines": null}), false);
        row("order medicines object", "orders", JSON_TEXT({"medicines": {}}), false);
        row("order without number", "orders", JSON_TEXT({"prescriptionNumber": "<absent>"}), false);
        // A junk totalVisits inside an order's patient reads, because the order reader does not
        // keep that value (it reads as 1).
        row("order patient visits text", "orders", JSON_TEXT({"patient.totalVisits": "x"}), true);
        // doctorDegree must be text; doctorRegNo may be null; clinic_name of any kind reads and
        // becomes its text, "12" in prescriptionFields.
        row("order degree number", "orders", JSON_TEXT({"doctorDegree": 5}), false);
        row("order regNo null", "orders", JSON_TEXT({"doctorRegNo": null}), true);
        row("order clinic name number", "orders", JSON_TEXT({"clinic_name": 5}), true);
        // symptoms, when present, must be an array, but its elements may be of any kind.
        row("order symptoms text", "orders", JSON_TEXT({"symptoms": "fever"}), false);
        row("order symptoms mixed", "orders", JSON_TEXT({"symptoms": ["fever", 2, null]}), true);
        // notes, isOnlineOrder and shippingAddress must have their proper types; paymentMode of
        // any kind reads.
        row("order notes number", "orders", JSON_TEXT({"notes": 1}), false);
        row("order online 1", "orders", JSON_TEXT({"isOnlineOrder": 1}), false);
        row("order shipping number", "orders", JSON_TEXT({"shippingAddress": 5}), false);
        row("order payment mode number", "orders", JSON_TEXT({"paymentMode": 5}), true);
        // amountPaid, amountDue, daysDispensed and proforma never fail the reply, whatever their
        // values.
        row("order amountPaid junk", "orders", JSON_TEXT({"amountPaid": "junk", "amountDue": [1]}), true);
        row("order days dispensed junk", "orders", JSON_TEXT({"daysDispensed": [1]}), true);
        row("order proforma text", "orders", JSON_TEXT({"proforma": "x"}), true);
        // date must be text; an object fails while junk text would fall back to now.
        row("order date object", "orders", JSON_TEXT({"date": {}}), false);

        // A branch needs a name as text; an address that is a number fails, and the id may be
        // absent.
        row("branch as given", "branches", "{}", true);
        row("branch without name", "branches", JSON_TEXT({"name": "<absent>"}), false);
        row("branch address number", "branches", JSON_TEXT({"address": 5}), false);
        row("branch without id", "branches", JSON_TEXT({"id": "<absent>"}), true);

        row("courier order as given", "courier", "{}", true);
        // A courier order's patient may be null, but when present it must be an object whose name
        // is text.
        row("courier patient null", "courier", JSON_TEXT({"patient": null}), true);
        row("courier patient text", "courier", JSON_TEXT({"patient": "Asha"}), false);
        row("courier patient name number", "courier", JSON_TEXT({"patient.name": 1}), false);
        // prescription_number must be text; the id may be a number.
        row("courier number as number", "courier", JSON_TEXT({"prescription_number": 5}), false);
        row("courier id number", "courier", JSON_TEXT({"id": 12}), true);
        // The lines are never shown: an odd one costs nothing.
        row("courier medicine name number", "courier", JSON_TEXT({"medicines": [{"medicine_name": 1}]}), true);
        // Potency and dosage that are numbers read too.
        row("courier potency and dosage numbers", "courier", JSON_TEXT({"medicines": [{"potency": 200, "dosage": 4}]}), true);
        // Even a medicine that is no object, or medicines as an object, leave the order readable.
        row("courier medicine not an object", "courier", JSON_TEXT({"medicines": [1]}), true);
        row("courier medicines object", "courier", JSON_TEXT({"medicines": {}}), true);
        row("courier medicine days junk", "courier", JSON_TEXT({"medicines": [{"days": "x", "price_per_day": true}]}), true);
        // medicines_count junk reads; courier_notes, by contrast, must be text.
        row("courier count junk", "courier", JSON_TEXT({"medicines_count": "many"}), true);
        row("courier notes number", "courier", JSON_TEXT({"courier_notes": 0}), false);

        // An attachment's url, title, path, type and uploader must be text where present;
        // file_size and the ids may be anything.
        row("attachment as given", "attachments", "{}", true);
        row("attachment url number", "attachments", JSON_TEXT({"file_url": 5}), false);
        row("attachment title number", "attachments", JSON_TEXT({"title": 5}), false);
        row("attachment path number", "attachments", JSON_TEXT({"file_path": 5}), false);
        row("attachment type number", "attachments", JSON_TEXT({"file_type": 5}), false);
        row("attachment size junk", "attachments", JSON_TEXT({"file_size": "big"}), true);
        row("attachment ids any", "attachments", JSON_TEXT({"id": [1], "visit_id": {}}), true);
        row("attachment uploader number", "attachments", JSON_TEXT({"uploaded_by": 5}), false);

        // The slip's parts may be absent or null, but a part present as text or an array, a
        // prescription number that is no text, or a shipping_slip that is no object all fail.
        row("slip as given", "slip", "{}", true);
        row("slip missing parts", "slip", JSON_TEXT({"shipping_slip.recipient": "<absent>", "shipping_slip.sender": null}), true);
        row("slip recipient text", "slip", JSON_TEXT({"shipping_slip.recipient": "Asha"}), false);
        row("slip payment array", "slip", JSON_TEXT({"shipping_slip.payment": []}), false);
        row("slip number as number", "slip", JSON_TEXT({"shipping_slip.prescription_number": 5}), false);
        row("slip itself a text", "slip", JSON_TEXT({"shipping_slip": "x"}), false);
    }

    void typeStrictness()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, patch);
        QFETCH(bool, ok);
        // The reply must read exactly when the row says so; a wrong true or a wrong false both
        // fail.
        QCOMPARE(readable(reader, patched(baseFor(reader), patch)), ok);
    }

    // The list itself must be an array of objects.
    void listShapes_data()
    {
        // Each value is a top-level reply that is not an array of objects.
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("object") << QByteArray("{}");
        // JSON_TEXT keeps the quotes, so this is the JSON string "[]", not an empty array.
        QTest::newRow("text") << QByteArray(JSON_TEXT("[]"));
        QTest::newRow("entry a number") << QByteArray("[1]");
        QTest::newRow("entry null") << QByteArray("[null]");
    }

    // Every list reader must reject each shape, and the queue and order readers must leave the
    // shared list untouched when they fail.
    void listShapes()
    {
        QFETCH(QByteArray, list);
        const QJsonValue v = js(list);
        QList<PatientPtr> shared;
        QVERIFY(!Patient::listFromJson(v));
        QVERIFY(!Appointment::listFromJson(v, &shared));
        QVERIFY(!Prescription::listFromJson(v, &shared));
        QVERIFY(!Branch::listFromJson(v));
        QVERIFY(!PatientAttachment::listFromJson(v));
        QVERIFY(shared.isEmpty());
        // An empty array, by contrast, reads as an empty list.
        QVERIFY(Patient::listFromJson(js("[]")).value().isEmpty());
    }

    // A failed read fills the error text, which names the offending key in quotes.
    void unreadableListReportsWhy()
    {
        QString error;
        QVERIFY(!Patient::listFromJson(QJsonArray{patched(obj(listPatient), JSON_TEXT({"mobile": 98}))}, &error));
        QVERIFY2(error.contains(QLatin1String("\"mobile\"")), qPrintable(error));
    }

    void patientFromList()
    {
        const auto list = Patient::listFromJson(QJsonArray{obj(listPatient)});
        QVERIFY(list);
        QCOMPARE(list->size(), 1);
        const Patient &p = *list->first();
        // The numeric id 7 becomes the text "7".
        QCOMPARE(p.id, QStringLiteral("7"));
        QCOMPARE(p.uhid, QStringLiteral("TARQ-24-05-001"));
        QCOMPARE(p.name, QStringLiteral("Asha Rao"));
        QCOMPARE(p.age, 34);
        QCOMPARE(p.gender, QStringLiteral("Female"));
        QCOMPARE(p.mobile, QStringLiteral("9876543210"));
        QCOMPARE(p.address, QStringLiteral("12 Lake Road"));
        // A time without a zone reads as local time.
        QCOMPARE(p.registeredOn, QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::LocalTime));
        QCOMPARE(p.totalVisits, 3);
        QCOMPARE(p.duesAmount, 250.5);
    }

    // The contexts differ in what they require: a list patient needs uhid, name and mobile, while
    // queue and order entries read from an empty object.
    void patientDefaults_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("list") << int(Patient::Context::PatientList) << QByteArray(JSON_TEXT({"uhid": "U", "name": "N", "mobile": "M"}));
        QTest::newRow("queue") << int(Patient::Context::QueueEntry) << QByteArray("{}");
        QTest::newRow("order") << int(Patient::Context::OrderEntry) << QByteArray("{}");
        // Nulls read exactly as absent keys do.
        QTest::newRow("nulls") << int(Patient::Context::QueueEntry)
                               << QByteArray(JSON_TEXT({"id": null, "age": null, "gender": null, "address": null,
                                   "registeredOn": null, "totalVisits": null, "duesAmount": null}));
    }

    void patientDefaults()
    {
        QFETCH(int, context);
        QFETCH(QByteArray, json);
        // The context is passed through the table as an int and cast back here.
        const auto p = Patient::fromJson(obj(json), Patient::Context(context));
        QVERIFY(p);
        // A missing id becomes the text "null", the text form of a null value (see textForms).
        QCOMPARE((*p)->id, QStringLiteral("null"));
        QCOMPARE((*p)->age, 30);
        QCOMPARE((*p)->gender, QStringLiteral("Female"));
        QCOMPARE((*p)->address, ClinicDefaults::cityAddress());
        // A missing date becomes the time of reading.
        QVERIFY(isAboutNow((*p)->registeredOn));
        QCOMPARE((*p)->totalVisits, 1);
        QCOMPARE((*p)->duesAmount, 0.0);
        // Outside the list context the three texts that would be required there are left empty.
        if (Patient::Context(context) != Patient::Context::PatientList)
            QVERIFY((*p)->uhid.isEmpty() && (*p)->name.isEmpty() && (*p)->mobile.isEmpty());
    }

    // "duesAmount", else "dues_amount", else "dues", else "due_amount": the first that is
    // not null, read as a decimal from any value.
    void duesKeyOrder_data()
    {
        // The four keys are tried in the order named above.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("dues");
        QTest::newRow("none") << QByteArray("{}") << 0.0;
        QTest::newRow("null then 120") << QByteArray(JSON_TEXT({"duesAmount": null, "dues_amount": 120})) << 120.0;
        QTest::newRow("first wins") << QByteArray(JSON_TEXT({"duesAmount": 50, "dues_amount": 120, "dues": 9})) << 50.0;
        QTest::newRow("third") << QByteArray(JSON_TEXT({"dues_amount": null, "dues": "45.5", "due_amount": 7})) << 45.5;
        QTest::newRow("fourth") << QByteArray(JSON_TEXT({"duesAmount": null, "dues": null, "due_amount": "12"})) << 12.0;
        // The first non-null key is taken even when it is junk: "abc" reads as 0 and dues 9 is
        // never consulted.
        QTest::newRow("junk is 0, no fallback") << QByteArray(JSON_TEXT({"duesAmount": "abc", "dues": 9})) << 0.0;
        QTest::newRow("boolean is 0") << QByteArray(JSON_TEXT({"duesAmount": true})) << 0.0;
        // Text is trimmed before it is read as a number, but "NaN" and "Infinity" are rejected and
        // read as 0.
        QTest::newRow("padded text") << QByteArray(JSON_TEXT({"duesAmount": " 99.5 "})) << 99.5;
        QTest::newRow("NaN text is 0") << QByteArray(JSON_TEXT({"duesAmount": "NaN"})) << 0.0;
        QTest::newRow("Infinity text is 0") << QByteArray(JSON_TEXT({"duesAmount": "Infinity"})) << 0.0;
    }

    void duesKeyOrder()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, dues);
        // The same key order holds in both contexts.
        for (auto context : {Patient::Context::QueueEntry, Patient::Context::PatientList}) {
            // The base carries the three keys a list patient needs, so the PatientList context
            // reads it too.
            const QJsonObject entry = patched(obj(JSON_TEXT({"uhid": "U", "name": "N", "mobile": "M"})), json);
            const auto p = Patient::fromJson(entry, context);
            QVERIFY(p);
            QCOMPARE((*p)->duesAmount, dues);
        }
    }

    void orderPatientCarriesOneVisitAndNoDues()
    {
        // The entry's patient has totalVisits 9 and dues 300 in the JSON, yet the record shows 1
        // and 0.
        const auto orders = Prescription::listFromJson(QJsonArray{obj(orderEntry)});
        QVERIFY(orders);
        QCOMPARE(orders->first()->patient->totalVisits, 1);
        QCOMPARE(orders->first()->patient->duesAmount, 0.0);
    }

    void appointmentFields()
    {
        const auto list = Appointment::listFromJson(QJsonArray{obj(queueEntry)});
        QVERIFY(list);
        const Appointment &a = *list->first();
        QCOMPARE(a.id, QStringLiteral("41"));
        QCOMPARE(a.tokenNumber, QStringLiteral("#101"));
        QCOMPARE(a.patient->id, QStringLiteral("7"));
        // The queue entry's patient has no totalVisits, so it takes the default 1.
        QCOMPARE(a.patient->totalVisits, 1);
        // A T between date and time is accepted; without a zone the time is local.
        QCOMPARE(a.appointmentTime, QDateTime(QDate(2024, 5, 1), QTime(9, 5), Qt::LocalTime));
        QCOMPARE(a.status, QStringLiteral("pending"));
        QVERIFY(a.isPending());
        QVERIFY(!a.isEmergency);
        QCOMPARE(a.doctorName, QStringLiteral("Dr. Mehta"));

        // The smallest entry that reads: patient, tokenNumber and status.
        const auto bare = Appointment::fromJson(obj(JSON_TEXT({"patient": {}, "tokenNumber": "#7", "status": "Pending"})));
        QVERIFY(bare);
        QCOMPARE((*bare)->id, QStringLiteral("null"));
        // No appointmentTime falls back to the time of reading, and no id to "null".
        QVERIFY(isAboutNow((*bare)->appointmentTime));
        QVERIFY(!(*bare)->isPending()); // exact comparison
        QVERIFY((*bare)->doctorName.isEmpty());
    }

    void prescriptionFields()
    {
        // clinic_name is null, so clinicName 12 is used and read as "12"; daysDispensed "10" reads
        // as 10, and the symptom 2 becomes "2".
        const QJsonObject entry = patched(obj(orderEntry), JSON_TEXT({"doctorDegree": "BHMS", "clinic_name": null,
            "clinicName": 12, "symptoms": ["fever", 2], "notes": "n", "advice": "a", "isOnlineOrder": true,
            "shippingAddress": "Lake Road", "paymentMode": "Cash", "daysDispensed": "10",
            "proforma": {"chief_complaint": "cough"}}));
        const auto p = Prescription::fromJson(entry);
        QVERIFY(p);
        const Prescription &rx = **p;
        QCOMPARE(rx.id, QStringLiteral("90"));
        QCOMPARE(rx.prescriptionNumber, QStringLiteral("RX-90"));
        // No doctor name in the entry falls back to the clinic's default doctor.
        QCOMPARE(rx.doctorName, ClinicDefaults::doctorName());
        QCOMPARE(rx.doctorDegree.value_or("-"), QStringLiteral("BHMS"));
        // A doctorRegNo that is absent is none, not an empty text.
        QVERIFY(!rx.doctorRegNo);
        QCOMPARE(rx.clinicName.value_or("-"), QStringLiteral("12"));
        QCOMPARE(rx.date, QDateTime(QDate(2024, 5, 1), QTime(11, 0), Qt::LocalTime));
        QCOMPARE(rx.symptoms, QStringList({QStringLiteral("fever"), QStringLiteral("2")}));
        QCOMPARE(rx.totalAmount, 140.0);
        QCOMPARE(rx.status, QStringLiteral("pending"));
        QVERIFY(rx.isOnlineOrder);
        QCOMPARE(rx.shippingAddress.value_or("-"), QStringLiteral("Lake Road"));
        QCOMPARE(rx.paymentMode.value_or("-"), QStringLiteral("Cash"));
        QCOMPARE(rx.daysDispensed, 10);
        // proforma keeps the whole object.
        QCOMPARE(rx.proforma.value().value(QStringLiteral("chief_complaint")).toString(), QStringLiteral("cough"));
        QCOMPARE(rx.medicines.size(), 1);
        const PrescribedMedicine &m = rx.medicines.first();
        QCOMPARE(m.name, QStringLiteral("Arnica 30 CH"));
        QCOMPARE(m.potency, QStringLiteral("30 CH"));
        QCOMPARE(m.dose, QStringLiteral("4 Drops TDS"));
        QCOMPARE(m.days, 7);
        QCOMPARE(m.price, 20.0);
    }

    void prescriptionDefaults()
    {
        // The smallest order that reads: patient, medicines and prescriptionNumber.
        const auto p = Prescription::fromJson(obj(JSON_TEXT({"patient": {}, "medicines": [], "prescriptionNumber": "R"})));
        QVERIFY(p);
        QCOMPARE((*p)->id, QStringLiteral("null"));
        QVERIFY(isAboutNow((*p)->date));
        QVERIFY((*p)->symptoms.isEmpty() && (*p)->notes.isEmpty() && (*p)->advice.isEmpty());
        QCOMPARE((*p)->totalAmount, 0.0);
        // Status defaults to "pending"; optional texts stay empty and daysDispensed is 0.
        QCOMPARE((*p)->status, QStringLiteral("pending"));
        QVERIFY(!(*p)->clinicName);
        QVERIFY(!(*p)->paymentMode);
        QCOMPARE((*p)->daysDispensed, 0);
        QVERIFY(!(*p)->proforma);
    }

    void prescriptionValues_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Text totals read as numbers ("140.50" is 140.5); junk and a missing total read as 0.
        QTest::newRow("total text") << QByteArray(JSON_TEXT({"totalAmount": "140.50"})) << "total" << QVariant(140.5);
        QTest::newRow("total junk") << QByteArray(JSON_TEXT({"totalAmount": "a lot"})) << "total" << QVariant(0.0);
        QTest::newRow("total missing") << QByteArray(JSON_TEXT({"totalAmount": "<absent>"})) << "total" << QVariant(0.0);
        // daysDispensed takes only a whole number: "7 days" and 7.5 both read as 0.
        QTest::newRow("days dispensed number") << QByteArray(JSON_TEXT({"daysDispensed": 7})) << "days" << QVariant(7);
        QTest::newRow("days dispensed junk") << QByteArray(JSON_TEXT({"daysDispensed": "7 days"})) << "days" << QVariant(0);
        QTest::newRow("days dispensed fraction") << QByteArray(JSON_TEXT({"daysDispensed": 7.5})) << "days" << QVariant(0);
        // clinic_name wins over clinicName unless it is null.
        QTest::newRow("clinic_name first") << QByteArray(JSON_TEXT({"clinic_name": "A", "clinicName": "B"})) << "clinic" << QVariant("A");
        QTest::newRow("clinicName fallback") << QByteArray(JSON_TEXT({"clinic_name": null, "clinicName": "B"})) << "clinic" << QVariant("B");
        // proforma is kept only when it is an object, even an empty one.
        QTest::newRow("proforma array") << QByteArray(JSON_TEXT({"proforma": [1]})) << "proforma" << QVariant(false);
        QTest::newRow("proforma text") << QByteArray(JSON_TEXT({"proforma": "x"})) << "proforma" << QVariant(false);
        QTest::newRow("proforma object") << QByteArray(JSON_TEXT({"proforma": {}})) << "proforma" << QVariant(true);
        // A medicine's price reads from text; junk or a missing price becomes 15, and missing days
        // become 5.
        QTest::newRow("price text") << QByteArray(JSON_TEXT({"medicines": [{"name": "A", "price": "20"}]})) << "price" << QVariant(20.0);
        QTest::newRow("price junk") << QByteArray(JSON_TEXT({"medicines": [{"name": "A", "price": "twenty"}]})) << "price" << QVariant(15.0);
        QTest::newRow("price missing") << QByteArray(JSON_TEXT({"medicines": [{"name": "A"}]})) << "price" << QVariant(15.0);
        QTest::newRow("medicine days missing") << QByteArray(JSON_TEXT({"medicines": [{"name": "A"}]})) << "mdays" << QVariant(5);
    }

    void prescriptionValues()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto p = Prescription::fromJson(patched(obj(orderEntry), patch));
        QVERIFY(p);
        const Prescription &rx = **p;
        // Each row names the one field it checks; an unknown name fails the row.
        if (field == QLatin1String("total")) QCOMPARE(rx.totalAmount, expected.toDouble());
        else if (field == QLatin1String("days")) QCOMPARE(rx.daysDispensed, expected.toInt());
        else if (field == QLatin1String("clinic")) QCOMPARE(rx.clinicName.value_or(QString()), expected.toString());
        else if (field == QLatin1String("proforma")) QCOMPARE(rx.proforma.has_value(), expected.toBool());
        else if (field == QLatin1String("price")) QCOMPARE(rx.medicines.first().price, expected.toDouble());
        else if (field == QLatin1String("mdays")) QCOMPARE(rx.medicines.first().days, expected.toInt());
        else QFAIL("unknown field");
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid expected value means the text must not parse and the reader falls back to the
        // time of reading.
        QTest::addColumn<QDateTime>("expected"); // invalid: the time of reading
        const QDate may1(2024, 5, 1);
        // A date alone reads as local midnight.
        QTest::newRow("date") << "2024-05-01" << QDateTime(may1, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("space") << "2024-05-01 10:30:00" << QDateTime(may1, QTime(10, 30), Qt::LocalTime);
        QTest::newRow("T, no seconds") << "2024-05-01T10:30" << QDateTime(may1, QTime(10, 30), Qt::LocalTime);
        // Digits beyond milliseconds are dropped: .250123 gives 250 ms.
        QTest::newRow("fraction") << "2024-05-01T10:30:05.250123" << QDateTime(may1, QTime(10, 30, 5, 250), Qt::LocalTime);
        // Z reads as UTC, with or without a fraction before it.
        QTest::newRow("Z") << "2024-05-01T10:30:00Z" << QDateTime(may1, QTime(10, 30), Qt::UTC);
        QTest::newRow("Z fraction") << "2024-05-01T10:30:00.000000Z" << QDateTime(may1, QTime(10, 30), Qt::UTC);
        // An offset is folded into UTC: 10:30 at +05:30 is 05:00 UTC.
        QTest::newRow("offset") << "2024-05-01T10:30:00+05:30" << QDateTime(may1, QTime(5, 0), Qt::UTC);
        // The offset may lack its colon; 23:30 at -01:00 is 00:30 UTC on the following day.
        QTest::newRow("negative offset") << "2024-05-01 23:30:00-0100" << QDateTime(QDate(2024, 5, 2), QTime(0, 30), Qt::UTC);
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("junk") << "yesterday" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01" << QDateTime();
        // Impossible calendar values are rejected rather than rolled over into the next month or
        // day.
        QTest::newRow("30 February") << "2024-02-30" << QDateTime();
        QTest::newRow("hour 25") << "2024-05-01 25:00:00" << QDateTime();
        // Anything left after the date and time rejects the whole text.
        QTest::newRow("trailing junk") << "2024-05-01 10:30:00 tomorrow" << QDateTime();
        QTest::newRow("day first") << "01-05-2024" << QDateTime();
        // An offset of hours only works the same way: 10:30 at +05 is 05:30 UTC.
        QTest::newRow("hours-only offset") << "2024-05-01T10:30:00+05" << QDateTime(may1, QTime(5, 30), Qt::UTC);
        // A space between the time and Z is accepted.
        QTest::newRow("space before zone") << "2024-05-01 10:30 Z" << QDateTime(may1, QTime(10, 30), Qt::UTC);
        // Surrounding whitespace, a newline included, is trimmed first.
        QTest::newRow("padded") << "  2024-05-01 10:30:00\n" << QDateTime(may1, QTime(10, 30), Qt::LocalTime);
        // A one-digit fraction is tenths: .5 gives 500 ms.
        QTest::newRow("short fraction") << "2024-05-01T10:30:05.5" << QDateTime(may1, QTime(10, 30, 5, 500), Qt::LocalTime);
        // A dot without digits, an offset cut short, or offset minutes of 60 all reject the text.
        QTest::newRow("empty fraction") << "2024-05-01T10:30:05." << QDateTime();
        QTest::newRow("offset colon, no minutes") << "2024-05-01T10:30:00+05:" << QDateTime();
        QTest::newRow("offset minutes 60") << "2024-05-01T10:30:00+05:60" << QDateTime();
        // A zone needs a time before it, and a T must be followed by one.
        QTest::newRow("zone without time") << "2024-05-01Z" << QDateTime();
        QTest::newRow("lone T") << "2024-05-01T" << QDateTime();
        // Month and day must be two digits, and only ASCII digits count.
        QTest::newRow("one-digit month") << "2024-5-01" << QDateTime();
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0662\u0660\u0662\u0664-05-01") << QDateTime();
    }

    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // JsonRead::dateTime reads a key of an object, so the text is wrapped under the key "t".
        const QDateTime read = JsonRead::dateTime(QJsonObject{{QStringLiteral("t"), text}}, QStringLiteral("t"));
        if (expected.isValid()) {
            QCOMPARE(read, expected);
            // Checked separately because QDateTime equality compares instants, so a UTC and a
            // local value for the same moment would compare equal.
            QCOMPARE(read.timeSpec(), expected.timeSpec());
        } else {
            QVERIFY(isAboutNow(read));
            // The fallback time is local.
            QCOMPARE(read.timeSpec(), Qt::LocalTime);
        }
    }

    // The queue and order readers update the shared patient list, in reply order, and only
    // when the whole reply was readable.
    void sharedPatientsMerge()
    {
        // Two records the caller already holds, with ids 7 and 8.
        auto held = std::make_shared<Patient>(Patient{.id = QStringLiteral("7"), .name = QStringLiteral("Old")});
        auto other = std::make_shared<Patient>(Patient{.id = QStringLiteral("8"), .name = QStringLiteral("Other")});
        QList<PatientPtr> shared{held, other};
        // The second entry's patient has id 9, which the shared list lacks; the first entry's
        // patient has id 7.
        const QJsonObject second = patched(obj(queueEntry), JSON_TEXT({"patient.id": 9, "patient.name": "New"}));
        const auto queue = Appointment::listFromJson(QJsonArray{obj(queueEntry), second}, &shared);
        QVERIFY(queue);
        // Three: id 7 replaced at its own position, id 8 left alone, id 9 appended at the end.
        QCOMPARE(shared.size(), 3);
        QVERIFY(shared[0] == queue->at(0)->patient); // replaced in place by the record the entry holds
        QCOMPARE(shared[0]->name, QStringLiteral("Asha Rao"));
        QVERIFY(shared[1] == other);
        QCOMPARE(shared[2]->id, QStringLiteral("9"));
        QCOMPARE(held->name, QStringLiteral("Old")); // the old record is not changed

        // Kept to show that a failed read leaves the list as it was.
        const QList<PatientPtr> before = shared;
        // No tokenNumber makes this third entry unreadable; its patient id 10 would be new.
        const QJsonObject broken = patched(obj(queueEntry), JSON_TEXT({"tokenNumber": "<absent>", "patient.id": 10}));
        // The whole reply fails, so neither do the earlier entries replace their patients nor is
        // id 10 added.
        QVERIFY(!Appointment::listFromJson(QJsonArray{second, obj(queueEntry), broken}, &shared));
        QVERIFY(shared == before);

        // The order's patient, id 7, replaces position 0 again, and its dues read as 0 as they
        // always do for orders.
        const auto orders = Prescription::listFromJson(QJsonArray{obj(orderEntry)}, &shared);
        QVERIFY(orders);
        QCOMPARE(shared.size(), 3);
        QVERIFY(shared[0] == orders->first()->patient);
        QCOMPARE(shared[0]->duesAmount, 0.0);
        // A list whose second element is no object fails, and position 0 still holds the record
        // from the successful order read.
        QVERIFY(!Prescription::listFromJson(QJsonArray{obj(orderEntry), QJsonValue(1)}, &shared));
        QVERIFY(shared[0] == orders->first()->patient);
    }

    // Only ids are compared: a different name still matches, and a null pointer never does.
    void hasSameIdComparesIds()
    {
        auto a = std::make_shared<Patient>(Patient{.id = QStringLiteral("7")});
        auto b = std::make_shared<Patient>(Patient{.id = QStringLiteral("7"), .name = QStringLiteral("x")});
        auto c = std::make_shared<Patient>(Patient{.id = QStringLiteral("8")});
        QVERIFY(hasSameId(a, b));
        QVERIFY(!hasSameId(a, c));
        QVERIFY(!hasSameId(a, PatientPtr()));
    }

    void branches()
    {
        // The second branch has no id, which reads as "null", and a null address, which becomes
        // the city address.
        const auto list = Branch::listFromJson(js(JSON_TEXT([{"id": 2, "name": "North", "address": "Baner"},
            {"name": "South", "address": null}])));
        QVERIFY(list);
        QCOMPARE(list->at(0)->id, QStringLiteral("2"));
        QCOMPARE(list->at(0)->address, QStringLiteral("Baner"));
        QCOMPARE(list->at(1)->id, QStringLiteral("null"));
        QCOMPARE(list->at(1)->address, ClinicDefaults::cityAddress());

        // The built-in branch used when no other is known has id "1".
        const BranchPtr def = Branch::builtInDefault();
        QCOMPARE(def->id, QStringLiteral("1"));
        QCOMPARE(def->name, QStringLiteral("Fernwick Clinic"));
        QCOMPARE(def->address, ClinicDefaults::cityAddress());

        // The saved preference keeps "id", "name", "address" in this order and reads back.
        const Branch b{QStringLiteral("2"), QStringLiteral("North \"A\""), QStringLiteral("Baner, Pune")};
        // The preference text is compact JSON with keys in the order id, name, address, and the
        // quotes in the name escaped.
        QCOMPARE(b.toJsonText(), QByteArray(JSON_TEXT({"id":"2","name":"North \"A\"","address":"Baner, Pune"})));
        const auto back = Branch::fromPreferenceJson(QJsonDocument::fromJson(b.toJsonText()).object());
        QVERIFY(back);
        QCOMPARE((*back)->id, b.id);
        QCOMPARE((*back)->name, b.name);
        QCOMPARE((*back)->address, b.address);
        // toJson holds the same content as the text form.
        QCOMPARE(b.toJson(), QJsonDocument::fromJson(b.toJsonText()).object());
    }

    void savedBranch_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // A numeric id becomes its text; a missing or null id becomes "1", unlike a list branch
        // where it reads as "null".
        QTest::newRow("number id") << QByteArray(JSON_TEXT({"id": 3, "name": "N", "address": "A"})) << true << "3" << "N";
        // A missing or null name reads as empty text.
        QTest::newRow("empty") << QByteArray("{}") << true << "1" << "";
        QTest::newRow("null id") << QByteArray(JSON_TEXT({"id": null, "name": null})) << true << "1" << "";
        // A name or address of the wrong kind, or a value that is no object, makes the saved
        // preference unreadable.
        QTest::newRow("name number") << QByteArray(JSON_TEXT({"name": 5})) << false << "" << "";
        QTest::newRow("address array") << QByteArray(JSON_TEXT({"address": []})) << false << "" << "";
        QTest::newRow("not an object") << QByteArray(JSON_TEXT("North")) << false << "" << "";
    }

    void savedBranch()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, id);
        QFETCH(QString, name);
        // js accepts a top-level string, so the last row really passes a JSON string.
        const auto b = Branch::fromPreferenceJson(js(json));
        QCOMPARE(b.has_value(), ok);
        if (ok) {
            QCOMPARE((*b)->id, id);
            QCOMPARE((*b)->name, name);
        }
    }

    void medicineSentBack()
    {
        const PrescribedMedicine m{QStringLiteral("Arnica 200 CH"), QStringLiteral("200 CH"), QStringLiteral("4 Drops TDS"), 7, 20.5};
        const QJsonObject o = m.toJson();
        // keys() comes back sorted, so this checks the exact set of keys, including the dose
        // written twice, as "dose" and as "dosage".
        QCOMPARE(o.keys(), QStringList({"days", "dosage", "dose", "name", "potency", "price"}));
        QCOMPARE(o.value("name").toString(), m.name);
        QCOMPARE(o.value("potency").toString(), m.potency);
        QCOMPARE(o.value("dose").toString(), m.dose);
        QCOMPARE(o.value("dosage").toString(), m.dose);
        QCOMPARE(o.value("days").toInt(), 7);
        QCOMPARE(o.value("price").toDouble(), 20.5);
    }

    void courierPage()
    {
        // Counts take whole numbers only: "3" reads as 3, while 3.5 and "3.5" read as 0.
        // pending_cod_amount and last_page read from text.
        QJsonObject reply = obj(JSON_TEXT({"status": "success",
            "stats": {"pending_count": "3", "dispatched_count": 3.5, "delivered_count": "3.5", "pending_cod_amount": "1200.5"},
            "pagination": {"current_page": 2, "last_page": "4", "per_page": 15, "total": 47}}));
        // The second order, whose patient is null, still reads, with empty fields.
        reply.insert(QStringLiteral("orders"), QJsonArray{obj(courierOrder), obj(JSON_TEXT({"patient": null}))});
        const auto page = CourierDashboardResponse::fromJson(reply);
        QVERIFY(page);
        QCOMPARE(page->stats.pendingCount, 3);
        QCOMPARE(page->stats.dispatchedCount, 0);
        QCOMPARE(page->stats.deliveredCount, 0);
        QCOMPARE(page->stats.pendingCodAmount, 1200.5);
        QCOMPARE(page->pagination.lastPage, 4);
        QCOMPARE(page->pagination.total, 47);
        QCOMPARE(page->orders.size(), 2);
        const CourierOrder &o = *page->orders[0];
        QCOMPARE(o.id, QStringLiteral("5"));
        QCOMPARE(o.prescriptionNumber, QStringLiteral("RX-5"));
        QCOMPARE(o.dateFormatted, QStringLiteral("01 May 2024"));
        QCOMPARE(o.patientName, QStringLiteral("Asha Rao"));
        QCOMPARE(o.patientMobile, QStringLiteral("9876543210"));
        QCOMPARE(o.shippingAddress, QStringLiteral("12 Lake Road"));
        QCOMPARE(o.paymentStatus, QStringLiteral("paid"));
        QCOMPARE(o.totalAmount, 450.0);
        QCOMPARE(o.paymentMode, QStringLiteral("UPI"));
        QCOMPARE(o.dispatchStatus, QStringLiteral("pending"));
        QCOMPARE(o.medicinesCount, 2);
        const CourierOrder &bare = *page->orders[1];
        // A courier order without an id keeps an empty id, not "null".
        QVERIFY(bare.id.isEmpty() && bare.patientName.isEmpty() && bare.patientMobile.isEmpty());
        QCOMPARE(bare.totalAmount, 0.0);
    }

    void courierPageDefaults()
    {
        // A reply with none of the sections reads with defaults: last page 1, total 0 and no
        // orders.
        const auto page = CourierDashboardResponse::fromJson(obj(JSON_TEXT({"status": "success"})));
        QVERIFY(page);
        QCOMPARE(page->stats.pendingCount, 0);
        QCOMPARE(page->stats.pendingCodAmount, 0.0);
        QCOMPARE(page->pagination.lastPage, 1);
        QCOMPARE(page->pagination.total, 0);
        QVERIFY(page->orders.isEmpty());
        // Sections that are null read as absent, while sections of the wrong kind, or a reply that
        // is no object, fail.
        QVERIFY(CourierDashboardResponse::fromJson(obj(JSON_TEXT({"stats": null, "orders": null, "pagination": null}))));
        QVERIFY(!CourierDashboardResponse::fromJson(obj(JSON_TEXT({"stats": [1]}))));
        QVERIFY(!CourierDashboardResponse::fromJson(obj(JSON_TEXT({"orders": {}}))));
        QVERIFY(!CourierDashboardResponse::fromJson(obj(JSON_TEXT({"pagination": "1"}))));
        QVERIFY(!CourierDashboardResponse::fromJson(js("[]")));
    }

    void shippingSlip()
    {
        const auto slip = ShippingSlip::fromJson(baseFor(QStringLiteral("slip")));
        QVERIFY(slip);
        QCOMPARE(slip->prescriptionNumber, QStringLiteral("RX-5"));
        QCOMPARE(slip->date, QStringLiteral("01 May 2024"));
        QCOMPARE(slip->recipientName, QStringLiteral("Asha"));
        QCOMPARE(slip->recipientMobile, QStringLiteral("98"));
        QCOMPARE(slip->recipientAddress, QStringLiteral("Lake Road"));
        QCOMPARE(slip->paymentStatus, QStringLiteral("paid"));
        QCOMPARE(slip->totalAmountFormatted, QStringLiteral("₹450.00"));
        QCOMPARE(slip->clinicName, QStringLiteral("Clinic"));
        QCOMPARE(slip->branch, QStringLiteral("Central"));
        QCOMPARE(slip->helpline, QStringLiteral("+91 20 1234"));

        // A reply without shipping_slip reads as an empty slip rather than failing.
        const auto empty = ShippingSlip::fromJson(obj(JSON_TEXT({"status": "success"})));
        QVERIFY(empty);
        QVERIFY(empty->prescriptionNumber.isEmpty() && empty->recipientName.isEmpty() && empty->helpline.isEmpty());
    }

    void attachmentIsImage_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<bool>("image");
        // A url ending in .pdf is no image; an image extension at the very end of the url, in any
        // case, makes one even when is_image is false.
        QTest::newRow("pdf") << QByteArray(JSON_TEXT({"file_url": "https://f/a/report.pdf"})) << false;
        QTest::newRow("PNG in capitals") << QByteArray(JSON_TEXT({"is_image": false, "file_url": "https://f/a/SCAN.PNG"})) << true;
        QTest::newRow("jpeg") << QByteArray(JSON_TEXT({"file_url": "x.jpeg"})) << true;
        QTest::newRow("webp") << QByteArray(JSON_TEXT({"file_url": "x.webp"})) << true;
        QTest::newRow("gif") << QByteArray(JSON_TEXT({"file_url": "x.gif"})) << true;
        // The extension is taken from the end of the whole url, so a query after .jpg hides it.
        QTest::newRow("jpg with query") << QByteArray(JSON_TEXT({"file_url": "x.jpg?v=1"})) << false;
        // Without an extension, a file_type starting with image/ in any case counts.
        QTest::newRow("no extension, image type") << QByteArray(JSON_TEXT({"file_type": "image/jpeg"})) << true;
        QTest::newRow("type in capitals") << QByteArray(JSON_TEXT({"file_type": "IMAGE/PNG"})) << true;
        // The flag counts when it is true, the text "true" or the number 1; 0 and the text "1" do
        // not.
        QTest::newRow("flag true") << QByteArray(JSON_TEXT({"is_image": true})) << true;
        QTest::newRow("flag text true") << QByteArray(JSON_TEXT({"is_image": "true"})) << true;
        QTest::newRow("flag 1") << QByteArray(JSON_TEXT({"is_image": 1})) << true;
        QTest::newRow("flag 0") << QByteArray(JSON_TEXT({"is_image": 0})) << false;
        QTest::newRow("flag text 1") << QByteArray(JSON_TEXT({"is_image": "1"})) << false;
        // With both url and type removed and no flag, nothing marks the attachment as an image.
        QTest::newRow("nothing") << QByteArray(JSON_TEXT({"file_url": "<absent>", "file_type": "<absent>"})) << false;
    }

    void attachmentIsImage()
    {
        QFETCH(QByteArray, patch);
        QFETCH(bool, image);
        const auto a = PatientAttachment::fromJson(patched(obj(attachment), patch));
        QVERIFY(a);
        QCOMPARE((*a)->isImage, image);
    }

    void attachmentUrl()
    {
        // The second entry is empty and still reads, with an empty url and no image.
        const auto list = PatientAttachment::listFromJson(js(JSON_TEXT([{"file_url": "https://f/x.png"}, {}])));
        QVERIFY(list);
        QCOMPARE(list->at(0)->fileUrl, QStringLiteral("https://f/x.png"));
        QVERIFY(list->at(0)->isImage);
        QVERIFY(list->at(1)->fileUrl.isEmpty());
        QVERIFY(!list->at(1)->isImage);
    }

    // The text form rule behind id text and the "from any" readers.
    void textForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // integerFromAny returns the given default, -1 here, whenever the value is no whole number
        // that fits an int.
        QTest::addColumn<int>("integer"); // integerFromAny with default -1
        QTest::newRow("integer") << QByteArray("12") << "12" << 12;
        // An integral real prints without its .0 and counts as an integer; a fraction keeps its
        // digits and does not.
        QTest::newRow("integral real") << QByteArray("12.0") << "12" << 12;
        QTest::newRow("fraction") << QByteArray("12.5") << "12.5" << -1;
        // This value fits no int, so integerFromAny gives the default while its text is exact.
        QTest::newRow("big integer") << QByteArray("9007199254740993") << "9007199254740993" << -1;
        // Text keeps its spaces in its text form but is trimmed when read as an integer; a sign is
        // accepted, hex is not.
        QTest::newRow("text") << QByteArray(JSON_TEXT(" 7 ")) << " 7 " << 7;
        QTest::newRow("signed text") << QByteArray(JSON_TEXT("-7")) << "-7" << -7;
        QTest::newRow("hex text") << QByteArray(JSON_TEXT("0x10")) << "0x10" << -1;
        // true and null take the words as their text form, and an array its compact JSON.
        QTest::newRow("true") << QByteArray("true") << "true" << -1;
        QTest::newRow("null") << QByteArray("null") << "null" << -1;
        QTest::newRow("array") << QByteArray("[1, \"a\"]") << "[1,\"a\"]" << -1;
    }

    void textForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(int, integer);
        QCOMPARE(JsonRead::textForm(js(json)), text);
        QCOMPARE(JsonRead::integerFromAny(js(json), -1), integer);
    }

    // Whatever the top-level value, every reader answers a value and nothing is thrown.
    void oddTopLevelValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each value also names its row.
        for (const char *v : {"null", "0", "\"x\"", "true", "[]", "{}", "[[]]", "[{}]", "{\"orders\": [{}]}"})
            QTest::newRow(v) << QByteArray(v);
    }

    void oddTopLevelValues()
    {
        QFETCH(QByteArray, json);
        // Every reader is called only to show it returns instead of throwing; the results are
        // ignored.
        const QJsonValue v = js(json);
        QList<PatientPtr> shared;
        (void)Patient::listFromJson(v);
        (void)Patient::fromJson(v, Patient::Context::OrderEntry);
        (void)Appointment::listFromJson(v, &shared);
        (void)Prescription::listFromJson(v, &shared);
        (void)Branch::listFromJson(v);
        (void)Branch::fromPreferenceJson(v);
        (void)PatientAttachment::listFromJson(v);
        (void)CourierStats::fromJson(v);
        (void)PaginationData::fromJson(v);
        (void)OrderMedicine::fromJson(v);
        (void)CourierOrder::fromJson(v);
        const auto page = CourierDashboardResponse::fromJson(v);
        const auto slip = ShippingSlip::fromJson(v);
        // The page and slip readers accept any object and fail on every other value.
        QCOMPARE(page.has_value(), v.isObject());
        QCOMPARE(slip.has_value(), v.isObject());
    }

    // ---- staff, the signed-in user, symptoms, branch records, closings ----

    void staffUserRead()
    {
        // The mobile number, the role in capitals and a branches list of mixed kinds all read.
        const auto u = StaffUser::fromJson(obj(JSON_TEXT({"id": 7, "name": "Asha Rao", "email": "a@c.t",
            "mobile": 9876543210, "role": "Doctor", "status": "ACTIVE", "branches": [2, "3", {"id": 4, "name": "East"},
            true, null], "joined": "2024"})));
        QVERIFY(u);
        QCOMPARE(u->id, QString("7"));
        QCOMPARE(u->mobile, QString("9876543210")); // a number is read as its text
        QVERIFY(u->isRole("doctor"));
        QVERIFY(u->isActiveDoctor());
        // Ids given as number or text and objects with an id are kept; true and null drop out.
        QCOMPARE(u->branches.size(), 3); // ids and maps; other kinds drop out
        QCOMPARE(u->branches.at(1).id, QString("3"));
        QCOMPARE(u->branches.at(2).id, QString("4"));
        QCOMPARE(u->branches.at(2).name, QString("East"));
        QCOMPARE(u->raw.value("joined"), QJsonValue("2024")); // keys of its own stay readable

        const auto bare = StaffUser::fromJson(obj("{}"));
        // An empty object reads with no id, no role and no branches.
        QVERIFY(bare && bare->id.isEmpty() && !bare->hasId() && bare->role.isEmpty() && bare->branches.isEmpty());
        // A branches value that is text reads as no branches.
        QVERIFY(StaffUser::fromJson(obj(JSON_TEXT({"branches": "2,3"})))->branches.isEmpty());
        QVERIFY(!StaffUser::fromJson(js("\"Asha\"")));
        // A list with one entry that is no object fails as a whole.
        QVERIFY(!StaffUser::listFromJson(js(JSON_TEXT([{"id": 1}, 2]))));
        QCOMPARE(StaffUser::listFromJson(js(JSON_TEXT([{"id": 1}, {"id": 2}])))->size(), 2);
    }

    void activeDoctors_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("active");
        // Role and status compare in any case but without trimming, and a status is required.
        QTest::newRow("plain") << QByteArray(R"({"role": "doctor", "status": "active"})") << true;
        QTest::newRow("any case") << QByteArray(R"({"role": "DoCtor", "status": "ACTIVE"})") << true;
        QTest::newRow("trailing blank") << QByteArray(R"({"role": "doctor ", "status": "active"})") << false;
        QTest::newRow("inactive") << QByteArray(R"({"role": "doctor", "status": "inactive"})") << false;
        QTest::newRow("no status") << QByteArray(R"({"role": "doctor"})") << false;
        QTest::newRow("null role") << QByteArray(R"({"role": null, "status": "active"})") << false;
        QTest::newRow("reception") << QByteArray(R"({"role": "reception", "status": "active"})") << false;
    }
    void activeDoctors()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, active);
        QCOMPARE(StaffUser::fromJson(obj(user))->isActiveDoctor(), active);
    }

    // One title rule: "Dr. " unless the name already starts with "Dr." exactly.
    void doctorLabels_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("label");
        // The "Dr." test is case-sensitive and needs the dot, not the space after it.
        QTest::newRow("Dr. kept") << QByteArray(R"({"name": "Dr. Mehra"})") << "Dr. Mehra";
        QTest::newRow("Dr.without a space") << QByteArray(R"({"name": "Dr.Rao"})") << "Dr.Rao";
        QTest::newRow("lower dr.") << QByteArray(R"({"name": "dr. mehra"})") << "Dr. dr. mehra";
        QTest::newRow("Dr without dot") << QByteArray(R"({"name": "Dr Mehra"})") << "Dr. Dr Mehra";
        QTest::newRow("plain") << QByteArray(R"({"name": "Asha Rao"})") << "Dr. Asha Rao";
        // A missing or null name reads as "Unknown Doctor" and then takes the prefix too.
        QTest::newRow("missing") << QByteArray("{}") << "Dr. Unknown Doctor";
        QTest::newRow("null") << QByteArray(R"({"name": null})") << "Dr. Unknown Doctor";
    }
    void doctorLabels()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, label);
        QCOMPARE(StaffUser::fromJson(obj(user))->doctorLabel(), label);
    }

    void bookingDoctor()
    {
        // Ids given as number and as text both end up as text.
        const QList<StaffUser> two = *StaffUser::listFromJson(js(JSON_TEXT([{"id": 11}, {"id": "12"}])));
        // No doctors means no id, whatever was chosen.
        QCOMPARE(StaffUser::bookingDoctorId({}, QString("11")), std::nullopt);
        // With no choice the first doctor stands in; a chosen id on the list is kept.
        QCOMPARE(StaffUser::bookingDoctorId(two, std::nullopt), QString("11"));
        QCOMPARE(StaffUser::bookingDoctorId(two, QString("12")), QString("12"));
        // The chosen doctor left the active list: the first one stands in.
        QCOMPARE(StaffUser::bookingDoctorId(two, QString("99")), QString("11"));
    }

    void signedInUser()
    {
        // The role is trimmed and lowercased, numeric ids become text, and an empty qualification
        // counts as none.
        const SignedInUser u = SignedInUser::fromJson(obj(JSON_TEXT({"id": 3, "name": "Dr. Vaid", "email": "v@c.t",
            "role": " Reception ", "branch_id": 2, "qualification": "", "registration_number": "REG-9"})));
        QCOMPARE(u.id, std::optional<QString>("3"));
        QCOMPARE(u.role, QString("reception"));
        QCOMPARE(u.branchId, std::optional<QString>("2"));
        QCOMPARE(u.qualification, std::nullopt); // empty counts as none
        QCOMPARE(u.registrationNumber, std::optional<QString>("REG-9"));

        // A blank id reads as none, a name that is no text as empty, and an empty role as
        // "doctor".
        const SignedInUser bare = SignedInUser::fromJson(obj(JSON_TEXT({"id": "  ", "name": 5, "role": ""})));
        QCOMPARE(bare.id, std::nullopt); // a blank id names nobody
        QVERIFY(bare.name.isEmpty());     // not text
        QCOMPARE(bare.role, QString("doctor"));
        QCOMPARE(bare.branchId, std::nullopt);
    }

    void symptomsAndBranchRecords()
    {
        // A null prescribed_count falls back to times_prescribed; with neither the count is "0",
        // and a null name reads as empty.
        const auto symptoms = Symptom::listFromJson(js(JSON_TEXT([{"id": 4, "name": "Fever", "prescribed_count": 12},
            {"id": 5, "name": "Cough", "prescribed_count": null, "times_prescribed": "3"}, {"name": null}])));
        QVERIFY(symptoms);
        QCOMPARE(symptoms->at(0).id, QString("4"));
        QCOMPARE(symptoms->at(0).prescribedCount, QString("12"));
        QCOMPARE(symptoms->at(1).prescribedCount, QString("3"));
        QCOMPARE(symptoms->at(2).prescribedCount, QString("0"));
        QVERIFY(symptoms->at(2).name.isEmpty());
        // A top-level object is not a list.
        QVERIFY(!Symptom::listFromJson(js(JSON_TEXT({"id": 4}))));

        // Status "Inactive" is not active, and a missing status counts as active; visits_count or
        // visits read as text, and a missing created_at is none.
        const auto branches = BranchRecord::listFromJson(js(JSON_TEXT([{"id": 1, "name": "Kothrud", "address": "Pune",
            "status": "Inactive", "created_at": "2024-01-05", "visits_count": 40}, {"id": 2, "visits": "7"}])));
        QVERIFY(branches);
        QVERIFY(!branches->at(0).isActive());
        QCOMPARE(branches->at(0).createdAt, std::optional<QString>("2024-01-05"));
        QCOMPARE(branches->at(0).visits, QString("40"));
        QVERIFY(branches->at(1).isActive()); // a missing status counts as active
        QCOMPARE(branches->at(1).visits, QString("7"));
        QCOMPARE(branches->at(1).createdAt, std::nullopt);
        // A list entry that is no object fails the whole list.
        QVERIFY(!BranchRecord::listFromJson(js(JSON_TEXT([1]))));
    }

    void dailyClosingRead()
    {
        // Amounts read from numbers or text; null and junk read as 0. The approved report closes
        // the day, and the entry that is no object drops out.
        const auto day = DailyClosing::fromJson(obj(JSON_TEXT({"status": "success",
            "summary": {"total_cash": 1500.5, "total_online": "230", "total_overall": null, "due_generated": 120,
                        "cash_dispensed": "a lot"},
            "closing_report": {"id": 8, "status": "approved"},
            "dispensings": [{"rx_number": "RX1", "patient_name": "Asha", "bill_amount": 300, "amount_paid": 250,
                             "due_added": 50, "time": "10:30 AM"}, "not an entry"],
            "due_logs": [{"patient_name": "Ravi", "amount_collected": 80}]})));
        QVERIFY(day);
        QCOMPARE(day->totalCash, 1500.5);
        QCOMPARE(day->totalOnline, 230.0); // a number written as text still reads
        QCOMPARE(day->totalOverall, 0.0);
        QCOMPARE(day->cashDispensed, 0.0); // an unreadable amount is 0
        QCOMPARE(day->dueGenerated, 120.0);
        QCOMPARE(day->statusWord(), std::optional<QString>("approved"));
        QVERIFY(!day->canSubmit());
        QCOMPARE(day->dispensings.size(), 1); // an entry that is no object drops out
        QCOMPARE(day->dispensings.first().dueAdded, 50.0);
        QCOMPARE(day->dispensings.first().time, QString("10:30 AM"));
        // A due log without notes shows "-".
        QCOMPARE(day->dueLogs.first().notes, QString("-"));
        QCOMPARE(day->dueLogs.first().amountCollected, 80.0);
    }

    void dailyClosingStates_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("word"); // "<none>": no status word
        QTest::addColumn<bool>("canSubmit");
        // Only a day with no report, or a null one, shows "Pending Submission" and may be
        // submitted.
        QTest::newRow("no report") << QByteArray(R"({"status": "success", "summary": {}})") << "Pending Submission" << true;
        QTest::newRow("null report") << QByteArray(R"({"summary": {}, "closing_report": null})") << "Pending Submission" << true;
        QTest::newRow("pending approval") << QByteArray(R"({"summary": {}, "closing_report": {"status": "pending_approval"}})")
                                          << "pending_approval" << false;
        // A report without a status gives no word and no submit.
        QTest::newRow("report without status") << QByteArray(R"({"summary": {}, "closing_report": {}})") << "<none>" << false;
        // A report of an unexpected kind still counts as submitted: the day is not offered twice.
        QTest::newRow("report a text") << QByteArray(R"({"summary": {}, "closing_report": "sent"})") << "<none>" << false;
        // Lists of the wrong kind read as empty, and the day still reads.
        QTest::newRow("lists of the wrong kind")
            << QByteArray(R"({"summary": {}, "dispensings": {}, "due_logs": "none"})") << "Pending Submission" << true;
    }
    void dailyClosingStates()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, word);
        QFETCH(bool, canSubmit);
        const auto day = DailyClosing::fromJson(obj(reply));
        QVERIFY(day);
        QCOMPARE(day->statusWord(), word == "<none>" ? std::nullopt : std::optional<QString>(word));
        QCOMPARE(day->canSubmit(), canSubmit);
        QCOMPARE(day->totalCash, 0.0);
        QVERIFY(day->dispensings.isEmpty() && day->dueLogs.isEmpty());
        // A reply that is no object never reads.
        QVERIFY(!DailyClosing::fromJson(js("[]")));
    }

    // A day whose figures are missing or of the wrong kind is unreadable, never a day of zeros.
    void dailyClosingWithoutFigures()
    {
        // A summary that is missing, null or no object fails the day, and the error names it, even
        // when an approved report is present.
        for (const char *reply : {R"({"status": "success"})", R"({"summary": null})", R"({"summary": [1]})",
                                  R"({"summary": "1500"})", R"({"summary": 0, "closing_report": {"status": "approved"}})"}) {
            QString error;
            QVERIFY2(!DailyClosing::fromJson(obj(reply), &error), reply);
            QVERIFY2(error.contains("summary"), qPrintable(error));
        }
    }

    void closingReports()
    {
        // A total as text reads as a number, and a missing closer name reads as "Staff".
        const auto list = ClosingReport::listFromReply(obj(JSON_TEXT({"reports": [{"id": 8,
            "formatted_report_date": "01 May 2024", "branch_name": "Main", "cash_collection": 1500,
            "total_amount": "1730.5", "status": "pending_approval"}, {"id": "9"}]})));
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->at(0).id, QString("8"));
        QVERIFY(list->at(0).isPendingApproval());
        QCOMPARE(list->at(0).totalAmount, 1730.5);
        QCOMPARE(list->at(0).closedByName, QString("Staff"));
        QVERIFY(!list->at(1).isPendingApproval() && !list->at(1).isApproved());
        // A reply without reports reads as an empty list; reports that are no list, or hold a
        // non-object, fail.
        QCOMPARE(ClosingReport::listFromReply(obj("{}"))->size(), 0);
        QVERIFY(!ClosingReport::listFromReply(obj(JSON_TEXT({"reports": {}}))));
        QVERIFY(!ClosingReport::listFromReply(obj(JSON_TEXT({"reports": [1]}))));
    }

    // ---- the readers of what screens show ----

    void historyVisitRead()
    {
        // A numeric prescription number reads as its integer text, and a null clinic_name falls
        // back to clinicName. Null symptoms drop out, and a medicines_list line of text drops out
        // while one with null days stays.
        const auto list = HistoryVisit::listFromJson(js(JSON_TEXT([{"id": 77, "prescription_number": 1007,
            "date": "2025-03-07 15:05:00", "doctor": "Dr. Sen", "clinic_name": null, "clinicName": "Baner",
            "notes": "Rest", "symptoms": ["Fever", 7, null], "medicines": "Nux",
            "medicines_list": [{"name": "Nux", "potency": "30", "dose": "4 drops", "days": 5}, "junk", {"days": null}],
            "proforma": {"vitals": {"bp": "120/80"}}, "_local": false},
            {"medicines_list": "3 pills", "symptoms": "Fever", "proforma": "text"}])));
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        const HistoryVisit &v = list->at(0);
        QCOMPARE(v.id, std::optional<QString>("77"));
        QCOMPARE(v.prescriptionNumber, std::optional<QString>("1007")); // a number as its integer text
        QCOMPARE(v.clinicName, std::optional<QString>("Baner"));        // null: the other key
        QCOMPARE(v.symptoms, (QStringList{"Fever", "7"}));              // null entries left out
        QCOMPARE(v.medicines.size(), 2);                                // a line that is no object too
        QVERIFY(v.medicines[0] == (HistoryMedicine{"Nux", "30", "4 drops", "5"}));
        QVERIFY(!v.medicines[1].days);
        QCOMPARE(v.caseRecord.inGroup(CaseRecord::vitals, "bp"), QString("120/80"));
        QVERIFY(!v.isLocal && !v.advice && !v.formattedDate);
        // Inside a visit, lists of another kind read as none and a case record that is no map is passed over.
        QVERIFY(list->at(1).medicines.isEmpty() && list->at(1).symptoms.isEmpty() && list->at(1).caseRecord.isEmpty());

        // A top-level object, a number entry, a list with one non-object, or null all fail and
        // fill the error text.
        for (const char *wrong : {"{}", "[1]", R"([{"notes":"a"}, "b"])", "null"}) {
            QString error;
            QVERIFY2(!HistoryVisit::listFromJson(js(wrong), &error), wrong);
            QVERIFY(!error.isEmpty());
        }
    }

    void curedPatientsRead()
    {
        // Numbers read as text, age 42.0 becomes "42", and a null gender becomes "Female". A
        // missing branchName becomes "Main Branch", and symptoms keep their text form, null and
        // object included.
        const auto list = CuredPatient::listFromJson(js(JSON_TEXT([{"name": "Ramesh", "uhid": 1001, "mobile": 9876543210,
            "age": 42.0, "gender": null, "visits": [{"date": "2024-05-01T10:30:00", "doctorName": 7, "diagnosis": "Acidity",
            "symptoms": ["Cough", 3, null, {"a": 1}], "medicines": [{"name": "Nux", "days": 7}, "junk"],
            "remedies": [{"name": "Steam", "remarks": null}, {"name": "Walk", "remarks": ""}]},
            {"medicines": "none", "remedies": {}, "branchName": null}]}, {}])));
        QVERIFY(list);
        const CuredPatient &p = list->at(0);
        QCOMPARE(p.uhid, QString("1001"));
        QCOMPARE(p.mobile, QString("9876543210"));
        QCOMPARE(p.age, QString("42"));
        QCOMPARE(p.gender, QString("Female"));
        QCOMPARE(p.visits.size(), 2);
        const CuredVisit &v = p.visits.at(0);
        QCOMPARE(v.doctorName, QString("7"));
        QCOMPARE(v.branchName, QString("Main Branch"));
        QCOMPARE(v.symptoms, (QStringList{"Cough", "3", "null", R"({"a":1})"})); // shown in their text form
        // The medicine of text drops out; the one kept shows "-" for its missing potency and dose.
        QCOMPARE(v.medicines.size(), 1);
        QVERIFY(v.medicines[0] == (CuredMedicine{"Nux", "-", "-", "7"}));
        // A null remark is none, while an empty remark stays as empty text.
        QVERIFY(!v.remedies[0].remarks && v.remedies[1].remarks == QString());
        // A second visit with medicines as text and remedies as an object reads with both empty
        // and no date.
        QVERIFY(p.visits.at(1).medicines.isEmpty() && p.visits.at(1).remedies.isEmpty() && !p.visits.at(1).date);
        // An empty patient reads with age "30" and no visits.
        QCOMPARE(list->at(1).age, QString("30"));
        QVERIFY(list->at(1).visits.isEmpty());

        // The visits whose count a card shows must be a list of objects.
        for (const char *wrong : {R"([{"visits": "three"}])", R"([{"visits": [1]}])", R"([1])", R"({"patients": []})"})
            QVERIFY2(!CuredPatient::listFromJson(js(wrong)), wrong);
    }

    void pharmacyReportRead()
    {
        // Totals take the first key holding a value: charges_total "150.5" gives 150.5, and "abc"
        // reads as 0. The error status does not stop the read.
        const auto report = PharmacyReport::fromJson(js(JSON_TEXT({"status": "error", "charges_total": "150.5",
            "charged_total": null, "total_collected": 90, "previous_dues_recovered": "abc",
            "dispensings": [{"rx_number": 10043, "payment_mode": "Due", "charged": "100", "due": 40, "date": "2024-05-01T10:30:00Z"},
                            {"patient_name": "Asha", "paid": 20}]})));
        QVERIFY(report);
        QCOMPARE(report->billed, 150.5); // the first key with a value
        QCOMPARE(report->collected, 90.0);
        QCOMPARE(report->duesGenerated, 0.0);
        QCOMPARE(report->duesRecovered, 0.0); // no number reads as 0
        QCOMPARE(report->dispensings.size(), 2);
        const PharmacyDispensing &first = report->dispensings.at(0);
        // A numeric rx_number reads as its text, and a missing patient name shows "Unknown".
        QCOMPARE(first.rxNumber, QString("10043"));
        QCOMPARE(first.patientShown(), QString("Unknown"));
        QCOMPARE(first.charged, 100.0);
        // The UTC time is shown in local time.
        QCOMPARE(first.when(), QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC).toLocalTime());
        // A dispensing with no mode shows "Cash", yet the Cash filter below does not count it,
        // while mode "Due" counts under the filter "Dues".
        QCOMPARE(report->dispensings.at(1).modeShown(), QString("Cash"));
        QCOMPARE(PharmacyRules::filtered(*report, "Dues").size(), 1);
        QCOMPARE(PharmacyRules::filtered(*report, "Cash").size(), 0); // a missing mode is no mode
        QVERIFY(PharmacyReport::fromJson(js("{}"))->dispensings.isEmpty());

        // The log that is no list, or a row that is no object: not a report of no sales.
        for (const char *wrong : {R"({"dispensings": {}})", R"({"dispensings": "none"})", R"({"dispensings": [1]})", "[]"})
            QVERIFY2(!PharmacyReport::fromJson(js(wrong)), wrong);
    }

    void prescriptionDetailsRead()
    {
        // Numbers become text ("12", and days 7.5 as "7.5"), a medicine that is no object drops
        // out, and null history medicines read as empty.
        const auto details = PrescriptionDetails::fromJson(js(JSON_TEXT({"current_prescription": {"prescription_number": 12,
            "medicines": [{"medicine_name": "Arnica", "potency": "30 CH", "dosage": "4 drops", "days": 7.5}, "x"]},
            "patient_history": [{"prescription_number": "RX9", "date_formatted": "01 May 2024"}, {"medicines": null}]})));
        QVERIFY(details);
        QCOMPARE(details->current.prescriptionNumber, QString("12"));
        QCOMPARE(details->current.medicines.size(), 1);
        QVERIFY(details->current.medicines[0] == (DetailMedicine{"Arnica", "30 CH", "4 drops", "7.5"}));
        QCOMPARE(details->history.size(), 2);
        QCOMPARE(details->history[0].dateFormatted, QString("01 May 2024"));
        QVERIFY(details->history[1].medicines.isEmpty());
        // An empty object reads with no medicines and no history.
        const auto bare = PrescriptionDetails::fromJson(js("{}"));
        QVERIFY(bare && bare->current.medicines.isEmpty() && bare->history.isEmpty());
        // A current prescription that is no object, or history that is no list of objects, fails.
        for (const char *wrong : {R"({"current_prescription": "RX1"})", R"({"patient_history": {}})", R"({"patient_history": [1]})"})
            QVERIFY2(!PrescriptionDetails::fromJson(js(wrong)), wrong);
    }

    // The save body: the fixed keys, then the case record, whose repeated key takes its value in place.
    void consultationSaveBody()
    {
        QHash<QString, QString> values;
        values.insert("diagnosis", " Flu ");
        // The record holds every case-record key plus remedies at the end.
        ConsultationSave::Members record = ConsultationSave::caseRecord(values, {{"Sulphur", "At night"}});
        QCOMPARE(record.size(), ConsultationSave::caseRecordKeys().size() + 1);
        QCOMPARE(record.last().first, QString("remedies"));
        // symptoms is appended once; the second call replaces its value in the same place.
        record = ConsultationSave::withSymptoms(record, {"Fever"});
        QCOMPARE(record.last(), (std::pair<QString, QJsonValue>{"symptoms", QJsonArray{"Fever"}}));
        record = ConsultationSave::withSymptoms(record, {"Cough"});
        QCOMPARE(record.last(), (std::pair<QString, QJsonValue>{"symptoms", QJsonArray{"Cough"}})); // in place, once
        record.append({QStringLiteral("notes"), QJsonValue("from the record")});
        PrescribedMedicine line;
        line.name = "Nux 30";
        line.days = 7;
        // Arguments: appointment id "31", notes "typed", empty advice, one medicine line, the
        // record and a total of 140.
        const ConsultationSave::Members body = ConsultationSave::body("31", "typed", "", {line}, record, 140);
        QStringList keys;
        for (const auto &[key, value] : body)
            keys << key;
        // The fixed keys come first in this order, and the record's notes takes the place of the
        // typed notes instead of being added again.
        QCOMPARE(keys.mid(0, 6), (QStringList{"appointment_id", "notes", "advice", "total_amount", "medicines", "guardian_name"}));
        QCOMPARE(keys.count("notes"), 1);
        QCOMPARE(body.at(1).second, QJsonValue("from the record"));
        // The case record's values are trimmed: " Flu " is stored as "Flu".
        QCOMPARE(ConsultationSave::asMap(record).value("diagnosis"), QJsonValue("Flu"));
    }

    // The refresh reads whole replies from their bytes: the envelope in any key order, and a
    // body that is not well-formed anywhere (also in keys nobody reads) is no JSON object.
    void byteReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<bool>("success");
        // -1 stands for a list that did not read; the envelope may still read.
        QTest::addColumn<int>("count"); // -1: the list did not read
        const QByteArray p = JSON_TEXT({"id": 7, "uhid": "U", "name": "N", "mobile": "M"});
        auto row = [](const char *name, const QByteArray &body, bool isObject, bool success, int count) {
            QTest::newRow(name) << body << isObject << success << count;
        };
        // The envelope reads whatever order its keys come in; a status other than the text
        // "success" marks the reply unsuccessful without stopping the list.
        row("as sent", R"({"status":"success","patients":[)" + p + "," + p + "]}", true, true, 2);
        row("status after the list", R"({"patients":[)" + p + R"(],"status":"success"})", true, true, 1);
        row("error envelope", R"({"status":"error","patients":[)" + p + "]}", true, false, 1);
        row("status not text", R"({"status":true,"patients":[]})", true, false, 0);
        // A missing or null list reads as no list, and one broken entry loses the whole list even
        // before the status is seen.
        row("no list", R"({"status":"success"})", true, true, -1);
        row("list null", R"({"status":"success","patients":null})", true, true, -1);
        row("broken entry before the status", R"({"patients":[{"uhid":1}],"status":"success"})", true, true, -1);
        row("escaped keys", R"({"st\u0061tus":"success","patients":[{"uh\u0069d":"U","name":"N","mobile":"M"}]})",
            true, true, 1);
        row("long keys, escaped late", R"({"status":"success","patients":[{"uhid":"U","name":"N","mobile":"M",)"
                                       R"("a key longer than one look at it\u0021":1,"mob\u0069le":"M2"}]})",
            true, true, 1);
        // Malformed JSON anywhere, even in a key no reader looks at, means the body is no object
        // at all.
        row("bad literal in an unread key", R"({"status":"success","patients":[],"x":[1,tru]})", false, false, -1);
        row("bad number in an unread key", R"({"status":"success","patients":[],"x":-})", false, false, -1);
        row("leading zero in an unread key", R"({"status":"success","patients":[],"x":01})", false, false, -1);
        row("hex number in an unread key", R"({"status":"success","patients":[],"x":0x10})", false, false, -1);
        // An integer too large for 64 bits is still well-formed JSON, so this body reads.
        row("big integer in an unread key", R"({"status":"success","patients":[],"x":123456789012345678901})", true,
            true, 0);
        row("bad escape in an unread key", R"({"status":"success","patients":[],"x":"\q"})", false, false, -1);
        row("broken entry and a broken body", R"({"patients":[{"uhid":1}],"status":"success","x":nul})", false,
            false, -1);
        // Trailing text, an unclosed body, an array at the top or an empty body are never objects.
        row("garbage after the object", R"({"status":"success","patients":[]} x)", false, false, -1);
        row("unclosed", R"({"status":"success","patients":[)" + p, false, false, -1);
        row("array at the top", R"([{"status":"success","patients":[]}])", false, false, -1);
        row("empty", "", false, false, -1);
    }

    void byteReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, isObject);
        QFETCH(bool, success);
        QFETCH(int, count);
        // Exactly sized (the readers copy it) and with spare room (they read it in place).
        QByteArray roomy = body;
        // ReplyReaders::padding of spare capacity lets the reader work on the bytes in place.
        roomy.reserve(body.size() + ReplyReaders::padding);
        // The first copy is exactly sized, which the readers copy before reading.
        for (const QByteArray &bytes : {QByteArray(body.constData(), body.size()), roomy}) {
            const auto read = ReplyReaders::patients(bytes);
            QCOMPARE(read.isObject, isObject);
            QCOMPARE(read.success, success);
            QCOMPARE(read.list ? int(read.list->records.size()) : -1, count);
        }
    }

    // A list read again takes its texts from its own bytes, whatever the list before had at
    // that place: the same text, another, one moved by an entry that came or went, texts
    // outside ASCII (also of as many units as the bytes of another), and its dates likewise.
    void byteRepliesReadAgainTakeTheirOwnTexts()
    {
        // Builds a compact reply with ids 1 to n, uhids "U-1" to "U-n" and the same date on every
        // entry.
        auto body = [](const QStringList &names, const QString &registered) {
            QJsonArray list;
            for (qsizetype i = 0; i < names.size(); ++i)
                list.append(QJsonObject{{"id", int(i + 1)}, {"uhid", QStringLiteral("U-%1").arg(i + 1)}, {"name", names[i]},
                                        {"mobile", "98"}, {"registeredOn", registered}});
            return QJsonDocument(QJsonObject{{"status", "success"}, {"patients", list}}).toJson(QJsonDocument::Compact);
        };
        // Successive reads repeat, shift by a prepended name, change one letter, and mix non-ASCII
        // texts, so a text wrongly reused from the earlier read would show up.
        const QList<QStringList> reads{
            {"Asha", "Ravi", "Meena"},
            {"Asha", "Ravi", "Meena"},
            {"Nisha", "Asha", "Ravi", "Meena"},
            {"Asha", "Ravi", "Meena"},
            {"Asha", "Ravu", "Meena"},
            {QString::fromUtf8("Jos\u00e9"), "Ravu", QString::fromUtf8("\u00c3\u00b1")},
            {QString::fromUtf8("Jos\u00e8"), "", QString::fromUtf8("\u00f1")},
            {"Jose", "Ravu", "Meena"},
        };
        const QStringList dates{"2024-05-01 10:30:00", "2024-05-01 10:30:00", "2024-05-02 09:00:00", "not a date"};
        for (qsizetype r = 0; r < reads.size(); ++r) {
            // The dates cycle every four reads, one of them no date, which reads as now.
            const QString date = dates[r % dates.size()];
            const auto read = ReplyReaders::patients(body(reads[r], date));
            QVERIFY(read.list);
            QStringList names, ids, uhids;
            for (const PatientPtr &p : read.list->records) {
                names << p->name;
                ids << p->id;
                uhids << p->uhid;
                if (date != QLatin1String("not a date"))
                    QCOMPARE(p->registeredOn, JsonRead::parseIsoDateTime(date).value());
                else
                    QVERIFY(qAbs(p->registeredOn.secsTo(QDateTime::currentDateTime())) < 60); // read as now
            }
            QCOMPARE(names, reads[r]);
            QCOMPARE(ids.size(), reads[r].size());
            for (qsizetype i = 0; i < ids.size(); ++i) {
                QCOMPARE(ids[i], QString::number(i + 1));
                QCOMPARE(uhids[i], QStringLiteral("U-%1").arg(i + 1));
            }
        }
    }

    // A read that marks its entries takes the last read's record for each entry whose bytes it
    // finds (at its place or a place on), whether it fingerprints each entry before reading it or
    // after; a changed entry is read, one that does not read fails the reply as before, and each
    // entry reads again alone from the bytes it was marked in (also in a body mended to UTF-8).
    void markedReadsTakeTheUnchangedEntries()
    {
        // Built by hand so the bytes of each entry are exactly known and repeat identically across
        // bodies.
        const auto entry = [](int id, const QByteArray &name) {
            return "{\"id\":" + QByteArray::number(id) + ",\"uhid\":\"U-" + QByteArray::number(id) + "\",\"name\":\"" + name
                   + "\",\"mobile\":\"98\"}";
        };
        const auto body = [](const QList<QByteArray> &entries) {
            return "{\"status\":\"success\",\"patients\":[" + entries.join(',') + "]}";
        };
        const QByteArray asha = entry(1, "Asha"), ravi = entry(2, "Ravi"), meena = entry(3, "Meena");
        // Everything runs once with memo hits at 0 and once at 3.
        for (const bool hashFirst : {false, true}) {
            // The first read has no earlier memo but asks for its entries to be marked.
            const auto first = ReplyReaders::patients(body({asha, ravi, meena}), {nullptr, true});
            QVERIFY(first.list);
            QCOMPARE(first.list->marks.size(), size_t(3));
            auto memo = std::make_shared<ReplyReaders::ListMemo<PatientPtr>>();
            // The memo pairs each entry's hash with the record read for it.
            for (qsizetype i = 0; i < 3; ++i)
                memo->entries.push_back({first.list->marks[size_t(i)].hash, first.list->records[i]});
            memo->hits = hashFirst ? 3 : 0;
            const ReplyReaders::ReadMemo<PatientPtr> last{memo, true};

            // A new entry in front, the first entry moved one place on, the second changed and the
            // third moved: the unchanged bytes must come back as the very same records.
            const auto next = ReplyReaders::patients(body({entry(4, "Nisha"), asha, entry(2, "Ravi K"), meena}), last);
            QVERIFY(next.list);
            const QList<PatientPtr> &records = next.list->records;
            QCOMPARE(records.size(), 4);
            QCOMPARE(records[1], first.list->records[0]);
            QCOMPARE(records[3], first.list->records[2]);
            QVERIFY(records[2] != first.list->records[1]);
            QCOMPARE(records[2]->name, QStringLiteral("Ravi K"));
            QCOMPARE(records[0]->name, QStringLiteral("Nisha"));
            for (qsizetype i = 0; i < records.size(); ++i) {
                // Every entry, reused or new, must read again alone from the bytes it was marked
                // in.
                const auto again = ReplyReaders::reread(*next.list, i);
                QVERIFY(again);
                QCOMPARE(again->first->id, records[i]->id);
                QCOMPARE(again->first->name, records[i]->name);
            }

            // With no uhid this entry does not read, and the whole reply fails despite the memo.
            const QByteArray unreadable = "{\"id\":2,\"name\":\"Ravi\",\"mobile\":\"98\"}"; // no uhid
            QVERIFY(!ReplyReaders::patients(body({asha, unreadable, meena}), last).list);

            // The byte after "Jos" is not valid UTF-8, so the body is mended with a replacement
            // character, yet the unchanged entry is still matched from the memo.
            const auto mended = ReplyReaders::patients(body({entry(5, "Jos\xe9"), asha, meena}), last);
            QVERIFY(mended.list);
            QCOMPARE(mended.list->records[0]->name, QString::fromUtf8("Jos\uFFFD"));
            QCOMPARE(mended.list->records[1], first.list->records[0]);
            for (qsizetype i = 0; i < 3; ++i)
                QCOMPARE(ReplyReaders::reread(*mended.list, i)->first->name, mended.list->records[i]->name);
        }
    }

    // What the envelope's readers keep besides the records: the status for the log, and per
    // entry which patient keys it carried.
    void byteRepliesKeepStatusAndCarriedKeys()
    {
        // The status is kept as text for the log; the number 5 becomes "5".
        const auto orders = ReplyReaders::orders(R"({"status":"pending","orders":[]})");
        QCOMPARE(orders.status, QStringLiteral("pending"));
        QCOMPARE(ReplyReaders::queue(R"({"status":5})").status, QStringLiteral("5"));

        const auto queue = ReplyReaders::queue(QByteArray(R"({"status":"success","appointments":[)") + queueEntry
                                               + "," + JSON_TEXT({"patient": {"id": 8, "name": null, "age": 40,
                                                   "dues": "12"}, "tokenNumber": "#2", "status": "pending"}) + "]}");
        QVERIFY(queue.list);
        using namespace PatientKeys;
        // The first entry's patient carries uhid, name and mobile; the second carries age and dues
        // through the "dues" key, and its null name does not count as carried.
        QCOMPARE(queue.list->carried.value(0), quint16(Uhid | Name | Mobile));
        QCOMPARE(queue.list->carried.value(1), quint16(Age | Dues));
        QCOMPARE(queue.list->records.at(1)->patient->duesAmount, 12.0);
    }

    // A body that is not valid UTF-8 reads as Qt reads it, with replacement characters; numbers
    // beyond 64 bits read as reals.
    void byteRepliesOddInput()
    {
        // The id has more digits than 64 bits hold, the name has a byte that is not valid UTF-8,
        // and the dues are written as 1e2.
        const auto read = ReplyReaders::patients(
            "{\"status\":\"success\",\"patients\":[{\"id\":123456789012345678901234,\"uhid\":\"U\","
            "\"name\":\"Jos\xe9\",\"mobile\":\"M\",\"duesAmount\":1e2}]}");
        QVERIFY(read.list);
        const Patient &p = *read.list->records.first();
        QCOMPARE(p.name, QString::fromUtf8("Jos\uFFFD"));
        // The oversized id reads as a real, with the same text as textForm gives for that value.
        QCOMPARE(p.id, JsonRead::textForm(js("123456789012345678901234"))); // as Qt reads it
        QCOMPARE(p.duesAmount, 100.0);
    }

    void numericKeys_data()
    {
        QTest::addColumn<QString>("id");
        // -1 stands for an id kept as text.
        QTest::addColumn<qint64>("key"); // -1: kept as text
        QTest::newRow("plain") << "12" << qint64(12);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-3" << qint64(-3);
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
        // Only the canonical decimal form of a qint64 becomes a key: overflow, a leading zero,
        // "-0", a plus sign, a blank, local ids, empty text and "null" stay text.
        QTest::newRow("too large") << "9223372036854775808" << qint64(-1);
        QTest::newRow("leading zero") << "007" << qint64(-1);
        QTest::newRow("minus zero") << "-0" << qint64(-1);
        QTest::newRow("plus sign") << "+7" << qint64(-1);
        QTest::newRow("blank") << " 7" << qint64(-1);
        QTest::newRow("local") << "p_1718000000000" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("null") << "null" << qint64(-1);
    }

    void numericKeys()
    {
        QFETCH(QString, id);
        QFETCH(qint64, key);
        QCOMPARE(PatientIndex::numericKey(id).value_or(-1), key);
    }

    // The index stays true to the list however it changed, and a record anyone may hold is
    // replaced rather than changed.
    void patientIndexFollowsTheList()
    {
        auto patient = [](const char *id, const char *name) {
            return std::make_shared<Patient>(Patient{.id = QString::fromLatin1(id), .name = QString::fromLatin1(name)});
        };
        // Id "1" appears twice, and "007" and "7" are distinct because "007" is no numeric key.
        QList<PatientPtr> list{patient("1", "A"), patient("007", "B"), patient("7", "C"), patient("1", "dup")};
        PatientIndex index;
        index.rebuild(list);
        // With duplicate ids, the first holder in the list wins.
        QCOMPARE(index.find(list, "1"), 0); // the first holder wins
        QCOMPARE(index.find(list, "007"), 1);
        QCOMPARE(index.find(list, "7"), 2);
        QCOMPARE(index.find(list, "8"), -1);

        // The index is not told about the new front entry, yet "7" is found at its new position 3.
        list.prepend(patient("p_1", "local")); // behind the index's back
        QCOMPARE(index.find(list, "7"), 3);
        // Positions of entries whose ids start with the given prefix.
        QCOMPARE(index.textIdPositions(list, QLatin1StringView("p_")), QList<qsizetype>({0}));
        // A record replaced at the same position, with the list size unchanged, is seen too: 7 is
        // gone and 9 is at 3.
        list[3] = patient("9", "swapped"); // in place, same size and buffer
        QCOMPARE(index.find(list, "7"), -1);
        QCOMPARE(index.find(list, "9"), 3);

        // A copy of the list is a snapshot: its record keeps its fields.
        {
            // The copy shares the record pointers, so a change made in place would show in it.
            const QList<PatientPtr> snapshot = list;
            const PatientPtr held = list[1];
            // The record at position 1 is held elsewhere, so merge puts a new record in its place
            // and the held one keeps its old name.
            const PatientPtr merged = index.merge(list, patient("1", "New"), PatientKeys::Name, false, true);
            QVERIFY(merged != held);
            QCOMPARE(held->name, QStringLiteral("A"));
            QCOMPARE(list[1]->name, QStringLiteral("New"));
            QVERIFY(snapshot[1] == held);
        }
        // Unseen and unshared: changed in place, only the carried fields.
        const Patient *own = list[1].get();
        // The incoming record has name "Newer" and uhid "U-1", but only Uhid is marked as carried.
        auto copy = patient("1", "Newer");
        copy->uhid = QStringLiteral("U-1");
        // std::exchange gives up the test's own reference, so the incoming record is held only by
        // the call.
        const PatientPtr again = index.merge(list, std::exchange(copy, {}), PatientKeys::Uhid, false, true);
        QCOMPARE(again.get(), own);
        // The record is changed in place, and only the carried uhid: the name stays "New".
        QCOMPARE(own->name, QStringLiteral("New"));
        QCOMPARE(own->uhid, QStringLiteral("U-1"));
        // An unknown id is appended to the list and indexed at once.
        const PatientPtr appended = index.merge(list, patient("10", "appended"), PatientKeys::All, false, true);
        QVERIFY(appended == list.last());
        QCOMPARE(index.find(list, "10"), list.size() - 1);
    }

    void orderedJson()
    {
        // Keys keep the order given (b before a), null is written as null, the non-ASCII key stays
        // unescaped and the newline is escaped.
        QCOMPARE(OrderedJson::object({{"b", 1}, {"a", QJsonValue()}, {"é", "\n"}}), QByteArray("{\"b\":1,\"a\":null,\"é\":\"\\n\"}"));
    }
};

QTEST_GUILESS_MAIN(ModelsTest)
#include "test_models.moc"
