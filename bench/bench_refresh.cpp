// One refreshActiveData against a local test server in a process of its own, at the sizes given:
//   bench_refresh [--runs=N] [--view] [--bodies=changed,one,same] [--etags=on,off] [name:patients:queue:orders ...]
//   bench_refresh --goals [--runs=N]
// e.g. small:1000:100:100 large:10000:1000:1000 huge:100000:10000:10000 (the default is small
// and large). Each row (a size in one mode) is measured in a fresh process, so its memory is its
// own and nothing an earlier row left counts in it. For each it prints the medians of N refreshes:
//   decode  the three large replies from their bytes to records, warm, on this thread alone
//           (the refresh reads them on its reader thread)
//   merge   the answers laid into the held state on the UI thread
//   notify  the one changed() at the end (with --view: the reception view's update, its
//           layout and paint included)
//   ui      the UI thread's CPU time for the whole refresh (sending, taking the replies, merge
//           and notify; the waits are left out)
//   all     the CPU time of every thread of the client for one refresh: the UI thread, the
//           network threads, the reader thread's decode and index, and the freeing of what the
//           refresh let go of. The server runs in another process, so none of it is counted.
//   faults  the client's page faults in that time: memory touched for the first time, which
//           a refresh that reuses its memory hardly does (each costs about a microsecond)
//   cpu     decode + ui, the figure this bench printed before `all` (it leaves the network
//           thread and the freeing out, and counts the decode warm)
//   wall    the whole refresh as the user waits for it
//   peak    the client's peak resident memory during the refreshes (VmHWM), and rss, what
//           stays resident after them
//   stall   the UI thread's longest time away from its event loop during a refresh (with --view
//           the layout and paint that the update asks for included)
// and then each size's ratio to the one before it. With --view the reception dashboard is open
// on the clinic state (offscreen, 1280x800), and the memory includes the screen.
// --bodies: "changed" serves every refresh bodies that differ from the last ones in every record
// (each patient's dues move), "one" bodies that differ in one record of each list (the middle
// one), "same" the same bytes every time; each size is measured in each
// mode given, one after the other (default: both). --etags: "on" (the default), the server names
// each body's ETag and answers a matching If-None-Match with 304; "off", it never does, so
// unchanged bodies come whole every time. The server keeps its connections alive.
// --goals measures the rows the performance goals are judged on (10,000 and 100,000 patients,
// changed and unchanged, the reception view open, and its stall with 8 processes spinning beside
// it) and prints each goal beside its figure; then the rows with one record changed.
//
// Run:  cmake --build build/rel --target bench_refresh && taskset -c 2-3 build/rel/bin/bench_refresh [...]
// (use a Release build for figures worth comparing; pin it to two cores on a shared machine).

#include "AppContext.h"
#include "PluginClinicHost.h"
#include "TestServer.h"
#include "engine/PluginRegistry.h"
#include "models/LocalTime.h"
#include "models/ReplyReaders.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"
#include "providers/ClinicProvider.h"
#include "providers/HeapTuning.h"
#include "screens/home/ReceptionDashboard.h"
#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"
#include "services/CredentialStore.h"
#include "theme/AppTheme.h"
#include "toolkit/Navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <string>
#include <memory>
#include <optional>
#include <vector>
#include <atomic>

using Clock = std::chrono::steady_clock;

