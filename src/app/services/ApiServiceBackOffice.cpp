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

QCoro::Task<bool> ApiService::submitDailyClosing(const QString &branchId, const QString &date, const QString &closerId)
{
    const ApiBody body{{QStringLiteral("branch_id"), branchId},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("closer_id"), closerId}};
    auto write = acceptedWrite(QStringLiteral("submitDailyClosing"), 4s, QStringLiteral("POST"), QStringLiteral("/closing/daily/submit"), body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::approveDailyClosing(const QString &closingId, const QString &approverId,
                                                  const QString &adminNotes)
{
    const QString path = QStringLiteral("/closing/daily/approve/") + uri(closingId);
    const ApiBody body{{QStringLiteral("approver_id"), approverId}, {QStringLiteral("admin_notes"), adminNotes}};
    auto write = acceptedWrite(QStringLiteral("approveDailyClosing"), 4s, QStringLiteral("POST"), path, body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::resetDailyClosing(const QString &closingId)
{
    const QString path = QStringLiteral("/closing/daily/reset/") + uri(closingId);
    auto write = acceptedWrite(QStringLiteral("resetDailyClosing"), 4s, QStringLiteral("DELETE"), path);
    co_return co_await std::move(write);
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

QCoro::Task<std::optional<QJsonObject>> ApiService::updateCourierStatus(
    const QString &prescriptionId, const QString &courierNotes, const QString &courierPartner,
    const QString &dispatchStatus, const QString &paymentMode, const QString &paymentStatus,
    const QString &trackingNumber)
{
    ApiBody body{{QStringLiteral("prescription_id"), Format::jsonId(prescriptionId)}};
    const std::pair<QString, QString> fields[] = {{QStringLiteral("dispatch_status"), dispatchStatus},
                                                  {QStringLiteral("courier_partner"), courierPartner},
                                                  {QStringLiteral("tracking_number"), trackingNumber},
                                                  {QStringLiteral("payment_status"), paymentStatus},
                                                  {QStringLiteral("payment_mode"), paymentMode},
                                                  {QStringLiteral("courier_notes"), courierNotes}};
    for (const auto &[key, value] : fields)
        if (!value.isEmpty())
            body.append({key, value});
    auto guard = guardedWith<Map>(
        QStringLiteral("updateCourierStatus"), 15s, errorLine(QStringLiteral("updateCourierStatus")),
        [body]() -> QCoro::Task<Map> {
            qCDebug(lcApi).noquote() << "ApiService.updateCourierStatus: body=" + bodyForLog(body);
            auto request = post(QStringLiteral("/courier/status-update"), body, true);
            const ApiReply reply = co_await std::move(request);
            qCDebug(lcApi).noquote() << "ApiService.updateCourierStatus: status=" + QString::number(reply.status)
                    + " body=" + replyForLog(reply);
            co_return writeReply(reply);
        });
    co_return co_await std::move(guard);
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

QCoro::Task<bool> ApiService::storeBranch(const QString &name, const QString &address, const QString &status)
{
    const ApiBody body = branchForm(name, address, status);
    auto write = acceptedWrite(QStringLiteral("storeBranch"), 4s, QStringLiteral("POST"), QStringLiteral("/admin/branches"), body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::updateBranch(const QString &id, const QString &name, const QString &address,
                                           const QString &status)
{
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    const ApiBody body = branchForm(name, address, status);
    auto write = acceptedWrite(QStringLiteral("updateBranch"), 4s, QStringLiteral("PUT"), path, body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::deleteBranch(const QString &id)
{
    const QString path = QStringLiteral("/admin/branches/") + uri(id);
    auto write = acceptedWrite(QStringLiteral("deleteBranch"), 4s, QStringLiteral("DELETE"), path);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::storeUser(const QString &name, const QString &email, const QString &mobile,
                                        const QString &password, const QString &role, const QList<qint64> &branches,
                                        const QString &status)
{
    const ApiBody body = userBody(name, email, mobile, password, role, branches, status);
    auto write = acceptedWrite(QStringLiteral("storeUser"), 4s, QStringLiteral("POST"), QStringLiteral("/admin/users"), body, true);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::updateUser(const QString &id, const QString &name, const QString &email,
                                         const QString &mobile, const QString &role, const QList<qint64> &branches,
                                         const QString &status, const std::optional<QString> &password)
{
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    ApiBody body = userBody(name, email, mobile, std::nullopt, role, branches, status);
    if (password && !password->isEmpty())
        body.append({QStringLiteral("password"), *password});
    auto write = acceptedWrite(QStringLiteral("updateUser"), 4s, QStringLiteral("PUT"), path, body, true);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::deleteUser(const QString &id)
{
    const QString path = QStringLiteral("/admin/users/") + uri(id);
    auto write = acceptedWrite(QStringLiteral("deleteUser"), 4s, QStringLiteral("DELETE"), path);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::storeSymptom(const QString &name)
{
    const ApiBody body{{QStringLiteral("name"), name}};
    auto write = acceptedWrite(QStringLiteral("storeSymptom"), 4s, QStringLiteral("POST"), QStringLiteral("/admin/symptoms"), body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::updateSymptom(const QString &id, const QString &name)
{
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    const ApiBody body{{QStringLiteral("name"), name}};
    auto write = acceptedWrite(QStringLiteral("updateSymptom"), 4s, QStringLiteral("PUT"), path, body);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ApiService::deleteSymptom(const QString &id)
{
    const QString path = QStringLiteral("/admin/symptoms/") + uri(id);
    auto write = acceptedWrite(QStringLiteral("deleteSymptom"), 4s, QStringLiteral("DELETE"), path);
    co_return co_await std::move(write);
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

// The session writes answer the reply map; a body that is no JSON object is an error.
QCoro::Task<Map> whatsAppWrite(QString operation, QString path, ApiBody body)
{
    auto guard = ApiService::guardedWith<Map>(
        operation, 10s, errorLine(operation), [path, body]() -> QCoro::Task<Map> {
            auto request = ApiService::post(path, body, true);
            const ApiReply reply = co_await std::move(request);
            if (isAcceptedStatus(reply) && !ApiService::jsonValue(reply).isObject())
                throw ApiError(QStringLiteral("The reply is not a JSON object."));
            co_return writeReply(reply);
        });
    co_return co_await std::move(guard);
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> ApiService::sendWhatsAppMessage(const QString &phone, const QString &message,
                                                                        const std::optional<QString> &client)
{
    ApiBody body{{QStringLiteral("phone"), phone}, {QStringLiteral("message"), message}};
    if (client && !client->isEmpty())
        body.append({QStringLiteral("client"), *client});
    auto request = whatsAppWrite(QStringLiteral("sendWhatsAppMessage"), QStringLiteral("/admin/whatsapp/send"), body);
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::logoutWhatsAppSession(const QString &client)
{
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("logoutWhatsAppSession"), QStringLiteral("/admin/whatsapp/logout"), body);
    co_return co_await std::move(request);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::restartWhatsAppSession(const QString &client)
{
    const ApiBody body{{QStringLiteral("client"), client}};
    auto request = whatsAppWrite(QStringLiteral("restartWhatsAppSession"), QStringLiteral("/admin/whatsapp/restart"), body);
    co_return co_await std::move(request);
}
