#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "models/PatientIndex.h"
#include "models/ReplyReaders.h"
#include "services/ReadResult.h"
#include "services/WriteResult.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The records the operations answer (models/).
struct Appointment;
struct AdminReport;
struct Branch;
struct BranchRecord;
struct ClinicStats;
struct ClosingReport;
struct CourierDashboardResponse;
struct DailyClosing;
struct CuredPatient;
struct DoctorReport;
struct HistoryVisit;
struct Patient;
struct PatientAttachment;
struct PrescribedMedicine;
struct PharmacyReport;
struct Prescription;
struct PrescriptionDetails;
struct ShippingSlip;
struct StaffUser;
struct Symptom;
struct WhatsAppStatus;
using AppointmentPtr = std::shared_ptr<Appointment>;
using BranchPtr = std::shared_ptr<Branch>;
using PatientPtr = std::shared_ptr<Patient>;
using PatientAttachmentPtr = std::shared_ptr<PatientAttachment>;
using PrescriptionPtr = std::shared_ptr<Prescription>;

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslError;

Q_DECLARE_LOGGING_CATEGORY(lcApi)

// A raw reply.
struct ApiReply {
    int status = 0;                  // HTTP status; 0 when no reply
    QHash<QString, QString> headers; // names lower-cased; several Set-Cookie joined by "\n"
    QByteArray rawBody;              // with spare room past its end for the byte readers
    QString body;                    // decoded by the content-type charset (JSON without charset: UTF-8)
    quint64 session = 0;             // ApiService::currentSession() when the request was sent
    bool rawIsUtf8 = false;          // rawBody is the text's UTF-8 (its charset, or JSON's default)
    bool bodyLeftOut = false;        // `body` was not decoded (ApiService::getRaw): use text()
    // The connection failed after the status line came: the body may be incomplete.
    bool cutShort = false;
    // The server said 304 to an If-None-Match: rawBody and the headers are those of the reply
    // held for the address, with what the 304 said anew (getRaw).
    bool notModified = false;
    quint64 bodyHash = 0; // ReplyReaders::bodyHash(rawBody), where the transport made it already

    QString text() const;            // the decoded body
    QByteArray utf8() const;         // the body as UTF-8 bytes, without a copy where it already is
};
using ApiBody = QList<std::pair<QString, QJsonValue>>; // an ordered text-keyed body map

// What the request steps throw when no reply came (network or TLS failure, bad URL) and what
// the JSON readers throw; the guard catches it. The message is the technical reason, for the
// log; users see ApiFailure::plainText().
class ApiError : public std::runtime_error
{
public:
    // NotSent: the request never went out whole (no connection, a TLS failure, a bad address), so
    // the server cannot have acted on it. NoReply: it went out and no reply came (the
    // connection dropped, the limit passed): the server may have acted on it.
    enum class Kind { NoReply, Unreadable, NotSent };
    explicit ApiError(const QString &message, Kind kind = Kind::Unreadable, const QString &forUser = {})
        : std::runtime_error(message.toStdString()), text(message), errorKind(kind), userWords(forUser)
    {
    }
    QString message() const { return text; }
    Kind kind() const { return errorKind; }
    // Plain words for the user when the failure has its own (a refused certificate), else empty.
    QString userText() const { return userWords; }

private:
    QString text;
    Kind errorKind;
    QString userWords;
};

// Why a guarded operation gave up: the technical reason (for the log) and whether any reply
// came at all.
struct ApiFailure {
    QString reason;
    ApiError::Kind kind = ApiError::Kind::Unreadable;
    QString userText; // ApiError::userText()
    bool noReply() const { return kind == ApiError::Kind::NoReply || kind == ApiError::Kind::NotSent; }
    bool neverSent() const { return kind == ApiError::Kind::NotSent; }
    bool untrusted() const { return !userText.isEmpty(); }
    // What a clinic user is told: the failure's own words (a refused certificate), else
    // ApiText::cannotReach or ApiText::notUnderstood.
    QString plainText() const;
};

// Shared between a guard and the body it runs: whether the guard has already answered.
struct ApiGuardState {
    bool answered = false;
};
using ApiGuardHandle = std::shared_ptr<const ApiGuardState>;

