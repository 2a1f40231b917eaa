/*
 * Holds the process-wide HTTP client state and sends every API request. A single State, reached
 * through state(), keeps the base URL, the CA certificates, the cookie and token with a session
 * counter, the network manager and a stack of guards. send() builds the request (makeRequest,
 * applyHeaders), encodes a JSON or form body and logs it redacted. It then hands raw GETs to
 * LargeReads or sends through the manager, awaits the finish and turns the reply into an ApiReply.
 * Clearing a credential raises the session counter, so replies to older requests cannot bring
 * credentials back. Credential changes are mirrored to a store without waiting.
 */
#include "ApiService.h"

#include "CredentialStore.h"
#include "LargeReads.h"
#include "LogCategory.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QUtf8StringView>
#include <QtConcurrent/QtConcurrentRun>

#include <cctype>
#include <tuple>
#include <cmath>
#include <cstring>

HALVENOR_LOG_CATEGORY(lcApi, "halvenor.services.api")

namespace {

// A deployment sets the real host through HALVENOR_API_BASE_URL; this one never resolves.
const QString defaultBaseUrl = QStringLiteral("https://api.sorvane-hub.example/api/app");
// This text replaces secrets in logs, both as a JSON string and bare in form text.
const QString hidden = QStringLiteral("***");

// Keeps nothing, so only the client's own "Cookie" header ever goes out.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Handing out no cookies and refusing every stored one keeps Qt from keeping Set-Cookie
    // values. updateCookie and applyHeaders manage the session cookie instead.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
};

struct State {
    // Unset optionals fall back to environment variables at the time they are read.
    std::optional<QString> baseUrl;
    std::optional<QString> caFile;
    QList<QSslCertificate> caCertificates;
    // This marks the CA file as read, whether or not the read succeeded, so a bad path is warned
    // about once until setCaFile resets it.
    bool caLoaded = false;
    std::optional<QString> cookie;
    std::optional<QString> token;
    // The session starts at 1 and only grows. Each clearing of a credential raises it.
    quint64 session = 1;
    // store is an override set from outside. keychain is made on first use when there is no
    // override.
    CredentialStore *store = nullptr;
    CredentialStore *keychain = nullptr;
    double scale = 1.0;
    QNetworkAccessManager *manager = nullptr;
    bool postRoutineAdded = false;
    // The guards form a stack: GuardScope pushes on construction and pops the last on destruction,
    // and currentGuard reads the top.
    QList<std::shared_ptr<ApiGuardState>> guards;
    QString certificateProblem; // the last refusal's words, until a reply comes again
    // This keeps one refusal from being logged again for every request it refuses.
    QString lastCertificateWarning;
};

State &state()
{
    // A function-local static, built on first use.
    static State s;
    return s;
}

void loadCaFile()
{
    State &s = state();
    if (s.caLoaded)
        return;
    s.caLoaded = true;
    s.caCertificates.clear();
    // An explicit setting wins over HALVENOR_CA_FILE even when it is an empty path, which then
    // loads nothing.
    const QString path = s.caFile ? *s.caFile : qEnvironmentVariable("HALVENOR_CA_FILE");
    if (path.isEmpty())
        return;
    // Every PEM certificate in the file is read. An unreadable file gives an empty list and a
    // warning, and requests then use the default trust only.
    s.caCertificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (s.caCertificates.isEmpty())
        qCWarning(lcApi).noquote() << "ApiService: No CA certificate could be read from " + path;
}

// Before the application object goes, every request still running is aborted so the
// coroutines awaiting them end instead of waiting on a deleted reply.
void shutDownNetwork()
{
    // Large reads are shut down first. The manager is then taken out of State, so a later
    // network() call would make a new one.
    ApiDetail::LargeReads::shutDown();
    State &s = state();
    QNetworkAccessManager *manager = s.manager;
    s.manager = nullptr;
    // Resetting the flag lets a new manager register the routine again.
    s.postRoutineAdded = false;
    if (!manager)
        return;
    const auto replies = manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        // Each reply is checked again through a QPointer before its abort, since earlier aborts
        // run code in between.
        QPointer<QNetworkReply> alive(reply);
        if (alive && alive->isRunning())
            alive->abort();
    }
    // Deleting the manager also deletes its remaining child replies.
    delete manager;
}


bool isLoginPath(const QString &path)
{
    // Only the part before any query counts: "/login?x=1" is a sign-in, "/login/extra" is not.
    return path.section(QLatin1Char('?'), 0, 0) == QLatin1String("/login");
}

bool isSecretKey(const QString &key)
{
    // The key is lowercased and stripped to letters and digits first. So "Access-Token",
    // "access_token" and "accessToken" all become "accesstoken", which is hidden for ending in
    // "token". A key starting or ending in "qr", such as "qrData", is also hidden.
    QString k;
    for (QChar c : key.toLower())
        if (c.isLetterOrNumber())
            k.append(c);
    return k.contains(QLatin1String("password")) || k.contains(QLatin1String("passwd"))
        || k.contains(QLatin1String("cookie")) || k.contains(QLatin1String("secret"))
        || k.contains(QLatin1String("authorization")) || k.endsWith(QLatin1String("token"))
        || k.startsWith(QLatin1String("qr")) || k.endsWith(QLatin1String("qr"))
        || k.contains(QLatin1String("qrcode"));
}

QJsonValue redactValue(const QJsonValue &value)
{
    // This walks objects and arrays to any depth. A secret key's whole value is replaced, whatever
    // its type, and other values are kept.
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(hidden) : redactValue(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(redactValue(v));
        return out;
    }
    return value;
}

