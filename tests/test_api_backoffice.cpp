// The daily-closing, report, courier, master and WhatsApp operations of ApiService against the
// local test server: what each sends and what it answers for each kind of reply.
#include "ApiOperationsFixture.h"

#include "models/Courier.h"
#include "models/AdminReport.h"
#include "models/BranchRecord.h"
#include "models/DailyClosing.h"
#include "models/DoctorReport.h"
#include "models/PharmacyReport.h"
#include "models/ShippingSlip.h"
#include "models/Symptom.h"
#include "models/WhatsAppStatus.h"

using namespace OpTest;

// Registers TestServer::Reply with Qt's metatype system so that serverMessage_data can declare a
// column of that type and serverMessage can read it back with QFETCH.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// Bare success envelope with no payload. Rows use it where only the status or delay is under test,
// and also to show what each read makes of a missing payload: the closing read answers null, the
// closing list answers an empty list, the courier page answers defaults and the slip answers an
// empty slip.
const QByteArray success = R"({"status":"success"})";
// Error envelope carrying a text message. Every read given it answers "null" and every write
// answers refusedWrite; serverMessage shows the message text coming back as the write's own words.
const QByteArray errorEnvelope = R"({"status":"error","message":"Not allowed"})";
// Non-JSON body. errorLines serves text/html only when the body equals this exact array, so rows
// that pass it unchanged get that content type and every other body is served as JSON.
const QByteArray html = "<html><body>Bad gateway</body></html>";

// Runs getCourierDashboard and reduces the page to one line: "null" for no page, otherwise the
// order count, stats.pendingCount and pagination.lastPage. For the "courier success" row this
// gives "1 orders, pending 3, last page 4", which shows the pending count sent as the string "3"
// being read as a number.
OpCall courier(const ApiService::CourierQuery &query)
{
    // The query is captured by value, so the OpCall can run after requests_data's temporary Q{...}
    // has gone.
    return OpCall{[query] {
        // QCoro::waitFor blocks this thread until the coroutine finishes and runs an event loop
        // meanwhile, so the local server's reply can be delivered.
        const auto page = QCoro::waitFor(ApiService::getCourierDashboard(query));
        if (!page)
            return QStringLiteral("null");
        return QStringLiteral("%1 orders, pending %2, last page %3")
            .arg(page->orders.size())
            .arg(page->stats.pendingCount)
            .arg(page->pagination.lastPage);
    }};
}

// Runs getShippingSlip and prints "<prescriptionNumber> to <recipientName>". A slip whose fields
// are both empty prints " to ", which lets "slip absent" tell an empty slip apart from a null
// result.
OpCall slip(const QString &id)
{
    return OpCall{[id] {
        const auto s = QCoro::waitFor(ApiService::getShippingSlip(id));
        return s ? s->prescriptionNumber + " to " + s->recipientName : QStringLiteral("null");
    }};
}

} // namespace

// Data-driven Qt Test class: each slot runs once per row that its _data function adds, and the
// row's values are read with QFETCH.
class ApiBackOfficeTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows of what each operation puts on the wire. Each row gives the method, the route, the full
    // path with its query string, a body kind ("none", "form" or "json") and the expected body
    // written as JSON.
    void requests_data();
    // Hands the current row to checkRequest.
    void requests();
    // Rows of what each operation answers for a given status, body, content type and delay.
    void answers_data();
    void answers();
    // Rows of which failures write an "Error in <operation>: " log line and which write none.
    void errorLines_data();
    void errorLines();
    // Rows of the message fields a write fills from different replies.
    void serverMessage_data();
    void serverMessage();
};