namespace {

struct Size {
    std::string name;
    int patients = 0, queue = 0, orders = 0;
    bool changing = false; // every refresh gets bodies unlike the last ones
    bool one = false;      // changing: in one record of each list only (a patient's dues, say)
    bool etags = true;     // the server names each body's ETag and answers 304 to a match
};

// --bodies: "changed", "one" or "same".
void setBodies(Size &size, const std::string &word)
{
    size.changing = word != "same";
    size.one = word == "one";
}

QString bodiesWord(const Size &size)
{
    return QString::fromLatin1(size.one ? "one" : size.changing ? "changed" : "same");
}

// `variant` moves the patient's dues, so two variants of a record differ.
QJsonObject patientJson(int i, int variant)
{
    return QJsonObject{{"id", i},
                       {"uhid", QString("TARQ-26-05-%1").arg(i)},
                       {"name", QString("Patient %1").arg(i)},
                       {"age", 20 + i % 60},
                       {"gender", i % 2 ? "Male" : "Female"},
                       {"mobile", QString::number(9000000000LL + i)},
                       {"address", "12 Market Road, Pune"},
                       {"registeredOn", "2024-05-01 10:30:00"},
                       {"totalVisits", 1 + i % 7},
                       {"duesAmount", (i % 5) * 100 + variant}};
}

QByteArray envelope(const QString &key, const QJsonValue &v)
{
    return QJsonDocument(QJsonObject{{"status", "success"}, {key, v}}).toJson(QJsonDocument::Compact);
}

double statusMb(const char *field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The page faults of every thread of the process so far (memory it touched for the first time).
double pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
}

// CPU time of the calling (UI) thread, and of every thread of the process.
double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }
double processCpuMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }

// Until the work a refresh handed to other threads (the decode, the freeing) is done. Not
// QThreadPool::waitForDone(): it ends the pool's threads, and with them what each thread
// keeps from one refresh to the next. Nor QFuture::waitForFinished(): it may run the queued
// task on this thread itself. The reader's one thread runs its tasks in order, so a task
// queued behind the freeing ends after it.
void waitForWorkers()
{
    QSemaphore done;
    ApiOps::readerPool()->start([&done] { done.release(); });
    done.acquire();
    QThreadPool *pool = QThreadPool::globalInstance();
    while (pool->activeThreadCount() > 0)
        QThread::usleep(100);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
    double decodeMs = 0, mergeMs = 0, notifyMs = 0, uiMs = 0, allMs = 0, faults = 0, wallMs = 0, stallMs = 0, peak = 0,
           rss = 0;
    qint64 bytes = 0;
    bool ok = false;
    double cpuMs() const { return decodeMs + uiMs; }
};

struct Bodies {
    QByteArray users, stats, patients, queue, orders;
};

// Two variants differ in every record, or (size.one) in the middle record of each list.
Bodies makeBodies(const Size &size, int variant = 0)
{
    const auto of = [&size, variant](int i, int count) { return !size.one || i == count / 2 ? variant : 0; };
    QJsonArray patients, queue, orders, users;
    for (int i = 1; i <= size.patients; ++i)
        patients.append(patientJson(i, of(i, size.patients)));
    for (int i = 1; i <= size.queue; ++i)
        queue.append(QJsonObject{{"id", i},
                                 {"tokenNumber", QString("#%1").arg(i)},
                                 {"patient", patientJson(i, of(i, size.queue))},
                                 {"branchId", 1},
                                 {"appointmentTime", "2024-05-01 10:30:00"},
                                 {"status", i % 3 ? "pending" : "approved"},
                                 {"isEmergency", i % 17 == 0},
                                 {"doctorName", "Dr. Orvin Taskel"}});
    for (int i = 1; i <= size.orders; ++i) {
        QJsonArray meds;
        for (int m = 0; m < 3; ++m)
            meds.append(QJsonObject{{"name", QString("Remedy %1").arg(m)}, {"potency", "30 CH"}, {"dose", "4 pills"},
                                    {"days", 5 + m}, {"price", 20}});
        orders.append(QJsonObject{{"patient", patientJson(size.queue + i, of(i, size.orders))},
                                  {"medicines", meds},
                                  {"id", i},
                                  {"prescriptionNumber", QString("ORD%1").arg(100000 + i)},
                                  {"date", "2024-05-01 11:00:00"},
                                  {"symptoms", QJsonArray{"fever", "cough"}},
                                  {"totalAmount", 300},
                                  {"status", "pending"}});
    }
    for (int i = 1; i <= 20; ++i)
        users.append(QJsonObject{{"id", i}, {"name", QString("Staff %1").arg(i)}, {"role", i % 4 ? "reception" : "doctor"}});
    return Bodies{envelope("users", users),
                  envelope("stats", QJsonObject{{"total_patients", size.patients}, {"todays_visits", size.queue}}),
                  envelope("patients", patients), envelope("appointments", queue), envelope("orders", orders)};
}

