// The sign-in, session, refresh and front-desk operations of ApiService against the local
// test server: what each sends, what it answers for each kind of reply, the patients the queue
// and orders carry, and their log lines.
#include "ApiOperationsFixture.h"

#include "models/Appointment.h"
#include "models/Branch.h"
#include "models/ClinicStats.h"
#include "models/StaffUser.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "services/CredentialStore.h"

using namespace OpTest;

namespace {

// Builds a reply body holding a success status and a list under the given key, as the list reads
// expect it. QJsonObject keeps its keys sorted, so the list key and "status" come out in
// alphabetical order, not in the order written here.
QByteArray listReply(const char *key, const QJsonArray &entries)
{
    return compact(QJsonObject{{"status", "success"}, {key, entries}});
}

QJsonObject queueEntry(const QJsonObject &patient, const QString &token)
{
    // The id is derived from the token: token "7" gives 907. An empty token gives toInt() 0, so
    // the id is 900 and no tokenNumber key is written.
    QJsonObject entry{{"patient", patient}, {"id", 900 + token.toInt()}, {"status", "pending"}};
    if (!token.isEmpty())
        entry.insert("tokenNumber", token);
    return entry;
}

// One order with a single medicine whose days is a number. The prescription number follows the id,
// so id 12 gives "ORD12".
QJsonObject orderEntry(const QJsonObject &patient, int id)
{
    return QJsonObject{{"patient", patient},
                       {"medicines", QJsonArray{QJsonObject{{"name", "Arnica 30"}, {"days", 7}}}},
                       {"id", id},
                       {"prescriptionNumber", "ORD" + QString::number(id)}};
}

// These are raw reply bodies for the server to send. The answers some operations give back are
// written separately as QString text.
const QByteArray success = R"({"status":"success"})";
const QByteArray errorEnvelope = R"({"status":"error","message":"Not allowed"})";
// A proxy-style page with no JSON in it. It is used to check how each operation treats a body it
// cannot parse.
const QByteArray html = "<html><body>Bad gateway</body></html>";

// What the sign-in answers when it failed: an error map with the plain-words text.
QString loginFailure(const QString &text)
{
    // QJsonObject serializes its keys sorted, so "message" comes before "status". That matches how
    // the login rows print a refused reply the server sent, such as "login refused".
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"message", text}, {"status", "error"}}).toJson(QJsonDocument::Compact));
}

} // namespace

// Each slot with a _data twin is table-driven: the _data slot fills rows and the slot runs one
// shared check per row. The other slots each run their own test server and inspect the token, the
// records or the log directly.
class ApiFrontDeskTest : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void htmlIsNoAcceptedWrite_data();
    void htmlIsNoAcceptedWrite();
    void htmlPageIsNamedNotLogged();
    void loginToken();
    void entriesCarryTheirPatientsAsRead();
    void logLines();
};