// The columns come from requestColumns. In every row the route is the path without its query, and
// the full path adds the query in the exact parameter order expected.
void ApiBackOfficeTest::requests_data()
{
    requestColumns();
    using Q = ApiService::CourierQuery;

    // The daily closing read puts branch_id before date in its query.
    QTest::newRow("getDailyClosing") << call([] { return ApiService::getDailyClosing("2", "2024-05-01"); }) << "GET"
                                     << "/closing/daily" << "/closing/daily?branch_id=2&date=2024-05-01" << "none"
                                     << QByteArray();
    // A branch of "All Branches" leaves branch_id out altogether while date is still sent.
    QTest::newRow("listDailyClosings all branches")
        << call([] { return ApiService::listDailyClosings(QString("All Branches"), QString("2024-05-01")); }) << "GET"
        << "/closing/daily/list" << "/closing/daily/list?date=2024-05-01" << "none" << QByteArray();
    // A branch of "0" also drops branch_id, and a nullopt date drops the date parameter, so the
    // bare path remains.
    QTest::newRow("listDailyClosings branch 0, no date")
        << call([] { return ApiService::listDailyClosings(QString("0"), std::nullopt); }) << "GET" << "/closing/daily/list"
        << "/closing/daily/list" << "none" << QByteArray();
    // An empty date string, unlike nullopt, is still sent as "date=" with no value; only nullopt
    // omits the parameter.
    QTest::newRow("listDailyClosings branch, empty date")
        << call([] { return ApiService::listDailyClosings(QString("3"), QString("")); }) << "GET" << "/closing/daily/list"
        << "/closing/daily/list?branch_id=3&date=" << "none" << QByteArray();
    // Submit is a form post whose values stay strings; closer_id is passed as the third argument.
    QTest::newRow("submitDailyClosing") << call([] { return ApiService::submitDailyClosing("2", "2024-05-01", "7"); })
                                        << "POST" << "/closing/daily/submit" << "/closing/daily/submit" << "form"
                                        << QByteArray(R"({"branch_id":"2","date":"2024-05-01","closer_id":"7"})");
    // The closing id goes into the path; the approver and the notes go into the form body. The "+"
    // in the notes must reach the server as a plus sign, not a space.
    QTest::newRow("approveDailyClosing") << call([] { return ApiService::approveDailyClosing("44", "1", "Cash + UPI ok"); })
                                         << "POST" << "/closing/daily/approve/44" << "/closing/daily/approve/44" << "form"
                                         << QByteArray(R"({"approver_id":"1","admin_notes":"Cash + UPI ok"})");
    // Reset is a DELETE that carries the id in the path and sends no body.
    QTest::newRow("resetDailyClosing") << call([] { return ApiService::resetDailyClosing("44"); }) << "DELETE"
                                       << "/closing/daily/reset/44" << "/closing/daily/reset/44" << "none" << QByteArray();

    // The doctor report's query order is doctor_id, branch_id, from_date, to_date.
    QTest::newRow("getDoctorReport") << call([] { return ApiService::getDoctorReport("7", "2", "2024-05-01", "2024-05-31"); })
                                     << "GET" << "/reports/doctor"
                                     << "/reports/doctor?doctor_id=7&branch_id=2&from_date=2024-05-01&to_date=2024-05-31"
                                     << "none" << QByteArray();
    // Unlike listDailyClosings, getAdminReport keeps a branch of "0" and sends branch_id=0, placed
    // after the two dates.
    QTest::newRow("getAdminReport branch 0")
        << call([] { return ApiService::getAdminReport(QString("0"), "2024-05-01", "2024-05-31"); }) << "GET"
        << "/reports/admin" << "/reports/admin?from_date=2024-05-01&to_date=2024-05-31&branch_id=0" << "none" << QByteArray();
    // "All" drops branch_id, as nullopt does in the next row.
    QTest::newRow("getAdminReport All")
        << call([] { return ApiService::getAdminReport(QString("All"), "2024-05-01", "2024-05-31"); }) << "GET"
        << "/reports/admin" << "/reports/admin?from_date=2024-05-01&to_date=2024-05-31" << "none" << QByteArray();
    QTest::newRow("getAdminReport no branch")
        << call([] { return ApiService::getAdminReport(std::nullopt, "2024-05-01", "2024-05-31"); }) << "GET"
        << "/reports/admin" << "/reports/admin?from_date=2024-05-01&to_date=2024-05-31" << "none" << QByteArray();
    // The pharmacy report puts branch_id first, then the date range.
    QTest::newRow("getPharmacyReport") << call([] { return ApiService::getPharmacyReport("2", "2024-05-01", "2024-05-02"); })
                                       << "GET" << "/reports/pharmacy"
                                       << "/reports/pharmacy?branch_id=2&from_date=2024-05-01&to_date=2024-05-02" << "none"
                                       << QByteArray();

    // A default query still sends page=1 and per_page=15, and these always come after any filters.
    QTest::newRow("courier, no filter") << courier(Q{}) << "GET" << "/courier/dashboard"
                                        << "/courier/dashboard?page=1&per_page=15" << "none" << QByteArray();
    // Only the filters that are set appear, in the fixed order status, payment_status, date,
    // search, then page.
    QTest::newRow("courier, status and page") << courier(Q{.status = "dispatched", .page = 2}) << "GET"
                                              << "/courier/dashboard" << "/courier/dashboard?status=dispatched&page=2&per_page=15"
                                              << "none" << QByteArray();
    // The search text is percent-encoded: a space becomes %20, "&" becomes %26 and "+" becomes
    // %2B. This stops "&" from splitting the query and "+" from being read as a space.
    QTest::newRow("courier, every filter")
        << courier(Q{.status = "pending", .paymentStatus = "cod", .date = "2024-05-01", .search = "Ravi & Sons+1", .page = 3})
        << "GET" << "/courier/dashboard"
        << "/courier/dashboard?status=pending&payment_status=cod&date=2024-05-01&search=Ravi%20%26%20Sons%2B1&page=3&per_page=15"
        << "none" << QByteArray();
    // The slip id is a path segment, not a query parameter.
    QTest::newRow("getShippingSlip") << slip("12") << "GET" << "/courier/shipping-slip/12" << "/courier/shipping-slip/12"
                                     << "none" << QByteArray();
    // Prescription details take the id as the prescription_id query parameter.
    QTest::newRow("getPrescriptionDetails") << call([] { return ApiService::getPrescriptionDetails("12"); }) << "GET"
                                            << "/courier/prescription-details"
                                            << "/courier/prescription-details?prescription_id=12" << "none" << QByteArray();
    // The status update is sent as JSON. Empty string arguments are left out, and an id made only
    // of digits such as "12" is sent as the number 12.
    QTest::newRow("updateCourierStatus dispatch only")
        << call([] { return ApiService::updateCourierStatus("12", "", "", "dispatched", "", "", ""); }) << "POST"
        << "/courier/status-update" << "/courier/status-update" << "json"
        << QByteArray(R"({"prescription_id":12,"dispatch_status":"dispatched"})");
    // A non-numeric id stays a string. The argument order differs from the key order: the
    // arguments go id, notes, partner, dispatch status, payment mode, payment status, tracking
    // number, and each lands under its own key here.
    QTest::newRow("updateCourierStatus every field")
        << call([] { return ApiService::updateCourierStatus("ord_9", "Fragile", "BlueDart", "delivered", "COD", "paid", "BD123"); })
        << "POST" << "/courier/status-update" << "/courier/status-update" << "json"
        << QByteArray(R"({"prescription_id":"ord_9","dispatch_status":"delivered","courier_partner":"BlueDart",)"
                      R"("tracking_number":"BD123","payment_status":"paid","payment_mode":"COD","courier_notes":"Fragile"})");

    // Branches are listed with a plain GET that takes no parameters.
    QTest::newRow("listBranches") << call([] { return ApiService::listBranches(); }) << "GET" << "/admin/branches"
                                  << "/admin/branches" << "none" << QByteArray();
    // The branch store is a form post, and the status "Active" is sent lowercased as "active".
    QTest::newRow("storeBranch") << call([] { return ApiService::storeBranch("Baner", "Baner Rd, Pune", "Active"); })
                                 << "POST" << "/admin/branches" << "/admin/branches" << "form"
                                 << QByteArray(R"({"name":"Baner","address":"Baner Rd, Pune","status":"active"})");
    // The update is a PUT with the id in the path; "Inactive" is sent as "inactive".
    QTest::newRow("updateBranch") << call([] { return ApiService::updateBranch("3", "Baner", "Pune", "Inactive"); }) << "PUT"
                                  << "/admin/branches/3" << "/admin/branches/3" << "form"
                                  << QByteArray(R"({"name":"Baner","address":"Pune","status":"inactive"})");
    QTest::newRow("deleteBranch") << call([] { return ApiService::deleteBranch("3"); }) << "DELETE" << "/admin/branches/3"
                                  << "/admin/branches/3" << "none" << QByteArray();
    // Users are sent as JSON, not as a form. The role "Doctor" is lowercased, and the branch ids
    // go as a JSON array of numbers.
    QTest::newRow("storeUser")
        << call([] { return ApiService::storeUser("Dr. Rao", "rao@clinic.in", "9876543210", "s3cret", "Doctor", {2}, "Active"); })
        << "POST" << "/admin/users" << "/admin/users" << "json"
        << QByteArray(R"({"name":"Dr. Rao","email":"rao@clinic.in","mobile":"9876543210","password":"s3cret",)"
                      R"("role":"doctor","branches":[2],"status":"active"})");
    // An empty password string leaves the password key out, while an empty branch list is still
    // sent as [].
    QTest::newRow("updateUser, empty password")
        << call([] { return ApiService::updateUser("5", "Meera", "m@clinic.in", "9000000000", "Reception", {}, "Active", QString("")); })
        << "PUT" << "/admin/users/5" << "/admin/users/5" << "json"
        << QByteArray(R"({"name":"Meera","email":"m@clinic.in","mobile":"9000000000","role":"reception","branches":[],"status":"active"})");
    // A non-empty password is sent as the last key. Role and status already in lowercase pass
    // through unchanged.
    QTest::newRow("updateUser, new password")
        << call([] { return ApiService::updateUser("5", "Meera", "m@clinic.in", "9000000000", "reception", {1, 3}, "active", QString("n3w")); })
        << "PUT" << "/admin/users/5" << "/admin/users/5" << "json"
        << QByteArray(R"({"name":"Meera","email":"m@clinic.in","mobile":"9000000000","role":"reception","branches":[1,3],)"
                      R"("status":"active","password":"n3w"})");
    // The id is encoded as one path segment, with each "/" becoming %2F. The dots and slashes
    // therefore stay inside the segment instead of being resolved as path steps, while the route
    // column shows the decoded form.
    QTest::newRow("deleteUser, id encoded") << call([] { return ApiService::deleteUser("5/../7"); }) << "DELETE"
                                            << "/admin/users/5/../7" << "/admin/users/5%2F..%2F7" << "none" << QByteArray();
    // Symptoms use form bodies, unlike users, which use JSON.
    QTest::newRow("storeSymptom") << call([] { return ApiService::storeSymptom("Joint pain"); }) << "POST" << "/admin/symptoms"
                                  << "/admin/symptoms" << "form" << QByteArray(R"({"name":"Joint pain"})");
    QTest::newRow("updateSymptom") << call([] { return ApiService::updateSymptom("4", "Knee pain"); }) << "PUT"
                                   << "/admin/symptoms/4" << "/admin/symptoms/4" << "form" << QByteArray(R"({"name":"Knee pain"})");
    QTest::newRow("deleteSymptom") << call([] { return ApiService::deleteSymptom("4"); }) << "DELETE" << "/admin/symptoms/4"
                                   << "/admin/symptoms/4" << "none" << QByteArray();

    // The WhatsApp status read is a plain GET.
    QTest::newRow("getWhatsAppStatus") << call([] { return ApiService::getWhatsAppStatus(); }) << "GET"
                                       << "/admin/whatsapp/status" << "/admin/whatsapp/status" << "none" << QByteArray();
    // An empty client is left out of the JSON body.
    QTest::newRow("sendWhatsAppMessage, no client")
        << call([] { return ApiService::sendWhatsAppMessage("919876543210", "Hello", QString("")); }) << "POST"
        << "/admin/whatsapp/send" << "/admin/whatsapp/send" << "json" << QByteArray(R"({"phone":"919876543210","message":"Hello"})");
    // A non-empty client is added after phone and message.
    QTest::newRow("sendWhatsAppMessage, client")
        << call([] { return ApiService::sendWhatsAppMessage("919876543210", "Hello", QString("clinic2")); }) << "POST"
        << "/admin/whatsapp/send" << "/admin/whatsapp/send" << "json"
        << QByteArray(R"({"phone":"919876543210","message":"Hello","client":"clinic2"})");
    // Logout and restart send only the client in a JSON body.
    QTest::newRow("logoutWhatsAppSession") << call([] { return ApiService::logoutWhatsAppSession("clinic2"); }) << "POST"
                                           << "/admin/whatsapp/logout" << "/admin/whatsapp/logout" << "json"
                                           << QByteArray(R"({"client":"clinic2"})");
    QTest::newRow("restartWhatsAppSession") << call([] { return ApiService::restartWhatsAppSession("clinic2"); }) << "POST"
                                            << "/admin/whatsapp/restart" << "/admin/whatsapp/restart" << "json"
                                            << QByteArray(R"({"client":"clinic2"})");
}