// The body as ApiService hands it to the readers: with spare room past its end.
QByteArray padded(const QByteArray &body)
{
    QByteArray out = body;
    out.reserve(body.size() + ReplyReaders::padding);
    return out;
}

// The reception dashboard in a themed window of its own, as the app shows it.
struct ReceptionScreen {
    QWidget window;
    Navigator *nav = nullptr;
    AppContext *ctx = nullptr;

    explicit ReceptionScreen(PluginRegistry *plugins)
    {
        AppTheme::registerFonts();
        const AppTheme::Theme theme = AppTheme::lightTheme();
        QApplication::setPalette(theme.palette);
        QApplication::setFont(theme.font);
        window.setStyleSheet(theme.styleSheet);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        column->addWidget(nav);
        ctx = new AppContext(plugins, &window);
        ctx->setNavigator(nav);
        ctx->setWindow(&window);
        window.resize(1280, 800);
        window.show();
    }
};

// The server's side: the replies of one size, served until stdin closes. A changing server
// answers each path with its two variants in turn.
int serve(const Size &size)
{
    TestServer server(false, TestServer::Connections::KeptAlive);
    const Bodies variants[2] = {makeBodies(size, 0), makeBodies(size, 1)};
    const QList<std::pair<QString, QByteArray Bodies::*>> routes{{"/admin/users", &Bodies::users}, {"/stats", &Bodies::stats},
                                                                 {"/patients", &Bodies::patients}, {"/queue", &Bodies::queue},
                                                                 {"/orders", &Bodies::orders}};
    for (const auto &[path, field] : routes) {
        auto served = std::make_shared<std::atomic<int>>(0);
        const QByteArray bodies[2] = {variants[0].*field, variants[1].*field};
        const QByteArray tags[2] = {'"' + QByteArray::number(qHash(bodies[0]), 16) + "-0\"",
                                    '"' + QByteArray::number(qHash(bodies[1]), 16) + "-1\""};
        const bool changing = size.changing, etags = size.etags;
        server.on("GET", path, [served, bodies, tags, changing, etags](const TestServer::Request &request) {
            const int variant = changing ? (served->fetch_add(1) & 1) : 0;
            if (etags && request.headers.value(QStringLiteral("if-none-match")).toLatin1() == tags[variant])
                return TestServer::Reply{304, {}, {}, {{"ETag", tags[variant]}}};
            // With a charset the test server sends the bytes as they are; bare "application/json"
            // would be brotli-compressed on its thread, which measures the server, not the client.
            TestServer::Reply reply{200, bodies[variant], "application/json; charset=utf-8"};
            if (etags)
                reply.headers.append({"ETag", tags[variant]});
            return reply;
        });
    }
    server.on("GET", "/init", TestServer::json(QJsonObject{
        {"status", "success"}, {"branches", QJsonArray{QJsonObject{{"id", 1}, {"name", "Main"}, {"address", "Pune"}}}}}));
    server.on("POST", "/login", TestServer::json(QJsonObject{
        {"status", "success"}, {"token", "t"},
        {"user", QJsonObject{{"id", 1}, {"email", "r@clinic.test"}, {"role", "reception"}, {"branch_id", 1}}}}));
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

// The server of one size in a process of its own (this program with --serve).
class ServerProcess
{
public:
    explicit ServerProcess(const Size &size)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--serve=x:%1:%2:%3").arg(size.patients).arg(size.queue).arg(size.orders),
                       QStringLiteral("--bodies=") + bodiesWord(size),
                       size.etags ? QStringLiteral("--etags=on") : QStringLiteral("--etags=off")});
        if (process.waitForStarted(10000) && process.waitForReadyRead(120000))
            url = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~ServerProcess()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    QString url;

private:
    QProcess process;
};

qint64 replyBytes(const Bodies &bodies)
{
    return bodies.users.size() + bodies.stats.size() + bodies.patients.size() + bodies.queue.size()
           + bodies.orders.size();
}