// A JSON value as compact text, a top-level scalar too.
QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // An undefined value is written as null.
    if (value.isUndefined())
        return "null";
    // A scalar is written as a one-element array and its brackets are cut: 5 becomes "[5]", then
    // "5".
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The body in its own key order (QJsonObject would sort it).
QByteArray encodeJsonBody(const ApiBody &body, bool redact)
{
    // ApiBody is walked in its own order, so the keys go out as the caller listed them. With
    // redact, secret keys show "***" and nested values are redacted.
    QByteArray out("{");
    bool first = true;
    for (const auto &[key, value] : body) {
        if (!first)
            out += ',';
        first = false;
        out += jsonText(QJsonValue(key)) + ':';
        out += redact ? (isSecretKey(key) ? jsonText(QJsonValue(hidden)) : jsonText(redactValue(value)))
                      : jsonText(value);
    }
    return out + '}';
}

QString formValue(const QJsonValue &value)
{
    // Numbers take their JSON text (2.5 stays "2.5"). Null and undefined become empty, and objects
    // and arrays become compact JSON.
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::fromLatin1(jsonText(value));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    default:
        return QString::fromUtf8(jsonText(value));
    }
}

// Every key and value is percent-encoded as a URI component, so "+", "&" and "=" survive.
QByteArray encodeFormBody(const ApiBody &body)
{
    QByteArray out;
    for (const auto &[key, value] : body) {
        if (!out.isEmpty())
            out += '&';
        // Example: key "a b" with value "x&y" gives "a%20b=x%26y".
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(formValue(value));
    }
    return out;
}

QString headersForLog(const QNetworkRequest &request)
{
    QStringList parts;
    for (const QByteArray &name : request.rawHeaderList()) {
        // Cookie and Authorization headers, in any letter case, show as "***". Other headers show
        // as sent.
        const bool secret = name.compare("cookie", Qt::CaseInsensitive) == 0
            || name.compare("authorization", Qt::CaseInsensitive) == 0;
        parts << QString::fromLatin1(name) + QStringLiteral(": ")
                + (secret ? hidden : QString::fromLatin1(request.rawHeader(name)));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString mimeType(const QString &contentType)
{
    // Example: "Application/JSON; charset=utf-8" gives "application/json".
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool isJsonType(const QString &mime)
{
    // Suffixes such as application/problem+json also count as JSON.
    return mime == QLatin1String("application/json") || mime == QLatin1String("text/json")
        || mime.endsWith(QLatin1String("+json"));
}

bool looksLikeJson(const QByteArray &raw)
{
    // Only the first non-blank character is looked at. The text is not parsed here.
    const QByteArray t = raw.trimmed();
    return t.startsWith('{') || t.startsWith('[');
}

// How a body's bytes become text: UTF-8, Latin-1, or a named other charset.
struct Charset {
    enum Kind { Utf8, Latin1, Named } kind = Utf8;
    QString name;
};

// An explicit charset wins. UTF-8 names map to UTF-8; Latin-1 names and us-ascii map to Latin-1;
// any other name Qt can decode is kept; an unknown name falls back to UTF-8. With no charset, JSON
// types are UTF-8, and the rest are Latin-1 unless the body starts like JSON and is valid UTF-8.
Charset charsetOf(const QByteArray &raw, const QString &contentType)
{
    // This captures the value up to a quote, semicolon or blank, so charset="UTF-8" and
    // charset=utf-8 both give utf-8 after lowering.
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetRe.match(contentType);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
            return {Charset::Utf8, {}};
        if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1")
            || name == QLatin1String("us-ascii"))
            return {Charset::Latin1, {}};
        if (QStringDecoder(name.toLatin1().constData()).isValid())
            return {Charset::Named, name};
        return {Charset::Utf8, {}};
    }
    if (isJsonType(mimeType(contentType)))
        return {Charset::Utf8, {}};
    // JSON sent under another type without a charset is still UTF-8.
    if (looksLikeJson(raw) && QUtf8StringView(raw).isValidUtf8())
        return {Charset::Utf8, {}};
    return {Charset::Latin1, {}};
}

QString decodeBody(const QByteArray &raw, const Charset &charset)
{
    switch (charset.kind) {
    case Charset::Utf8: return QString::fromUtf8(raw);
    case Charset::Latin1: return QString::fromLatin1(raw);
    case Charset::Named: {
        // The decoder is built on each call from the name that charsetOf already found valid.
        QStringDecoder decoder(charset.name.toLatin1().constData());
        return decoder.decode(raw);
    }
    }
    return QString::fromUtf8(raw);
}

// Reads the whole reply into one buffer with spare room past the end, so the byte readers
// use it in place instead of copying it.
QByteArray readPadded(QNetworkReply *reply)
{
    const qint64 available = reply->bytesAvailable();
    // The buffer is the reported size plus ReplyReaders::padding bytes, left uninitialised.
    QByteArray out(qsizetype(available) + ReplyReaders::padding, Qt::Uninitialized);
    const qint64 read = reply->read(out.data(), available);
    // The buffer is cut back to what was read, leaving the padding as spare room past the end. A
    // failed read (-1) leaves it empty.
    out.resize(qsizetype(qMax<qint64>(0, read)));
    // Anything the reply still holds (a size it did not report) follows.
    if (reply->bytesAvailable() > 0)
        out += reply->readAll();
    return out;
}

// Bodies above this size are redacted for the log on a worker thread.
constexpr qsizetype largeBody = 16 * 1024;

// Mirrors the pair into the store; started without waiting, failures only logged.
QCoro::Task<> storeCredentials(QString step, QString changed, SessionCredentials pair)
{
    // The arguments are taken by value, since nobody awaits this coroutine and it outlives its
    // caller's values. An empty pair removes the key and any other pair is saved as text. Errors
    // and exceptions only reach the debug log.
    try {
        CredentialStore *store = ApiService::credentialStore();
        CredentialStore::Result result;
        if (pair.isEmpty()) {
            qCDebug(lcApi).noquote() << "ApiService." + step + ": Removing " + ApiService::credentialsKey;
            result = co_await store->remove(ApiService::credentialsKey);
        } else {
            qCDebug(lcApi).noquote() << "ApiService." + step + ": Saving " + ApiService::credentialsKey;
            result = co_await store->save(ApiService::credentialsKey, pair.toText());
        }
        if (!result.ok)
            qCDebug(lcApi).noquote() << "ApiService: Error saving " + changed + ": " + result.error;
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "ApiService: Error saving " + changed + ": " + QString::fromUtf8(e.what());
    }
}

} // namespace