// Hands the current row to checkRequest.
void ApiBackOfficeTest::requests()
{
    checkRequest();
}

// Each OpCall below is built once and shared by many rows. A row varies only the reply: status,
// body, optional content type and optional delay.
void ApiBackOfficeTest::answers_data()
{
    answerColumns();
    const auto closing = call([] { return ApiService::getDailyClosing("2", "2024-05-01"); });
    // Both filters are nullopt, so the list route has no query; the rows below match on the route
    // alone.
    const auto closings = call([] { return ApiService::listDailyClosings(std::nullopt, std::nullopt); });
    const auto submit = call([] { return ApiService::submitDailyClosing("2", "2024-05-01", "7"); });
    // The admin notes are empty here; the request rows above cover the body that is sent.
    const auto approve = call([] { return ApiService::approveDailyClosing("44", "1", ""); });
    const auto reset = call([] { return ApiService::resetDailyClosing("44"); });
    const auto doctorReport = call([] { return ApiService::getDoctorReport("7", "2", "2024-05-01", "2024-05-31"); });
    const auto adminReport = call([] { return ApiService::getAdminReport(std::nullopt, "2024-05-01", "2024-05-31"); });
    const auto pharmacyReport = call([] { return ApiService::getPharmacyReport("2", "2024-05-01", "2024-05-31"); });
    // courier({}) uses the default query.
    const auto page = courier({});
    const auto slip12 = slip("12");
    const auto details = call([] { return ApiService::getPrescriptionDetails("12"); });
    const auto dispatch = call([] { return ApiService::updateCourierStatus("12", "", "", "dispatched", "", "", ""); });
    const auto branches = call([] { return ApiService::listBranches(); });
    const auto storeBranch = call([] { return ApiService::storeBranch("B", "A", "active"); });
    const auto storeUser = call([] { return ApiService::storeUser("N", "e", "m", "p", "doctor", {1}, "active"); });
    const auto deleteSymptom = call([] { return ApiService::deleteSymptom("4"); });
    const auto waStatus = call([] { return ApiService::getWhatsAppStatus(); });
    // Called with two arguments, leaving the client at its default.
    const auto waSend = call([] { return ApiService::sendWhatsAppMessage("91987", "Hi"); });
    const auto waRestart = call([] { return ApiService::restartWhatsAppSession("c1"); });

    // The same body is reused for the 500 and time-out rows, so only the status or delay differs
    // from the success row.
    const QByteArray closingReply = R"({"status":"success","summary":{"total":1200}})";
    // A successful closing read answers with the whole reply, reserialised.
    answerRow("closing success", closing, "GET", "/closing/daily", 200, closingReply,
              R"({"status":"success","summary":{"total":1200}})");
    // A read that receives the error envelope answers null.
    answerRow("closing error envelope", closing, "GET", "/closing/daily", 200, errorEnvelope, "null");
    // A 500 answers null even though its body is a valid success, so the status code counts, not
    // only the envelope.
    answerRow("closing 500", closing, "GET", "/closing/daily", 500, closingReply, "null");
    answerRow("closing not json", closing, "GET", "/closing/daily", 200, html, "null", "text/html");
    // A reply delayed by lateMs answers null, not a partial result.
    answerRow("closing time-out", closing, "GET", "/closing/daily", 200, closingReply, "null", "application/json", lateMs);
    // A success envelope without the summary also answers null.
    answerRow("closing without figures", closing, "GET", "/closing/daily", 200, success, "null");
    // The list answer is the reports array alone, without the envelope.
    answerRow("closings success", closings, "GET", "/closing/daily/list", 200,
              R"({"status":"success","reports":[{"id":44,"status":"approved"}]})", R"([{"id":44,"status":"approved"}])");
    // A missing reports key answers an empty list, unlike the single closing read, which answers
    // null for a missing payload.
    answerRow("closings none listed", closings, "GET", "/closing/daily/list", 200, success, "[]");
    // Reports given as an object, not an array, make the whole answer null.
    answerRow("closings a map", closings, "GET", "/closing/daily/list", 200, R"({"status":"success","reports":{}})", "null");
    // A top-level JSON array is not accepted as an envelope.
    answerRow("closings json array", closings, "GET", "/closing/daily/list", 200, "[]", "null");

    // Both 200 and 201 count as accepted and echo the envelope.
    answerRow("submit 200", submit, "POST", "/closing/daily/submit", 200, success, R"({"status":"success"})");
    answerRow("submit 201", submit, "POST", "/closing/daily/submit", 201, success, R"({"status":"success"})");
    // A 200 with the non-JSON body "OK" served as text/plain answers "true". Compare "storeBranch
    // html", where an HTML body served as text/html answers unconfirmed.
    answerRow("submit 200 not json", submit, "POST", "/closing/daily/submit", 200, "OK", "true", "text/plain");
    // A 2xx status carrying the error envelope answers refusedWrite, while the 409 row, whose body
    // is a success envelope, answers refusedPlain.
    answerRow("submit error envelope", submit, "POST", "/closing/daily/submit", 200, errorEnvelope, refusedWrite);
    answerRow("submit 409", submit, "POST", "/closing/daily/submit", 409, success, refusedPlain);
    // A write that gets no reply in time answers unconfirmed, not refused.
    answerRow("submit time-out", submit, "POST", "/closing/daily/submit", 200, success, unconfirmed, "application/json", lateMs);
    answerRow("approve error envelope", approve, "POST", "/closing/daily/approve/44", 200, errorEnvelope, refusedWrite);
    // An empty 200 with no content type answers "true" for approve. Compare "dispatch 200 empty",
    // which answers unconfirmed for the same reply.
    answerRow("approve 200", approve, "POST", "/closing/daily/approve/44", 200, "", "true", "");
    // A 404 that carries the error envelope answers refusedWrite, as a 2xx error envelope does.
    answerRow("reset 404", reset, "DELETE", "/closing/daily/reset/44", 404, errorEnvelope, refusedWrite);
    answerRow("reset 200", reset, "DELETE", "/closing/daily/reset/44", 200, success, R"({"status":"success"})");

    // The doctor report reply has no status key, yet it is passed through whole.
    answerRow("doctor report success", doctorReport, "GET", "/reports/doctor", 200, R"({"total_patients":3})",
              R"({"total_patients":3})");
    answerRow("doctor report error envelope", doctorReport, "GET", "/reports/doctor", 200, errorEnvelope, "null");
    // Appointments given as an object make the report null.
    answerRow("doctor report list a map", doctorReport, "GET", "/reports/doctor", 200, R"({"appointments":{"a":1}})", "null");
    // The expected text has its keys in sorted order, because the answer is reserialised from a
    // QJsonObject, which keeps its keys sorted.
    answerRow("admin report success", adminReport, "GET", "/reports/admin", 200,
              R"({"status":"success","financials":{"dispensed_paid":5}})", R"({"financials":{"dispensed_paid":5},"status":"success"})");
    // Judged as the other reports are: no "status" is no refusal; an "error" is.
    answerRow("admin report without status", adminReport, "GET", "/reports/admin", 200, R"({"financials":{}})",
              R"({"financials":{}})");
    // A "status":"error" reply answers null, as it does for the other reports.
    answerRow("admin report error envelope", adminReport, "GET", "/reports/admin", 200, errorEnvelope, "null");
    // A financial amount given as a word instead of a number makes the whole report null.
    answerRow("admin report amount a word", adminReport, "GET", "/reports/admin", 200,
              R"({"status":"success","financials":{"due_generated":"many"}})", "null");
    // A 500 answers null despite its success body.
    answerRow("admin report 500", adminReport, "GET", "/reports/admin", 500, success, "null");
    // A JSON literal null as the body answers null.
    answerRow("admin report json null", adminReport, "GET", "/reports/admin", 200, "null", "null");
    // The answer is the reply reserialised with sorted keys.
    answerRow("pharmacy report success", pharmacyReport, "GET", "/reports/pharmacy", 200, R"({"status":"success","rows":[]})",
              R"({"rows":[],"status":"success"})");
    // A dispensing log given as a map, not a list, makes the report null.
    answerRow("pharmacy report log a map", pharmacyReport, "GET", "/reports/pharmacy", 200,
              R"({"status":"success","dispensings":{"RX1":{}}})", "null");
    // An HTML body answers null.
    answerRow("pharmacy report not json", pharmacyReport, "GET", "/reports/pharmacy", 200, html, "null", "text/html");
    answerRow("pharmacy report time-out", pharmacyReport, "GET", "/reports/pharmacy", 200, success, "null",
              "application/json", lateMs);

    // A null patient inside an order is accepted, and the string pending_count "3" is read as 3.
    answerRow("courier success", page, "GET", "/courier/dashboard", 200,
              R"({"status":"success","orders":[{"id":12,"prescription_number":"RX12","patient":null}],)"
              R"("stats":{"pending_count":"3"},"pagination":{"last_page":4}})",
              "1 orders, pending 3, last page 4");
    // A success reply with no orders, stats or pagination falls back to 0 orders, pending 0 and
    // last page 1.
    answerRow("courier bare page", page, "GET", "/courier/dashboard", 200, success, "0 orders, pending 0, last page 1");
    // A prescription_number given as a number, not a string, makes the whole page null.
    answerRow("courier number a number", page, "GET", "/courier/dashboard", 200,
              R"({"status":"success","orders":[{"prescription_number":12}]})", "null");
    // The error envelope makes the page null.
    answerRow("courier error envelope", page, "GET", "/courier/dashboard", 200, errorEnvelope, "null");
    answerRow("courier time-out", page, "GET", "/courier/dashboard", 200, success, "null", "application/json", lateMs);

    // The recipient name is read from the nested recipient object.
    answerRow("slip success", slip12, "GET", "/courier/shipping-slip/12", 200,
              R"({"status":"success","shipping_slip":{"prescription_number":"RX12","recipient":{"name":"Asha"}}})",
              "RX12 to Asha");
    // A missing shipping_slip gives an empty slip, not null.
    answerRow("slip absent", slip12, "GET", "/courier/shipping-slip/12", 200, success, " to ");
    // A recipient given as a plain string, not an object, makes the result null.
    answerRow("slip recipient a text", slip12, "GET", "/courier/shipping-slip/12", 200,
              R"({"status":"success","shipping_slip":{"recipient":"Asha"}})", "null");
    // A 404 makes the slip null.
    answerRow("slip 404", slip12, "GET", "/courier/shipping-slip/12", 404, errorEnvelope, "null");

    // The details answer is the reply reserialised with sorted keys.
    answerRow("details success", details, "GET", "/courier/prescription-details", 200,
              R"({"status":"success","current_prescription":{"prescription_number":"RX12"}})",
              R"({"current_prescription":{"prescription_number":"RX12"},"status":"success"})");
    // A patient history given as an object, not a list, makes the details null.
    answerRow("details history a map", details, "GET", "/courier/prescription-details", 200,
              R"({"status":"success","patient_history":{"prescription_number":"RX9"}})", "null");
    answerRow("details error envelope", details, "GET", "/courier/prescription-details", 200, errorEnvelope, "null");

    // A 201 echoes the envelope, reserialised with sorted keys.
    answerRow("dispatch 201", dispatch, "POST", "/courier/status-update", 201, R"({"status":"success","message":"Updated"})",
              R"({"message":"Updated","status":"success"})");
    answerRow("dispatch error envelope", dispatch, "POST", "/courier/status-update", 200, errorEnvelope,
              refusedWrite);
    // An empty 200 with no content type answers unconfirmed here, although approve answers "true"
    // for the same reply.
    answerRow("dispatch 200 empty", dispatch, "POST", "/courier/status-update", 200, "", unconfirmed, "");
    // A 500 whose body is a success envelope answers refusedPlain.
    answerRow("dispatch 500", dispatch, "POST", "/courier/status-update", 500, success, refusedPlain);

    // The list answer is the branches array alone.
    answerRow("branches success", branches, "GET", "/admin/branches", 200,
              R"({"status":"success","branches":[{"id":1,"name":"Kothrud","status":"active"}]})",
              R"([{"id":1,"name":"Kothrud","status":"active"}])");
    // Branches given as an object answer null.
    answerRow("branches a map", branches, "GET", "/admin/branches", 200, R"({"status":"success","branches":{}})", "null");
    answerRow("storeBranch 200", storeBranch, "POST", "/admin/branches", 200, success, R"({"status":"success"})");
    // An HTML body on a write answers unconfirmed.
    answerRow("storeBranch html", storeBranch, "POST", "/admin/branches", 200, html, unconfirmed, "text/html");
    // The HTML body is prefixed with spaces and passed without a content type argument; it still
    // answers unconfirmed.
    answerRow("submit html under json", submit, "POST", "/closing/daily/submit", 200, "  " + html, unconfirmed);
    // A 201 does not confirm a write when the body is HTML.
    answerRow("dispatch html", dispatch, "POST", "/courier/status-update", 201, html, unconfirmed, "text/html");
    // A 422 carrying the error envelope answers refusedWrite.
    answerRow("storeBranch 422", storeBranch, "POST", "/admin/branches", 422, errorEnvelope, refusedWrite);
    answerRow("storeUser 201", storeUser, "POST", "/admin/users", 201, success, R"({"status":"success"})");
    answerRow("storeUser error envelope", storeUser, "POST", "/admin/users", 200, errorEnvelope, refusedWrite);
    // A late reply leaves the user store unconfirmed.
    answerRow("storeUser time-out", storeUser, "POST", "/admin/users", 200, success, unconfirmed, "application/json", lateMs);
    answerRow("deleteSymptom 200", deleteSymptom, "DELETE", "/admin/symptoms/4", 200, success, R"({"status":"success"})");
    // A 500 with a success body answers refusedPlain.
    answerRow("deleteSymptom 500", deleteSymptom, "DELETE", "/admin/symptoms/4", 500, success, refusedPlain);

    // The status reply needs no status key and is passed through whole.
    answerRow("wa status success", waStatus, "GET", "/admin/whatsapp/status", 200, R"({"clients":[{"id":"c1","ready":true}]})",
              R"({"clients":[{"id":"c1","ready":true}]})");
    answerRow("wa status error envelope", waStatus, "GET", "/admin/whatsapp/status", 200, errorEnvelope, "null");
    // A top-level array answers null.
    answerRow("wa status an array", waStatus, "GET", "/admin/whatsapp/status", 200, "[]", "null");
    // An entry given as a text instead of an object makes the status null.
    answerRow("wa status account a text", waStatus, "GET", "/admin/whatsapp/status", 200, R"({"morning":"ready"})", "null");
    // A 502 gateway page answers null.
    answerRow("wa status 502", waStatus, "GET", "/admin/whatsapp/status", 502, html, "null", "text/html");
    answerRow("wa send success", waSend, "POST", "/admin/whatsapp/send", 200, R"({"status":"success"})", R"({"status":"success"})");
    answerRow("wa send error envelope", waSend, "POST", "/admin/whatsapp/send", 200, errorEnvelope,
              refusedWrite);
    // A 500 carrying the error envelope answers refusedWrite, while a 500 with a success body
    // answers refusedPlain (see "dispatch 500").
    answerRow("wa send 500", waSend, "POST", "/admin/whatsapp/send", 500, errorEnvelope, refusedWrite);
    // An HTML body on restart answers unconfirmed.
    answerRow("wa restart not json", waRestart, "POST", "/admin/whatsapp/restart", 200, html, unconfirmed, "text/html");
    answerRow("wa restart time-out", waRestart, "POST", "/admin/whatsapp/restart", 200, success, unconfirmed, "application/json",
              lateMs);
}

