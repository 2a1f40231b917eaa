/*
 * Binds the JSON API to an httplib server under the /api/app prefix. Every route added through
 * get, post, put or del runs inside wrap, which holds one mutex for the whole request. Inside it,
 * wrap may answer with an armed test fault, checks the session and role, decodes the body into a
 * Call, runs the handler and turns an escaping exception into a 500. Afterwards, reads get an ETag
 * check and accepted writes save the store to disk. Raw routes share the mutex but skip all of
 * those steps.
 */
#include "Router.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void writeJson(httplib::Response &res, int status, const QJsonObject &body)
{
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
}

bool startsWithNoCase(const std::string &s, const char *prefix)
{
    // Leading spaces are ignored and so is case, so " Application/JSON; charset=utf-8" counts as
    // JSON.
    return QString::fromStdString(s).trimmed().startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A read's reply names its body by an ETag; a client that asks with that tag (If-None-Match)
// gets 304 and no body, as its copy is still the server's.
void tagRead(const httplib::Request &req, httplib::Response &res)
{
    // Only successful replies with a body are tagged; errors and empty bodies pass through
    // unchanged.
    if (res.status != 200 || res.body.empty())
        return;
    // The tag is the body's qHash with seed 0, written in hex between double quotes, so equal
    // bodies give equal tags.
    const std::string tag = '"' + QByteArray::number(qHash(QByteArrayView(res.body.data(), qsizetype(res.body.size())), 0), 16).toStdString() + '"';
    res.set_header("ETag", tag);
    const QString asked = QString::fromStdString(req.get_header_value("If-None-Match"));
    // If-None-Match may list several tags separated by commas; "*", the exact tag or its weak W/
    // form all count as a match.
    for (const QString &one : asked.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = one.trimmed();
        if (t == QLatin1String("*") || t.toStdString() == tag || t.toStdString() == "W/" + tag) {
            res.status = 304;
            res.body.clear();
            return;
        }
    }
}

}  // namespace

QString Call::query(const char *name) const
{
    return req.has_param(name) ? QString::fromStdString(req.get_param_value(name)) : QString();
}

QString Call::pathArg(int index) const
{
    return index < int(req.matches.size()) ? QString::fromStdString(req.matches[index].str()) : QString();
}

QString Call::origin() const
{
    static const QRegularExpression safeHost(QStringLiteral("^[A-Za-z0-9.\\-]+(:\\d{1,5})?$|^\\[[0-9A-Fa-f:]+\\](:\\d{1,5})?$"));
    QString host = QString::fromStdString(req.get_header_value("Host"));
    if (!safeHost.match(host).hasMatch())
        host = QStringLiteral("127.0.0.1");
    return (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
}

void Call::ok(QJsonObject data, int status)
{
    // Inserted last, so any status key already in data is overwritten with success.
    data.insert(QLatin1String("status"), QStringLiteral("success"));
    writeJson(res, status, data);
}

void Call::fail(int status, const QString &message)
{
    writeJson(res, status, QJsonObject{{"status", "error"}, {"message", message}});
}

bool Call::isAdmin() const
{
    // The role is compared after trimming and lowercasing, so " Admin " qualifies.
    return user.value(QLatin1String("role")).toString().trimmed().toLower() == QLatin1String("admin");
}

Router::Router(httplib::Server &server, ClinicStore &store, Options options)
    : server_(server), store_(store), options_(std::move(options))
{
    // Replies that no route wrote (unknown paths, oversized or unreadable requests).
    server_.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // A body that is already written means a route made this reply itself, such as a 404 from
        // fail, so it is left untouched.
        if (!res.body.empty())
            return;
        const char *message = res.status == 404   ? "Not found."
                              : res.status == 413 ? "The request is too large."
                                                  : "The request could not be handled.";
        writeJson(res, res.status, QJsonObject{{"status", "error"}, {"message", message}});
    });
    if (!options_.faults)
        return;
    // {"method": "POST", "path": "/orders/dispense", "kind": "500" | "html" | "drop", "times": 1}
    server_.Post(std::string(prefix) + "/__faults", [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(mutex_);
        // A body that is not a JSON object reads as an empty object and so fails the check below
        // with 400.
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        // The method is uppercased to compare with httplib's request method, the path is given
        // without the /api/app prefix, and times defaults to 1.
        Fault f{o.value(QLatin1String("method")).toString().toUpper().toStdString(),
                o.value(QLatin1String("path")).toString().toStdString(), o.value(QLatin1String("kind")).toString().toStdString(),
                o.value(QLatin1String("times")).toInt(1)};
        if (f.method.empty() || f.path.empty() || (f.kind != "500" && f.kind != "html" && f.kind != "drop") || f.times < 1) {
            writeJson(res, 400, QJsonObject{{"status", "error"}, {"message", "A fault needs a method, a path and a kind (500, html, drop)."}});
            return;
        }
        faults_.push_back(std::move(f));
        writeJson(res, 200, QJsonObject{{"status", "success"}, {"armed", int(faults_.size())}});
    });
}

