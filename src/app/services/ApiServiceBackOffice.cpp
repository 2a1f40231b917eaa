// Daily closing, reports, the courier desk, the admin masters and the WhatsApp sessions.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/AdminReport.h"
#include "models/BranchRecord.h"
#include "models/Courier.h"
#include "models/DailyClosing.h"
#include "models/DoctorReport.h"
#include "models/Format.h"
#include "models/PharmacyReport.h"
#include "models/ShippingSlip.h"
#include "models/StaffUser.h"
#include "models/Symptom.h"
#include "models/WhatsAppStatus.h"

#include <QJsonArray>

using namespace ApiOps;

namespace {

// Treats a branch filter as covering every branch when it is absent or is the literal text "All"
// or "All Branches". Callers then leave branch_id out of the query. For example, std::nullopt and
// "All Branches" both give true, and "3" gives false.
bool isAllBranches(const std::optional<QString> &branchId)
{
    // The test for a held value comes first, and || stops there, so *branchId is only read when
    // the optional holds a string.
    return !branchId || *branchId == QLatin1String("All") || *branchId == QLatin1String("All Branches");
}

} // namespace

// ---- daily closing ----

QCoro::Task<ReadResult<DailyClosing>> ApiService::getDailyClosing(const QString &branchId, const QString &date)
{
    // Both the branch and the date always go into the query, each passed through uri. This read
    // sets no limit, so the ReadRequest default applies.
    ReadRequest request;
    request.operation = QStringLiteral("getDailyClosing");
    request.path = QStringLiteral("/closing/daily?branch_id=") + uri(branchId) + QStringLiteral("&date=") + uri(date);
    // The task is created first and then moved into co_await. Every method here follows this same
    // two-step pattern to hand its result back unchanged.
    auto reading = read<DailyClosing>(std::move(request), decodeWith(&DailyClosing::fromJson));
    co_return co_await std::move(reading);
}

// Both filters are optional. Only the ones that are present become query items, so with neither
// given the list path is asked with no filter at all.
QCoro::Task<ReadResult<QList<ClosingReport>>> ApiService::listDailyClosings(const std::optional<QString> &branchId,
                                                                            const std::optional<QString> &date)
{
    QStringList items;
    // Unlike getAdminReport, the id "0" also counts as all branches here. For example, branchId
    // "0" with date d gives only "date=d" in the query, and branchId "7" with no date gives only
    // "branch_id=7".
    if (!isAllBranches(branchId) && *branchId != QLatin1String("0"))
        items << QStringLiteral("branch_id=") + uri(*branchId);
    if (date)
        items << QStringLiteral("date=") + uri(*date);
    ReadRequest request;
    request.operation = QStringLiteral("listDailyClosings");
    // Allows 6 seconds, where the other reads in this group leave the limit at its default.
    request.limit = 6s;
    request.path = withQuery(QStringLiteral("/closing/daily/list"), items);
    // The list is decoded by ClosingReport::listFromReply from the whole reply. The master lists
    // instead read the list out of one named key.
    auto reading = read<QList<ClosingReport>>(std::move(request), decodeWith(&ClosingReport::listFromReply));
    co_return co_await std::move(reading);
}

namespace {

// The writes that answer only whether the server took them; they write no lines of their own.
QCoro::Task<WriteResult> plainWrite(QString operation, QString verb, QString path, ApiBody body = {}, bool isJson = false)
{
    // Shared builder for writes whose result is only accepted or refused. It fixes a 4-second
    // limit. The parameters are taken by value and moved into the request. isJson defaults to
    // false, so only storeUser and updateUser ask for a JSON body.
    ApiService::WriteRequest request;
    request.operation = std::move(operation);
    request.limit = 4s;
    request.verb = std::move(verb);
    request.path = std::move(path);
    request.body = std::move(body);
    request.isJson = isJson;
    // write is called on the class itself, with no service object, which is why this free function
    // can build and send the request.
    auto sent = ApiService::write(std::move(request));
    co_return co_await std::move(sent);
}

} // namespace

QCoro::Task<WriteResult> ApiService::submitDailyClosing(const QString &branchId, const QString &date,
                                                        const QString &closerId)
{
    // All three values are sent as given, and none is left out when empty. The request goes
    // through plainWrite with no JSON flag.
    const ApiBody body{{QStringLiteral("branch_id"), branchId},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("closer_id"), closerId}};
    auto sent = plainWrite(QStringLiteral("submitDailyClosing"), QStringLiteral("POST"),
                           QStringLiteral("/closing/daily/submit"), body);
    co_return co_await std::move(sent);
}