class QTimer;
namespace ApiDetail {
// Resumes its coroutine directly when the reply finishes; aborting a reply therefore ends the
// wait at once, even while the application object is going away.
struct ReplyFinished {
    QNetworkReply *reply;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};

// A request body the network layer can read only once. When a connection closes before its
// reply, Qt sends the request again on a new connection if it can rewind the body: for a write,
// a second copy that the server takes as a second write. This body cannot be rewound, so the
// resend fails instead (ContentReSendError) and the write is answered as not confirmed.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);
    // Reads through `source` (open for reading, random access), which becomes its child.
    explicit OneShotBody(QIODevice *source, QObject *parent = nullptr);
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool atEnd() const override;
    bool seek(qint64 pos) override; // only to where it stands
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes;
    QIODevice *source = nullptr;
    qint64 offset = 0;
};

// Wakes a waiting guard when its body ends or its limit passes, whichever comes first. The guard
// is resumed directly and once (a queued wake-up could arrive after the other one).
class GuardWake
{
public:
    explicit GuardWake(std::chrono::milliseconds limit);
    ~GuardWake();
    GuardWake(const GuardWake &) = delete;
    GuardWake &operator=(const GuardWake &) = delete;

    void finish(); // the body has ended
    bool finished() const { return done; }

    struct Awaiter {
        GuardWake *wake;
        bool await_ready() const noexcept { return wake->done; }
        void await_suspend(std::coroutine_handle<> handle) { wake->suspend(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    void suspend(std::coroutine_handle<> handle);
    void timedOut();
    void wake();
    std::chrono::milliseconds limit;
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<QTimer> timer;
    std::coroutine_handle<> waiter;
    bool done = false;
};
}

class CredentialStore;
struct SessionCredentials;
class ApiService
{
public:
    // The credential store's entry of the session's cookie and token (SessionCredentials).
    static inline const QString credentialsKey = QStringLiteral("session_credentials");
    // Where earlier versions stored the two apart; a restore moves them into credentialsKey.
    static inline const QString cookieKey = QStringLiteral("session_cookie");
    static inline const QString tokenKey = QStringLiteral("auth_token");
    // The preferences key an installed app reads its server address from when
    // HALVENOR_API_BASE_URL is not set; a first launch keeps it.
    static inline const QString baseUrlPreferenceKey = QStringLiteral("server_base_url");
    // The PEM file of the CA that signed the server's certificate, beside it (HALVENOR_CA_FILE wins).
    static inline const QString caFilePreferenceKey = QStringLiteral("ca_file");

    static QString baseUrl();                      // setting: HALVENOR_API_BASE_URL, else a built-in default
    static void setBaseUrl(const QString &url);
    static void setCaFile(const QString &pemPath); // also read from HALVENOR_CA_FILE
    static QString caFile();
    // The plain words of the last refused server certificate, until a reply comes again.
    static QString certificateProblem();
    // The words a refused certificate is reported in; host is the server's name.
    static QString untrustedText(const QList<QSslError> &errors, const QString &host);
    static std::optional<QString> cookie();
    static void setCookie(const std::optional<QString> &value); // mirrors to the store, not waiting
    static std::optional<QString> token();
    static void setToken(const std::optional<QString> &value);
    static void setCredentials(const SessionCredentials &pair); // both at once, one store write
    static void clearSession(); // both null + later replies of older requests cannot set a cookie
    static void setCredentialStore(CredentialStore *store); // tests; nullptr: the keychain store
    static CredentialStore *credentialStore();
    static CredentialStore *credentialStoreOverride(); // the one set for tests, else nullptr
    static void setTimeScale(double factor); // tests shorten every operation time-out
    static double timeScale();
    static std::chrono::milliseconds scaled(std::chrono::milliseconds limit);
    static QNetworkAccessManager *network(); // the one manager (no cookie jar, TLS via the CA setting)