void ApiFrontDeskTest::requests_data()
{
    // Each row below gives the call, the method, the route, the full target with its query, the
    // body kind ("form", "json" or "none") and the exact expected body.
    requestColumns();
    const QList<PrescribedMedicine> medicines{{"Arnica 30", "30 CH", "4 pills twice", 7, 20.0}};
    const ApiBody caseRecord{{"chief_complaint", "Knee pain"}, {"notes", "from the case record"}};

    // The sign-in goes out as a form, yet the expected body is written as JSON. The password's
    // reserved characters +, & and = must reach the server unchanged inside it.
    QTest::newRow("login") << call([] { return ApiService::login("asha@clinic.in", "p+w&d=1"); }) << "POST" << "/login"
                           << "/login" << "form" << QByteArray(R"({"email":"asha@clinic.in","password":"p+w&d=1"})");
    // Both verifySession and getBranches read /init with no query and no body.
    QTest::newRow("verifySession") << call([] { return ApiService::verifySession(); }) << "GET" << "/init" << "/init"
                                   << "none" << QByteArray();
    QTest::newRow("getBranches") << call([] { return ApiService::getBranches(); }) << "GET" << "/init" << "/init"
                                 << "none" << QByteArray();
    QTest::newRow("getStats") << call([] { return ApiService::getStats("2"); }) << "GET" << "/stats"
                              << "/stats?branch_id=2" << "none" << QByteArray();
    // An empty search still sends the search parameter, with an empty value, rather than leaving
    // the query off.
    QTest::newRow("getPatients all") << call([] { return ApiService::getPatients(""); }) << "GET" << "/patients"
                                     << "/patients?search=" << "none" << QByteArray();
    QTest::newRow("getPatients two words") << call([] { return ApiService::getPatients("ravi kumar"); }) << "GET"
                                           << "/patients" << "/patients?search=ravi%20kumar" << "none" << QByteArray();
    // Each reserved character is percent-encoded, and é is encoded as its two UTF-8 bytes: & gives
    // %26, = gives %3D, + gives %2B, / gives %2F and é gives %C3%A9.
    QTest::newRow("getPatients reserved characters")
        << call([] { return ApiService::getPatients("a&b=c+d/é"); }) << "GET" << "/patients"
        << "/patients?search=a%26b%3Dc%2Bd%2F%C3%A9" << "none" << QByteArray();
    QTest::newRow("getQueue") << call([] { return ApiService::getQueue("2"); }) << "GET" << "/queue"
                              << "/queue?branch_id=2" << "none" << QByteArray();
    // The branch id is encoded as a whole, so "2&x=1" stays the one value of branch_id instead of
    // splitting into a second parameter.
    QTest::newRow("getOrders branch encoded") << call([] { return ApiService::getOrders("2&x=1"); }) << "GET"
                                              << "/orders" << "/orders?branch_id=2%26x%3D1" << "none" << QByteArray();
    QTest::newRow("listUsers") << call([] { return ApiService::listUsers(); }) << "GET" << "/admin/users"
                               << "/admin/users" << "none" << QByteArray();
    // The uhid " UH-9 " goes out trimmed to "UH-9". Branch "2" becomes the number 2, and both true
    // flags become 1, which is why register_only appears.
    QTest::newRow("registerPatient full")
        << call([] { return ApiService::registerPatient("Asha", "9876543210", 34, "Female", "Pune, MH", true, "2", " UH-9 ", true); })
        << "POST" << "/patients/register" << "/patients/register" << "json"
        << QByteArray(R"({"name":"Asha","mobile":"9876543210","age":34,"gender":"Female","address":"Pune, MH",)"
                      R"("is_emergency":1,"branch_id":2,"uhid":"UH-9","register_only":1})");
    // A uhid of only blanks drops the uhid key. A branch that is not a number, "b1", stays text.
    // With the last argument left out, register_only is not sent at all.
    QTest::newRow("registerPatient blank uhid")
        << call([] { return ApiService::registerPatient("Asha", "9876543210", 34, "Female", "Pune, MH", false, "b1", "   "); })
        << "POST" << "/patients/register" << "/patients/register" << "json"
        << QByteArray(R"({"name":"Asha","mobile":"9876543210","age":34,"gender":"Female","address":"Pune, MH",)"
                      R"("is_emergency":0,"branch_id":"b1"})");
    // Numeric ids such as "15" and "2" go out as numbers, and a null doctor leaves out doctor_id.
    QTest::newRow("bookAppointment numbers, no doctor")
        << call([] { return ApiService::bookAppointment("15", "2", false, QString()); }) << "POST" << "/appointments/book"
        << "/appointments/book" << "json" << QByteArray(R"({"patient_id":15,"branch_id":2,"is_emergency":0})");
    // A locally made patient id like "p_1718000000000" is not numeric, so it stays text. The
    // doctor "7" goes out as 7.
    QTest::newRow("bookAppointment local patient, doctor")
        << call([] { return ApiService::bookAppointment("p_1718000000000", "2", true, QString("7")); }) << "POST"
        << "/appointments/book" << "/appointments/book" << "json"
        << QByteArray(R"({"patient_id":"p_1718000000000","branch_id":2,"is_emergency":1,"doctor_id":7})");
    // An empty doctor id omits doctor_id. The numeric appointment id "31" is sent as a number.
    QTest::newRow("approveAppointment no doctor")
        << call([] { return ApiService::approveAppointment("31", ""); }) << "POST" << "/queue/approve" << "/queue/approve"
        << "json" << QByteArray(R"({"appointment_id":31})");
    // A non-numeric appointment id "app_17" is sent as text, while the doctor "4" is sent as the
    // number 4.
    QTest::newRow("approveAppointment doctor")
        << call([] { return ApiService::approveAppointment("app_17", "4"); }) << "POST" << "/queue/approve"
        << "/queue/approve" << "json" << QByteArray(R"({"appointment_id":"app_17","doctor_id":4})");
    // The expected body takes its notes from the case record's "notes" rather than the "Rest"
    // argument. It sends the appointment id "31" as text, copies the case record's
    // chief_complaint, and writes the medicine's dosage under both "dosage" and "dose". The price
    // 20.0 is written as 20.
    QTest::newRow("saveConsultation")
        << call([medicines, caseRecord] {
               return ApiService::saveConsultation("31", "Rest", "No sugar", medicines, caseRecord, 240.5);
           })
        << "POST" << "/consultation/save" << "/consultation/save" << "json"
        << QByteArray(R"({"appointment_id":"31","notes":"from the case record","advice":"No sugar","total_amount":240.5,)"
                      R"("medicines":[{"days":7,"dosage":"4 pills twice","dose":"4 pills twice","name":"Arnica 30",)"
                      R"("potency":"30 CH","price":20}],"chief_complaint":"Knee pain"})");
    // The prescription id "12" becomes a number. Amounts keep their fractions, such as 240.5.
    QTest::newRow("dispenseOrder")
        << call([] { return ApiService::dispenseOrder("12", "Cash", 200, 240.5, 7); }) << "POST" << "/orders/dispense"
        << "/orders/dispense" << "json"
        << QByteArray(R"({"prescription_id":12,"payment_mode":"Cash","amount_paid":200,"amount_charged":240.5,"days_dispensed":7})");
    // The expected key order differs from the argument order: patient, mode, branch, amount.
    QTest::newRow("collectDue")
        << call([] { return ApiService::collectDue("15", "UPI", "2", 150.75); }) << "POST" << "/dues/collect"
        << "/dues/collect" << "json" << QByteArray(R"({"patient_id":15,"amount":150.75,"payment_mode":"UPI","branch_id":2})");
}