// ---- settings ----

QString ApiService::baseUrl()
{
    const State &s = state();
    // A set value wins, then the environment variable, then the default.
    QString url = s.baseUrl ? *s.baseUrl : qEnvironmentVariable("HALVENOR_API_BASE_URL").trimmed();
    if (url.isEmpty())
        url = defaultBaseUrl;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void ApiService::setBaseUrl(const QString &url)
{
    // A blank URL clears the setting and returns to the environment or the default.
    const QString trimmed = url.trimmed();
    state().baseUrl = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void ApiService::setCaFile(const QString &pemPath)
{
    State &s = state();
    // Setting a path, even an empty one, overrides HALVENOR_CA_FILE. The certificates are reloaded
    // at once, and the logged warning is forgotten so a new refusal gets logged.
    s.caFile = pemPath;
    s.caLoaded = false;
    s.lastCertificateWarning.clear();
    loadCaFile();
    // Connections made under the old trust must not be reused.
    if (s.manager) {
        s.manager->clearConnectionCache();
        s.manager->clearAccessCache();
    }
    // Large reads keep connections of their own, and those are dropped too.
    ApiDetail::LargeReads::dropConnections();
}

QString ApiService::caFile()
{
    const State &s = state();
    // This reports the setting or the environment variable without loading anything.
    return s.caFile ? *s.caFile : qEnvironmentVariable("HALVENOR_CA_FILE");
}

QString ApiService::certificateProblem() { return state().certificateProblem; }

// Each SSL error maps to a reason and an action, each kept once in first-seen order. Reasons are
// joined with ", and ", actions with spaces. Example: a self-signed, expired certificate gives the
// unknown-authority reason, then ", and it has expired.", followed by the CA advice and the
// renewal advice. With no errors, a general reason and the CA advice are used.
QString ApiService::untrustedText(const QList<QSslError> &errors, const QString &host)
{
    const QString setCa = QStringLiteral("Set the clinic's CA certificate (\"ca_file\" in the preferences file, "
                                         "or HALVENOR_CA_FILE) and try again.");
    QStringList reasons;
    QStringList actions;
    const auto add = [&](const QString &reason, const QString &action) {
        if (!reasons.contains(reason))
            reasons.append(reason);
        if (!actions.contains(action))
            actions.append(action);
    };
    for (const QSslError &error : errors) {
        switch (error.error()) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
        case QSslError::InvalidCaCertificate:
            add(QStringLiteral("it was issued by an authority this computer does not know"), setCa);
            break;
        case QSslError::HostNameMismatch:
            add(QStringLiteral("it was issued for another host name than ") + host,
                QStringLiteral("Check the server address, or have the server's certificate made for this name."));
            break;
        case QSslError::CertificateExpired:
            add(QStringLiteral("it has expired"), QStringLiteral("The server's certificate must be renewed."));
            break;
        case QSslError::CertificateNotYetValid:
            add(QStringLiteral("it is not valid yet"), QStringLiteral("Check this computer's date and time."));
            break;
        case QSslError::CertificateRevoked:
            add(QStringLiteral("it was revoked"), QStringLiteral("The server's certificate must be replaced."));
            break;
        default:
            add(QStringLiteral("it was refused (") + error.errorString() + QLatin1Char(')'), setCa);
            break;
        }
    }
    if (reasons.isEmpty())
        add(QStringLiteral("the secure connection could not be set up"), setCa);
    return QStringLiteral("The server's certificate is not trusted: ") + reasons.join(QStringLiteral(", and "))
        + QStringLiteral(". ") + actions.join(QLatin1Char(' '));
}

std::optional<QString> ApiService::cookie() { return state().cookie; }

// Clearing the cookie starts a new session, so replies to earlier requests cannot restore it.
// Setting a cookie keeps the session. Either way both credentials are saved again.
void ApiService::setCookie(const std::optional<QString> &value)
{
    State &s = state();
    s.cookie = value;
    if (!value)
        ++s.session;
    saveCredentials(QStringLiteral("_saveCookieToPrefs"), QStringLiteral("cookie"));
}

std::optional<QString> ApiService::token() { return state().token; }

// This follows the same rule as setCookie: only a cleared token starts a new session.
void ApiService::setToken(const std::optional<QString> &value)
{
    State &s = state();
    s.token = value;
    if (!value)
        ++s.session;
    saveCredentials(QStringLiteral("_saveTokenToPrefs"), QStringLiteral("token"));
}

void ApiService::setCredentials(const SessionCredentials &pair)
{
    State &s = state();
    s.cookie = pair.cookie;
    s.token = pair.token;
    // A pair that lacks either part counts as a clearing and starts a new session.
    if (!pair.cookie || !pair.token)
        ++s.session;
    saveCredentials(QStringLiteral("_saveCredentials"), QStringLiteral("credentials"));
}

void ApiService::clearSession()
{
    // The session rises here, and again in setCredentials with the empty pair; only the change
    // matters.
    ++state().session;
    setCredentials({});
    // Large reads held for the old session are forgotten.
    ApiDetail::LargeReads::forgetHeld();
}

quint64 ApiService::currentSession() { return state().session; }

void ApiService::saveCredentials(const QString &step, const QString &changed)
{
    const State &s = state();
    // This is not awaited. The store write runs on with the current pair built here while the
    // caller goes on.
    storeCredentials(step, changed, SessionCredentials{s.cookie, s.token});
}

void ApiService::setCredentialStore(CredentialStore *store) { state().store = store; }

CredentialStore *ApiService::credentialStoreOverride() { return state().store; }

// An override set through setCredentialStore wins. Otherwise one keychain store is made on first
// use and kept.
CredentialStore *ApiService::credentialStore()
{
    State &s = state();
    if (s.store)
        return s.store;
    if (!s.keychain)
        s.keychain = new KeychainCredentialStore(); // lives for the process
    return s.keychain;
}

void ApiService::setTimeScale(double factor)
{
    // Non-finite, zero or negative factors reset to 1.
    state().scale = (std::isfinite(factor) && factor > 0) ? factor : 1.0;
}

double ApiService::timeScale() { return state().scale; }

std::chrono::milliseconds ApiService::scaled(std::chrono::milliseconds limit)
{
    // Example: 30000 ms at scale 0.5 gives 15000 ms. A result that rounds to 0 becomes 1 ms, so a
    // limit never vanishes.
    const double ms = std::round(double(limit.count()) * state().scale);
    return std::chrono::milliseconds(qMax<qint64>(1, qint64(ms)));
}

QNetworkAccessManager *ApiService::network()
{
    State &s = state();
    if (!s.manager) {
        // The manager is made on first use, with the jar that keeps nothing and manual redirects
        // as its default. makeRequest sets each request's own redirect policy.
        s.manager = new QNetworkAccessManager();
        s.manager->setCookieJar(new NoCookieJar(s.manager));
        s.manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // The shutdown routine is registered once, and only while an application object exists.
        // That object's destruction is when qAddPostRoutine routines run.
        if (!s.postRoutineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(shutDownNetwork);
            s.postRoutineAdded = true;
        }
    }
    return s.manager;
}

// ---- the request steps ----

QNetworkRequest ApiService::makeRequest(const QString &pathAndQuery, bool isWrite)
{
    const QUrl url(baseUrl() + pathAndQuery, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A URL without a host, or with a scheme other than http or https, is refused as NotSent,
    // since nothing has gone out.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw ApiError(QStringLiteral("The server address is not a valid URL."), ApiError::Kind::NotSent);
    QNetworkRequest request(url);
    // Writes are answered as they come (a 3xx is no accepted write); reads follow redirects only
    // within the same origin, so the credentials never go to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         isWrite ? QNetworkRequest::ManualRedirectPolicy
                                 : QNetworkRequest::SameOriginRedirectPolicy);
    // The jar is neither read nor written for this request. applyHeaders sets the Cookie header.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A write goes over HTTP/1.1, where the network layer rewinds a body only to send it again
    // (which its one-shot body refuses).
    if (isWrite)
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    loadCaFile();
    const State &s = state();
    // The clinic CA certificates are added to the default trust, not put in its place.
    if (!s.caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(s.caCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

void ApiService::applyHeaders(QNetworkRequest &request) { applyHeaders(request, false); }

void ApiService::applyHeaders(QNetworkRequest &request, bool jsonBody)
{
    const State &s = state();
    // Every request asks for JSON. Content-Type is set here only for JSON bodies; form bodies get
    // theirs in send.
    request.setRawHeader("Accept", "application/json");
    if (jsonBody)
        request.setRawHeader("Content-Type", "application/json");
    if (s.cookie)
        request.setRawHeader("Cookie", s.cookie->toLatin1());
    // Example: token "abc" goes out as "Authorization: Bearer abc". Both credentials are sent as
    // Latin-1 bytes.
    if (s.token)
        request.setRawHeader("Authorization", "Bearer " + s.token->toLatin1());
}

namespace {
// These dynamic properties carry what the reply's signals said through to readReply after the
// reply finishes.
const char sentProperty[] = "halvenorRequestSent";
const char tlsWordsProperty[] = "halvenorTlsWords";
const char tlsReasonProperty[] = "halvenorTlsReason";

// A failure of the connection or the protocol, as opposed to an HTTP status Qt reports as an error.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Codes between NoError and ContentAccessDenied are Qt's connection and proxy errors.
    // ProtocolFailure is added from the protocol range.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

// Failures that come before a request can be written: no connection was made, or its TLS
// handshake failed (the request goes out only after it).
bool failsBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}
} // namespace

void ApiService::noteWhenSent(QNetworkReply *reply)
{
    // Delivered in order with the reply's other signals, so a finished reply knows it.
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply] { reply->setProperty(sentProperty, true); });
    // The certificate's faults come before the handshake fails; the reply's error says only that.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        // The technical text of every error is gathered for the log. The user text comes from
        // untrustedText.
        QStringList technical;
        for (const QSslError &e : errors)
            technical.append(e.errorString());
        // The user's words and the technical reasons are kept apart. The first becomes the error's
        // user text, the second goes into its message.
        reply->setProperty(tlsWordsProperty, untrustedText(errors, reply->url().host()));
        reply->setProperty(tlsReasonProperty, technical.join(QStringLiteral("; ")));
    });
}