    // The request steps. They throw ApiError when no reply came; any HTTP status is answered.
    static QCoro::Task<ApiReply> get(const QString &pathAndQuery);
    // The same, for large replies read from their bytes: a UTF-8 body is not decoded to text. It
    // is received off the UI thread into a buffer kept for the address (services/LargeReads);
    // with `keep`, a reply with an ETag is held, and the next read asks with If-None-Match.
    static QCoro::Task<ApiReply> getRaw(const QString &pathAndQuery, bool keep = false);
    static QCoro::Task<ApiReply> post(const QString &path, const ApiBody &body, bool isJson = false);
    static QCoro::Task<ApiReply> put(const QString &path, const ApiBody &body, bool isJson = false);
    static QCoro::Task<ApiReply> httpDelete(const QString &path);
    static void applyHeaders(QNetworkRequest &request); // Accept, Cookie, Authorization
    static void updateCookie(const ApiReply &reply, quint64 sessionAtSend); // the cookie rule
    static quint64 currentSession(); // changes on clearSession() and on a null credential

    // For requests built by hand (the multipart upload): base URL + path, TLS settings, no cookie
    // jar, no redirects followed; no headers. Throws ApiError on a URL that does not parse.
    static QNetworkRequest makeRequest(const QString &pathAndQuery, bool isWrite);
    // Reads a finished reply into the record (throws ApiError when no HTTP status came: NotSent
    // when it failed before the request could go out, else NoReply). Call noteWhenSent first.
    // `drained`: the body, taken from the reply as it came (the reply holds none any more).
    static ApiReply readReply(QNetworkReply *reply, quint64 sessionAtSend, bool decodeText = true,
                              QByteArray *drained = nullptr);
    // The record of a reply from its parts (readReply without the network): headers joined,
    // the body decoded by its charset unless decodeText is false and it is UTF-8.
    static ApiReply makeReply(int status, const QList<std::pair<QByteArray, QByteArray>> &rawHeaders,
                              QByteArray rawBody, bool decodeText = true);
    // The name and value pair the cookie rule holds from a reply; none without a Set-Cookie.
    static std::optional<QString> cookiePair(const ApiReply &reply);
    // Marks the reply once Qt has handed its whole request to the connection.
    static void noteWhenSent(QNetworkReply *reply);
    static bool wasSent(const QNetworkReply *reply);
    // Writes `line` + the redacted body when lcApi's debug is on; a large body is redacted and
    // written on a worker thread.
    static void logReplyBody(const QString &line, const ApiReply &reply);

    // The token rule of the sign-in: a "success" reply with a non-null "token" sets the token;
    // a token that is not text throws ApiError. A reply to a request sent before the last
    // clearing of the credentials changes nothing.
    static void applyLoginToken(const QJsonObject &reply, quint64 sessionAtSend);
    // The sign-in reply's cookie rule and token rule at once: what it sets is held, and stored
    // as one write, so no kill between two writes leaves a cookie without its token. The
    // request steps leave the sign-in's cookie to it. A token that is not text throws ApiError
    // (after the cookie is held).
    static void applyLoginReply(const ApiReply &reply, const std::optional<QJsonObject> &object);