void ApiFrontDeskTest::requests()
{
    checkRequest();
}

void ApiFrontDeskTest::answers_data()
{
    // Each answerRow gives a name, the call, the method, the route, the reply status, the reply
    // body, and the expected printed answer. An optional content type and delay can follow.
    answerColumns();
    const auto login = call([] { return ApiService::login("asha@clinic.in", "secret"); });
    const auto verify = call([] { return ApiService::verifySession(); });
    const auto branches = call([] { return ApiService::getBranches(); });
    const auto stats = call([] { return ApiService::getStats("2"); });
    const auto patients = call([] { return ApiService::getPatients("as"); });
    const auto queue = call([] { return ApiService::getQueue("2"); });
    const auto orders = call([] { return ApiService::getOrders("2"); });
    const auto users = call([] { return ApiService::listUsers(); });
    const auto reg = call([] { return ApiService::registerPatient("Asha", "9876543210", 34, "Female", "Pune", false, "2"); });
    const auto book = call([] { return ApiService::bookAppointment("15", "2", false); });
    const auto approve = call([] { return ApiService::approveAppointment("31", "4"); });
    const auto save = call([] { return ApiService::saveConsultation("31", "", "", {}, {}, 0); });
    const auto dispense = call([] { return ApiService::dispenseOrder("12", "Cash", 10, 10, 5); });
    const auto collect = call([] { return ApiService::collectDue("15", "Cash", "2", 10); });

    const QJsonObject patient{{"id", 5}, {"uhid", "UH5"}, {"name", "Asha"}, {"mobile", "9876543210"}};

    // A successful sign-in hands back the server's map as sent.
    answerRow("login success", login, "POST", "/login", 200, R"({"status":"success","token":"t1","user":{"id":3}})",
              R"({"status":"success","token":"t1","user":{"id":3}})");
    answerRow("login refused", login, "POST", "/login", 401, R"({"status":"error","message":"Invalid password"})",
              R"({"message":"Invalid password","status":"error"})");
    // A 502 page is neither a refusal nor a success, so the caller gets the made-up error map with
    // the notUnderstood text.
    answerRow("login html page", login, "POST", "/login", 502, html, loginFailure(ApiText::notUnderstood),
              "text/html");
    // A JSON array in place of an object prints as "null". The notUnderstood map is not used here.
    answerRow("login json array", login, "POST", "/login", 200, "[1]", "null");
    // A success whose token is a number rather than text is treated as not understood.
    answerRow("login token not text", login, "POST", "/login", 200, R"({"status":"success","token":5})",
              loginFailure(ApiText::notUnderstood));
    // Rows passing lateMs are the time-out cases. For the sign-in, that case answers with the
    // cannotReach text.
    answerRow("login time-out", login, "POST", "/login", 200, success,
              loginFailure(ApiText::cannotReach), "application/json", lateMs);

    // verifySession answers true only for a 200 carrying a success envelope. An error envelope, a
    // 401, a non-JSON body or a time-out all give false.
    answerRow("verifySession success", verify, "GET", "/init", 200, success, "true");
    answerRow("verifySession error envelope", verify, "GET", "/init", 200, errorEnvelope, "false");
    answerRow("verifySession 401", verify, "GET", "/init", 401, success, "false");
    answerRow("verifySession not json", verify, "GET", "/init", 200, html, "false", "text/html");
    answerRow("verifySession time-out", verify, "GET", "/init", 200, success, "false", "application/json", lateMs);

    // The ids 1 (a number) and "2" (text) are both accepted, so the result prints as "2 items".
    answerRow("getBranches success", branches, "GET", "/init",
              200, listReply("branches", {QJsonObject{{"id", 1}, {"name", "Kothrud"}}, QJsonObject{{"id", "2"}, {"name", "Baner"}}}),
              "2 items");
    // One branch whose name is not text rejects the whole list, not just that entry.
    answerRow("getBranches name a number", branches, "GET", "/init", 200,
              listReply("branches", {QJsonObject{{"id", 1}, {"name", 7}}}), "null");
    answerRow("getBranches error envelope", branches, "GET", "/init", 200, errorEnvelope, "null");
    answerRow("getBranches 500", branches, "GET", "/init", 500, success, "null");
    answerRow("getBranches time-out", branches, "GET", "/init", 200, success, "null", "application/json", lateMs);

    // The stats map is handed back on its own, without the envelope around it.
    answerRow("getStats success", stats, "GET", "/stats", 200, R"({"status":"success","stats":{"todays_visits":3}})",
              R"({"todays_visits":3})");
    // A missing or non-object "stats" gives null.
    answerRow("getStats absent", stats, "GET", "/stats", 200, success, "null");
    answerRow("getStats an array", stats, "GET", "/stats", 200, R"({"status":"success","stats":[1]})", "null");
    answerRow("getStats not json", stats, "GET", "/stats", 200, html, "null", "text/html");
    // A figure sent as text, "3", is dropped, while the numeric figure next to it is kept.
    answerRow("getStats a figure a text", stats, "GET", "/stats", 200,
              R"({"status":"success","stats":{"todays_visits":"3","consulted_today":2}})", R"({"consulted_today":2})");

    answerRow("getPatients success", patients, "GET", "/patients", 200, listReply("patients", {patient}), "1 items");
    // A mobile number sent as a number, not text, rejects the whole patient list.
    answerRow("getPatients mobile a number", patients, "GET", "/patients", 200,
              listReply("patients", {QJsonObject{{"id", 5}, {"uhid", "U"}, {"name", "A"}, {"mobile", 98765}}}), "null");
    answerRow("getPatients no list", patients, "GET", "/patients", 200, success, "null");
    // A 500 status gives null even though the body holds a valid list.
    answerRow("getPatients 500", patients, "GET", "/patients", 500, listReply("patients", {patient}), "null");
    // The body carries a raw 0xE9 byte under a Latin-1 charset, with status after the list. It
    // must still parse to one patient.
    answerRow("getPatients status last, Latin-1", patients, "GET", "/patients", 200,
              "{\"patients\":[{\"id\":5,\"uhid\":\"U\",\"name\":\"Jos\xe9\",\"mobile\":\"9\"}],\"status\":\"success\"}",
              "1 items", "application/json; charset=iso-8859-1");
    // A syntax error after a complete list rejects the whole document, not just the tail.
    answerRow("getPatients broken past the list", patients, "GET", "/patients", 200,
              R"({"status":"success","patients":[],"extra":[1,}])", "null");

    answerRow("getQueue success", queue, "GET", "/queue", 200, listReply("appointments", {queueEntry(patient, "7")}),
              "1 items");
    // An emergency flag sent as the number 1 instead of a boolean rejects the queue.
    answerRow("getQueue emergency flag a number", queue, "GET", "/queue", 200,
              listReply("appointments", {QJsonObject{{"patient", patient}, {"id", 1}, {"tokenNumber", "1"},
                                                     {"status", "pending"}, {"isEmergency", 1}}}),
              "null");
    answerRow("getQueue error envelope", queue, "GET", "/queue", 200, errorEnvelope, "null");
    // Even an empty list that arrives late gives null, not an empty queue.
    answerRow("getQueue time-out", queue, "GET", "/queue", 200, listReply("appointments", {}), "null",
              "application/json", lateMs);

    answerRow("getOrders success", orders, "GET", "/orders", 200, listReply("orders", {orderEntry(patient, 12)}), "1 items");
    // A medicine's days sent as text, "7", rejects the orders.
    answerRow("getOrders medicine days a text", orders, "GET", "/orders", 200,
              listReply("orders", {QJsonObject{{"patient", patient},
                                               {"medicines", QJsonArray{QJsonObject{{"name", "A"}, {"days", "7"}}}},
                                               {"id", 1},
                                               {"prescriptionNumber", "P1"}}}),
              "null");
    answerRow("getOrders 500", orders, "GET", "/orders", 500, listReply("orders", {}), "null");
    answerRow("getOrders not json", orders, "GET", "/orders", 200, html, "null", "text/html");

    // The users come back as the list itself, printed as JSON.
    answerRow("listUsers success", users, "GET", "/admin/users", 200,
              listReply("users", {QJsonObject{{"id", 1}, {"name", "Dr. Rao"}, {"role", "doctor"}}}),
              R"([{"id":1,"name":"Dr. Rao","role":"doctor"}])");
    // An entry that is a string rather than an object rejects the list.
    answerRow("listUsers entry a text", users, "GET", "/admin/users", 200, listReply("users", {"x"}), "null");
    answerRow("listUsers error envelope", users, "GET", "/admin/users", 200, errorEnvelope, "null");

    // A 201 with an object hands the object back, re-serialized with its keys sorted.
    answerRow("registerPatient 201 object", reg, "POST", "/patients/register", 201,
              R"({"status":"success","patient_id":88})", R"({"patient_id":88,"status":"success"})");
    // A 2xx reply that is empty or is a JSON array yields the made-up {"status":"success"}.
    answerRow("registerPatient 200 empty body", reg, "POST", "/patients/register", 200, "", R"({"status":"success"})", "");
    answerRow("registerPatient 200 json array", reg, "POST", "/patients/register", 200, "[1]", R"({"status":"success"})");
    // A 200 carrying an error envelope, and a 422, both count as refusedWrite. A time-out counts
    // as unconfirmed, since the write may have landed.
    answerRow("registerPatient error envelope", reg, "POST", "/patients/register", 200, errorEnvelope,
              refusedWrite);
    answerRow("registerPatient 422", reg, "POST", "/patients/register", 422, errorEnvelope, refusedWrite);
    answerRow("registerPatient time-out", reg, "POST", "/patients/register", 200, success, unconfirmed, "application/json",
              lateMs);

    answerRow("bookAppointment 200 object", book, "POST", "/appointments/book", 200, R"({"status":"success","token":"A7"})",
              R"({"status":"success","token":"A7"})");
    // A 201 with plain text counts as accepted and gets the made-up success map.
    answerRow("bookAppointment 201 text", book, "POST", "/appointments/book", 201, "Booked", R"({"status":"success"})",
              "text/plain");
    // The 500 status wins over the success body, giving refusedPlain.
    answerRow("bookAppointment 500", book, "POST", "/appointments/book", 500, success, refusedPlain);

    // An empty 200 from approve gets a made-up map with an approval message. A 404 gives
    // refusedPlain.
    answerRow("approveAppointment 200 empty", approve, "POST", "/queue/approve", 200, "",
              R"({"message":"Appointment approved successfully.","status":"success"})", "");
    answerRow("approveAppointment 404", approve, "POST", "/queue/approve", 404, "", refusedPlain, "");

    answerRow("saveConsultation 200", save, "POST", "/consultation/save", 200, success, R"({"status":"success"})");
    // saveConsultation prints "true" for an empty 201, but hands back the envelope for a 200 with
    // a body.
    answerRow("saveConsultation 201", save, "POST", "/consultation/save", 201, "", "true", "");
    answerRow("saveConsultation error envelope", save, "POST", "/consultation/save", 200, errorEnvelope, refusedWrite);
    answerRow("saveConsultation 500", save, "POST", "/consultation/save", 500, success, refusedPlain);
    answerRow("saveConsultation time-out", save, "POST", "/consultation/save", 200, success, unconfirmed, "application/json",
              lateMs);

    // An empty 201 from dispense gets a made-up map that reports whatsapp_sent as true.
    answerRow("dispenseOrder 201 empty", dispense, "POST", "/orders/dispense", 201, "",
              R"({"message":"Order dispensed successfully. WhatsApp notification sent!","status":"success","whatsapp_sent":true})",
              "");
    answerRow("dispenseOrder object", dispense, "POST", "/orders/dispense", 200, R"({"status":"success","whatsapp_sent":false})",
              R"({"status":"success","whatsapp_sent":false})");
    answerRow("dispenseOrder 400", dispense, "POST", "/orders/dispense", 400, errorEnvelope, refusedWrite);

    // An HTML page under 200 counts as unconfirmed: it is neither accepted nor refused.
    answerRow("collectDue 200 html", collect, "POST", "/dues/collect", 200, html,
              unconfirmed,
              "text/html");
    answerRow("collectDue error envelope", collect, "POST", "/dues/collect", 200, errorEnvelope,
              refusedWrite);
    answerRow("collectDue time-out", collect, "POST", "/dues/collect", 200, success, unconfirmed, "application/json", lateMs);
}