bool ApiService::wasSent(const QNetworkReply *reply)
{
    return reply->property(sentProperty).toBool();
}

ApiReply ApiService::readReply(QNetworkReply *reply, quint64 sessionAtSend, bool decodeText, QByteArray *drained)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status and a failed handshake mean the request never went out.
    if (!status.isValid() && reply->error() == QNetworkReply::SslHandshakeFailedError) {
        // A refused certificate is no lost connection: its reason goes to the log and the user.
        // (Read on the large reads' thread too: the held state is the caller's to change.)
        QString words = reply->property(tlsWordsProperty).toString();
        if (words.isEmpty())
            words = untrustedText({}, reply->url().host());
        QString technical = reply->property(tlsReasonProperty).toString();
        if (technical.isEmpty())
            technical = reply->errorString();
        throw ApiError("The certificate of " + reply->url().host() + " was refused (" + technical + ").",
                       ApiError::Kind::NotSent, words);
    }
    if (!status.isValid())
        // Anything else may have come after the request went out (Qt does not say requestSent
        // for every request, a DELETE without a body among them): not known to be unsent.
        throw ApiError(reply->errorString(), !wasSent(reply) && failsBeforeSending(reply->error())
                                                 ? ApiError::Kind::NotSent
                                                 : ApiError::Kind::NoReply);
    // A body the caller already drained is used instead of reading the reply again.
    QByteArray body = drained ? std::move(*drained) : readPadded(reply);
    ApiReply out = makeReply(status.toInt(), reply->rawHeaderPairs(), std::move(body), decodeText);
    // A reply with a status but a transport error was cut short, and its body may be partial.
    out.cutShort = isTransportError(reply->error());
    // The send-time session travels with the reply, so applyLoginReply can ignore it after a
    // sign-out.
    out.session = sessionAtSend;
    return out;
}