    // The guard: runs body, answers failure on any exception or when `limit` (scaled by the time
    // scale) passes first; the body keeps running after a time-out (its cookie rule and log lines
    // still apply). A body that touches caller-owned data after its await should check
    // currentGuard()->answered, taken before its first co_await.
    template <typename T>
    static QCoro::Task<T> guarded(const QString &operation, std::chrono::milliseconds limit, T failure,
                                  std::type_identity_t<std::function<QCoro::Task<T>()>> body);
    // The same, with the failure value made from the error's text (a time-out has one too).
    template <typename T>
    static QCoro::Task<T> guardedFailure(const QString &operation, std::chrono::milliseconds limit,
                                         std::type_identity_t<std::function<T(const ApiFailure &)>> onFailure,
                                         std::type_identity_t<std::function<QCoro::Task<T>()>> body);
    template <typename T>
    static QCoro::Task<T> guardedWith(const QString &operation, std::chrono::milliseconds limit,
                                      std::type_identity_t<std::function<T(const QString &error)>> onFailure,
                                      std::type_identity_t<std::function<QCoro::Task<T>()>> body);
    // One write to the server, guarded, judged and logged by write() below.
    struct WriteRequest {
        QString operation;                     // "dispenseOrder"; names the standard log lines
        std::chrono::milliseconds limit{4000}; // scaled by the time scale
        QString verb = QStringLiteral("POST"); // "POST", "PUT" or "DELETE" (which sends no body)
        QString path;
        ApiBody body;
        bool isJson = false;
        // The answer of an accepted reply that carries no JSON object (an empty body, a text):
        // without one such a reply is accepted with an empty map, unless `needsObject`.
        std::optional<QJsonObject> madeUp;
        bool needsObject = false;
        // Log lines: written when set. standardLines() gives "ApiService.<op>: body=",
        // "ApiService.<op>: status=N body=" and "ApiService.<op> error: ".
        std::function<void()> onSend;
        std::function<void(const ApiReply &)> onReply;
        std::function<void(const QString &reason)> onError;
        WriteRequest &standardLines();
        WriteRequest &errorInLine(); // "Error in <op>: " on an error, no other line
    };
    // Never throws; goes out once, whatever the connection does. Not accepted: no reply, the
    // time-out, a status other than 200 and 201, an HTML page, a JSON object saying "status"
    // "error", or no JSON object where one is needed. Of these, a write that never left is
    // NotSent; one that left and got no readable answer (the time-out, a dropped connection, a
    // reply cut short, an unreadable 200 or 201, a gateway's 502 or 504) is Unconfirmed.
    static QCoro::Task<WriteResult> write(WriteRequest request);
    // How a reply to a write is judged (write() without the transport).
    static WriteResult judgeWrite(const ApiReply &reply, const WriteRequest &request);
    // A page from a proxy, portal or gateway: a text/html content type, or a body whose first
    // non-blank character is "<".
    static bool isHtmlPage(const ApiReply &reply);
    // The reply body as a log line shows it: redacted, and an HTML page only named.
    static QString bodyForLog(const ApiReply &reply);
    // One read of a JSON object, guarded, judged and logged by read() below.
    struct ReadRequest {
        QString operation;                     // "listBranches"; names the error line
        std::chrono::milliseconds limit{4000}; // scaled by the time scale
        QString path;                          // with its query
        // A read sent as a POST ("POST": its body, JSON or a form) rather than a GET.
        QString verb = QStringLiteral("GET");
        ApiBody body;
        bool isJson = true;
        // true: the reply must say "status" "success"; false: it must only not say "error".
        bool needsSuccess = true;
        // readLarge(): the address's reply may be held and asked for again with If-None-Match.
        bool keepsBody = false;
        std::function<void(const QString &reason)> onError; // no reply, time-out, unreadable
        std::function<void(const ApiReply &)> onReply;       // every reply, before it is judged
        ReadRequest &errorInLine();                         // "Error in <op>: "
        // The answer of a read that got no readable reply; onError hears the reason.
        template <class T>
        ReadResult<T> failure(const ApiFailure &failure) const
        {
            if (onError)
                onError(failure.reason);
            return ReadResult<T>::failed(failure.plainText());
        }
    };
    // Never throws. A value only for status 200, a JSON object that passes the status test and
    // a decode that does not throw (a wrong shape throws ApiError or JsonRead::Error). Otherwise
    // the failure in plain words: the server's "message", ApiText::refused, ::cannotReach or
    // ::notUnderstood.
    template <class T>
    static QCoro::Task<ReadResult<T>> read(ReadRequest request, std::function<T(const QJsonObject &reply)> decode);
    // read() for a large reply (a GET of `path`): its bytes are left undecoded (getRaw) and
    // `decode` reads them on a worker thread. A status other than 200 is refused as read()
    // refuses it; `decode` answers the value, a refusal (ReadResult::failed), or throws when the
    // body does not read (ApiText::notUnderstood). Defined in services/ApiServiceOperations.h.
    template <class T>
    static QCoro::Task<ReadResult<T>> readLarge(ReadRequest request, std::function<ReadResult<T>(const ApiReply &reply)> decode);
    // read()'s verdict on a reply without its decode: the object, or the failure text.
    static std::pair<std::optional<QJsonObject>, QString> judgeRead(const ApiReply &reply, bool needsSuccess);

