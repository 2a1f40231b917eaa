#include "TestServer.h"

#include <httplib.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Stripped from request paths and appended by baseUrl(); it strips only with a following slash, so
// "/api/app/login" becomes "/login" while "/api/app" and "/other" stay whole.
const QString apiPrefix = QStringLiteral("/api/app");

// ---- a CA and a server certificate for 127.0.0.1, made fresh for each TLS server ----

struct KeyFree {
    // Deleters for the Key and Cert owners, so keys and certificates are freed on every path,
    // including when certificate building throws.
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509 *c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Builds the extension from OpenSSL's config-style text; issuer and subject are set in the context
// so that values such as "hash" and "keyid:always" can be computed. The certificate takes its own
// copy, so this one is freed here.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// With no issuer the certificate is self-signed: the issuer name is its own subject and its own
// key signs it.
Cert makeCert(EVP_PKEY *key, long serial, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey, bool isCa,
              const char *altNames = "IP:127.0.0.1,DNS:localhost", bool expired = false)
{
    Cert cert(X509_new());
    // The version is counted from zero, so 2 makes an X.509 v3 certificate, which extensions
    // require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // A normal certificate is valid from an hour ago to seven days ahead; an expired one from
    // seven days ago to an hour ago.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), expired ? -7 * 24 * 3600 : -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), expired ? -3600 : 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Halvenor tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The CA's subject key identifier is what the server certificate's "keyid:always"
        // authority key identifier is read from; without it that extension fails and makeCert
        // throws.
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        throw std::runtime_error("certificate signing");
    return cert;
}

// Only the CA goes to disk, for clients to trust; the server certificate and key go to the server
// in memory. The BIO is freed on the failure path as well.
void writePem(X509 *cert, const QString &path)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size) {
        BIO_free(bio);
        throw std::runtime_error("writing the CA file");
    }
    BIO_free(bio);
}

// The body is wrapped in brackets so that a bare scalar parses too: "true" becomes [true] and
// gives true. A body such as "1,2" parses to two elements and is returned as undefined, like
// invalid JSON.
QJsonValue parseJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// Families other than IPv4 and IPv6 give -1, so they never match a port.
int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The server's ends of its open connections (from clientPort only, unless it is 0), found
// among the process's sockets: the HTTP library does not hand its handlers the socket.
QList<int> connectionSockets(int serverPort, int clientPort)
{
    QList<int> out;
    // Scans the process's open descriptors through Linux's /proc; with no /proc the list is empty.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return out;
    while (const dirent *entry = readdir(dir)) {
        bool isNumber = false;
        const int fd = QByteArray(entry->d_name).toInt(&isNumber);
        struct stat info {};
        // "." and ".." fail the number parse; the directory stream's own descriptor and anything
        // that is not a socket are skipped.
        if (!isNumber || fd == dirfd(dir) || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // A listening socket has no peer, so getpeername fails and it is never returned.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // A client port of 0 matches every connection on the server's port.
        if (portOf(local) == serverPort && (clientPort == 0 || portOf(peer) == clientPort))
            out.append(fd);
    }
    closedir(dir);
    return out;
}

// Plus signs become spaces before percent-decoding, so an encoded plus survives: "a+b%2Bc" gives
// "a b+c".
QString formDecode(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

} // namespace

// The configuration fields are set in the constructor before the listening thread starts; the
// fields after the mutex are touched by workers and test alike and are read or written only under
// it.
struct TestServer::Impl {
    struct Route {
        QString method;
        QString path;
        Handler handler;
    };

    bool tls = false;
    bool keptAlive = false;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QTemporaryDir dir;
    QString caPath;

    // Mutable so the const readers can lock it.
    mutable std::mutex mutex;
    // Waited on by replies with a delay or a gate; notified by openGate() and the destructor.
    std::condition_variable wake;
    bool stopping = false;
    QSet<QString> openGates;
    QList<Route> routes;
    QList<Request> records;

    void handle(const httplib::Request &in, httplib::Response &out, const httplib::ContentReader *reader);
    Reply dispatch(const Request &request);
};

// Routes are searched newest first, so a later on() for the same method and path overrides an
// earlier one. The method matches in any case, the path exactly. The handler is copied under the
// lock and run outside it, so a slow handler does not block other requests and a handler may call
// on() itself.
TestServer::Reply TestServer::Impl::dispatch(const Request &request)
{
    Handler handler;
    {
        std::lock_guard lock(mutex);
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (it->method.compare(request.method, Qt::CaseInsensitive) == 0 && it->path == request.path) {
                handler = it->handler;
                break;
            }
        }
    }
    if (!handler)
        return json(QJsonObject{{"status", "error"}, {"message", "Not found: " + request.method + " " + request.path}}, 404);
    try {
        return handler(request);
    } catch (const std::exception &e) {
        // A handler that throws answers 500 with the exception's text as the message.
        return json(QJsonObject{{"status", "error"}, {"message", QString::fromUtf8(e.what())}}, 500);
    }
}