Result measure(const Size &size, int runs, bool view)
{
    Result result;
    ServerProcess server(size);
    if (server.url.isEmpty()) {
        std::fprintf(stderr, "the test server did not start\n");
        return result;
    }
    static MemoryCredentialStore credentials; // the sign-in's token goes here, not to a keyring
    ApiService::setCredentialStore(&credentials);
    ApiService::setBaseUrl(server.url);
    ApiService::setTimeScale(10.0); // no time-out cuts a large read short
    ApiService::clearSession();
    QTemporaryDir dir;
    PluginRegistry plugins;
    plugins.registerPlugin(PluginNames::preferences, std::make_shared<JsonFilePreferencesStore>(dir.filePath("p.json")));
    PluginClinicHost host(&plugins);
    std::unique_ptr<ClinicProvider> own;
    std::unique_ptr<ReceptionScreen> screen;
    if (view)
        screen = std::make_unique<ReceptionScreen>(&plugins);
    else
        own = std::make_unique<ClinicProvider>(&host);
    ClinicProvider &clinic = view ? *screen->ctx->clinic() : *own;
    if (!QCoro::waitFor(clinic.login("r@clinic.test", "pw", "reception"))) {
        std::fprintf(stderr, "sign-in failed\n");
        return result;
    }
    if (view) {
        screen->nav->push(new ReceptionDashboardView(screen->ctx));
        QApplication::processEvents();
    }

    // The UI thread's stalls: the longest gap between the ticks of a 1 ms timer, less its period.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    // With --view: the update's layout and paint that run before the refresh returns, from the
    // end of changed() (this slot is connected last) to the loop's next round.
    double afterNotifyMs = 0;
    QObject::connect(&clinic, &ClinicProvider::changed, &clinic, [&] {
        if (!view)
            return;
        const auto notified = Clock::now();
        QTimer::singleShot(0, &clinic, [&afterNotifyMs, notified] {
            afterNotifyMs += std::chrono::duration<double, std::milli>(Clock::now() - notified).count();
        });
    });

    std::vector<double> ui, all, faults, wall, merge, notify, stall;
    waitForWorkers();
    resetPeak();
    for (int run = 0; run < runs; ++run) {
        afterNotifyMs = 0;
        const double cpuStart = threadCpuMs();
        const double allStart = processCpuMs();
        const double faultsStart = pageFaults();
        const auto start = Clock::now();
        longestGap = 0;
        sinceTick.start();
        ticker.start();
        QCoro::waitFor(clinic.refreshActiveData());
        if (view) {
            // What the update asked for and has not run yet.
            const auto laidOut = Clock::now();
            QApplication::processEvents();
            afterNotifyMs += std::chrono::duration<double, std::milli>(Clock::now() - laidOut).count();
        }
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
        ticker.stop();
        stall.push_back(std::max(0.0, longestGap - 1.0));
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ui.push_back(threadCpuMs() - cpuStart);
        waitForWorkers();
        all.push_back(processCpuMs() - allStart);
        faults.push_back(pageFaults() - faultsStart);
        merge.push_back(clinic.lastRefreshCost().mergeNs / 1e6);
        notify.push_back(clinic.lastRefreshCost().notifyNs / 1e6 + afterNotifyMs);
        if (int(clinic.patients().size()) < size.patients || int(clinic.appointments().size()) != size.queue
            || int(clinic.prescriptions().size()) != size.orders) {
            std::fprintf(stderr, "refresh did not read everything: %d patients, %d queue, %d orders\n",
                         int(clinic.patients().size()), int(clinic.appointments().size()),
                         int(clinic.prescriptions().size()));
            return result;
        }
    }
    result.peak = statusMb("VmHWM:");
    result.rss = statusMb("VmRSS:");

    const Bodies bodies = makeBodies(size);
    result.bytes = replyBytes(bodies);
    // The decode alone, from the bytes to records, as one worker does it.
    const QByteArray patients = padded(bodies.patients), queue = padded(bodies.queue), orders = padded(bodies.orders);
    std::vector<double> decode;
    for (int run = 0; run < std::min(runs, 9); ++run) { // warm after a few
        const auto start = Clock::now();
        const bool read = ReplyReaders::patients(patients).list && ReplyReaders::queue(queue).list
                          && ReplyReaders::orders(orders).list;
        decode.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!read) {
            std::fprintf(stderr, "a reply did not decode\n");
            return result;
        }
    }
    result.decodeMs = median(decode);
    result.uiMs = median(ui);
    result.allMs = median(all);
    result.faults = median(faults);
    result.wallMs = median(wall);
    result.stallMs = median(stall);
    result.mergeMs = median(merge);
    result.notifyMs = median(notify);
    result.ok = true;
    screen.reset();
    own.reset();
    ApiService::clearSession();
    ApiService::network()->clearConnectionCache();
    return result;
}