    // Inside a guarded body, before its first co_await: the state shared with its guard.
    static ApiGuardHandle currentGuard();

    static std::optional<QJsonObject> jsonObject(const ApiReply &reply); // body as a JSON object, else nullopt
    // The body as any JSON value (a top-level scalar too); throws ApiError with the parser's text.
    static QJsonValue jsonValue(const ApiReply &reply);
    static QString redactForLog(const QString &bodyText); // password/token/cookie/qr values hidden
    static QString redactForLog(const ApiBody &body, bool isJson); // a request body as logged

    // ---- operations (added by the operations helper below this line) ----

    // Sign-in and session. login answers the decoded reply (also an error envelope), nullopt
    // when the body is JSON but no object, and {"status": "error", "message": why} on any error.
    static QCoro::Task<std::optional<QJsonObject>> login(const QString &email, const QString &password);
    static QCoro::Task<bool> verifySession();
    // verifySession's verdict with its reason: Refused only when the server said so (HTTP 401
    // or 403, or an accepted JSON reply whose "status" is not "success"); ServerError for a
    // 5xx reply, envelope or not; Unreachable for no reply, a time-out or any other reply (a
    // gateway page, another 4xx).
    // Untrusted: the server's certificate was refused (certificateProblem() says why).
    enum class SessionCheck { Valid, Refused, ServerError, Unreachable, Untrusted };
    static QCoro::Task<SessionCheck> checkSession();

    // The refresh reads. getQueue and getOrders answer each entry with its patient as the entry
    // carried it, and which of its keys it carried (PatientKeys): merging them into the held
    // patients is the caller's. getStats answers the "stats" figures, which must be there.
    static QCoro::Task<ReadResult<QList<BranchPtr>>> getBranches();
    static QCoro::Task<ReadResult<ClinicStats>> getStats(const QString &branchId);
    static QCoro::Task<ReadResult<QList<PatientPtr>>> getPatients(const QString &search);
    static QCoro::Task<ReadResult<ReplyReaders::Entries<AppointmentPtr>>> getQueue(const QString &branchId);
    static QCoro::Task<ReadResult<ReplyReaders::Entries<PrescriptionPtr>>> getOrders(const QString &branchId);
    // getPatients with the list's index built on the worker too.
    struct PatientsRead {
        QList<PatientPtr> patients;
        PatientIndex index;
        std::vector<ReplyReaders::EntryMark> marks; // with a fingerprinting read (ReadMemo)
        QByteArray body;
    };
    static QCoro::Task<ReadResult<PatientsRead>> readPatients(const QString &search);
    // A refresh's read of a large list that may find the bytes it had last time: `hash`
    // fingerprints the body (ReplyReaders::bodyHash); when it is `known`, nothing is decoded
    // (`unchanged`), and `decode` reads the body after all if the caller needs it (any thread).
    // The entries are fingerprinted as `memo` says, and those it holds are not read again.
    template <class T>
    struct RefreshRead {
        std::optional<T> value; // none when unchanged
        quint64 hash = 0;
        bool unchanged = false;
        std::function<ReadResult<T>()> decode;
    };
    static QCoro::Task<ReadResult<RefreshRead<PatientsRead>>> refreshPatients(quint64 known,
                                                                              ReplyReaders::ReadMemo<PatientPtr> memo = {});
    static QCoro::Task<ReadResult<RefreshRead<ReplyReaders::Entries<AppointmentPtr>>>>
    refreshQueue(const QString &branchId, quint64 known, ReplyReaders::ReadMemo<AppointmentPtr> memo = {});
    static QCoro::Task<ReadResult<RefreshRead<ReplyReaders::Entries<PrescriptionPtr>>>>
    refreshOrders(const QString &branchId, quint64 known, ReplyReaders::ReadMemo<PrescriptionPtr> memo = {});
    static QCoro::Task<ReadResult<QList<StaffUser>>> listUsers();