void ApiFrontDeskTest::answers()
{
    checkAnswer();
}

// Whatever its status, a page from a proxy or portal is no accepted write (nor a refusal: the
// write may have reached the server); the made-up answers stay for an accepted reply whose body
// is empty or plain text.
void ApiFrontDeskTest::htmlIsNoAcceptedWrite_data()
{
    answerColumns();
    // Groups one write operation with its route and the answer it makes up. That lets the same
    // seven replies below be checked against each of the six writes.
    struct Write {
        const char *name;
        OpCall op;
        const char *route;
        QString madeUp; // the answer of an accepted reply without JSON
    };
    const QString success = R"({"status":"success"})";
    const QString dispensed =
        R"({"message":"Order dispensed successfully. WhatsApp notification sent!","status":"success","whatsapp_sent":true})";
    const QString collected =
        R"({"message":"Dues collected successfully. WhatsApp receipt sent!","status":"success","whatsapp_sent":true})";
    const Write writes[] = {
        {"register", call([] { return ApiService::registerPatient("Asha", "9876543210", 34, "Female", "Pune", false, "2"); }),
         "/patients/register", success},
        {"book", call([] { return ApiService::bookAppointment("15", "2", false); }), "/appointments/book", success},
        {"approve", call([] { return ApiService::approveAppointment("31", "4"); }), "/queue/approve",
         R"({"message":"Appointment approved successfully.","status":"success"})"},
        {"save", call([] { return ApiService::saveConsultation("31", "", "", {}, {}, 0); }), "/consultation/save", "true"},
        {"dispense", call([] { return ApiService::dispenseOrder("12", "Cash", 10, 10, 5); }), "/orders/dispense", dispensed},
        {"collect", call([] { return ApiService::collectDue("15", "Cash", "2", 10); }), "/dues/collect", collected},
    };
    const QByteArray page = "<!DOCTYPE html><html><body>Session expired. Sign in again.</body></html>";
    for (const Write &w : writes) {
        // Row columns run: call, method, route, status, body, content type, delay 0, expected
        // answer. Row names read "register: html" and the like.
        const auto row = [&](const char *kind, int status, const QByteArray &body, const QByteArray &type,
                             const QString &expected) {
            QTest::newRow(qPrintable(QString("%1: %2").arg(w.name, kind)))
                << w.op << "POST" << w.route << status << body << type << 0 << expected;
        };
        row("html", 200, page, "text/html; charset=utf-8", unconfirmed);
        // The body is judged by itself. A page labelled application/json is still a page.
        row("html under json", 200, page, "application/json", unconfirmed);
        // Leading blanks, a carriage return and a tab before "<" are skipped when spotting a page.
        // That holds even under 201 and text/plain.
        row("blanks before <", 201, " \r\n\t<html></html>", "text/plain", unconfirmed);
        row("empty 200", 200, "", "", w.madeUp);
        row("empty 201", 201, "", "", w.madeUp);
        // Plain text that is not a page, such as "OK", counts like an empty body and gets the
        // made-up answer.
        row("OK as text", 200, "OK", "text/plain", w.madeUp);
        // A JSON object is handed back with its keys sorted, so "id" comes before "status".
        row("json object", 200, R"({"status":"success","id":7})", "application/json", R"({"id":7,"status":"success"})");
    }
}

