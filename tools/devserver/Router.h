#pragma once

#include "ClinicStore.h"
#include "Sessions.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One request as a route handler sees it: the decoded body, the signed-in user and the
// reply envelope {"status": "success" | "error", "message": ..., data keys}.
struct Call {
    const httplib::Request &req;
    httplib::Response &res;
    ClinicStore &store;
    Sessions &sessions;
    QJsonObject body;  // JSON body, or the form / multipart text fields as texts
    QJsonObject user;  // the signed-in user's record (empty on public routes)
    qint64 userId = 0;
    bool tls = false;

    QString query(const char *name) const;  // a query parameter, empty when absent
    QString pathArg(int index) const;       // a capture of the route pattern
    QJsonValue field(const char *name) const { return body.value(QLatin1String(name)); }
    QString origin() const;                 // scheme://host:port of this server, for file links

    void ok(QJsonObject data = {}, int status = 200);
    void fail(int status, const QString &message);
    bool isAdmin() const;
};

class Router {
public:
    enum class Access { Public, SignedIn, Admin };
    using Handler = std::function<void(Call &)>;

    struct Options {
        QString statePath;  // saved after every accepted write when set
        bool tls = false;
        bool verbose = false;
        // Test-only: POST /__faults arms a failure for the next matching request.
        bool faults = false;
    };

    Router(httplib::Server &server, ClinicStore &store, Options options);

    void get(const std::string &path, Access access, Handler handler);
    void post(const std::string &path, Access access, Handler handler);
    void put(const std::string &path, Access access, Handler handler);
    void del(const std::string &path, Access access, Handler handler);

    // Routes outside the JSON API (the attachment files); run under the same lock.
    using RawHandler = std::function<void(const httplib::Request &, httplib::Response &, const ClinicStore &)>;
    void raw(const std::string &path, RawHandler handler);

    Sessions &sessions() { return store_.sessions; }

    static constexpr const char *prefix = "/api/app";

private:
    httplib::Server::Handler wrap(Access access, bool write, Handler handler);
    // A failure armed for one request: a 500, an HTML page in place of JSON, or a reply cut off.
    struct Fault {
        std::string method, path, kind;
        int times = 1; // the requests it fails, in a row
    };
    bool takeFault(const httplib::Request &req, httplib::Response &res);

    std::vector<Fault> faults_;

    httplib::Server &server_;
    ClinicStore &store_;
    Options options_;
    std::mutex mutex_;
};

void addSessionRoutes(Router &router);
void addFrontDeskRoutes(Router &router);
void addRecordRoutes(Router &router);
void addBackOfficeRoutes(Router &router);
void addMasterRoutes(Router &router);
