// Sign-in, the session check, the refresh reads and the front desk's writes.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/Appointment.h"
#include "models/Branch.h"
#include "models/ClinicStats.h"
#include "models/ConsultationSave.h"
#include "models/Format.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "models/ReplyReaders.h"

#include <QJsonArray>

#include <algorithm>

using namespace ApiOps;

namespace {

// C++ gives no portable stack trace; the line stays so log readers find the failure.
const QString noTrace = QStringLiteral("(not available)");

// Spells a bool as "true" or "false" for the booking log line.
QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---- sign-in and session ----

QCoro::Task<std::optional<QJsonObject>> ApiService::login(const QString &email, const QString &password)
{
    using R = std::optional<QJsonObject>;
    // The attempt is logged with the email and the target URL. The password is never written to
    // the log.
    qCDebug(lcApi).noquote() << "ApiService.login: Attempting login for " + email + " at " + baseUrl() + "/login";
    // A sign-in opens a session of its own: what an earlier one left (a restore the server could
    // not check) goes first, so no cookie of this reply is ever held beside an earlier token.
    if (cookie() || token())
        clearSession();
    // The user reads plain words; the technical reason goes to the log.
    const auto onFailure = [](const ApiFailure &failure) -> R {
        // The technical reason goes only to the debug log.
        qCDebug(lcApi).noquote() << "ApiService.login error: " + failure.reason;
        // Failures become an object shaped like a server refusal,
        // {"status":"error","message":...}, so the caller handles both cases through one path.
        return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                           {QStringLiteral("message"), failure.plainText()}};
    };
    // Runs the exchange under a 10-second guard. Email and password are captured by value, so the
    // inner coroutine holds its own copies rather than references to the caller's arguments.
    auto guard = guardedFailure<R>(QStringLiteral("login"), 10s, onFailure, [email, password]() -> QCoro::Task<R> {
        // The login body has no JSON flag, and it is sent with post rather than through a
        // WriteRequest.
        const ApiBody form{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
        auto request = post(QStringLiteral("/login"), form);
        const ApiReply reply = co_await std::move(request);
        qCDebug(lcApi).noquote() << "ApiService.login response status: " + QString::number(reply.status);
        QJsonValue decoded;
        // Decoding can throw. The catch exists so the reply is still applied before the error
        // travels on.
        try {
            decoded = jsonValue(reply); // throws with the parser's text
        } catch (const ApiError &) {
            // The reply is applied with no object, so a cookie it set is kept. The rethrow then
            // hands the parser's error to onFailure.
            applyLoginReply(reply, std::nullopt); // its cookie still counts
            throw;
        }
        // Valid JSON that is not an object, such as an array, yields std::nullopt. The reply is
        // still applied, and the caller receives no object.
        const std::optional<QJsonObject> object = decoded.isObject() ? std::optional(decoded.toObject()) : std::nullopt;
        applyLoginReply(reply, object);
        co_return object;
    });
    co_return co_await std::move(guard);
}

// Collapses the check to a bool. Only Valid gives true; ServerError, Unreachable, Untrusted and
// Refused all give false.
QCoro::Task<bool> ApiService::verifySession()
{
    auto check = checkSession();
    co_return co_await std::move(check) == SessionCheck::Valid;
}

QCoro::Task<ApiService::SessionCheck> ApiService::checkSession()
{
    const auto onFailure = [](const ApiFailure &failure) {
        qCDebug(lcApi).noquote() << "ApiService.verifySession error: " + failure.reason;
        // Transport failures never count as Refused. An untrusted connection is reported apart,
        // and every other failure reads as Unreachable.
        return failure.untrusted() ? SessionCheck::Untrusted : SessionCheck::Unreachable;
    };
    // The session check allows 6 seconds. It asks /init, the same path getBranches reads.
    auto guard = guardedFailure<SessionCheck>(QStringLiteral("verifySession"), 6s, onFailure,
                                           []() -> QCoro::Task<SessionCheck> {
        auto request = get(QStringLiteral("/init"));
        const ApiReply reply = co_await std::move(request);
        const QString status = QString::number(reply.status);
        qCDebug(lcApi).noquote() << "ApiService.verifySession: status=" + status;
        // A success object decides the answer before the status code is looked at.
        if (successObject(reply)) {
            qCDebug(lcApi).noquote() << "ApiService.verifySession: Session is valid.";
            co_return SessionCheck::Valid;
        }
        // A server in trouble says nothing about the session, envelope or not: keep it.
        if (reply.status >= 500) {
            qCDebug(lcApi).noquote() << "ApiService.verifySession: Server error (status=" + status
                                            + "); the session is kept.";
            // Any status of 500 or above is reported as a server error, so the caller can keep the
            // session.
            co_return SessionCheck::ServerError;
        }
        qCDebug(lcApi).noquote() << "ApiService.verifySession: Session invalid (status=" + status + ")";
        // Only the server's own answer refuses the session; a page from a proxy in between does not.
        const bool accepted = reply.status >= 200 && reply.status < 300;
        // Refused only for 401, 403, or a 2xx JSON object that was not a success. For example, 200
        // with {"status":"error"} gives Refused, while a 200 HTML page or a 404 gives Unreachable.
        if (reply.status == 401 || reply.status == 403 || (accepted && jsonObject(reply)))
            co_return SessionCheck::Refused;
        co_return SessionCheck::Unreachable;
    });
    co_return co_await std::move(guard);
}

// ---- the refresh reads ----

QCoro::Task<ReadResult<QList<BranchPtr>>> ApiService::getBranches()
{
    // Branches come from the "branches" key of the /init reply rather than from an endpoint of
    // their own.
    ApiService::ReadRequest request;
    request.operation = QStringLiteral("getBranches");
    request.path = QStringLiteral("/init");
    auto reading = read<QList<BranchPtr>>(std::move(request), decodeWith(&Branch::listFromJson, QStringLiteral("branches")));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<ClinicStats>> ApiService::getStats(const QString &branchId)
{
    ApiService::ReadRequest request;
    request.operation = QStringLiteral("getStats");
    request.path = QStringLiteral("/stats?branch_id=") + uri(branchId);
    // The stats are decoded from the "stats" key of the reply.
    auto reading = read<ClinicStats>(std::move(request), decodeWith(&ClinicStats::fromJson, QStringLiteral("stats")));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<QList<PatientPtr>>> ApiService::getPatients(const QString &search)
{
    // Runs the full patients read and keeps only the patient list. The index, marks and body are
    // dropped.
    auto readTask = readPatients(search);
    auto read = co_await std::move(readTask);
    // The read's status is passed on both when it fails and when it succeeds.
    if (!read)
        co_return ReadResult<QList<PatientPtr>>::failed(read.error, read.status);
    co_return ReadResult<QList<PatientPtr>>::ok(std::move(read->patients), read.status);
}

namespace {

// The envelope test of the byte readers: a JSON object saying "success" with its list.
template <class T>
ReadResult<ReplyReaders::Entries<T>> entriesOf(ReplyReaders::Reply<T> read)
{
    using R = ReadResult<ReplyReaders::Entries<T>>;
    // Malformed replies throw, while a well-formed refusal returns a failed result. A non-object
    // throws the reader's error, or a fixed text when that is empty.
    if (!read.isObject)
        throw ApiError(read.error.isEmpty() ? QStringLiteral("The reply is not a JSON object.") : read.error);
    // A JSON object whose success flag is false becomes the ApiText::refused failure, whatever
    // error text the reader gave.
    if (!read.success)
        return R::failed(ApiText::refused);
    // A success reply with no list is malformed, so it throws with the reader's error.
    if (!read.list)
        throw ApiError(read.error);
    return R::ok(std::move(*read.list));
}

using PatientsRead = ApiService::PatientsRead;
using QueueEntries = ReplyReaders::Entries<AppointmentPtr>;
using OrderEntries = ReplyReaders::Entries<PrescriptionPtr>;

ApiService::ReadRequest patientsRequest(const QString &search)
{
    ApiService::ReadRequest request;
    request.operation = QStringLiteral("getPatients");
    request.path = QStringLiteral("/patients?search=") + uri(search);
    // The refresh asks for all patients every time; a search is asked once.
    request.keepsBody = search.isEmpty();
    return request;
}

ReadResult<PatientsRead> decodePatientsWith(const ApiReply &reply, const ReplyReaders::ReadMemo<PatientPtr> &memo)
{
    using R = ReadResult<PatientsRead>;
    auto read = entriesOf(ReplyReaders::patients(readerBytes(reply), memo));
    if (!read)
        return R::failed(read.error);
    // Fields are filled in declaration order: records, an empty index, marks and body. The index
    // stays empty until the next line fills it.
    PatientsRead out{std::move(read->records), {}, std::move(read->marks), std::move(read->body)};
    // The index is rebuilt from out.patients after the move, since the records now live there and
    // not in read.
    out.index.rebuild(out.patients);
    return R::ok(std::move(out));
}

ReadResult<PatientsRead> decodePatients(const ApiReply &reply)
{
    // A plain read uses an empty memo.
    return decodePatientsWith(reply, {});
}

ApiService::ReadRequest queueRequest(const QString &branchId)
{
    ApiService::ReadRequest request;
    request.operation = QStringLiteral("getQueue");
    request.path = QStringLiteral("/queue?branch_id=") + uri(branchId);
    // Queue and orders reads always keep their body, whatever their arguments.
    request.keepsBody = true;
    return request;
}

ReadResult<QueueEntries> decodeQueueWith(const ApiReply &reply, const ReplyReaders::ReadMemo<AppointmentPtr> &memo)
{
    // The queue reply goes through the common envelope test with no extra logging.
    return entriesOf(ReplyReaders::queue(readerBytes(reply), memo));
}

ReadResult<QueueEntries> decodeQueue(const ApiReply &reply)
{
    return decodeQueueWith(reply, {});
}

ApiService::ReadRequest ordersRequest(const QString &branchId)
{
    // Logs the branch each time the request is built, so getOrders and refreshOrders both log it.
    qCDebug(lcApi).noquote() << "ApiService.getOrders: Requesting for branchId: " + branchId;
    ApiService::ReadRequest request;
    request.operation = QStringLiteral("getOrders");
    request.path = QStringLiteral("/orders?branch_id=") + uri(branchId);
    request.keepsBody = true;
    // Errors are logged together with the noTrace placeholder line.
    request.onError = [](const QString &error) {
        qCDebug(lcApi).noquote() << "ApiService.getOrders Exception caught: " + error;
        qCDebug(lcApi).noquote() << "ApiService.getOrders Stacktrace: " + noTrace;
    };
    // Every reply's status is logged. A status other than 200 adds a second line.
    request.onReply = [](const ApiReply &reply) {
        qCDebug(lcApi).noquote() << "ApiService.getOrders: Response status: " + QString::number(reply.status);
        if (reply.status != 200)
            qCDebug(lcApi).noquote() << "ApiService.getOrders response status code is not 200: "
                    + QString::number(reply.status);
    };
    return request;
}

// The body line is written by the worker, before it decodes, so the lines keep their order.
ReadResult<OrderEntries> decodeOrdersWith(const ApiReply &reply, const ReplyReaders::ReadMemo<PrescriptionPtr> &memo)
{
    using R = ReadResult<OrderEntries>;
    // Logs the raw body before decoding, so the body line appears ahead of the parse outcome.
    qCDebug(lcApi).noquote() << "ApiService.getOrders: Raw response body: " + replyForLog(reply);
    ReplyReaders::Reply<PrescriptionPtr> read = ReplyReaders::orders(readerBytes(reply), memo);
    // A refusal is caught here, before entriesOf, so the server's status text is logged first. The
    // result is then the same ApiText::refused failure.
    if (read.isObject && !read.success) {
        qCDebug(lcApi).noquote() << "ApiService.getOrders status is not success: " + read.status;
        return R::failed(ApiText::refused);
    }
    // A non-object throws this fixed message instead of the reader's error. From here on entriesOf
    // only has to check the list.
    if (!read.isObject)
        throw ApiError(QStringLiteral("The orders reply is not a JSON object."));
    return entriesOf(std::move(read));
}

ReadResult<OrderEntries> decodeOrders(const ApiReply &reply)
{
    return decodeOrdersWith(reply, {});
}

void logParsedOrders(const ReadResult<OrderEntries> &decoded)
{
    // Only a successful decode is logged, with its record count.
    if (decoded)
        qCDebug(lcApi).noquote() << "ApiService.getOrders: Parsed " + QString::number(decoded->records.size())
                + " orders successfully";
}

// `decode`, unless the body has the bytes `known` fingerprints: then it is kept to be decoded
// later, should the caller need it after all.
template <class T>
std::function<ReadResult<ApiService::RefreshRead<T>>(const ApiReply &)>
unlessKnown(quint64 known, std::function<ReadResult<T>(const ApiReply &)> decode)
{
    // known and decode are captured by value, so the returned function outlives this call.
    return [known, decode](const ApiReply &reply) {
        using R = ReadResult<ApiService::RefreshRead<T>>;
        ApiService::RefreshRead<T> out;
        // A body the transport held (a 304's) was fingerprinted when it came.
        out.hash = reply.bodyHash && reply.rawIsUtf8 ? reply.bodyHash : ReplyReaders::bodyHash(readerBytes(reply));
        // A known of 0 never matches, so the reply is always decoded. For example, known 0 decodes
        // every time, while a known equal to the body hash marks it unchanged.
        if (known && out.hash == known) {
            out.unchanged = true;
            // When unchanged, value stays empty. The closure holds a copy of the reply and decode,
            // so decoding can run later.
            out.decode = [decode, reply] { return decode(reply); };
            return R::ok(std::move(out));
        }
        // On a changed body the decode runs now. A failure keeps its status, and a success stores
        // the value beside the new hash.
        ReadResult<T> read = decode(reply);
        if (!read)
            return R::failed(read.error, read.status);
        out.value = std::move(read.value);
        return R::ok(std::move(out));
    };
}

} // namespace

QCoro::Task<ReadResult<ApiService::PatientsRead>> ApiService::readPatients(const QString &search)
{
    // A patients read decodes with an empty memo and builds the index.
    auto reading = readLarge<PatientsRead>(patientsRequest(search), &decodePatients);
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<QueueEntries>> ApiService::getQueue(const QString &branchId)
{
    auto reading = readLarge<QueueEntries>(queueRequest(branchId), &decodeQueue);
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<OrderEntries>> ApiService::getOrders(const QString &branchId)
{
    // The orders read runs first and its count is logged after, so onReply's lines come before the
    // "Parsed" line.
    auto reading = readLarge<OrderEntries>(ordersRequest(branchId), &decodeOrders);
    ReadResult<OrderEntries> decoded = co_await std::move(reading);
    logParsedOrders(decoded);
    co_return decoded;
}

QCoro::Task<ReadResult<ApiService::RefreshRead<PatientsRead>>>
ApiService::refreshPatients(quint64 known, ReplyReaders::ReadMemo<PatientPtr> memo)
{
    // The empty search asks for all patients.
    std::function<ReadResult<PatientsRead>(const ApiReply &)> decode = [memo](const ApiReply &reply) {
        return decodePatientsWith(reply, memo);
    };
    // A refresh always uses the empty search, so the body is kept.
    auto reading = readLarge<RefreshRead<PatientsRead>>(patientsRequest(QString()), unlessKnown(known, std::move(decode)));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<ApiService::RefreshRead<QueueEntries>>>
ApiService::refreshQueue(const QString &branchId, quint64 known, ReplyReaders::ReadMemo<AppointmentPtr> memo)
{
    std::function<ReadResult<QueueEntries>(const ApiReply &)> decode = [memo](const ApiReply &reply) {
        return decodeQueueWith(reply, memo);
    };
    auto reading = readLarge<RefreshRead<QueueEntries>>(queueRequest(branchId), unlessKnown(known, std::move(decode)));
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<ApiService::RefreshRead<OrderEntries>>>
ApiService::refreshOrders(const QString &branchId, quint64 known, ReplyReaders::ReadMemo<PrescriptionPtr> memo)
{
    std::function<ReadResult<OrderEntries>(const ApiReply &)> decode = [memo](const ApiReply &reply) {
        return decodeOrdersWith(reply, memo);
    };
    auto reading = readLarge<RefreshRead<OrderEntries>>(ordersRequest(branchId), unlessKnown(known, std::move(decode)));
    ReadResult<RefreshRead<OrderEntries>> read = co_await std::move(reading);
    // Unchanged replies carry no value, so the parsed count is logged only when the orders were
    // actually decoded now.
    if (read && read->value)
        logParsedOrders(ReadResult<OrderEntries>::ok(*read->value));
    co_return read;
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
    // is_emergency is sent as 1 or 0 rather than a JSON bool. The branch id goes through
    // Format::jsonId.
    request.body = {{QStringLiteral("name"), name},
                    {QStringLiteral("mobile"), mobile},
                    {QStringLiteral("age"), age},
                    {QStringLiteral("gender"), gender},
                    {QStringLiteral("address"), address},
                    {QStringLiteral("is_emergency"), isEmergency ? 1 : 0},
                    {QStringLiteral("branch_id"), Format::jsonId(branchId)}};
    // The UHID is trimmed and left out when blank. For example, "  " is dropped and " U12 " is
    // sent as "U12".
    if (uhid && !uhid->trimmed().isEmpty())
        request.body.append({QStringLiteral("uhid"), uhid->trimmed()});
    // register_only is sent only when it is true, as the number 1.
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
    // Booking is a JSON write with a 15-second limit. It logs through its own handlers instead of
    // calling standardLines.
    request.isJson = true;
    request.body = {{QStringLiteral("patient_id"), Format::jsonId(patientId)},
                    {QStringLiteral("branch_id"), Format::jsonId(branchId)},
                    {QStringLiteral("is_emergency"), isEmergency ? 1 : 0}};
    // The doctor is sent only when present and non-empty.
    if (doctorId && !doctorId->isEmpty())
        request.body.append({QStringLiteral("doctor_id"), Format::jsonId(*doctorId)});
    request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
    // A missing doctor is logged as "null", while an empty string is logged as empty.
    qCDebug(lcApi).noquote() << "ApiService.bookAppointment: Booking for patient=" + patientId + " branch=" + branchId
            + " emergency=" + flagText(isEmergency) + " doctorId=" + doctorId.value_or(QStringLiteral("null"));
    // Logs each reply's status and body, and adds a FAILED line when isAcceptedStatus rejects it.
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
    // An empty doctorId leaves doctor_id out of the body.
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
    WriteRequest request;
    request.operation = QStringLiteral("saveConsultation");
    request.limit = 10s;
    request.path = QStringLiteral("/consultation/save");
    request.isJson = true;
    // ConsultationSave::body builds the whole body. This write sets no madeUp reply and no
    // standard lines, and allows 10 seconds.
    request.body = ConsultationSave::body(appointmentId, notes, advice, medicines, caseRecord, totalAmount);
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
    // Amounts are sent as JSON doubles and the days as an integer. The prescription id goes
    // through Format::jsonId.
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
    // The due amount is a double, and patient and branch ids go through Format::jsonId.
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
