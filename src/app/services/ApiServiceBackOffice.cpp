// Daily closing, reports, the courier desk, the admin masters and the WhatsApp sessions.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/Courier.h"
#include "models/Format.h"
#include "models/ShippingSlip.h"

#include <QJsonArray>

using namespace ApiOps;

namespace {

using Map = std::optional<QJsonObject>;

bool isAllBranches(const std::optional<QString> &branchId)
{
    return !branchId || *branchId == QLatin1String("All") || *branchId == QLatin1String("All Branches");
}

// "Error in <operation>: <why>", and the failure value.
template <typename R = Map>
std::function<R(const QString &)> errorLine(const QString &operation)
{
    return [operation](const QString &error) -> R {
        qCDebug(lcApi).noquote() << "Error in " + operation + ": " + error;
        return std::nullopt;
    };
}

} // namespace

// ---- daily closing ----

QCoro::Task<std::optional<QJsonObject>> ApiService::getDailyClosing(const QString &branchId, const QString &date)
{
    const QString path = QStringLiteral("/closing/daily?branch_id=") + uri(branchId) + QStringLiteral("&date=") + uri(date);
    auto guard = guarded<Map>(QStringLiteral("getDailyClosing"), 4s, std::nullopt, [path]() -> QCoro::Task<Map> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        co_return successObject(reply);
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::listDailyClosings(const std::optional<QString> &branchId,
                                                                      const std::optional<QString> &date)
{
    QStringList items;
    if (!isAllBranches(branchId) && *branchId != QLatin1String("0"))
        items << QStringLiteral("branch_id=") + uri(*branchId);
    if (date)
        items << QStringLiteral("date=") + uri(*date);
    const QString path = withQuery(QStringLiteral("/closing/daily/list"), items);
    auto guard = guarded<Map>(QStringLiteral("listDailyClosings"), 6s, std::nullopt, [path]() -> QCoro::Task<Map> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        co_return successObject(reply);
    });
    co_return co_await std::move(guard);
}

namespace {

// The writes that answer only whether the server took them; they write no lines of their own.
QCoro::Task<WriteResult> plainWrite(QString operation, QString verb, QString path, ApiBody body = {}, bool isJson = false)
{
    ApiService::WriteRequest request;
    request.operation = std::move(operation);
    request.limit = 4s;
    request.verb = std::move(verb);
    request.path = std::move(path);
    request.body = std::move(body);
    request.isJson = isJson;
    auto sent = ApiService::write(std::move(request));
    co_return co_await std::move(sent);
}

} // namespace

QCoro::Task<WriteResult> ApiService::submitDailyClosing(const QString &branchId, const QString &date,
                                                        const QString &closerId)
{
    const ApiBody body{{QStringLiteral("branch_id"), branchId},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("closer_id"), closerId}};
    auto sent = plainWrite(QStringLiteral("submitDailyClosing"), QStringLiteral("POST"),
                           QStringLiteral("/closing/daily/submit"), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::approveDailyClosing(const QString &closingId, const QString &approverId,
                                                         const QString &adminNotes)
{
    const ApiBody body{{QStringLiteral("approver_id"), approverId}, {QStringLiteral("admin_notes"), adminNotes}};
    auto sent = plainWrite(QStringLiteral("approveDailyClosing"), QStringLiteral("POST"),
                           QStringLiteral("/closing/daily/approve/") + uri(closingId), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::resetDailyClosing(const QString &closingId)
{
    auto sent = plainWrite(QStringLiteral("resetDailyClosing"), QStringLiteral("DELETE"),
                           QStringLiteral("/closing/daily/reset/") + uri(closingId));
    co_return co_await std::move(sent);
}

// ---- reports ----

QCoro::Task<std::optional<QJsonObject>> ApiService::getDoctorReport(const QString &doctorId, const QString &branchId,
                                                                    const QString &fromDate, const QString &toDate)
{
    const QString path = QStringLiteral("/reports/doctor?doctor_id=") + uri(doctorId) + QStringLiteral("&branch_id=")
        + uri(branchId) + QStringLiteral("&from_date=") + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    auto guard = guarded<Map>(QStringLiteral("getDoctorReport"), 4s, std::nullopt, [path]() -> QCoro::Task<Map> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        co_return acceptedRead(reply);
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getAdminReport(const std::optional<QString> &branchId,
                                                                   const QString &fromDate, const QString &toDate)
{
    QString path = QStringLiteral("/reports/admin?from_date=") + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    if (!isAllBranches(branchId))
        path += QStringLiteral("&branch_id=") + uri(*branchId);
    auto guard = guarded<Map>(QStringLiteral("getAdminReport"), 4s, std::nullopt, [path]() -> QCoro::Task<Map> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        co_return acceptedRead(reply);
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getPharmacyReport(const QString &branchId, const QString &fromDate,
                                                                      const QString &toDate)
{
    const QString path = QStringLiteral("/reports/pharmacy?branch_id=") + uri(branchId) + QStringLiteral("&from_date=")
        + uri(fromDate) + QStringLiteral("&to_date=") + uri(toDate);
    auto guard = guarded<Map>(QStringLiteral("getPharmacyReport"), 4s, std::nullopt, [path]() -> QCoro::Task<Map> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        co_return acceptedRead(reply);
    });
    co_return co_await std::move(guard);
}

// ---- courier desk ----

QCoro::Task<std::optional<CourierDashboardResponse>> ApiService::getCourierDashboard()
{
    auto request = getCourierDashboard(CourierQuery{});
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<CourierDashboardResponse>> ApiService::getCourierDashboard(const CourierQuery &query)
{
    using R = std::optional<CourierDashboardResponse>;
    QStringList items;
    const std::pair<QString, QString> filters[] = {{QStringLiteral("status"), query.status},
                                                   {QStringLiteral("payment_status"), query.paymentStatus},
                                                   {QStringLiteral("date"), query.date},
                                                   {QStringLiteral("search"), query.search}};
    for (const auto &[key, value] : filters)
        if (!value.isEmpty())
            items << key + QLatin1Char('=') + uri(value);
    items << QStringLiteral("page=") + QString::number(query.page) << QStringLiteral("per_page=15");
    const QString path = withQuery(QStringLiteral("/courier/dashboard"), items);
    auto guard = guardedWith<R>(QStringLiteral("getCourierDashboard"), 10s, errorLine<R>(QStringLiteral("getCourierDashboard")), [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        const auto object = successObjectOrThrow(reply);
        if (!object)
            co_return std::nullopt;
        QString error;
        auto page = CourierDashboardResponse::fromJson(*object, &error);
        if (!page)
            throw ApiError(error);
        co_return page;
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<ShippingSlip>> ApiService::getShippingSlip(const QString &prescriptionId)
{
    using R = std::optional<ShippingSlip>;
    const QString path = QStringLiteral("/courier/shipping-slip/") + uri(prescriptionId);
    auto guard = guardedWith<R>(QStringLiteral("getShippingSlip"), 10s, errorLine<R>(QStringLiteral("getShippingSlip")), [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        const auto object = successObjectOrThrow(reply);
        if (!object)
            co_return std::nullopt;
        QString error;
        auto slip = ShippingSlip::fromJson(*object, &error);
        if (!slip)
            throw ApiError(error);
        co_return slip;
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getPrescriptionDetails(const QString &prescriptionId)
{
    const QString path = QStringLiteral("/courier/prescription-details?prescription_id=") + uri(prescriptionId);
    auto guard = guardedWith<Map>(QStringLiteral("getPrescriptionDetails"), 10s,
                                  errorLine(QStringLiteral("getPrescriptionDetails")), [path]() -> QCoro::Task<Map> {
                                      auto request = get(path);
                                      const ApiReply reply = co_await std::move(request);
                                      co_return successObjectOrThrow(reply);
                                  });
    co_return co_await std::move(guard);
}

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
    request.needsObject = true;
    request.body = {{QStringLiteral("prescription_id"), Format::jsonId(prescriptionId)}};
    const std::pair<QString, QString> fields[] = {{QStringLiteral("dispatch_status"), dispatchStatus},
                                                  {QStringLiteral("courier_partner"), courierPartner},
                                                  {QStringLiteral("tracking_number"), trackingNumber},
                                                  {QStringLiteral("payment_status"), paymentStatus},
                                                  {QStringLiteral("payment_mode"), paymentMode},
                                                  {QStringLiteral("courier_notes"), courierNotes}};
    for (const auto &[key, value] : fields)
        if (!value.isEmpty())
            request.body.append({key, value});
    request.standardLines().errorInLine();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

// ---- admin masters ----

QCoro::Task<std::optional<QList<QJsonObject>>> ApiService::listBranches()
{
    using R = std::optional<QList<QJsonObject>>;
    auto guard = guarded<R>(QStringLiteral("listBranches"), 4s, std::nullopt, []() -> QCoro::Task<R> {
        auto request = get(QStringLiteral("/admin/branches"));
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        co_return objectList(object->value(QStringLiteral("branches")), QStringLiteral("branches"));
    });
    co_return co_await std::move(guard);
}

namespace {

ApiBody branchForm(const QString &name, const QString &address, const QString &status)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("address"), address},
            {QStringLiteral("status"), status.toLower()}};
}

ApiBody userBody(const QString &name, const QString &email, const QString &mobile,
                 const std::optional<QString> &password, const QString &role, const QList<qint64> &branches,
                 const QString &status)
{
    QJsonArray ids;
    for (qint64 id : branches)
        ids.append(id);
    ApiBody body{{QStringLiteral("name"), name}, {QStringLiteral("email"), email}, {QStringLiteral("mobile"), mobile}};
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
    const ApiBody body = branchForm(name, address, status);
    auto sent = plainWrite(QStringLiteral("storeBranch"), QStringLiteral("POST"), QStringLiteral("/admin/branches"), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateBranch(const QString &id, const QString &name, const QString &address,
                                           const QString &status)
{
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    const ApiBody body = branchForm(name, address, status);
    auto sent = plainWrite(QStringLiteral("updateBranch"), QStringLiteral("PUT"), path, body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteBranch(const QString &id)
{
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    auto sent = plainWrite(QStringLiteral("deleteBranch"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::storeUser(const QString &name, const QString &email, const QString &mobile,
                                        const QString &password, const QString &role, const QList<qint64> &branches,
                                        const QString &status)
{
    const ApiBody body = userBody(name, email, mobile, password, role, branches, status);
    auto sent = plainWrite(QStringLiteral("storeUser"), QStringLiteral("POST"), QStringLiteral("/admin/users"), body, true);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateUser(const QString &id, const QString &name, const QString &email,
                                         const QString &mobile, const QString &role, const QList<qint64> &branches,
                                         const QString &status, const std::optional<QString> &password)
{
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    ApiBody body = userBody(name, email, mobile, std::nullopt, role, branches, status);
    if (password && !password->isEmpty())
        body.append({QStringLiteral("password"), *password});
    auto sent = plainWrite(QStringLiteral("updateUser"), QStringLiteral("PUT"), path, body, true);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteUser(const QString &id)
{
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    auto sent = plainWrite(QStringLiteral("deleteUser"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::storeSymptom(const QString &name)
{
    const ApiBody body{{QStringLiteral("name"), name}};
    auto sent = plainWrite(QStringLiteral("storeSymptom"), QStringLiteral("POST"), QStringLiteral("/admin/symptoms"), body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::updateSymptom(const QString &id, const QString &name)
{
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    const ApiBody body{{QStringLiteral("name"), name}};
    auto sent = plainWrite(QStringLiteral("updateSymptom"), QStringLiteral("PUT"), path, body);
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::deleteSymptom(const QString &id)
{
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    auto sent = plainWrite(QStringLiteral("deleteSymptom"), QStringLiteral("DELETE"), path);
    co_return co_await std::move(sent);
}

// ---- WhatsApp sender sessions ----

QCoro::Task<std::optional<QJsonObject>> ApiService::getWhatsAppStatus()
{
    auto guard = guardedWith<Map>(
        QStringLiteral("getWhatsAppStatus"), 15s, errorLine(QStringLiteral("getWhatsAppStatus")), []() -> QCoro::Task<Map> {
            auto request = get(QStringLiteral("/admin/whatsapp/status"));
            const ApiReply reply = co_await std::move(request);
            if (reply.status == 200 && !jsonValue(reply).isObject())
                throw ApiError(QStringLiteral("The status reply is not a JSON object."));
            co_return acceptedRead(reply);
        });
    co_return co_await std::move(guard);
}

namespace {

// The session writes answer the reply map; a body that is no JSON object is a failure.
QCoro::Task<WriteResult> whatsAppWrite(QString operation, QString path, ApiBody body)
{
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
    ApiBody body{{QStringLiteral("phone"), phone}, {QStringLiteral("message"), message}};
    if (client && !client->isEmpty())
        body.append({QStringLiteral("client"), *client});
    auto request = whatsAppWrite(QStringLiteral("sendWhatsAppMessage"), QStringLiteral("/admin/whatsapp/send"), body);
    co_return co_await std::move(request);
}

QCoro::Task<WriteResult> ApiService::logoutWhatsAppSession(const QString &client)
{
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("logoutWhatsAppSession"), QStringLiteral("/admin/whatsapp/logout"), body);
    co_return co_await std::move(request);
}

QCoro::Task<WriteResult> ApiService::restartWhatsAppSession(const QString &client)
{
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("restartWhatsAppSession"), QStringLiteral("/admin/whatsapp/restart"), body);
    co_return co_await std::move(request);
}