void ApiFrontDeskTest::htmlIsNoAcceptedWrite()
{
    checkAnswer();
}

// The log names the status and the content type of a page, never the page itself.
void ApiFrontDeskTest::htmlPageIsNamedNotLogged()
{
    TestServer server;
    ApiTestScope scope(server);
    // The page holds a name, a mobile number and an amount. The loop at the end checks that none
    // of them reach the log.
    server.on("POST", "/dues/collect",
              reply(200, "<html><body>Asha Rao 9876543210 owes 430</body></html>", "text/html; charset=utf-8"));
    LogCapture log;
    // The result is false but still carries the 200 status, so the caller can tell a page from a
    // network failure.
    const WriteResult result = QCoro::waitFor(ApiService::collectDue("15", "Cash", "2", 10));
    QVERIFY(!result);
    QCOMPARE(result.status, 200);
    // On failure the whole captured log is printed, to show which line was expected.
    QVERIFY2(log.contains("ApiService.collectDue: status=200 body=(an HTML page, text/html; charset=utf-8)"),
             qPrintable(log.lines().join('\n')));
    QVERIFY(log.contains("ApiService.collectDue: status 200 came with an HTML page (text/html; charset=utf-8)"));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains("Asha Rao") && !line.contains("9876543210"), qPrintable(line));
}