ApiReply ApiService::makeReply(int status, const QList<std::pair<QByteArray, QByteArray>> &rawHeaders,
                               QByteArray rawBody, bool decodeText)
{
    ApiReply out;
    out.status = status;
    // Header names are lowercased. Repeated headers are joined with ", ", but Set-Cookie values
    // are joined with a newline, since a cookie can hold commas, as an Expires date does.
    for (const auto &[rawName, rawValue] : rawHeaders) {
        const QString name = QString::fromLatin1(rawName).toLower();
        const QString value = QString::fromLatin1(rawValue);
        auto it = out.headers.find(name);
        if (it == out.headers.end())
            out.headers.insert(name, value);
        else
            *it += (name == QLatin1String("set-cookie") ? QStringLiteral("\n") : QStringLiteral(", ")) + value;
    }
    out.rawBody = std::move(rawBody);
    const Charset charset = charsetOf(out.rawBody, out.headers.value(QStringLiteral("content-type")));
    out.rawIsUtf8 = charset.kind == Charset::Utf8;
    // The body is decoded when text is asked for, or when it is not UTF-8. Otherwise only the raw
    // bytes are kept and bodyLeftOut is set, and text() and utf8() work from the raw bytes.
    if (decodeText || !out.rawIsUtf8)
        out.body = decodeBody(out.rawBody, charset);
    else
        out.bodyLeftOut = true;
    return out;
}

QString ApiReply::text() const
{
    // A body left out is decoded on each call. No decoded copy is kept.
    return bodyLeftOut ? QString::fromUtf8(rawBody) : body;
}

QByteArray ApiReply::utf8() const
{
    // Invalid sequences read as replacement characters, as the decoded text has them.
    if ((bodyLeftOut || (rawIsUtf8 && !rawBody.isEmpty())) && QUtf8StringView(rawBody).isValidUtf8())
        return rawBody;
    return bodyLeftOut ? QString::fromUtf8(rawBody).toUtf8() : body.toUtf8();
}

void ApiService::logReplyBody(const QString &line, const ApiReply &reply)
{
    // Nothing is built when debug logging is off.
    if (!lcApi().isDebugEnabled())
        return;
    // Small bodies are logged at once on the calling thread. Larger ones go to a worker with the
    // reply captured by value, so the worker does not rely on the caller's reply staying alive.
    if (reply.rawBody.size() <= largeBody) {
        qCDebug(lcApi).noquote() << line + bodyForLog(reply);
        return;
    }
    // Parsing and redacting a large body costs more than reading it: never on the UI thread.
    (void)QtConcurrent::run([line, reply] { qCDebug(lcApi).noquote() << line + bodyForLog(reply); });
}

void ApiService::updateCookie(const ApiReply &reply, quint64 sessionAtSend)
{
    // A reply to a request sent before the credentials were cleared cannot bring one back.
    if (sessionAtSend != currentSession())
        return;
    // This follows the same session rule as updateCookie's check above: a missing or blank
    // Set-Cookie leaves the held cookie unchanged.
    const std::optional<QString> pair = cookiePair(reply);
    if (!pair)
        return;
    setCookie(*pair);
    qCDebug(lcApi).noquote() << "ApiService: Updated session cookie";
}