void TestServer::Impl::handle(const httplib::Request &in, httplib::Response &out, const httplib::ContentReader *reader)
{
    Request request;
    request.method = QString::fromStdString(in.method);
    request.target = QString::fromStdString(in.target);
    request.clientPort = in.remote_port;
    // The query is cut off before percent-decoding, so an encoded "?" in the path stays part of
    // it.
    const QString rawPath = request.target.section(QLatin1Char('?'), 0, 0);
    const QString path = QUrl::fromPercentEncoding(rawPath.toUtf8());
    request.path = path.startsWith(apiPrefix + "/") ? path.mid(apiPrefix.size()) : path;
    if (request.target.contains(QLatin1Char('?')))
        request.query = QUrlQuery(request.target.section(QLatin1Char('?'), 1));
    // Names are lower-cased and repeats joined in the library's order: two "Accept: a" and
    // "Accept: b" headers read "a, b".
    for (const auto &[name, value] : in.headers) {
        const QString key = QString::fromStdString(name).toLower();
        const QString text = QString::fromStdString(value);
        auto it = request.headers.find(key);
        if (it == request.headers.end())
            request.headers.insert(key, text);
        else
            *it += QStringLiteral(", ") + text;
    }

    const QString contentType = request.headers.value(QStringLiteral("content-type")).toLower();
    // A content reader exists only for the body-carrying methods; GET and OPTIONS take their body
    // straight from the request.
    if (reader) {
        if (in.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData &part) {
                    // Each new multipart part opens an entry with empty data; the data callback
                    // then appends to the last entry, and data before any part is dropped.
                    request.parts.append({QString::fromStdString(part.name), QString::fromStdString(part.filename),
                                          QString::fromStdString(part.content_type), {}});
                    return true;
                },
                [&](const char *data, size_t size) {
                    if (!request.parts.isEmpty())
                        request.parts.last().data.append(data, qsizetype(size));
                    return true;
                });
        } else {
            (*reader)([&](const char *data, size_t size) {
                request.body.append(data, qsizetype(size));
                return true;
            });
        }
    } else {
        request.body = QByteArray::fromStdString(in.body);
    }
    // Pairs without "=" get an empty value; a key given twice keeps its last value, as QMap's
    // insert overwrites.
    if (contentType.startsWith(QLatin1String("application/x-www-form-urlencoded"))) {
        for (const QByteArray &pair : request.body.split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf('=');
            request.form.insert(formDecode(eq < 0 ? pair : pair.left(eq)), eq < 0 ? QString() : formDecode(pair.mid(eq + 1)));
        }
    }
    // JSON is tried on any non-empty body whatever its content type, so a form body reads as
    // undefined.
    if (!request.body.isEmpty())
        request.json = parseJson(request.body);
    else
        request.json = QJsonValue(QJsonValue::Undefined);

    {
        // Recorded before dispatch, so the request shows up in records even while its reply is
        // held or when the connection is dropped.
        std::lock_guard lock(mutex);
        records.append(request);
    }
    const Reply reply = dispatch(request);
    // The delay ends early when the server stops; this is how a TestServer::never delay ends.
    if (reply.delayMs > 0) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
    }
    // The delay comes before the gate. Gates stay open once opened, so later replies held at the
    // same gate pass at once.
    if (!reply.gate.isEmpty()) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || openGates.contains(reply.gate); });
    }
    // Only the sockets from this request's client port are shut down; the status set here never
    // reaches the client.
    if (reply.dropConnection) {
        // Both directions: the client reads the end of the stream, and the reply written below goes nowhere.
        for (const int fd : connectionSockets(port, in.remote_port))
            ::shutdown(fd, SHUT_RDWR);
        out.status = 500;
        return;
    }

    out.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        out.headers.emplace(name.toStdString(), value.toStdString());
    // An empty content type sets the body without a Content-Type header; set_content adds one.
    if (reply.contentType.isEmpty())
        out.body = reply.body.toStdString();
    else
        out.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

// tls=true stands for a certificate for this host.
TestServer::TestServer(bool tls, Connections connections)
    : TestServer(tls ? std::optional(Certificate::ForThisHost) : std::nullopt, connections)
{
}

// A server given a certificate kind always closes the connection after each reply.
TestServer::TestServer(Certificate certificate) : TestServer(std::optional(certificate), Connections::OnePerRequest) {}