// The token is held only from a successful sign-in that carries one; a sign-in starts from none,
// so no earlier token outlives it.
void ApiFrontDeskTest::loginToken()
{
    TestServer server;
    ApiTestScope scope(server);
    // An old token is set first, so a failed sign-in must clear it rather than leave it in place.
    ApiService::setToken(QString("old"));

    // A refused reply carries a token field, yet no token may be kept from it.
    server.on("POST", "/login", reply(401, R"({"status":"error","message":"Invalid password","token":"t-refused"})"));
    QCoro::waitFor(ApiService::login("a@b.in", "x"));
    QCOMPARE(ApiService::token(), std::nullopt);

    // The old token is set again, since the refusal above cleared it. A success without a token
    // must also clear it.
    ApiService::setToken(QString("old"));
    server.on("POST", "/login", reply(200, R"({"status":"success","user":{"id":1}})"));
    QCoro::waitFor(ApiService::login("a@b.in", "x"));
    QCOMPARE(ApiService::token(), std::nullopt);

    // Only a success that carries a token stores it. Here the token starts empty after the step
    // before.
    server.on("POST", "/login", reply(200, R"({"status":"success","token":"t-new","user":{"id":1}})"));
    QCoro::waitFor(ApiService::login("a@b.in", "x"));
    QCOMPARE(ApiService::token(), std::optional<QString>("t-new"));
}