std::optional<QString> ApiService::cookiePair(const ApiReply &reply)
{
    const auto it = reply.headers.constFind(QStringLiteral("set-cookie"));
    if (it == reply.headers.constEnd())
        return std::nullopt;
    // Several cookies arrive joined by "\n"; the first one's name and value pair is held.
    const QString pair = it->section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
    // Example: "a=1; Path=/\nb=2" gives "a=1". A header whose first cookie is blank gives nothing.
    if (pair.isEmpty())
        return std::nullopt;
    return pair;
}

void ApiService::noteCertificate(const ApiError *refused)
{
    State &s = state();
    // Null means a reply came, so the problem and the last warning are cleared.
    if (!refused) {
        s.certificateProblem.clear();
        s.lastCertificateWarning.clear();
        return;
    }
    // An error without user text leaves the note and the warning as they were.
    if (refused->userText().isEmpty())
        return;
    s.certificateProblem = refused->userText();
    // Once for each refusal, not for every request it refuses.
    const QString warning = "ApiService: " + refused->message() + " " + refused->userText();
    if (warning != s.lastCertificateWarning) {
        s.lastCertificateWarning = warning;
        qCWarning(lcApi).noquote() << warning;
    }
}

QCoro::Task<ApiReply> ApiService::send(QString verb, QString path, ApiBody body, bool hasBody, bool isJson,
                                       bool decodeText, bool keep)
{
    // The session is read before anything else, so the reply is judged against the credentials it
    // went out with.
    const quint64 session = currentSession();
    // Anything but GET counts as a write, for redirects and for HTTP/1.1.
    QNetworkRequest request = makeRequest(path, verb != QLatin1String("GET"));
    applyHeaders(request, hasBody && isJson);
    QByteArray payload;
    // JSON bodies keep their key order, and any other body is form-encoded. Without a body the
    // payload stays empty.
    if (hasBody && isJson) {
        payload = encodeJsonBody(body, false);
    } else if (hasBody) {
        payload = encodeFormBody(body);
    }

    // Redacting a large body costs more than the request itself: build the line only when it is logged.
    if (lcApi().isDebugEnabled()) {
        QString line = "ApiService " + verb + ": " + request.url().toString(QUrl::FullyEncoded);
        // A sign-in's payload is hidden whole in the log, not only its secret keys.
        if (hasBody)
            line += " | payload: " + (isLoginPath(path) ? hidden : redactForLog(body, isJson));
        qCDebug(lcApi).noquote() << line + " | headers: " + headersForLog(request);
    }

    if (hasBody && !isJson)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));

    // verb and path are captured by reference. They are the coroutine's own parameters, so they
    // live as long as it does.
    const auto logged = [&verb, &path](const ApiReply &answer) {
        if (!lcApi().isDebugEnabled())
            return;
        const QString replyLine = "ApiService " + verb + " Response [" + path + "] | status: "
            + QString::number(answer.status);
        if (isLoginPath(path))
            qCDebug(lcApi).noquote() << replyLine;
        else
            logReplyBody(replyLine + " | body: ", answer);
    };
    // Only raw GETs (getRaw) take this path. Every other request goes through the shared manager
    // below.
    if (!decodeText && verb == QLatin1String("GET")) {
        // A large read: received on a thread of its own.
        std::optional<ApiReply> received;
        try {
            received = co_await ApiDetail::LargeReads::get(std::move(request), session, keep);
        } catch (const ApiError &e) {
            // A refusal is noted for the user before the error goes on to the caller. Any reply
            // that arrives clears the note.
            noteCertificate(&e);
            throw;
        }
        noteCertificate(nullptr);
        ApiReply answer = std::move(*received);
        logged(answer);
        // A large read's Set-Cookie counts like any other reply's.
        updateCookie(answer, session);
        co_return answer;
    }

    QNetworkAccessManager *manager = network();
    QNetworkReply *reply = nullptr;
    if (verb == QLatin1String("GET")) {
        reply = manager->get(request);
    } else if (verb == QLatin1String("POST") && isLoginPath(path)) {
        // A sign-in saves nothing, so it may go again when its connection closes before the
        // answer: an idle kept-alive one the server closed just as the sign-in went out.
        reply = manager->post(request, payload);
    } else {
        // Anything but a read goes out once: a body that cannot be read twice stops the network
        // layer's resend on a dropped connection. A DELETE gets an empty one for the same reason.
        auto *once = new ApiDetail::OneShotBody(payload);
        if (verb == QLatin1String("POST"))
            reply = manager->post(request, once);
        else if (verb == QLatin1String("PUT"))
            reply = manager->put(request, once);
        else
            reply = manager->sendCustomRequest(request, verb.toLatin1(), once);
        // Parenting the body to the reply frees it together with the reply.
        once->setParent(reply);
    }
    // The hooks are made before the first await, so no requestSent or sslErrors is missed.
    noteWhenSent(reply);
    // deleteLater runs on every exit, thrown or returned, after the reply has been read.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });

    // The coroutine resumes when the reply finishes, or goes on at once if it already has.
    co_await ApiDetail::ReplyFinished{reply};

    std::optional<ApiReply> received;
    try {
        received = readReply(reply, session, decodeText);
    } catch (const ApiError &e) {
        noteCertificate(&e);
        throw;
    }
    noteCertificate(nullptr);
    ApiReply answer = std::move(*received);
    logged(answer);
    // The sign-in's cookie is held with its token, in one write (applyLoginReply).
    if (!isLoginPath(path))
        updateCookie(answer, session);
    co_return answer;
}