TestServer::TestServer(std::optional<Certificate> certificate, Connections connections) : d(std::make_unique<Impl>())
{
    const bool tls = certificate.has_value();
    d->tls = tls;
    d->keptAlive = connections == Connections::KeptAlive;
    // A reply written to a dropped connection must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        // Both keys are P-256 elliptic-curve keys; the CA gets serial 1 and the server certificate
        // serial 2, signed by the CA.
        Key caKey(EVP_EC_gen("P-256"));
        Key key(EVP_EC_gen("P-256"));
        if (!caKey || !key)
            throw std::runtime_error("key generation");
        Cert ca = makeCert(caKey.get(), 1, "Halvenor Test CA", nullptr, nullptr, true);
        const bool otherHost = *certificate == Certificate::ForAnotherHost;
        Cert cert = makeCert(key.get(), 2, otherHost ? "clinic.example" : "127.0.0.1", ca.get(), caKey.get(), false,
                             otherHost ? "DNS:clinic.example" : "IP:127.0.0.1,DNS:localhost",
                             *certificate == Certificate::Expired);
        // The CA file lives in the server's temporary folder and is deleted along with the server.
        d->caPath = QDir(d->dir.path()).filePath(QStringLiteral("test-ca.pem"));
        writePem(ca.get(), d->caPath);
        d->server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    // Throws if the library reports the server unusable, for example a TLS server that could not
    // be set up.
    if (!d->server->is_valid())
        throw std::runtime_error("test server");

    // One request per connection by default, so no worker lingers in keep-alive when the server
    // stops; a kept-alive server closes its connections itself when it stops.
    if (d->keptAlive) {
        // Up to 1000 requests per connection, with an idle connection closing after 300 seconds; a
        // count of 1 closes after each reply.
        d->server->set_keep_alive_max_count(1000);
        d->server->set_keep_alive_timeout(300);
    } else {
        d->server->set_keep_alive_max_count(1);
    }
    // The handlers capture the Impl pointer; the Impl outlives them because the destructor joins
    // the listening thread before d is freed.
    Impl *impl = d.get();
    const auto plain = [impl](const httplib::Request &in, httplib::Response &out) { impl->handle(in, out, nullptr); };
    const auto withBody = [impl](const httplib::Request &in, httplib::Response &out, const httplib::ContentReader &reader) {
        impl->handle(in, out, &reader);
    };
    // Every path matches for each method, so all routing is done by dispatch and unrouted paths
    // get its JSON 404.
    d->server->Get(".*", plain);
    d->server->Options(".*", plain);
    d->server->Post(".*", withBody);
    d->server->Put(".*", withBody);
    d->server->Patch(".*", withBody);
    d->server->Delete(".*", withBody);

    // Binding to any port lets the system choose a free one; a port of 0 or less means binding
    // failed.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("binding the test server");
    d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so wait for it.
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: stopping is set and waiters are woken first so held replies return, then the
// accept loop stops, then idle kept-alive connections are shut down so their workers do not sit
// out the keep-alive time-out, and only then the thread is joined.
TestServer::~TestServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server->stop();
    // Workers waiting on an idle kept-alive connection would wait out its time-out.
    if (d->keptAlive)
        for (const int fd : connectionSockets(d->port, 0))
            ::shutdown(fd, SHUT_RDWR);
    if (d->thread.joinable())
        d->thread.join();
}

QString TestServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->tls ? "https" : "http").arg(d->port);
}

QString TestServer::baseUrl() const { return origin() + apiPrefix; }

int TestServer::port() const { return d->port; }

QString TestServer::caFile() const { return d->caPath; }

// The same reply is answered every time the route matches.
void TestServer::on(const QString &method, const QString &path, Reply reply)
{
    on(method, path, Handler([reply](const Request &) { return reply; }));
}

// Appends and never replaces; dispatch picks the newest match.
void TestServer::on(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes.append({method, path, std::move(handler)});
}

// Objects and arrays are written compactly; any other value is written inside a one-element array
// and the brackets are cut off, so "ok" gives the body "ok" with its quotes.
TestServer::Reply TestServer::json(const QJsonValue &v, int status)
{
    Reply reply;
    reply.status = status;
    if (v.isObject())
        reply.body = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    else if (v.isArray())
        reply.body = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    else {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

// The status keeps its default but never reaches the client.
TestServer::Reply TestServer::dropped()
{
    Reply reply;
    reply.dropConnection = true;
    return reply;
}

// Returns a copy taken under the lock, so it is safe to read while workers keep recording.
QList<TestServer::Request> TestServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->records;
}

// Newest first; an empty method or path matches any.
std::optional<TestServer::Request> TestServer::last(const QString &method, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    for (auto it = d->records.crbegin(); it != d->records.crend(); ++it) {
        if ((method.isEmpty() || it->method.compare(method, Qt::CaseInsensitive) == 0)
            && (path.isEmpty() || it->path == path))
            return *it;
    }
    return std::nullopt;
}

// Unlike last(), both the method and the path must be given, and the path must match exactly.
int TestServer::count(const QString &method, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const Request &r : d->records)
        if (r.method.compare(method, Qt::CaseInsensitive) == 0 && r.path == path)
            ++n;
    return n;
}

// Replies already waiting stay held; with the gates cleared, later gated replies wait again until
// their gate is reopened.
void TestServer::clear()
{
    std::lock_guard lock(d->mutex);
    d->routes.clear();
    d->records.clear();
    d->openGates.clear();
}

// The gate is added under the lock and the waiters are notified after it is released.
void TestServer::openGate(const QString &gate)
{
    {
        std::lock_guard lock(d->mutex);
        d->openGates.insert(gate);
    }
    d->wake.notify_all();
}
