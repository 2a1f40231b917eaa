// Sign-in, the session check, the refresh reads and the front desk's writes.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/Appointment.h"
#include "models/Branch.h"
#include "models/Format.h"
#include "models/JsonRead.h"
#include "models/Patient.h"
#include "models/Prescription.h"

#include <QJsonArray>

using namespace ApiOps;

namespace {

// C++ gives no portable stack trace; the line stays so log readers find the failure.
const QString noTrace = QStringLiteral("(not available)");

bool carries(const QJsonObject &o, const QString &key)
{
    return !JsonRead::isMissing(o.value(key));
}

// The patient copy of a queue or order entry laid over the patient already held: only the
// fields whose keys the copy carries change, so a partial copy cannot blank a held patient.
// An order copy never carries visits or dues.
PatientPtr mergedPatient(const PatientPtr &held, const PatientPtr &copy, const QJsonObject &carried,
                         bool fromOrder)
{
    auto out = std::make_shared<Patient>(*held);
    out->id = copy->id;
    if (carries(carried, QStringLiteral("uhid")))
        out->uhid = copy->uhid;
    if (carries(carried, QStringLiteral("name")))
        out->name = copy->name;
    if (carries(carried, QStringLiteral("age")))
        out->age = copy->age;
    if (carries(carried, QStringLiteral("gender")))
        out->gender = copy->gender;
    if (carries(carried, QStringLiteral("mobile")))
        out->mobile = copy->mobile;
    if (carries(carried, QStringLiteral("address")))
        out->address = copy->address;
    if (carries(carried, QStringLiteral("registeredOn")))
        out->registeredOn = copy->registeredOn;
    if (!fromOrder) {
        if (carries(carried, QStringLiteral("totalVisits")))
            out->totalVisits = copy->totalVisits;
        const QJsonValue dues = JsonRead::firstNonNull(carried, {QStringLiteral("duesAmount"), QStringLiteral("dues_amount"),
                                                                 QStringLiteral("dues"), QStringLiteral("due_amount")});
        if (!dues.isUndefined())
            out->duesAmount = copy->duesAmount;
    }
    return out;
}

// Puts each entry's patient in place of the first held one with its id (merged), or appends
// it. The ids are indexed once, so a large queue against a large patient list stays linear.
class SharedPatients
{
public:
    explicit SharedPatients(QList<PatientPtr> &shared) : shared(shared)
    {
        index.reserve(shared.size());
        for (qsizetype i = 0; i < shared.size(); ++i)
            if (shared[i] && !index.contains(shared[i]->id))
                index.insert(shared[i]->id, i); // the first holder of an id wins
    }