QCoro::Task<ApiReply> ApiService::get(const QString &pathAndQuery)
{
    return send(QStringLiteral("GET"), pathAndQuery, {}, false, false);
}

QCoro::Task<ApiReply> ApiService::getRaw(const QString &pathAndQuery, bool keep)
{
    // decodeText false together with GET sends this to LargeReads; keep is passed through.
    return send(QStringLiteral("GET"), pathAndQuery, {}, false, false, false, keep);
}

QCoro::Task<ApiReply> ApiService::post(const QString &path, const ApiBody &body, bool isJson)
{
    return send(QStringLiteral("POST"), path, body, true, isJson);
}

QCoro::Task<ApiReply> ApiService::put(const QString &path, const ApiBody &body, bool isJson)
{
    return send(QStringLiteral("PUT"), path, body, true, isJson);
}

QCoro::Task<ApiReply> ApiService::httpDelete(const QString &path)
{
    // No body is passed, yet send still gives a DELETE an empty one-shot body.
    return send(QStringLiteral("DELETE"), path, {}, false, false);
}

// ---- a body that goes out once ----

bool ApiDetail::ReplyFinished::await_ready() const noexcept { return reply->isFinished(); }

void ApiDetail::ReplyFinished::await_suspend(std::coroutine_handle<> handle)
{
    // The connection is single-shot, so the handle is resumed once. The reply is the connection's
    // context, so the connection ends with the reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, [handle] { handle.resume(); }, Qt::SingleShotConnection);
}

ApiDetail::OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), bytes(std::move(bytes))
{
    // Unbuffered, so QIODevice keeps no read-ahead and offset counts exactly what the network
    // layer has taken.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ApiDetail::OneShotBody::OneShotBody(QIODevice *source, QObject *parent) : QIODevice(parent), source(source)
{
    // The source becomes a child and is deleted with this body.
    source->setParent(this);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ApiDetail::OneShotBody::size() const
{
    // A source's size is what it reports. Bytes count for their own length.
    return source ? source->size() : bytes.size();
}

bool ApiDetail::OneShotBody::atEnd() const
{
    return offset >= size();
}

bool ApiDetail::OneShotBody::seek(qint64 pos)
{
    // Only a seek to the current position succeeds. Any rewind fails, so the network layer cannot
    // send the body a second time.
    return pos == offset && QIODevice::seek(pos);
}

qint64 ApiDetail::OneShotBody::readData(char *data, qint64 maxSize)
{
    qint64 n = 0;
    if (source) {
        n = source->read(data, maxSize);
        if (n < 0)
            return -1;
    } else {
        // Example: 10 bytes read with maxSize 4 give 4, 4, 2, then 0 at the end. A source's read
        // error is passed on as -1.
        n = qMin(maxSize, qint64(bytes.size()) - offset);
        if (n > 0)
            memcpy(data, bytes.constData() + offset, size_t(n));
        n = qMax<qint64>(0, n);
    }
    offset += n;
    return n;
}

// ---- the token rule ----

void ApiService::applyLoginToken(const QJsonObject &reply, quint64 sessionAtSend)
{
    // The token is ignored after a sign-out since the send, or when the status is not "success". A
    // missing or null token leaves the current one, and only a non-text token is an error.
    if (sessionAtSend != currentSession())
        return;
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return;
    const QJsonValue token = reply.value(QStringLiteral("token"));
    if (token.isNull() || token.isUndefined())
        return;
    if (!token.isString())
        throw ApiError(QStringLiteral("The sign-in reply's token is not text."));
    setToken(token.toString());
}

void ApiService::applyLoginReply(const ApiReply &reply, const std::optional<QJsonObject> &object)
{
    // A reply from before a sign-out changes nothing.
    if (reply.session != currentSession())
        return;
    const std::optional<QString> pair = cookiePair(reply);
    std::optional<QString> token;
    bool tokenNotText = false;
    if (object && object->value(QStringLiteral("status")).toString() == QLatin1String("success")) {
        const QJsonValue value = object->value(QStringLiteral("token"));
        if (value.isString())
            token = value.toString();
        else if (!value.isNull() && !value.isUndefined())
            tokenNotText = true;
    }
    // Cookie and token from one sign-in are set together and saved in one store write, whose label
    // names what changed. State is written directly, so unlike setCookie and setToken this never
    // raises the session.
    if (pair || token) {
        State &s = state();
        if (pair) {
            s.cookie = *pair;
            qCDebug(lcApi).noquote() << "ApiService: Updated session cookie";
        }
        if (token)
            s.token = *token;
        saveCredentials(QStringLiteral("_saveCredentials"),
                        pair && token ? QStringLiteral("credentials") : pair ? QStringLiteral("cookie") : QStringLiteral("token"));
    }
    // A non-text token is reported only after any cookie from the same reply has been held.
    if (tokenNotText)
        throw ApiError(QStringLiteral("The sign-in reply's token is not text."));
}

// ---- the guard ----

ApiDetail::GuardWake::GuardWake(std::chrono::milliseconds limit) : limit(limit) {}

ApiDetail::GuardWake::~GuardWake() = default;

void ApiDetail::GuardWake::suspend(std::coroutine_handle<> handle)
{
    waiter = handle;
    // The deadline is on the steady clock, so wall-clock changes do not move it.
    deadline = std::chrono::steady_clock::now() + limit;
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; a limit is never cut short.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] { timedOut(); });
    timer->start(limit);
}

