#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

// A programmable HTTP(S) server on 127.0.0.1 with a free port, on its own thread. Tests install
// the replies they need and read back what the client sent. With tls it serves a certificate
// for 127.0.0.1/localhost signed by a CA made for this server (caFile()).
class TestServer
{
public:
    struct Request {
        QString method;
        QString path;   // under /api/app (the full path when outside it), no query
        QString target; // the request target as sent, with its query
        QUrlQuery query;
        QHash<QString, QString> headers; // lower-cased; repeated headers joined by ", "
        QByteArray body;
        QMap<QString, QString> form; // an x-www-form-urlencoded body, decoded
        QJsonValue json;             // a JSON body (undefined when none)
        struct Part {
            QString name, fileName, contentType;
            QByteArray data;
        };
        QList<Part> parts; // a multipart body, in order
        int clientPort = 0; // the client's end of the connection it came on
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json"; // empty: no Content-Type header
        QList<std::pair<QByteArray, QByteArray>> headers; // repeated names are sent repeatedly
        int delayMs = 0; // TestServer::never: no answer until the server stops
        QString gate;    // when set, held until openGate(gate) (or the server stops)
        // After reading the request (and the delay or gate), close the connection without a byte of
        // reply: a server that did the work and then dropped the line.
        bool dropConnection = false;
    };
    // A reply held until the server stops: what a test of a client time-out serves, so the
    // time-out is the only way the wait can end, however slow the machine is.
    static constexpr int never = std::numeric_limits<int>::max();
    using Handler = std::function<Reply(const Request &)>; // runs on the server's thread

    // OnePerRequest answers "Connection: close" and closes after each reply; KeptAlive keeps the
    // connection open for the client's next request.
    enum class Connections { OnePerRequest, KeptAlive };
    explicit TestServer(bool tls = false, Connections connections = Connections::OnePerRequest);
    // A TLS server whose certificate (signed by caFile()'s CA) is for 127.0.0.1 and localhost,
    // for another host name only, or expired an hour ago.
    enum class Certificate { ForThisHost, ForAnotherHost, Expired };
    explicit TestServer(Certificate certificate);
    // Plain HTTP without a certificate.
    TestServer(std::optional<Certificate> certificate, Connections connections);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    QString baseUrl() const; // e.g. http://127.0.0.1:PORT/api/app
    QString origin() const;  // e.g. http://127.0.0.1:PORT
    int port() const;
    QString caFile() const;  // PEM of the CA that signed the TLS certificate
    void on(const QString &method, const QString &path, Reply reply); // path under /api/app, no query
    void on(const QString &method, const QString &path, Handler handler);
    static Reply json(const QJsonValue &v, int status = 200); // convenience
    static Reply dropped(); // reads the request, then closes the connection unanswered
    QList<Request> requests() const;
    std::optional<Request> last(const QString &method = {}, const QString &path = {}) const;
    int count(const QString &method, const QString &path) const;
    void clear(); // routes, records and opened gates
    // Lets the replies held at `gate` go, now and from now on: a test holds a reply until the
    // client has done what it must do first (a time-out, a log-out), whatever the machine's speed.
    void openGate(const QString &gate);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