bool parseSize(const char *arg, Size &size)
{
    const QStringList parts = QString::fromLocal8Bit(arg).split(':');
    if (parts.size() != 4)
        return false;
    bool a = false, b = false, c = false;
    size = Size{parts[0].toStdString(), parts[1].toInt(&a), parts[2].toInt(&b), parts[3].toInt(&c)};
    return a && b && c && size.patients >= 0 && size.queue >= 0 && size.orders >= 0;
}

// A comma-separated list of words, each one of `words`; false when one is none of them.
bool parseWords(const std::string &list, const std::vector<std::string> &words, std::vector<std::string> &out)
{
    out.clear();
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string word = list.substr(from, comma - from);
        if (std::find(words.begin(), words.end(), word) == words.end())
            return false;
        out.push_back(word);
        from = comma + 1;
    }
    return !out.empty();
}

// One row of the table: a size in one mode, measured in a process of its own, so what an
// earlier row left on the heap is not counted in this one's memory.
struct Row {
    Size size;
    bool view = false;
    int busy = 0; // processes spinning beside it the whole time
    std::string label() const
    {
        std::string out = size.name + (size.one       ? " one changed"
                                       : size.changing ? " changed"
                                       : size.etags    ? " same"
                                                       : " same, no ETag");
        if (view)
            out += " +view";
        if (busy)
            out += " +" + std::to_string(busy) + " busy";
        return out;
    }
};

// A process that only spins, until it is killed: one unit of load beside the measured one.
[[noreturn]] void spin()
{
    volatile unsigned long n = 0;
    for (;;)
        n = n + 1;
}

// Runs `row` in a fresh process of this program; its figures, or none when it failed.
std::optional<Result> measureApart(const Row &row, int runs)
{
    std::vector<std::unique_ptr<QProcess>> spinners;
    for (int i = 0; i < row.busy; ++i) {
        auto spinner = std::make_unique<QProcess>();
        spinner->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spin")});
        spinners.push_back(std::move(spinner));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--row"), QStringLiteral("--runs=%1").arg(runs),
                     QStringLiteral("--bodies=") + bodiesWord(row.size),
                     QStringLiteral("--etags=") + (row.size.etags ? "on" : "off"),
                     QStringLiteral("x:%1:%2:%3").arg(row.size.patients).arg(row.size.queue).arg(row.size.orders)};
    if (row.view)
        args << QStringLiteral("--view");
    child.start(QCoreApplication::applicationFilePath(), args);
    const bool finished = child.waitForFinished(30 * 60 * 1000);
    for (auto &spinner : spinners) {
        spinner->kill();
        spinner->waitForFinished(5000);
    }
    if (!finished || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 12)
        return std::nullopt;
    Result r;
    double *const into[] = {&r.decodeMs, &r.mergeMs, &r.notifyMs, &r.uiMs,  &r.allMs, &r.faults,
                            &r.wallMs,   &r.stallMs, &r.peak,     &r.rss};
    for (int i = 0; i < 10; ++i)
        *into[i] = fields[i].toDouble();
    r.bytes = fields[10].toLongLong();
    r.ok = fields[11] == "ok";
    return r;
}

void printHeader()
{
    std::printf("%-28s %8s %6s %6s %8s %9s %8s %8s %8s %8s %7s %8s %9s %8s %8s %8s\n", "size", "patients", "queue",
                "orders", "reply MB", "decode ms", "merge ms", "notify", "ui ms", "all", "faults", "cpu ms", "wall ms",
                "stall ms", "peak MB", "rss MB");
}