// The closing id is placed in the path, and the approver and notes go in the body. adminNotes is
// sent even when it is an empty string.
QCoro::Task<WriteResult> ApiService::approveDailyClosing(const QString &closingId, const QString &approverId,
                                                         const QString &adminNotes)
{
    const ApiBody body{{QStringLiteral("approver_id"), approverId}, {QStringLiteral("admin_notes"), adminNotes}};
    auto sent = plainWrite(QStringLiteral("approveDailyClosing"), QStringLiteral("POST"),
                           QStringLiteral("/closing/daily/approve/") + uri(closingId), body);
    co_return co_await std::move(sent);
}

// A DELETE with no body: the default empty ApiBody of plainWrite is passed on.
QCoro::Task<WriteResult> ApiService::resetDailyClosing(const QString &closingId)
{
    auto sent = plainWrite(QStringLiteral("resetDailyClosing"), QStringLiteral("DELETE"),
                           QStringLiteral("/closing/daily/reset/") + uri(closingId));
    co_return co_await std::move(sent);
}

// ---- reports ----

QCoro::Task<ReadResult<DoctorReport>> ApiService::getDoctorReport(const QString &doctorId, const QString &branchId,
                                                                  const QString &fromDate, const QString &toDate)
{
    // All four values are required and always appear in the query, in the order doctor_id,
    // branch_id, from_date, to_date.
    ReadRequest request;
    request.operation = QStringLiteral("getDoctorReport");
    request.path = QStringLiteral("/reports/doctor?doctor_id=") + uri(doctorId) + QStringLiteral("&branch_id=")
        + uri(branchId) + QStringLiteral("&from_date=") + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    // Relaxes the success check in the same way as getAdminReport and getPharmacyReport, so all
    // three report reads judge their replies alike.
    request.needsSuccess = false;
    auto reading = read<DoctorReport>(std::move(request), decodeWith(&DoctorReport::fromJson));
    co_return co_await std::move(reading);
}

// The date range is always sent. The branch is added only when it names one branch.
QCoro::Task<ReadResult<AdminReport>> ApiService::getAdminReport(const std::optional<QString> &branchId,
                                                                const QString &fromDate, const QString &toDate)
{
    ReadRequest request;
    request.operation = QStringLiteral("getAdminReport");
    request.path = QStringLiteral("/reports/admin?from_date=") + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    // For example, std::nullopt or "All" leaves the path ending at to_date, while "5" appends
    // &branch_id=5. "0" is not treated as all here, so it is sent as branch 0.
    if (!isAllBranches(branchId))
        request.path += QStringLiteral("&branch_id=") + uri(*branchId);
    // Judged as the other reports are: a reply without "status" is no refusal.
    request.needsSuccess = false;
    auto reading = read<AdminReport>(std::move(request), decodeWith(&AdminReport::fromJson));
    co_return co_await std::move(reading);
}

// Same shape as the doctor report without the doctor: branch and both dates are always in the
// query.
QCoro::Task<ReadResult<PharmacyReport>> ApiService::getPharmacyReport(const QString &branchId, const QString &fromDate,
                                                                      const QString &toDate)
{
    ReadRequest request;
    request.operation = QStringLiteral("getPharmacyReport");
    request.path = QStringLiteral("/reports/pharmacy?branch_id=") + uri(branchId) + QStringLiteral("&from_date=")
        + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    request.needsSuccess = false;
    auto reading = read<PharmacyReport>(std::move(request), decodeWith(&PharmacyReport::fromJson));
    co_return co_await std::move(reading);
}

// ---- courier desk ----

QCoro::Task<ReadResult<CourierDashboardResponse>> ApiService::getCourierDashboard()
{
    // The parameterless form delegates to the query form with a default-constructed CourierQuery,
    // so its page and filters come from that type's defaults.
    auto request = getCourierDashboard(CourierQuery{});
    co_return co_await std::move(request);
}