void ApiDetail::GuardWake::timedOut()
{
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left > std::chrono::steady_clock::duration::zero()) {
        // A timer that fires early restarts for the rest, rounded up. Example: 3.2 ms left
        // restarts it for 4 ms.
        timer->start(std::chrono::ceil<std::chrono::milliseconds>(left));
        return;
    }
    wake();
}

void ApiDetail::GuardWake::finish()
{
    // done marks a normal finish as against a timeout. The timer is stopped so it cannot wake the
    // waiter again.
    done = true;
    if (timer)
        timer->stop();
    wake();
}

void ApiDetail::GuardWake::wake()
{
    // The handle is cleared before resuming, so a second wake, such as a timer after finish, does
    // nothing.
    const std::coroutine_handle<> handle = waiter;
    waiter = {};
    if (handle)
        handle.resume();
}

ApiService::GuardScope::GuardScope(std::shared_ptr<ApiGuardState> guard)
{
    state().guards.append(std::move(guard));
}

ApiService::GuardScope::~GuardScope()
{
    // This pops the last guard pushed, so scopes must end in the reverse order of their start.
    if (!state().guards.isEmpty())
        state().guards.removeLast();
}

ApiGuardHandle ApiService::currentGuard()
{
    const State &s = state();
    // With no scope open, each call gets a fresh default guard state.
    if (s.guards.isEmpty())
        return std::make_shared<const ApiGuardState>();
    return s.guards.last();
}

QString ApiService::timeoutText(std::chrono::milliseconds limit)
{
    // Example: 15000 ms reads "15 seconds", 2500 ms reads "2.5 seconds".
    const double seconds = double(limit.count()) / 1000.0;
    return QStringLiteral("The server did not answer within %1 seconds.").arg(seconds);
}

// ---- reading and logging bodies ----

QJsonValue ApiService::jsonValue(const ApiReply &reply)
{
    const QByteArray text = reply.utf8();
    QJsonParseError error;
    // An object or array is read as it stands: wrapping would copy a large body once more.
    qsizetype first = 0;
    // Leading whitespace is skipped to find the first character. An object or array is then parsed
    // directly.
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    if (first < text.size() && (text[first] == '{' || text[first] == '[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError)
            return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        throw ApiError(error.errorString());
    }
    // Wrapped, so that a top-level scalar reads too.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    // Any other text is wrapped in brackets, so a bare scalar such as 42 or "ok" reads. Empty text
    // wraps to an empty array and fails here.
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    // The error is taken from parsing the unwrapped text, so its message describes the body as it
    // came.
    QJsonDocument::fromJson(text, &error);
    throw ApiError(error.error == QJsonParseError::NoError ? QStringLiteral("illegal value") : error.errorString());
}

std::optional<QJsonObject> ApiService::jsonObject(const ApiReply &reply)
{
    // Any parse failure, or a value that is not an object, gives nullopt rather than an exception.
    try {
        const QJsonValue value = jsonValue(reply);
        if (value.isObject())
            return value.toObject();
    } catch (const ApiError &) {
    }
    return std::nullopt;
}

QString ApiService::redactForLog(const QString &bodyText)
{
    const QByteArray text = bodyText.toUtf8();
    // Valid JSON is redacted by structure and written compact.
    if (looksLikeJson(text)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError)
            return QString::fromUtf8(jsonText(redactValue(doc.isObject() ? QJsonValue(doc.object())
                                                                        : QJsonValue(doc.array()))));
    }
    // Not JSON: hide "key": value and key=value pairs of secret keys wherever they stand.
    static const QRegularExpression quoted(
        QStringLiteral("\"([^\"\\\\]*)\"(\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"?|[^,}\\]\\s]*)"));
    static const QRegularExpression pairs(QStringLiteral("(^|[&?;\\s])([A-Za-z0-9_.\\-]+)=([^&;\\s]*)"));
    QString out;
    qsizetype at = 0;
    // The first pass hides values in quoted "key": value pairs. Only the value is replaced, always
    // by a quoted "***", keeping the key and separator.
    for (auto it = quoted.globalMatch(bodyText); it.hasNext();) {
        const auto m = it.next();
        if (!isSecretKey(m.captured(1)))
            continue;
        out += bodyText.mid(at, m.capturedStart(3) - at) + "\"" + hidden + "\"";
        at = m.capturedEnd(3);
    }
    out += bodyText.mid(at);
    QString result;
    at = 0;
    // The second pass hides key=value pairs in the result. Example: "password=x&user=y" becomes
    // "password=***&user=y".
    for (auto it = pairs.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (!isSecretKey(m.captured(2)))
            continue;
        result += out.mid(at, m.capturedStart(3) - at) + hidden;
        at = m.capturedEnd(3);
    }
    return result + out.mid(at);
}

QString ApiService::redactForLog(const ApiBody &body, bool isJson)
{
    if (isJson)
        return QString::fromUtf8(encodeJsonBody(body, true));
    // Form bodies are logged as {key: value, ...}, not in their wire encoding.
    QStringList parts;
    for (const auto &[key, value] : body)
        parts << key + QStringLiteral(": ") + (isSecretKey(key) ? hidden : formValue(value));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