void printRow(const Row &row, const Result &r)
{
    std::printf("%-28s %8d %6d %6d %8.2f %9.2f %8.2f %8.3f %8.2f %8.2f %7.0f %8.2f %9.2f %8.2f %8.1f %8.1f\n",
                row.label().c_str(), row.size.patients, row.size.queue, row.size.orders, r.bytes / 1e6, r.decodeMs,
                r.mergeMs, r.notifyMs, r.uiMs, r.allMs, r.faults, r.cpuMs(), r.wallMs, r.stallMs, r.peak, r.rss);
    std::fflush(stdout);
}

// One goal beside its figure.
void printGoal(const char *what, double figure, const char *unit, const char *relation, double goal)
{
    const bool holds = std::string(relation) == "<" ? figure < goal : figure <= goal;
    std::printf("  %-54s %8.2f %-2s  goal %s %g %-2s  %s\n", what, figure, unit, relation, goal, unit,
                holds ? "holds" : "MISSED");
}

// A figure no goal is set for.
void printFigure(const char *what, double figure, const char *unit)
{
    std::printf("  %-54s %8.2f %-2s\n", what, figure, unit);
}

} // namespace

int main(int argc, char **argv)
{
    bool view = false, row = false, goals = false;
    std::vector<std::string> bodies{"changed", "same"}, etags{"on"};
    int runs = 5;
    std::vector<Size> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        Size size;
        if (arg == "--spin") {
            spin();
        } else if (arg == "--view") {
            view = true;
        } else if (arg == "--row") {
            row = true;
        } else if (arg == "--goals") {
            goals = true;
        } else if (arg.rfind("--bodies=", 0) == 0) {
            if (!parseWords(arg.substr(9), {"changed", "one", "same"}, bodies)) {
                std::fprintf(stderr, "--bodies takes changed, same or both\n");
                return 2;
            }
        } else if (arg.rfind("--etags=", 0) == 0) {
            if (!parseWords(arg.substr(8), {"on", "off"}, etags)) {
                std::fprintf(stderr, "--etags takes on, off or both\n");
                return 2;
            }
        } else if (arg.rfind("--runs=", 0) == 0) {
            runs = std::max(1, atoi(arg.c_str() + 7));
        } else if (arg.rfind("--serve=", 0) != 0 && parseSize(argv[i], size)) {
            sizes.push_back(size);
        } else if (arg.rfind("--serve=", 0) != 0) {
            std::fprintf(stderr,
                         "usage: %s [--goals] [--runs=N] [--view] [--bodies=changed,one,same] [--etags=on,off] "
                         "[name:patients:queue:orders ...]\n",
                         argv[0]);
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--serve=", 0) == 0) {
            QCoreApplication app(argc, argv);
            Size size;
            if (!parseSize(argv[i] + 8, size))
                return 2;
            setBodies(size, bodies.front());
            size.etags = etags.front() == "on";
            return serve(size);
        }
    }

    if (row) {
        // One row, measured here; its figures on one line for the program that started it.
        if (sizes.size() != 1)
            return 2;
        if (view && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        std::unique_ptr<QCoreApplication> app;
        if (view)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QCoreApplication>(argc, argv);
        LocalTime::pinSystemZone(); // as the app does at start
        HeapTuning::forRefreshes();
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        Size size = sizes.front();
        setBodies(size, bodies.front());
        size.etags = etags.front() == "on";
        const Result r = measure(size, runs, view);
        if (!r.ok)
            return 1;
        std::printf("%g %g %g %g %g %g %g %g %g %g %lld ok\n", r.decodeMs, r.mergeMs, r.notifyMs, r.uiMs, r.allMs,
                    r.faults, r.wallMs, r.stallMs, r.peak, r.rss, qlonglong(r.bytes));
        return 0;
    }

    QCoreApplication app(argc, argv);
    const Size large{"large", 10000, 1000, 1000}, huge{"huge", 100000, 10000, 10000};
    const auto made = [](Size size, const std::string &bodies, bool tagged) {
        setBodies(size, bodies);
        size.etags = tagged;
        return size;
    };
    std::vector<Row> rows;
    if (goals) {
        // The rows the goals are judged on, the headline one with the reception view beside the bare one.
        rows = {{made(large, "changed", true)},       {made(large, "changed", true), true}, {made(large, "same", true)},
                {made(large, "same", false)},         {made(huge, "changed", true)},        {made(huge, "same", true)},
                {made(huge, "same", false)},          {made(huge, "changed", true), true},  {made(huge, "changed", true), true, 8},
                {made(large, "one", true)},           {made(huge, "one", true)}};
    } else {
        if (sizes.empty())
            sizes = {{"small", 1000, 100, 100}, large};
        // Each size in each mode, one after the other.
        for (const Size &base : sizes)
            for (const std::string &b : bodies)
                for (const std::string &e : etags)
                    if (b == "same" || e == etags.front()) // a changing body is never the same twice
                        rows.push_back({made(base, b, e == "on"), view});
    }

    printHeader();
    std::vector<Result> results;
    for (const Row &r : rows) {
        const std::optional<Result> measured = measureApart(r, runs);
        if (!measured || !measured->ok) {
            std::fprintf(stderr, "%s: the measurement failed\n", r.label().c_str());
            return 1;
        }
        results.push_back(*measured);
        printRow(r, *measured);
    }
    // Each size to the one before it, in the same mode.
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const Row &a = rows[j], &b = rows[i];
            if (a.size.patients >= b.size.patients || a.view != b.view || a.busy != b.busy
                || a.size.changing != b.size.changing || a.size.one != b.size.one || a.size.etags != b.size.etags)
                continue;
            const Result &x = results[j], &y = results[i];
            std::printf("ratio %s/%s: decode %.1fx, merge %.1fx, ui %.1fx, all %.1fx, wall %.1fx, stall %.1fx\n",
                        b.label().c_str(), a.label().c_str(), y.decodeMs / x.decodeMs, y.mergeMs / x.mergeMs,
                        y.uiMs / x.uiMs, y.allMs / x.allMs, y.wallMs / x.wallMs, y.stallMs / std::max(x.stallMs, 0.01));
        }
    }
    std::printf("(medians of %d refreshes per row, each row in a process of its own%s)\n", runs,
                view ? "; notify: the reception view's update" : "");
    if (goals) {
        const Result &changed = results[0], &viewed = results[1], &same = results[2], &sameBytes = results[3],
                     &hugeChanged = results[4], &hugeSame = results[5], &hugeSameBytes = results[6],
                     &hugeViewed = results[7], &hugeBusy = results[8];
        std::printf("goals:\n");
        printGoal("10k, bodies changed: all", changed.allMs, "ms", "<=", 15);
        printGoal("10k, bodies changed, reception view open: all", viewed.allMs, "ms", "<=", 15);
        printGoal("10k, bodies changed, reception view open: UI thread", viewed.uiMs, "ms", "<=", 5);
        printGoal("10k, bodies unchanged (ETag, 304): all", same.allMs, "ms", "<=", 2);
        printGoal("10k, bodies unchanged (the same bytes, no ETag): all", sameBytes.allMs, "ms", "<=", 2);
        printGoal("100k / 10k, bodies changed: all", hugeChanged.allMs / changed.allMs, "x", "<=", 10);
        printGoal("100k, bodies unchanged (ETag, 304): all", hugeSame.allMs, "ms", "<=", 30);
        printGoal("100k, bodies unchanged (the same bytes, no ETag): all", hugeSameBytes.allMs, "ms", "<=", 30);
        printGoal("100k, reception view open: UI thread's longest stall", hugeViewed.stallMs, "ms", "<", 16);
        printGoal("the same, 8 busy processes beside it", hugeBusy.stallMs, "ms", "<", 16);
        std::printf("beside them, without a goal:\n");
        printFigure("10k, one record of each list changed: all", results[9].allMs, "ms");
        printFigure("100k, one record of each list changed: all", results[10].allMs, "ms");
    }
    return 0;
}