// Builds the dashboard query from the CourierQuery. Empty filters are dropped, and paging is
// always sent.
QCoro::Task<ReadResult<CourierDashboardResponse>> ApiService::getCourierDashboard(const CourierQuery &query)
{
    QStringList items;
    const std::pair<QString, QString> filters[] = {{QStringLiteral("status"), query.status},
                                                   {QStringLiteral("payment_status"), query.paymentStatus},
                                                   {QStringLiteral("date"), query.date},
                                                   {QStringLiteral("search"), query.search}};
    // Only non-empty filters become items, in the fixed order status, payment_status, date,
    // search. For example, status "pending" with the other filters empty and page 2 gives
    // "status=pending&page=2&per_page=15".
    for (const auto &[key, value] : filters)
        if (!value.isEmpty())
            items << key + QLatin1Char('=') + uri(value);
    // The page comes from the query, but the page size is fixed at 15 and cannot be changed by the
    // caller.
    items << QStringLiteral("page=") + QString::number(query.page) << QStringLiteral("per_page=15");
    ReadRequest request;
    request.operation = QStringLiteral("getCourierDashboard");
    // Dashboard, slip and details reads each allow 10 seconds.
    request.limit = 10s;
    request.path = withQuery(QStringLiteral("/courier/dashboard"), items);
    request.errorInLine();
    auto reading = read<CourierDashboardResponse>(std::move(request), decodeWith(&CourierDashboardResponse::fromJson));
    co_return co_await std::move(reading);
}

// The prescription id is part of the path here. getPrescriptionDetails sends it as a query
// parameter instead.
QCoro::Task<ReadResult<ShippingSlip>> ApiService::getShippingSlip(const QString &prescriptionId)
{
    ReadRequest request;
    request.operation = QStringLiteral("getShippingSlip");
    request.limit = 10s;
    request.path = QStringLiteral("/courier/shipping-slip/") + uri(prescriptionId);
    request.errorInLine();
    auto reading = read<ShippingSlip>(std::move(request), decodeWith(&ShippingSlip::fromJson));
    co_return co_await std::move(reading);
}

// Same 10-second read as the slip, but the id goes in the prescription_id query parameter.
QCoro::Task<ReadResult<PrescriptionDetails>> ApiService::getPrescriptionDetails(const QString &prescriptionId)
{
    ReadRequest request;
    request.operation = QStringLiteral("getPrescriptionDetails");
    request.limit = 10s;
    request.path = QStringLiteral("/courier/prescription-details?prescription_id=") + uri(prescriptionId);
    request.errorInLine();
    auto reading = read<PrescriptionDetails>(std::move(request), decodeWith(&PrescriptionDetails::fromJson));
    co_return co_await std::move(reading);
}