// The queue and orders hand back each entry's patient as the entry carried it, with the keys it
// carried: laying it over the held patient is the clinic state's.
void ApiFrontDeskTest::entriesCarryTheirPatientsAsRead()
{
    TestServer server;
    ApiTestScope scope(server);
    // The first patient has id, age and a null name. The second has a text id, dues and
    // totalVisits.
    server.on("GET", "/queue",
              reply(200, listReply("appointments",
                                   {queueEntry(QJsonObject{{"id", 5}, {"age", 41}, {"name", QJsonValue::Null}}, "1"),
                                    queueEntry(QJsonObject{{"id", "6"}, {"dues", 0}, {"totalVisits", 3}}, "2")})));
    server.on("GET", "/orders", reply(200, listReply("orders", {orderEntry(QJsonObject{{"id", 9}, {"name", "New"}}, 13)})));

    const auto queue = QCoro::waitFor(ApiService::getQueue("2"));
    QVERIFY(queue);
    QCOMPARE(queue->records.size(), 2);
    // carried holds one key mask per entry. The first patient's null name and both ids are not
    // counted, so only Age shows, then Dues|TotalVisits for the second.
    QCOMPARE(queue->carried, (QList<quint16>{PatientKeys::Age, quint16(PatientKeys::Dues | PatientKeys::TotalVisits)}));
    // The numeric id 5 is read into the text "5".
    QCOMPARE(queue->records.at(0)->patient->id, QString("5"));
    QCOMPARE(queue->records.at(0)->patient->age, 41);
    QCOMPARE(queue->records.at(1)->patient->totalVisits, 3);

    const auto orders = QCoro::waitFor(ApiService::getOrders("2"));
    QVERIFY(orders);
    // The order's patient carried a name, so its mask is Name alone.
    QCOMPARE(orders->carried, QList<quint16>{PatientKeys::Name});
    QCOMPARE(orders->records.at(0)->patient->name, QString("New"));
}