// Hands the current row to checkAnswer.
void ApiBackOfficeTest::answers()
{
    checkAnswer();
}

// "Error in <operation>: " for the operations that log their errors; a refusal writes none.
void ApiBackOfficeTest::errorLines_data()
{
    // The op under test; the server answers every row with status 200.
    QTest::addColumn<OpCall>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");

    // Orders given as a string make the page unreadable, and a line starting "Error in
    // getCourierDashboard: " is logged.
    QTest::newRow("courier unreadable page") << courier({}) << "GET" << "/courier/dashboard"
                                             << QByteArray(R"({"status":"success","orders":"none"})")
                                             << "Error in getCourierDashboard: ";
    // An empty QString means no "Error in " line may appear, because a refused read is not logged.
    QTest::newRow("courier refused") << courier({}) << "GET" << "/courier/dashboard" << errorEnvelope << QString();
    // A slip given as an array is logged as an error.
    QTest::newRow("slip unreadable") << slip("12") << "GET" << "/courier/shipping-slip/12"
                                     << QByteArray(R"({"status":"success","shipping_slip":[]})") << "Error in getShippingSlip: ";
    // A non-JSON status reply is logged.
    QTest::newRow("status not json") << call([] { return ApiService::getWhatsAppStatus(); }) << "GET"
                                     << "/admin/whatsapp/status" << html << "Error in getWhatsAppStatus: ";
    // A non-JSON reply to a write is logged too.
    QTest::newRow("logout not json") << call([] { return ApiService::logoutWhatsAppSession("c1"); }) << "POST"
                                     << "/admin/whatsapp/logout" << html << "Error in logoutWhatsAppSession: ";
    QTest::newRow("details not json") << call([] { return ApiService::getPrescriptionDetails("1"); }) << "GET"
                                      << "/courier/prescription-details" << html << "Error in getPrescriptionDetails: ";
}