    // Front-desk and consultation writes. Every write answers a WriteResult: its reply is the
    // decoded reply (an error envelope included), or a made-up success map when the server
    // accepted the request with an empty or plain-text body; an HTML page is a failure.
    static QCoro::Task<WriteResult> registerPatient(const QString &name, const QString &mobile, int age,
                                                                   const QString &gender, const QString &address,
                                                                   bool isEmergency, const QString &branchId,
                                                                   const std::optional<QString> &uhid = std::nullopt,
                                                                   bool registerOnly = false);
    static QCoro::Task<WriteResult> bookAppointment(const QString &patientId, const QString &branchId,
                                                                   bool isEmergency,
                                                                   const std::optional<QString> &doctorId = std::nullopt);
    static QCoro::Task<WriteResult> approveAppointment(const QString &appointmentId,
                                                                      const QString &doctorId);
    // caseRecord: the OPD case-record map in its own key order, sent after the fixed keys.
    static QCoro::Task<WriteResult> saveConsultation(const QString &appointmentId, const QString &notes,
                                              const QString &advice, const QList<PrescribedMedicine> &medicines,
                                              const ApiBody &caseRecord, double totalAmount);
    static QCoro::Task<WriteResult> dispenseOrder(const QString &prescriptionId,
                                                                 const QString &paymentMode, double amountPaid,
                                                                 double amountCharged, int daysDispensed);
    static QCoro::Task<WriteResult> collectDue(const QString &patientId, const QString &paymentMode,
                                                              const QString &branchId, double amount);

    // Patient history, attachments and diagnosis. The history is asked for by a POST and, when
    // that brings no history, by a GET; the second one's failure is the answer.
    static QCoro::Task<ReadResult<QList<HistoryVisit>>> getPatientHistory(const QString &patientId);
    static QCoro::Task<ReadResult<QList<PatientAttachmentPtr>>> getPatientAttachments(const QString &patientId);
    // The bytes of the request sent so far and its whole size, as they go out.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;
    // Accepted with a reply that says "status" "success" and carries the stored "attachment"
    // (read with PatientAttachment::fromJson); the file that cannot be read is a failure too.
    // Unconfirmed after a time-out or a dropped connection, as for any write, and when the
    // accepted reply does not say what it stored.
    static QCoro::Task<WriteResult> uploadPatientAttachment(const QString &patientId, const QString &filePath,
                                                            const QString &title,
                                                            const std::optional<QString> &visitId = std::nullopt,
                                                            UploadProgress progress = {});
    static QCoro::Task<ReadResult<QList<Symptom>>> listSymptoms();
    static QCoro::Task<ReadResult<QList<CuredPatient>>> getCuredPatients(const std::optional<QString> &search = std::nullopt,
                                                                         const std::optional<QString> &symptomId = std::nullopt);

    // Daily closing: the day (its "summary" must be there) and the admin's list of reports.
    static QCoro::Task<ReadResult<DailyClosing>> getDailyClosing(const QString &branchId, const QString &date);
    static QCoro::Task<ReadResult<QList<ClosingReport>>> listDailyClosings(const std::optional<QString> &branchId,
                                                                           const std::optional<QString> &date);
    static QCoro::Task<WriteResult> submitDailyClosing(const QString &branchId, const QString &date,
                                                const QString &closerId);
    static QCoro::Task<WriteResult> approveDailyClosing(const QString &closingId, const QString &approverId,
                                                 const QString &adminNotes);
    static QCoro::Task<WriteResult> resetDailyClosing(const QString &closingId);

    // Reports. The doctor's is a failure when its "status" is "error"; the admin's unless its
    // "status" is "success". A reply that does not read whole is a failure.
    static QCoro::Task<ReadResult<DoctorReport>> getDoctorReport(const QString &doctorId, const QString &branchId,
                                                                 const QString &fromDate, const QString &toDate);
    // branchId nullopt, "All" or "All Branches": every branch.
    static QCoro::Task<ReadResult<AdminReport>> getAdminReport(const std::optional<QString> &branchId,
                                                               const QString &fromDate, const QString &toDate);
    static QCoro::Task<ReadResult<PharmacyReport>> getPharmacyReport(const QString &branchId,
                                                                     const QString &fromDate, const QString &toDate);