    // Answers the patient the entry is to point at.
    PatientPtr merge(const PatientPtr &copy, const QJsonObject &carried, bool fromOrder)
    {
        const auto found = index.constFind(copy->id);
        if (found != index.cend()) {
            PatientPtr &held = shared[*found];
            held = mergedPatient(held, copy, carried, fromOrder);
            return held;
        }
        index.insert(copy->id, shared.size());
        shared.append(copy);
        return copy;
    }

private:
    QList<PatientPtr> &shared;
    QHash<QString, qsizetype> index;
};

QJsonObject patientObject(const QJsonArray &entries, qsizetype i)
{
    return entries.at(i).toObject().value(QStringLiteral("patient")).toObject();
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---- sign-in and session ----

QCoro::Task<std::optional<QJsonObject>> ApiService::login(const QString &email, const QString &password)
{
    using R = std::optional<QJsonObject>;
    qCDebug(lcApi).noquote() << "ApiService.login: Attempting login for " + email + " at " + baseUrl() + "/login";
    // The user reads plain words; the technical reason goes to the log.
    const auto onFailure = [](const ApiFailure &failure) -> R {
        qCDebug(lcApi).noquote() << "ApiService.login error: " + failure.reason;
        return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                           {QStringLiteral("message"), failure.plainText()}};
    };
    auto guard = guardedFailure<R>(QStringLiteral("login"), 10s, onFailure, [email, password]() -> QCoro::Task<R> {
        const ApiBody form{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
        auto request = post(QStringLiteral("/login"), form);
        const ApiReply reply = co_await std::move(request);
        qCDebug(lcApi).noquote() << "ApiService.login response status: " + QString::number(reply.status);
        const QJsonValue decoded = jsonValue(reply); // throws with the parser's text
        if (!decoded.isObject())
            co_return std::nullopt;
        const QJsonObject object = decoded.toObject();
        applyLoginToken(object, reply.session);
        co_return object;
    });
    co_return co_await std::move(guard);
}

QCoro::Task<bool> ApiService::verifySession()
{
    auto check = checkSession();
    co_return co_await std::move(check) == SessionCheck::Valid;
}

QCoro::Task<ApiService::SessionCheck> ApiService::checkSession()
{
    const auto onFailure = [](const QString &error) {
        qCDebug(lcApi).noquote() << "ApiService.verifySession error: " + error;
        return SessionCheck::Unreachable;
    };
    auto guard = guardedWith<SessionCheck>(QStringLiteral("verifySession"), 6s, onFailure,
                                           []() -> QCoro::Task<SessionCheck> {
        auto request = get(QStringLiteral("/init"));
        const ApiReply reply = co_await std::move(request);
        const QString status = QString::number(reply.status);
        qCDebug(lcApi).noquote() << "ApiService.verifySession: status=" + status;
        if (successObject(reply)) {
            qCDebug(lcApi).noquote() << "ApiService.verifySession: Session is valid.";
            co_return SessionCheck::Valid;
        }
        qCDebug(lcApi).noquote() << "ApiService.verifySession: Session invalid (status=" + status + ")";
        // Only the server's own answer refuses the session; a page from a proxy in between does not.
        if (reply.status == 401 || reply.status == 403 || jsonObject(reply))
            co_return SessionCheck::Refused;
        co_return SessionCheck::Unreachable;
    });
    co_return co_await std::move(guard);
}

// ---- the refresh reads ----

QCoro::Task<std::optional<QList<BranchPtr>>> ApiService::getBranches()
{
    using R = std::optional<QList<BranchPtr>>;
    auto guard = guarded<R>(QStringLiteral("getBranches"), 4s, std::nullopt, []() -> QCoro::Task<R> {
        auto request = get(QStringLiteral("/init"));
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        co_return Branch::listFromJson(object->value(QStringLiteral("branches")));
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getStats(const QString &branchId)
{
    using R = std::optional<QJsonObject>;
    const QString path = QStringLiteral("/stats?branch_id=") + uri(branchId);
    auto guard = guarded<R>(QStringLiteral("getStats"), 4s, std::nullopt, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        const QJsonValue stats = object->value(QStringLiteral("stats"));
        if (stats.isObject())
            co_return stats.toObject();
        if (!JsonRead::isMissing(stats))
            throw ApiError(QStringLiteral("stats: expected an object"));
        co_return std::nullopt;
    });
    co_return co_await std::move(guard);
}

QCoro::Task<std::optional<QList<PatientPtr>>> ApiService::getPatients(const QString &search)
{
    using R = std::optional<QList<PatientPtr>>;
    const QString path = QStringLiteral("/patients?search=") + uri(search);
    auto guard = guarded<R>(QStringLiteral("getPatients"), 4s, std::nullopt, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        auto decode = offThread([reply]() -> R {
            const auto object = successObject(reply);
            if (!object)
                return std::nullopt;
            return Patient::listFromJson(object->value(QStringLiteral("patients")));
        });
        co_return co_await std::move(decode);
    });
    co_return co_await std::move(guard);
}

// The queue and orders are read after the guard has answered in time, in one step, so a
// reply that lands after its time-out never touches the caller's patient list.
QCoro::Task<std::optional<QList<AppointmentPtr>>> ApiService::getQueue(const QString &branchId,
                                                                       QList<PatientPtr> &patients)
{
    struct Decoded {
        QJsonArray entries;
        QList<AppointmentPtr> queue;
    };
    using R = std::optional<Decoded>;
    const QString path = QStringLiteral("/queue?branch_id=") + uri(branchId);
    auto guard = guarded<R>(QStringLiteral("getQueue"), 4s, std::nullopt, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        auto decode = offThread([reply]() -> R {
            const auto object = successObject(reply);
            if (!object)
                return std::nullopt;
            try {
                const QJsonValue entries = object->value(QStringLiteral("appointments"));
                auto queue = Appointment::listFromJson(entries);
                if (!queue)
                    return std::nullopt;
                return Decoded{entries.toArray(), std::move(*queue)};
            } catch (const std::exception &) {
                return std::nullopt;
            }
        });
        co_return co_await std::move(decode);
    });
    R decoded = co_await std::move(guard);
    if (!decoded)
        co_return std::nullopt;
    QList<AppointmentPtr> &appointments = decoded->queue;
    SharedPatients shared(patients);
    for (qsizetype i = 0; i < appointments.size(); ++i) {
        Appointment &entry = *appointments[i];
        entry.patient = shared.merge(entry.patient, patientObject(decoded->entries, i), false);
    }
    co_return std::move(appointments);
}

QCoro::Task<std::optional<QList<PrescriptionPtr>>> ApiService::getOrders(const QString &branchId,
                                                                         QList<PatientPtr> &patients)
{
    struct Decoded {
        QJsonArray entries;
        std::optional<QList<PrescriptionPtr>> orders; // none: the entries did not read
        QString error;
    };
    using R = std::optional<Decoded>;
    qCDebug(lcApi).noquote() << "ApiService.getOrders: Requesting for branchId: " + branchId;
    const QString path = QStringLiteral("/orders?branch_id=") + uri(branchId);
    const auto onFailure = [](const QString &error) -> R {
        qCDebug(lcApi).noquote() << "ApiService.getOrders Exception caught: " + error;
        qCDebug(lcApi).noquote() << "ApiService.getOrders Stacktrace: " + noTrace;
        return std::nullopt;
    };
    auto guard = guardedWith<R>(QStringLiteral("getOrders"), 4s, onFailure, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        qCDebug(lcApi).noquote() << "ApiService.getOrders: Response status: " + QString::number(reply.status);
        if (reply.status != 200) {
            qCDebug(lcApi).noquote() << "ApiService.getOrders response status code is not 200: "
                    + QString::number(reply.status);
            co_return std::nullopt;
        }
        qCDebug(lcApi).noquote() << "ApiService.getOrders: Raw response body: " + replyForLog(reply);
        auto decode = offThread([reply]() -> R {
            const auto object = jsonObject(reply);
            if (!object)
                throw ApiError(QStringLiteral("The orders reply is not a JSON object."));
            const QJsonValue status = object->value(QStringLiteral("status"));
            if (status.toString() != QLatin1String("success")) {
                qCDebug(lcApi).noquote() << "ApiService.getOrders status is not success: " + JsonRead::textForm(status);
                return std::nullopt;
            }
            const QJsonValue entries = object->value(QStringLiteral("orders"));
            Decoded decoded{entries.toArray(), std::nullopt, {}};
            try {
                decoded.orders = Prescription::listFromJson(entries, nullptr, &decoded.error);
            } catch (const std::exception &e) {
                decoded.error = QString::fromUtf8(e.what());
            }
            return decoded;
        });
        co_return co_await std::move(decode);
    });
    R decoded = co_await std::move(guard);
    if (!decoded)
        co_return std::nullopt;
    if (!decoded->orders) {
        onFailure(decoded->error);
        co_return std::nullopt;
    }
    QList<PrescriptionPtr> &orders = *decoded->orders;
    SharedPatients shared(patients);
    for (qsizetype i = 0; i < orders.size(); ++i) {
        Prescription &entry = *orders[i];
        entry.patient = shared.merge(entry.patient, patientObject(decoded->entries, i), true);
    }
    qCDebug(lcApi).noquote() << "ApiService.getOrders: Parsed " + QString::number(orders.size())
            + " orders successfully";
    co_return std::move(orders);
}

QCoro::Task<std::optional<QList<QJsonObject>>> ApiService::listUsers()
{
    using R = std::optional<QList<QJsonObject>>;
    auto guard = guarded<R>(QStringLiteral("listUsers"), 4s, std::nullopt, []() -> QCoro::Task<R> {
        auto request = get(QStringLiteral("/admin/users"));
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        co_return objectList(object->value(QStringLiteral("users")), QStringLiteral("users"));
    });
    co_return co_await std::move(guard);
}

// ---- the front desk's writes ----

QCoro::Task<WriteResult> ApiService::registerPatient(const QString &name, const QString &mobile, int age,
                                                     const QString &gender, const QString &address, bool isEmergency,
                                                     const QString &branchId, const std::optional<QString> &uhid,
                                                     bool registerOnly)
{
    WriteRequest request;
    request.operation = QStringLiteral("registerPatient");
    request.limit = 15s;
    request.path = QStringLiteral("/patients/register");
    request.isJson = true;
    request.body = {{QStringLiteral("name"), name},
                    {QStringLiteral("mobile"), mobile},
                    {QStringLiteral("age"), age},
                    {QStringLiteral("gender"), gender},
                    {QStringLiteral("address"), address},
                    {QStringLiteral("is_emergency"), isEmergency ? 1 : 0},
                    {QStringLiteral("branch_id"), Format::jsonId(branchId)}};
    if (uhid && !uhid->trimmed().isEmpty())
        request.body.append({QStringLiteral("uhid"), uhid->trimmed()});
    if (registerOnly)
        request.body.append({QStringLiteral("register_only"), 1});
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
    request.standardLines();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::bookAppointment(const QString &patientId, const QString &branchId,
                                                     bool isEmergency, const std::optional<QString> &doctorId)
{
    WriteRequest request;
    request.operation = QStringLiteral("bookAppointment");
    request.limit = 15s;
    request.path = QStringLiteral("/appointments/book");
    request.isJson = true;
    request.body = {{QStringLiteral("patient_id"), Format::jsonId(patientId)},
                    {QStringLiteral("branch_id"), Format::jsonId(branchId)},
                    {QStringLiteral("is_emergency"), isEmergency ? 1 : 0}};
    if (doctorId && !doctorId->isEmpty())
        request.body.append({QStringLiteral("doctor_id"), Format::jsonId(*doctorId)});
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
    qCDebug(lcApi).noquote() << "ApiService.bookAppointment: Booking for patient=" + patientId + " branch=" + branchId
            + " emergency=" + flagText(isEmergency) + " doctorId=" + doctorId.value_or(QStringLiteral("null"));
    request.onReply = [](const ApiReply &reply) {
        const QString status = QString::number(reply.status);
        qCDebug(lcApi).noquote() << "ApiService.bookAppointment: Response status=" + status + " body=" + replyForLog(reply);
        if (!isAcceptedStatus(reply))
            qCDebug(lcApi).noquote() << "ApiService.bookAppointment: FAILED with status=" + status;
    };
    request.onError = [](const QString &error) {
        qCDebug(lcApi).noquote() << "ApiService.bookAppointment: Exception caught: " + error;
        qCDebug(lcApi).noquote() << "ApiService.bookAppointment: Stack: " + noTrace;
    };
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::approveAppointment(const QString &appointmentId, const QString &doctorId)
{
    WriteRequest request;
    request.operation = QStringLiteral("approveAppointment");
    request.limit = 15s;
    request.path = QStringLiteral("/queue/approve");
    request.isJson = true;
    request.body = {{QStringLiteral("appointment_id"), Format::jsonId(appointmentId)}};
    if (!doctorId.isEmpty())
        request.body.append({QStringLiteral("doctor_id"), Format::jsonId(doctorId)});
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                 {QStringLiteral("message"), QStringLiteral("Appointment approved successfully.")}};
    request.standardLines();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::saveConsultation(const QString &appointmentId, const QString &notes,
                                                      const QString &advice, const QList<PrescribedMedicine> &medicines,
                                                      const ApiBody &caseRecord, double totalAmount)
{
    QJsonArray lines;
    for (const PrescribedMedicine &medicine : medicines)
        lines.append(medicine.toJson());
    WriteRequest request;
    request.operation = QStringLiteral("saveConsultation");
    request.limit = 10s;
    request.path = QStringLiteral("/consultation/save");
    request.isJson = true;
    request.body = {{QStringLiteral("appointment_id"), appointmentId},
                    {QStringLiteral("notes"), notes},
                    {QStringLiteral("advice"), advice},
                    {QStringLiteral("total_amount"), totalAmount},
                    {QStringLiteral("medicines"), lines}};
    // The case record follows; a key it repeats takes the record's value in its place.
    for (const auto &[key, value] : caseRecord) {
        auto it = std::find_if(request.body.begin(), request.body.end(),
                               [&key = key](const auto &member) { return member.first == key; });
        if (it != request.body.end())
            it->second = value;
        else
            request.body.append({key, value});
    }
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::dispenseOrder(const QString &prescriptionId, const QString &paymentMode,
                                                   double amountPaid, double amountCharged, int daysDispensed)
{
    WriteRequest request;
    request.operation = QStringLiteral("dispenseOrder");
    request.limit = 15s;
    request.path = QStringLiteral("/orders/dispense");
    request.isJson = true;
    request.body = {{QStringLiteral("prescription_id"), Format::jsonId(prescriptionId)},
                    {QStringLiteral("payment_mode"), paymentMode},
                    {QStringLiteral("amount_paid"), amountPaid},
                    {QStringLiteral("amount_charged"), amountCharged},
                    {QStringLiteral("days_dispensed"), daysDispensed}};
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                 {QStringLiteral("whatsapp_sent"), true},
                                 {QStringLiteral("message"),
                                  QStringLiteral("Order dispensed successfully. WhatsApp notification sent!")}};
    request.standardLines();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}

QCoro::Task<WriteResult> ApiService::collectDue(const QString &patientId, const QString &paymentMode,
                                                const QString &branchId, double amount)
{
    WriteRequest request;
    request.operation = QStringLiteral("collectDue");
    request.limit = 15s;
    request.path = QStringLiteral("/dues/collect");
    request.isJson = true;
    request.body = {{QStringLiteral("patient_id"), Format::jsonId(patientId)},
                    {QStringLiteral("amount"), amount},
                    {QStringLiteral("payment_mode"), paymentMode},
                    {QStringLiteral("branch_id"), Format::jsonId(branchId)}};
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                 {QStringLiteral("whatsapp_sent"), true},
                                 {QStringLiteral("message"),
                                  QStringLiteral("Dues collected successfully. WhatsApp receipt sent!")}};
    request.standardLines();
    auto sent = write(std::move(request));
    co_return co_await std::move(sent);
}