void ApiFrontDeskTest::logLines()
{
    TestServer server;
    ApiTestScope scope(server);
    LogCapture log;
    // The reply holds a token that, like the password, must never appear in any log line.
    server.on("POST", "/login", reply(200, R"({"status":"success","token":"tok-secret","user":{"email":"a@b.in"}})"));
    server.on("POST", "/appointments/book", reply(409, errorEnvelope));
    server.on("GET", "/orders", reply(200, listReply("orders", {orderEntry(QJsonObject{{"id", 5}}, 12)})));
    server.on("POST", "/patients/register", reply(200, success));

    QCoro::waitFor(ApiService::login("a@b.in", "hunter2"));
    // The attempt line names the email and the full URL, built from the test server's base URL.
    QVERIFY(log.contains("ApiService.login: Attempting login for a@b.in at " + server.baseUrl() + "/login"));
    QVERIFY(log.contains("ApiService.login response status: 200"));
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains("hunter2"), qPrintable(line));
        QVERIFY2(!line.contains("tok-secret"), qPrintable(line));
    }

    QCoro::waitFor(ApiService::bookAppointment("15", "2", true, QString("7")));
    QVERIFY(log.contains("ApiService.bookAppointment: Booking for patient=15 branch=2 emergency=true doctorId=7"));
    // A 409 with an error envelope logs the reply body and then a FAILED line with the status.
    QVERIFY(log.contains("ApiService.bookAppointment: Response status=409 body="));
    QVERIFY(log.contains("ApiService.bookAppointment: FAILED with status=409"));

    QCoro::waitFor(ApiService::getOrders("2"));
    QVERIFY(log.contains("ApiService.getOrders: Requesting for branchId: 2"));
    QVERIFY(log.contains("ApiService.getOrders: Response status: 200"));
    // The orders read logs its raw body and the count it parsed, here one order.
    QVERIFY(log.contains("ApiService.getOrders: Raw response body: "));
    QVERIFY(log.contains("ApiService.getOrders: Parsed 1 orders successfully"));

    QCoro::waitFor(ApiService::registerPatient("Asha", "9876543210", 34, "Female", "Pune", false, "2"));
    // The write logs its request body, which starts with the name and mobile, and then logs the
    // status with the reply body.
    QVERIFY(log.contains(R"(ApiService.registerPatient: body={"name":"Asha","mobile":"9876543210")"));
    QVERIFY(log.contains(R"(ApiService.registerPatient: status=200 body={"status":"success"})"));
}

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ApiFrontDeskTest)
#include "test_api_frontdesk.moc"
