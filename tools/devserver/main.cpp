// devserver: a small stateful clinic server for development and the end-to-end tests.
//
//   devserver [--port N] [--seed FILE] [--state FILE [--fresh]] [--patients N] [--tls CERT KEY] [--verbose]
//             [--test-faults]
//
// Listens on 127.0.0.1 only. --port 0 picks a free port; the line printed once the
// server listens names it. With --state the records and the signed-in sessions are loaded
// from FILE when it exists (else from the seed) and saved to it after every accepted
// write; --fresh starts from the seed all the same and overwrites FILE. --patients N tops the
// records up to N patients, with today's queue and orders to match (for trying the app at the
// size of a clinic network). --test-faults adds POST /api/app/__faults, with which a test fails
// a later request (a 500, an HTML page or a reply cut off) to see how the app takes it.
#include "ClinicStore.h"
#include "Router.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <thread>

namespace {

struct Options {
    int port = 8765;
    QString seed;
    QString state;
    bool fresh = false;
    int patients = 0;
    QString cert, key;
    bool verbose = false;
    bool faults = false;
};

[[noreturn]] void usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "devserver: %s\n", why);
    std::fprintf(stderr, "usage: devserver [--port N] [--seed FILE] [--state FILE [--fresh]] [--patients N] [--tls CERT KEY] "
                         "[--verbose] [--test-faults]\n");
    std::exit(why ? 2 : 0);
}

QString defaultSeed()
{
    const QString relative = QStringLiteral("tools/devserver/seed.json");
    if (QFileInfo::exists(relative))
        return relative;
    return QStringLiteral(DEVSERVER_SOURCE_DIR "/seed.json");
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= argc)
                usage((a + " needs a value").c_str());
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (a == "--port") {
            bool ok = false;
            o.port = value().toInt(&ok);
            if (!ok || o.port < 0 || o.port > 65535)
                usage("--port takes a number from 0 to 65535");
        } else if (a == "--seed") {
            o.seed = value();
        } else if (a == "--state") {
            o.state = value();
        } else if (a == "--fresh") {
            o.fresh = true;
        } else if (a == "--patients") {
            bool ok = false;
            o.patients = value().toInt(&ok);
            if (!ok || o.patients < 0 || o.patients > 1000000)
                usage("--patients takes a number from 0 to 1000000");
        } else if (a == "--tls") {
            o.cert = value();
            o.key = value();
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--test-faults") {
            o.faults = true;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
        } else {
            usage(("unknown argument " + a).c_str());
        }
    }
    if (o.fresh && o.state.isEmpty())
        usage("--fresh goes with --state");
    if (o.seed.isEmpty())
        o.seed = defaultSeed();
    return o;
}

}  // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);

    ClinicStore store;
    QString error;
    const bool fromState = !options.state.isEmpty() && !options.fresh && QFileInfo::exists(options.state);
    if (!store.load(fromState ? options.state : options.seed, &error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        if (fromState)
            std::fprintf(stderr, "devserver: --fresh starts again from the seed and overwrites it\n");
        return 1;
    }
    const size_t before = store.patients.size();
    store.growTo(options.patients);
    const bool grown = store.patients.size() != before;
    if (!options.state.isEmpty() && (!fromState || grown) && !store.save(options.state, &error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server, so the process
    // ends through main (the pool threads inherit the blocked mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const bool tls = !options.cert.isEmpty();
    std::unique_ptr<httplib::Server> server;
    if (tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(options.cert.toLocal8Bit().constData(), options.key.toLocal8Bit().constData());
        if (!ssl->is_valid()) {
            std::fprintf(stderr, "devserver: cannot use the certificate %s with the key %s\n", qPrintable(options.cert),
                         qPrintable(options.key));
            return 1;
        }
        server = std::move(ssl);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    server->set_payload_max_length(16 * 1024 * 1024);
    // Idle keep-alive connections hold a pool thread, and stop() waits for them.
    server->set_keep_alive_timeout(1);

    Router router(*server, store, {options.state, tls, options.verbose, options.faults});
    addSessionRoutes(router);
    addFrontDeskRoutes(router);
    addRecordRoutes(router);
    addBackOfficeRoutes(router);
    addMasterRoutes(router);

    int port = options.port;
    if (port == 0)
        port = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }

    // A signal can come before the accept loop runs, when stop() would do nothing: wait
    // for the loop first. Main wakes the thread itself when the loop ends on its own.
    std::atomic<bool> listenEnded = false;
    std::thread stopper([&server, &listenEnded, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        while (!listenEnded && !server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server->stop();
    });

    std::printf("devserver: listening on %s://127.0.0.1:%d%s (records from %s%s%s)\n", tls ? "https" : "http", port,
                Router::prefix, qPrintable(fromState ? options.state : options.seed),
                options.state.isEmpty() ? "" : ", saved to ", qPrintable(options.state));
    std::fflush(stdout);
    const bool listened = server->listen_after_bind();
    listenEnded = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return listened ? 0 : 1;
}