// Sends a JSON status update whose body always carries the prescription id. The other six values
// are added only when non-empty.
QCoro::Task<WriteResult> ApiService::updateCourierStatus(const QString &prescriptionId, const QString &courierNotes,
                                                         const QString &courierPartner, const QString &dispatchStatus,
                                                         const QString &paymentMode, const QString &paymentStatus,
                                                         const QString &trackingNumber)
{
    WriteRequest request;
    request.operation = QStringLiteral("updateCourierStatus");
    request.limit = 15s;
    request.path = QStringLiteral("/courier/status-update");
    request.isJson = true;
    // The reply must be a JSON object, as with the WhatsApp session writes.
    request.needsObject = true;
    // The id goes through Format::jsonId rather than being sent as the raw string, as the other
    // JSON writes that carry ids also do.
    request.body = {{QStringLiteral("prescription_id"), Format::jsonId(prescriptionId)}};
    const std::pair<QString, QString> fields[] = {{QStringLiteral("dispatch_status"), dispatchStatus},
                                                  {QStringLiteral("courier_partner"), courierPartner},
                                                  {QStringLiteral("tracking_number"), trackingNumber},
                                                  {QStringLiteral("payment_status"), paymentStatus},
                                                  {QStringLiteral("payment_mode"), paymentMode},
                                                  {QStringLiteral("courier_notes"), courierNotes}};
    // An empty argument leaves its key out of the body rather than sending "". Body order follows
    // the array, not the parameter order. With only dispatchStatus "shipped", the body holds
    // prescription_id and dispatch_status.
    for (const auto &[key, value] : fields)
        if (!value.isEmpty())
            request.body.append({key, value});
    // Both calls return the request, so they chain. The request is then moved into write, and it
    // must not be used after that.
    request.standardLines().errorInLine();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

// ---- admin masters ----

namespace {

// A master list: the records of the reply's `key`.
template <class T>
QCoro::Task<ReadResult<QList<T>>> masterList(QString operation, QString path, QString key)
{
    // Reads a master list from path and decodes it with T::listFromJson under the given key. Each
    // master type must provide that static function. No limit is set, so the request default
    // applies.
    ApiService::ReadRequest request;
    request.operation = std::move(operation);
    request.path = std::move(path);
    auto reading = ApiService::read<QList<T>>(std::move(request), decodeWith(&T::listFromJson, key));
    co_return co_await std::move(reading);
}

} // namespace

QCoro::Task<ReadResult<QList<BranchRecord>>> ApiService::listBranches()
{
    // Branch records are read from the "branches" key of the /admin/branches reply.
    auto reading = masterList<BranchRecord>(QStringLiteral("listBranches"), QStringLiteral("/admin/branches"),
                                            QStringLiteral("branches"));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<QList<StaffUser>>> ApiService::listUsers()
{
    // Staff users are read from the "users" key.
    auto reading = masterList<StaffUser>(QStringLiteral("listUsers"), QStringLiteral("/admin/users"), QStringLiteral("users"));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<QList<Symptom>>> ApiService::listSymptoms()
{
    // Symptoms are read from the "symptoms" key.
    auto reading = masterList<Symptom>(QStringLiteral("listSymptoms"), QStringLiteral("/admin/symptoms"),
                                       QStringLiteral("symptoms"));
    co_return co_await std::move(reading);
}

namespace {

// storeBranch and updateBranch share this form, so both send the same three fields. Only the
// status is normalised, to lower case: "Active" is sent as "active".
ApiBody branchForm(const QString &name, const QString &address, const QString &status)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("address"), address},
            {QStringLiteral("status"), status.toLower()}};
}

// Builds the user body in a fixed order: name, email, mobile, then the password if given, then
// role, branches and status. Role and status are lowercased, so "Doctor" becomes "doctor".
ApiBody userBody(const QString &name, const QString &email, const QString &mobile,
                 const std::optional<QString> &password, const QString &role, const QList<qint64> &branches,
                 const QString &status)
{
    // Branch ids go into a JSON array of numbers, which is why the user writes ask for a JSON
    // body. An empty list sends an empty array.
    QJsonArray ids;
    for (qint64 id : branches)
        ids.append(id);
    ApiBody body{{QStringLiteral("name"), name}, {QStringLiteral("email"), email}, {QStringLiteral("mobile"), mobile}};
    // Any held value is sent, including an empty string. Only std::nullopt leaves the password
    // out.
    if (password)
        body.append({QStringLiteral("password"), *password});
    body.append({QStringLiteral("role"), role.toLower()});
    body.append({QStringLiteral("branches"), ids});
    body.append({QStringLiteral("status"), status.toLower()});
    return body;
}

} // namespace