// Serves the row's body, runs the operation and checks both its answer and the log.
void ApiBackOfficeTest::errorLines()
{
    QFETCH(OpCall, op);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);

    TestServer &server = sharedServer();
    // Clearing first removes routes left by earlier rows, so only this row's handler answers.
    server.clear();
    ApiTestScope scope(server);
    // The content type is chosen by an exact comparison with html; the status is 200 for every
    // row.
    server.on(method, route, reply(200, body, body == html ? "text/html" : "application/json"));
    // The log capture starts just before the call, so it records the lines the call writes.
    LogCapture log;
    const QString answer = op.run(); // a read's null or a write's failure
    // The answer must be one of the three failure texts; when it is not, the actual answer is
    // printed.
    QVERIFY2(answer == QLatin1String("null") || answer == unconfirmed || answer == refusedWrite, qPrintable(answer));
    // An empty expected line means asserting that no "Error in " line was written at all.
    if (line.isEmpty())
        QVERIFY(log.matching("Error in ").isEmpty());
    else
        QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
}

// What a write says in the server's own words, apart from the plain texts it stands in with.
void ApiBackOfficeTest::serverMessage_data()
{
    // The reply is served to storeSymptom; the other three columns are the expected WriteResult
    // fields.
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("serverMessage");
    // Builds a Reply from status, body and the JSON content type, leaving the remaining fields at
    // their defaults.
    const auto json = [](int status, const QByteArray &body) { return TestServer::Reply{status, body, "application/json"}; };
    // The server's message is trimmed, so " Saved " becomes "Saved" in both message and
    // serverMessage.
    QTest::newRow("accepted, in words") << json(200, R"({"status":"success","message":" Saved "})") << true << "Saved" << "Saved";
    // An accepted reply with no message leaves both texts empty.
    QTest::newRow("accepted, silent") << json(201, success) << true << "" << "";
    // A refusal's own words fill both fields, even on a 422.
    QTest::newRow("refused, in words") << json(422, R"({"status":"error","message":"Name taken"})") << false << "Name taken"
                                       << "Name taken";
    // Without a message, message falls back to ApiText::refused while serverMessage stays empty.
    QTest::newRow("refused, silent") << json(200, R"({"status":"error"})") << false << ApiText::refused << "";
    // A message given as an object is treated as no message.
    QTest::newRow("a message that is no text") << json(409, R"({"message":{"name":"taken"}})") << false << ApiText::refused
                                               << "";
    // A gateway HTML page is neither accepted nor refused in words; it gives ApiText::unconfirmed.
    QTest::newRow("a gateway page") << TestServer::Reply{502, html, "text/html"} << false << ApiText::unconfirmed << "";
    // The fifth field is the delay; the fourth is left at its default.
    QTest::newRow("no answer in time") << TestServer::Reply{200, success, "application/json", {}, lateMs} << false
                                       << ApiText::unconfirmed << "";
}