bool Router::takeFault(const httplib::Request &req, httplib::Response &res)
{
    // Strips the prefix by its length only; min keeps substr in range when the path is shorter
    // than the prefix.
    const std::string path = req.path.substr(std::min(req.path.size(), std::strlen(prefix)));
    const auto it = std::find_if(faults_.begin(), faults_.end(),
                                 [&](const Fault &f) { return f.method == req.method && f.path == path; });
    if (it == faults_.end())
        return false;
    // Copied before the erase, which would invalidate the iterator.
    const std::string kind = it->kind;
    // A fault armed with times 3 fails the next three matching requests and is then removed.
    if (--it->times == 0)
        faults_.erase(it);
    if (kind == "500") {
        writeJson(res, 500, QJsonObject{{"status", "error"}, {"message", "Internal server error."}});
    } else if (kind == "html") {
        res.status = 200;
        res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    } else {
        // The headers promise a body that never comes: the connection closes mid-reply.
        res.status = 200;
        // The provider returns false at once, so the server stops writing after the headers.
        res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
    }
    return true;
}

void Router::get(const std::string &path, Access access, Handler handler)
{
    // GET routes are registered with write set to false, so they get ETag handling and never
    // trigger a save.
    server_.Get(prefix + path, wrap(access, false, std::move(handler)));
}

void Router::post(const std::string &path, Access access, Handler handler)
{
    server_.Post(prefix + path, wrap(access, true, std::move(handler)));
}

void Router::put(const std::string &path, Access access, Handler handler)
{
    server_.Put(prefix + path, wrap(access, true, std::move(handler)));
}

void Router::del(const std::string &path, Access access, Handler handler)
{
    server_.Delete(prefix + path, wrap(access, true, std::move(handler)));
}

void Router::raw(const std::string &path, RawHandler handler)
{
    // Skips the session check, body decoding, fault injection and ETag; the handler gets the store
    // only as a const reference.
    server_.Get(prefix + path, [this, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(mutex_);
        handler(req, res, store_);
    });
}

httplib::Server::Handler Router::wrap(Access access, bool write, Handler handler)
{
    return [this, access, write, handler](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(mutex_);
        // body and user start empty and userId starts at 0; they are filled below only as far as
        // the request allows.
        Call call{req, res, store_, store_.sessions, {}, {}, 0, options_.tls};
        // Checked before authentication, so an armed fault fires even for a request that would
        // otherwise get 401.
        if (options_.faults && takeFault(req, res))
            return;
        try {
            if (access != Access::Public) {
                const auto userId = store_.sessions.userFor(req.get_header_value("Cookie"), req.get_header_value("Authorization"));
                const QJsonObject *user = userId ? ClinicStore::find(store_.users, *userId) : nullptr;
                // A user record without a status field counts as active; any other status is
                // refused just like a missing session.
                if (!user || user->value(QLatin1String("status")).toString(QStringLiteral("active")) != QLatin1String("active")) {
                    call.fail(401, QStringLiteral("Unauthenticated. Please sign in."));
                    return;
                }
                call.user = *user;
                call.userId = *userId;
                if (access == Access::Admin && !call.isAdmin()) {
                    call.fail(403, QStringLiteral("Only an administrator may do this."));
                    return;
                }
            }
            if (startsWithNoCase(req.get_header_value("Content-Type"), "application/json")) {
                // A blank JSON body leaves the body empty; anything that is not an object,
                // including an array or invalid JSON, gets 400.
                if (!QString::fromStdString(req.body).trimmed().isEmpty()) {
                    QJsonParseError error;
                    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
                    if (!doc.isObject()) {
                        call.fail(400, QStringLiteral("The request body is not a JSON object."));
                        return;
                    }
                    call.body = doc.object();
                }
            } else if (req.is_multipart_form_data()) {
                // Only parts without a filename become text fields; uploaded files stay reachable
                // through req.
                for (const auto &[name, part] : req.files)
                    if (part.filename.empty())
                        call.body.insert(QString::fromStdString(name), QString::fromStdString(part.content));
            } else {
                // Copies query and form parameters; when a name repeats, the first value wins
                // because later ones are skipped.
                for (const auto &[name, value] : req.params)
                    if (!call.body.contains(QString::fromStdString(name)))
                        call.body.insert(QString::fromStdString(name), QString::fromStdString(value));
            }
            handler(call);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "devserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            // Whatever the handler had already written is replaced by the 500 reply.
            call.fail(500, QStringLiteral("Internal server error."));
        }
        if (!write)
            tagRead(req, res);
        // Saves the whole store after any write route answered below 400, whether or not it
        // changed anything; a failed save is logged and the reply stays as it was.
        if (write && res.status < 400 && !options_.statePath.isEmpty()) {
            QString error;
            if (!store_.save(options_.statePath, &error))
                std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        }
        if (options_.verbose)
            std::fprintf(stderr, "devserver: %s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    };
}