QCoro::Task<WriteResult> ApiService::storeBranch(const QString &name, const QString &address, const QString &status)
{
    // A new branch is POSTed to the collection path as a non-JSON body.
    const ApiBody body = branchForm(name, address, status);
    auto sent = plainWrite(QStringLiteral("storeBranch"), QStringLiteral("POST"), QStringLiteral("/admin/branches"), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateBranch(const QString &id, const QString &name, const QString &address,
                                           const QString &status)
{
    // The id is escaped with uri before being joined to the path, as in every id path in this
    // group.
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    const ApiBody body = branchForm(name, address, status);
    // An update is a PUT of the full form to the branch's own path. Name, address and status are
    // always sent.
    auto sent = plainWrite(QStringLiteral("updateBranch"), QStringLiteral("PUT"), path, body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteBranch(const QString &id)
{
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    // A delete sends no body. Its result is just whether the server accepted it.
    auto sent = plainWrite(QStringLiteral("deleteBranch"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::storeUser(const QString &name, const QString &email, const QString &mobile,
                                        const QString &password, const QString &role, const QList<qint64> &branches,
                                        const QString &status)
{
    // The plain QString password converts to a held optional, so a new user's password key is
    // always sent, even when empty.
    const ApiBody body = userBody(name, email, mobile, password, role, branches, status);
    // Passing true sends JSON, which the branches array needs.
    auto sent = plainWrite(QStringLiteral("storeUser"), QStringLiteral("POST"), QStringLiteral("/admin/users"), body, true);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateUser(const QString &id, const QString &name, const QString &email,
                                         const QString &mobile, const QString &role, const QList<qint64> &branches,
                                         const QString &status, const std::optional<QString> &password)
{
    // The path is built from the escaped user id, as for branches and symptoms.
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    // Built without a password first, so that the password can be added below only when it is
    // non-empty.
    ApiBody body = userBody(name, email, mobile, std::nullopt, role, branches, status);
    // Unlike userBody, an empty string also leaves the password out. When one is sent, it comes
    // last in the body, after status.
    if (password && !password->isEmpty())
        body.append({QStringLiteral("password"), *password});
    // Sent as a JSON PUT, like storeUser.
    auto sent = plainWrite(QStringLiteral("updateUser"), QStringLiteral("PUT"), path, body, true);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteUser(const QString &id)
{
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    // Deleting a user sends a DELETE with no body.
    auto sent = plainWrite(QStringLiteral("deleteUser"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::storeSymptom(const QString &name)
{
    // A symptom carries only its name, sent without the JSON flag.
    const ApiBody body{{QStringLiteral("name"), name}};
    auto sent = plainWrite(QStringLiteral("storeSymptom"), QStringLiteral("POST"), QStringLiteral("/admin/symptoms"), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateSymptom(const QString &id, const QString &name)
{
    // Updates reuse the same name-only body on the symptom's own path, sent as a PUT.
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    const ApiBody body{{QStringLiteral("name"), name}};
    auto sent = plainWrite(QStringLiteral("updateSymptom"), QStringLiteral("PUT"), path, body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteSymptom(const QString &id)
{
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    // Removes the symptom by id with a bodiless DELETE.
    auto sent = plainWrite(QStringLiteral("deleteSymptom"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

// ---- WhatsApp sender sessions ----

QCoro::Task<ReadResult<WhatsAppStatus>> ApiService::getWhatsAppStatus()
{
    // Reads the sender sessions' status with a 15-second limit, the longest read in this group.
    // The success check is relaxed as for the reports.
    ReadRequest request;
    request.operation = QStringLiteral("getWhatsAppStatus");
    request.limit = 15s;
    request.path = QStringLiteral("/admin/whatsapp/status");
    request.needsSuccess = false;
    request.errorInLine();
    auto reading = read<WhatsAppStatus>(std::move(request), decodeWith(&WhatsAppStatus::fromJson));
    co_return co_await std::move(reading);
}

namespace {

// The session writes answer the reply map; a body that is no JSON object is a failure.
QCoro::Task<WriteResult> whatsAppWrite(QString operation, QString path, ApiBody body)
{
    // Every session write is a JSON POST-style request with a 10-second limit. No verb is set,
    // unlike plainWrite, so the WriteRequest default verb is used.
    ApiService::WriteRequest request;
    request.operation = std::move(operation);
    request.limit = 10s;
    request.path = std::move(path);
    request.body = std::move(body);
    request.isJson = true;
    request.needsObject = true;
    request.errorInLine();
    auto sent = ApiService::write(std::move(request));
    co_return co_await std::move(sent);
}

} // namespace

QCoro::Task<WriteResult> ApiService::sendWhatsAppMessage(const QString &phone, const QString &message,
                                                                        const std::optional<QString> &client)
{
    // Phone and message are always sent. The client name is optional.
    ApiBody body{{QStringLiteral("phone"), phone}, {QStringLiteral("message"), message}};
    // An absent or empty client leaves the key out, so the body then holds only phone and message.
    if (client && !client->isEmpty())
        body.append({QStringLiteral("client"), *client});
    auto request = whatsAppWrite(QStringLiteral("sendWhatsAppMessage"), QStringLiteral("/admin/whatsapp/send"), body);
    co_return co_await std::move(request);
}

QCoro::Task<WriteResult> ApiService::logoutWhatsAppSession(const QString &client)
{
    // Logout and restart send the same one-field body and differ only in operation name and path.
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("logoutWhatsAppSession"), QStringLiteral("/admin/whatsapp/logout"), body);
    co_return co_await std::move(request);
}

QCoro::Task<WriteResult> ApiService::restartWhatsAppSession(const QString &client)
{
    // The client is sent even when empty, unlike in sendWhatsAppMessage.
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("restartWhatsAppSession"), QStringLiteral("/admin/whatsapp/restart"), body);
    co_return co_await std::move(request);
}