// Every row stores a symptom against one route and checks the three fields of the WriteResult.
void ApiBackOfficeTest::serverMessage()
{
    QFETCH(TestServer::Reply, reply);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, serverMessage);
    TestServer &server = sharedServer();
    server.clear();
    // Real limits, but for the row of a reply that comes too late (4 s -> 200 ms).
    ApiTestScope scope(server, reply.delayMs ? 0.05 : 1.0);
    // storeSymptom posts to /admin/symptoms, so that route receives each row's reply.
    server.on("POST", "/admin/symptoms", reply);
    const WriteResult result = QCoro::waitFor(ApiService::storeSymptom("Cough"));
    QCOMPARE(result.accepted, accepted);
    QCOMPARE(result.message, message);
    // Worked cases of messageOr("fixed"): "accepted, in words" gives "Saved"; "refused, silent"
    // gives "fixed" because serverMessage is empty; "a gateway page" gives ApiText::unconfirmed.
    QCOMPARE(result.serverMessage, serverMessage);
    // A write that got no answer says so, whatever the screen's own text.
    QCOMPARE(result.messageOr("fixed"), result.unconfirmed() ? ApiText::unconfirmed
                                        : serverMessage.isEmpty() ? QStringLiteral("fixed") : serverMessage);
}

// Runs the tests under a QCoreApplication without a GUI, which supplies the event loop the network
// calls need.
QTEST_GUILESS_MAIN(ApiBackOfficeTest)
#include "test_api_backoffice.moc"
