#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <QCoroTask>
#include <QCoroSignal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

Q_DECLARE_LOGGING_CATEGORY(lcApi)

// A raw reply.
struct ApiReply {
    int status = 0;                  // HTTP status; 0 when no reply
    QHash<QString, QString> headers; // names lower-cased; several Set-Cookie joined by "\n"
    QByteArray rawBody;
    QString body;                    // decoded by the content-type charset (JSON without charset: UTF-8)
    quint64 session = 0;             // ApiService::currentSession() when the request was sent
};
using ApiBody = QList<std::pair<QString, QJsonValue>>; // an ordered text-keyed body map

// What the request steps throw when no reply came (network or TLS failure, bad URL) and what
// the JSON readers throw; the guard catches it.
class ApiError : public std::runtime_error
{
public:
    explicit ApiError(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

private:
    QString text;
};

// Shared between a guard and the body it runs: whether the guard has already answered.
struct ApiGuardState {
    bool answered = false;
};
using ApiGuardHandle = std::shared_ptr<const ApiGuardState>;

namespace ApiDetail {
// Emitted once when a guarded body ends.
class GuardSignal : public QObject
{
    Q_OBJECT
signals:
    void done();
};
}

class CredentialStore;
class ApiService
{
public:
    static inline const QString cookieKey = QStringLiteral("session_cookie");
    static inline const QString tokenKey = QStringLiteral("auth_token");

    static QString baseUrl();                      // setting: HALVENOR_API_BASE_URL, else a built-in default
    static void setBaseUrl(const QString &url);
    static void setCaFile(const QString &pemPath); // also read from HALVENOR_CA_FILE
    static QString caFile();
    static std::optional<QString> cookie();
    static void setCookie(const std::optional<QString> &value); // mirrors to the store, not waiting
    static std::optional<QString> token();
    static void setToken(const std::optional<QString> &value);
    static void clearSession(); // both null + later replies of older requests cannot set a cookie
    static void setCredentialStore(CredentialStore *store); // tests; nullptr: the keychain store
    static CredentialStore *credentialStore();
    static void setTimeScale(double factor); // tests shorten every operation time-out
    static double timeScale();
    static std::chrono::milliseconds scaled(std::chrono::milliseconds limit);
    static QNetworkAccessManager *network(); // the one manager (no cookie jar, TLS via the CA setting)

    // The request steps. They throw ApiError when no reply came; any HTTP status is answered.
    static QCoro::Task<ApiReply> get(const QString &pathAndQuery);
    static QCoro::Task<ApiReply> post(const QString &path, const ApiBody &body, bool isJson = false);
    static QCoro::Task<ApiReply> put(const QString &path, const ApiBody &body, bool isJson = false);
    static QCoro::Task<ApiReply> httpDelete(const QString &path);
    static void applyHeaders(QNetworkRequest &request); // Accept, Cookie, Authorization
    static void updateCookie(const ApiReply &reply, quint64 sessionAtSend); // the cookie rule
    static quint64 currentSession(); // changes on clearSession() and on a null credential

    // For requests built by hand (the multipart upload): base URL + path, TLS settings, no cookie
    // jar, no redirects followed; no headers. Throws ApiError on a URL that does not parse.
    static QNetworkRequest makeRequest(const QString &pathAndQuery, bool isWrite);
    // Reads a finished reply into the record (throws ApiError when no HTTP status came).
    static ApiReply readReply(QNetworkReply *reply, quint64 sessionAtSend);

    // The token rule of the sign-in: a "success" reply with a non-null "token" sets the token;
    // a token that is not text throws ApiError. A reply to a request sent before the last
    // clearing of the credentials changes nothing.
    static void applyLoginToken(const QJsonObject &reply, quint64 sessionAtSend);

    // The guard: runs body, answers failure on any exception or when `limit` (scaled by the time
    // scale) passes first; the body keeps running after a time-out (its cookie rule and log lines
    // still apply). A body that touches caller-owned data after its await should check
    // currentGuard()->answered, taken before its first co_await.
    template <typename T>
    static QCoro::Task<T> guarded(const QString &operation, std::chrono::milliseconds limit, T failure,
                                  std::type_identity_t<std::function<QCoro::Task<T>()>> body);
    // The same, with the failure value made from the error's text (a time-out has one too).
    template <typename T>
    static QCoro::Task<T> guardedWith(const QString &operation, std::chrono::milliseconds limit,
                                      std::type_identity_t<std::function<T(const QString &error)>> onFailure,
                                      std::type_identity_t<std::function<QCoro::Task<T>()>> body);
    // Inside a guarded body, before its first co_await: the state shared with its guard.
    static ApiGuardHandle currentGuard();

    static std::optional<QJsonObject> jsonObject(const ApiReply &reply); // body as a JSON object, else nullopt
    // The body as any JSON value (a top-level scalar too); throws ApiError with the parser's text.
    static QJsonValue jsonValue(const ApiReply &reply);
    static QString redactForLog(const QString &bodyText); // password/token/cookie/qr values hidden
    static QString redactForLog(const ApiBody &body, bool isJson); // a request body as logged

    // ---- operations (added by the operations helper below this line) ----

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
    static QCoro::Task<ApiReply> send(QString verb, QString path, ApiBody body, bool hasBody, bool isJson);
    static void saveCookieToPrefs(std::optional<QString> value);
    static void saveTokenToPrefs(std::optional<QString> value);
};

template <typename T>
struct ApiService::GuardRun {
    std::shared_ptr<ApiGuardState> state = std::make_shared<ApiGuardState>();
    std::unique_ptr<ApiDetail::GuardSignal> signal = std::make_unique<ApiDetail::GuardSignal>();
    bool finished = false;
    std::optional<T> result;
    QString error;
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
        run->error = e.message();
    } catch (const std::exception &e) {
        run->error = QString::fromUtf8(e.what());
    } catch (...) {
        run->error = QStringLiteral("Unknown error");
    }
    run->finished = true;
    emit run->signal->done();
}

template <typename T>
QCoro::Task<T> ApiService::guardedWith(const QString &operation, std::chrono::milliseconds limit,
                                       std::type_identity_t<std::function<T(const QString &error)>> onFailure,
                                       std::type_identity_t<std::function<QCoro::Task<T>()>> body)
{
    Q_UNUSED(operation)
    auto run = std::make_shared<GuardRun<T>>();
    runGuardBody<T>(run, std::move(body)); // starts at once and runs to its end on its own
    if (!run->finished)
        co_await qCoro(run->signal.get(), &ApiDetail::GuardSignal::done, scaled(limit));
    run->state->answered = true;
    if (run->finished && run->result)
        co_return std::move(*run->result);
    const QString error = run->finished ? run->error : timeoutText(limit);
    std::optional<T> answer;
    try {
        if (onFailure)
            answer.emplace(onFailure(error));
    } catch (...) {
    }
    if (!answer)
        answer.emplace();
    co_return std::move(*answer);
}

template <typename T>
QCoro::Task<T> ApiService::guarded(const QString &operation, std::chrono::milliseconds limit, T failure,
                                   std::type_identity_t<std::function<QCoro::Task<T>()>> body)
{
    co_return co_await guardedWith<T>(
        operation, limit, [failure](const QString &) { return failure; }, std::move(body));
}
