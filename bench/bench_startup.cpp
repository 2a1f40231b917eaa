// Start-up of the app to its mapped window, beside a Qt Widgets hello-world on the same X
// server:
//   bench_startup [--runs=N] [--app=PATH]
// Each run starts the program and waits for its first top-level window to be mapped; the
// two programs take turns, so both meet the same load. It prints, per program, the median
// and best of the wall time from the start to the map, the CPU time the program had used by
// then (all its threads, from /proc), and the ratio of the medians. The app starts as on a
// first launch (a throw-away home, no saved session) against a server address nobody
// answers, so no reply races the first frame. Without a DISPLAY it starts an Xvfb of its own.
//
// Run:  cmake --build build/rel --target bench_startup halvenor_app App
//       taskset -c 2-3 build/rel/bin/bench_startup --runs=21
//   (bench_startup --hello is the hello-world itself: a label in a window.)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int hello(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello, world"));
    label.resize(420, 200);
    label.show();
    return app.exec();
}

// The CPU time (user + system, every thread) a running process has used, in ms.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command (which may hold blanks) start past its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// An X server the runs map their windows on: the one in DISPLAY, else an Xvfb of our own.
class XServer
{
public:
    bool open()
    {
        name = qEnvironmentVariable("DISPLAY");
        if (name.isEmpty()) {
            for (int n = 91; n < 120 && !connection; ++n) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                    continue;
                name = QStringLiteral(":%1").arg(n);
                xvfb = std::make_unique<QProcess>();
                xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                xvfb->start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
                if (!xvfb->waitForStarted(5000)) {
                    std::fprintf(stderr, "cannot start Xvfb (scripts/setup installs it)\n");
                    return false;
                }
                for (int i = 0; i < 200 && !connect(); ++i)
                    QThread::msleep(25);
                if (!connection) {
                    xvfb->kill();
                    xvfb->waitForFinished();
                    xvfb.reset();
                }
            }
        } else {
            connect();
        }
        if (!connection) {
            std::fprintf(stderr, "cannot open the X display %s\n", qPrintable(name));
            return false;
        }
        const xcb_setup_t *setup = xcb_get_setup(connection);
        root = xcb_setup_roots_iterator(setup).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        return true;
    }

    ~XServer()
    {
        if (connection)
            xcb_disconnect(connection);
        if (xvfb) {
            xvfb->terminate();
            if (!xvfb->waitForFinished(5000))
                xvfb->kill();
        }
    }

    // Drops the events that came before.
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(connection))
            free(e);
    }

    // Waits for a top-level window to be mapped; false when none is within the limit.
    bool waitForMap(int limitMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(connection)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY
                                    && reinterpret_cast<xcb_map_notify_event_t *>(e)->event == root;
                free(e);
                if (mapped)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            poll(&fd, 1, std::max(1, left));
        }
        return false;
    }

    QString name;

private:
    bool connect()
    {
        xcb_connection_t *c = xcb_connect(name.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        return true;
    }

    std::unique_ptr<QProcess> xvfb;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

struct Sample {
    double wallMs = 0, cpuMs = 0;
};

std::optional<Sample> startOnce(XServer &display, const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &env)
{
    display.drain();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    const bool mapped = display.waitForMap(30000);
    Sample s;
    s.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    s.cpuMs = processCpuMs(process.processId());
    process.kill();
    process.waitForFinished(5000);
    if (!mapped)
        return std::nullopt;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double best(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    int runs = 15;
    QString app;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hello")
            return hello(argc, argv);
        if (arg.rfind("--runs=", 0) == 0) {
            runs = std::max(1, std::atoi(arg.c_str() + 7));
        } else if (arg.rfind("--app=", 0) == 0) {
            app = QString::fromLocal8Bit(argv[i] + 6);
        } else {
            std::fprintf(stderr, "usage: %s [--runs=N] [--app=PATH]\n", argv[0]);
            return 2;
        }
    }
    QCoreApplication self(argc, argv);
    if (app.isEmpty())
        app = QCoreApplication::applicationDirPath() + QStringLiteral("/halvenor_app");
    if (!QFileInfo(app).isExecutable()) {
        std::fprintf(stderr, "no app at %s (cmake --build build/rel --target halvenor_app App)\n", qPrintable(app));
        return 1;
    }

    XServer display;
    if (!display.open())
        return 1;

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // A port nobody listens on: the restore's read fails at once and changes nothing.
    env.insert(QStringLiteral("HALVENOR_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9/api/app"));

    const QString helloProgram = QCoreApplication::applicationFilePath();
    std::vector<double> helloWall, helloCpu, appWall, appCpu;
    // One of each first, uncounted: the first start of a program reads its files from disk.
    for (int run = -1; run < runs; ++run) {
        const auto h = startOnce(display, helloProgram, {QStringLiteral("--hello")}, env);
        // Each start of the app is a first launch, so every run pays the same.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        const auto a = startOnce(display, app, {}, env);
        if (!h || !a) {
            std::fprintf(stderr, "%s did not map a window\n", !h ? "the hello-world" : "the app");
            return 1;
        }
        if (run < 0)
            continue;
        helloWall.push_back(h->wallMs);
        helloCpu.push_back(h->cpuMs);
        appWall.push_back(a->wallMs);
        appCpu.push_back(a->cpuMs);
    }

    std::printf("%-12s %10s %8s %10s\n", "program", "median ms", "best ms", "cpu ms");
    std::printf("%-12s %10.1f %8.1f %10.1f\n", "hello-world", median(helloWall), best(helloWall), median(helloCpu));
    std::printf("%-12s %10.1f %8.1f %10.1f\n", "halvenor_app", median(appWall), best(appWall), median(appCpu));
    std::printf("ratio app/hello-world: %.2fx wall, %.2fx cpu (medians of %d starts each; goal: under 2x)\n",
                median(appWall) / median(helloWall), median(appCpu) / median(helloCpu), runs);
    return 0;
}