    // Courier desk. An empty filter text is no filter.
    struct CourierQuery {
        QString status;
        QString paymentStatus;
        QString date;
        QString search;
        int page = 1;
    };
    static QCoro::Task<ReadResult<CourierDashboardResponse>> getCourierDashboard(const CourierQuery &query);
    static QCoro::Task<ReadResult<CourierDashboardResponse>> getCourierDashboard(); // page 1, no filter
    static QCoro::Task<ReadResult<ShippingSlip>> getShippingSlip(const QString &prescriptionId);
    static QCoro::Task<ReadResult<PrescriptionDetails>> getPrescriptionDetails(const QString &prescriptionId);
    // The reply must be a JSON object (its "status" is the caller's to test); empty texts are
    // not sent.
    static QCoro::Task<WriteResult> updateCourierStatus(
        const QString &prescriptionId, const QString &courierNotes, const QString &courierPartner,
        const QString &dispatchStatus, const QString &paymentMode, const QString &paymentStatus,
        const QString &trackingNumber);

    // Admin masters. A list entry that is no object makes the list unreadable.
    static QCoro::Task<ReadResult<QList<BranchRecord>>> listBranches();
    static QCoro::Task<WriteResult> storeBranch(const QString &name, const QString &address, const QString &status);
    static QCoro::Task<WriteResult> updateBranch(const QString &id, const QString &name, const QString &address,
                                          const QString &status);
    static QCoro::Task<WriteResult> deleteBranch(const QString &id);
    static QCoro::Task<WriteResult> storeUser(const QString &name, const QString &email, const QString &mobile,
                                       const QString &password, const QString &role, const QList<qint64> &branches,
                                       const QString &status);
    // password nullopt or empty: the password stays as it is.
    static QCoro::Task<WriteResult> updateUser(const QString &id, const QString &name, const QString &email,
                                        const QString &mobile, const QString &role, const QList<qint64> &branches,
                                        const QString &status,
                                        const std::optional<QString> &password = std::nullopt);
    static QCoro::Task<WriteResult> deleteUser(const QString &id);
    static QCoro::Task<WriteResult> storeSymptom(const QString &name);
    static QCoro::Task<WriteResult> updateSymptom(const QString &id, const QString &name);
    static QCoro::Task<WriteResult> deleteSymptom(const QString &id);

    // The clinic's WhatsApp sender sessions; a reply whose "status" is "error", or whose accounts
    // are of another shape, is a failure.
    static QCoro::Task<ReadResult<WhatsAppStatus>> getWhatsAppStatus();
    static QCoro::Task<WriteResult> sendWhatsAppMessage(const QString &phone, const QString &message,
                                                                       const std::optional<QString> &client = std::nullopt);
    static QCoro::Task<WriteResult> logoutWhatsAppSession(const QString &client);
    static QCoro::Task<WriteResult> restartWhatsAppSession(const QString &client);

private:
    template <typename T>
    struct GuardRun;
    template <typename T>
    static QCoro::Task<> runGuardBody(std::shared_ptr<GuardRun<T>> run, std::function<QCoro::Task<T>()> body);
    // Makes a guard's state current while its body starts (nested guards stack).
    struct GuardScope {
        explicit GuardScope(std::shared_ptr<ApiGuardState> state);
        ~GuardScope();
        GuardScope(const GuardScope &) = delete;
        GuardScope &operator=(const GuardScope &) = delete;
    };
    static QString timeoutText(std::chrono::milliseconds limit);
    static void applyHeaders(QNetworkRequest &request, bool jsonBody);
    // On the UI thread after each request: a refused certificate is held (certificateProblem())
    // and warned of once; any reply (nullptr) clears it.
    static void noteCertificate(const ApiError *refused);
    static QCoro::Task<ApiReply> send(QString verb, QString path, ApiBody body, bool hasBody, bool isJson,
                                      bool decodeText = true, bool keep = false);
    // Mirrors the held cookie and token, as one entry, into the store; not waiting.
    static void saveCredentials(const QString &step, const QString &changed);
};

template <typename T>
struct ApiService::GuardRun {
    std::shared_ptr<ApiGuardState> state = std::make_shared<ApiGuardState>();
    explicit GuardRun(std::chrono::milliseconds limit) : wake(limit) {}
    ApiDetail::GuardWake wake;
    std::optional<T> result;
    ApiFailure failure;
};

template <typename T>
QCoro::Task<> ApiService::runGuardBody(std::shared_ptr<GuardRun<T>> run, std::function<QCoro::Task<T>()> body)
{
    // `body` lives in this frame, so a lambda's captures outlive its coroutine even after a time-out.
    try {
        std::optional<QCoro::Task<T>> task;
        {
            GuardScope scope(run->state);
            task.emplace(body());
        }
        run->result.emplace(co_await std::move(*task));
    } catch (const ApiError &e) {
        run->failure = ApiFailure{e.message(), e.kind(), e.userText()};
    } catch (const std::exception &e) {
        run->failure = ApiFailure{QString::fromUtf8(e.what())};
    } catch (...) {
        run->failure = ApiFailure{QStringLiteral("Unknown error")};
    }
    run->wake.finish();
}

template <typename T>
QCoro::Task<T> ApiService::guardedFailure(const QString &operation, std::chrono::milliseconds limit,
                                          std::type_identity_t<std::function<T(const ApiFailure &)>> onFailure,
                                          std::type_identity_t<std::function<QCoro::Task<T>()>> body)
{
    Q_UNUSED(operation)
    auto run = std::make_shared<GuardRun<T>>(scaled(limit));
    runGuardBody<T>(run, std::move(body)); // starts at once and runs to its end on its own
    co_await run->wake.wait();
    run->state->answered = true;
    const bool finished = run->wake.finished();
    if (finished && run->result)
        co_return std::move(*run->result);
    const ApiFailure failure = finished ? run->failure : ApiFailure{timeoutText(limit), ApiError::Kind::NoReply};
    std::optional<T> answer;
    try {
        if (onFailure)
            answer.emplace(onFailure(failure));
    } catch (...) {
    }
    if (!answer)
        answer.emplace();
    co_return std::move(*answer);
}

template <typename T>
QCoro::Task<T> ApiService::guardedWith(const QString &operation, std::chrono::milliseconds limit,
                                       std::type_identity_t<std::function<T(const QString &error)>> onFailure,
                                       std::type_identity_t<std::function<QCoro::Task<T>()>> body)
{
    auto guard = guardedFailure<T>(
        operation, limit,
        [onFailure = std::move(onFailure)](const ApiFailure &failure) -> T {
            if (onFailure)
                return onFailure(failure.reason);
            return T{};
        },
        std::move(body));
    co_return co_await std::move(guard);
}

template <typename T>
QCoro::Task<T> ApiService::guarded(const QString &operation, std::chrono::milliseconds limit, T failure,
                                   std::type_identity_t<std::function<QCoro::Task<T>()>> body)
{
    co_return co_await guardedWith<T>(
        operation, limit, [failure](const QString &) { return failure; }, std::move(body));
}

template <class T>
QCoro::Task<ReadResult<T>> ApiService::read(ReadRequest request, std::function<T(const QJsonObject &reply)> decode)
{
    auto shared = std::make_shared<const ReadRequest>(std::move(request));
    auto onFailure = [shared](const ApiFailure &failure) { return shared->template failure<T>(failure); };
    auto body = [shared, decode = std::move(decode)]() -> QCoro::Task<ReadResult<T>> {
        auto request = shared->verb == QLatin1String("POST") ? post(shared->path, shared->body, shared->isJson)
                                                             : get(shared->path);
        const ApiReply reply = co_await std::move(request);
        if (shared->onReply)
            shared->onReply(reply);
        auto [object, refusal] = judgeRead(reply, shared->needsSuccess);
        if (!object)
            co_return ReadResult<T>::failed(refusal, reply.status);
        co_return ReadResult<T>::ok(decode(*object), reply.status); // a throw is the guard's
    };
    auto guard = guardedFailure<ReadResult<T>>(shared->operation, shared->limit, onFailure, std::move(body));
    co_return co_await std::move(guard);
}

