// One refreshActiveData against the local test server, at two sizes:
//   small: 1,000 patients, 100 queue entries, 100 orders
//   large: 10,000 patients, 1,000 queue entries, 1,000 orders
// It reports the client's own time for the refresh, measured as the UI thread's CPU time
// (sending the five requests, reading the replies, merging and the notify; the large reads
// are decoded on a worker thread and the time spent waiting for it, the server thread and
// the wire is left out), the whole refresh as wall time (five round trips one after another,
// decoding included), the decode alone (reply text to records, one thread, the five replies), and
// the process's peak memory (VmHWM, the test server's copies included).
//
// Run:  cmake --build build/dev --target bench_refresh && build/dev/bin/bench_refresh [runs]
// (use a Release build for figures worth comparing).

#include "ApiTestSupport.h"
#include "TestServer.h"
#include "engine/PluginRegistry.h"
#include "models/LocalTime.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"
#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

struct Size {
    const char *name;
    int patients, queue, orders;
};

QJsonObject patientJson(int i)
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
                       {"duesAmount", (i % 5) * 100}};
}

QByteArray envelope(const QString &key, const QJsonValue &v)
{
    return QJsonDocument(QJsonObject{{"status", "success"}, {key, v}}).toJson(QJsonDocument::Compact);
}

// Peak resident memory of this process in MB (VmHWM); reset with clear_refs where allowed.
double peakMb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
// CPU time of the calling (UI) thread: what the client itself spends, without the time it
// waits for the server or the wire.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void resetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Result {
    double clientMs = 0, totalMs = 0, decodeMs = 0, peak = 0;
    qint64 bytes = 0;
};

Result measure(const Size &size, int runs)
{
    TestServer server;
    ApiTestScope scope(server, 10.0); // no time-out cuts a large read short

    QJsonArray patients, queue, orders;
    for (int i = 1; i <= size.patients; ++i)
        patients.append(patientJson(i));
    for (int i = 1; i <= size.queue; ++i)
        queue.append(QJsonObject{{"id", i},
                                 {"tokenNumber", QString("#%1").arg(i)},
                                 {"patient", patientJson(i)},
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
        orders.append(QJsonObject{{"patient", patientJson(size.queue + i)},
                                  {"medicines", meds},
                                  {"id", i},
                                  {"prescriptionNumber", QString("ORD%1").arg(100000 + i)},
                                  {"date", "2024-05-01 11:00:00"},
                                  {"symptoms", QJsonArray{"fever", "cough"}},
                                  {"totalAmount", 300},
                                  {"status", "pending"}});
    }
    QJsonArray users;
    for (int i = 1; i <= 20; ++i)
        users.append(QJsonObject{{"id", i}, {"name", QString("Staff %1").arg(i)}, {"role", i % 4 ? "reception" : "doctor"}});

    const QList<std::pair<QString, QByteArray>> bodies{
        {"/admin/users", envelope("users", users)},
        {"/stats", envelope("stats", QJsonObject{{"total_patients", size.patients}, {"todays_visits", size.queue}})},
        {"/patients", envelope("patients", patients)},
        {"/queue", envelope("appointments", queue)},
        {"/orders", envelope("orders", orders)},
    };
    Result result;
    for (const auto &[path, body] : bodies) {
        result.bytes += body.size();
        // With a charset the test server sends the bytes as they are; bare "application/json"
        // would be brotli-compressed on its thread, which measures the server, not the client.
        server.on("GET", path, TestServer::Reply{200, body, "application/json; charset=utf-8"});
    }
    server.on("GET", "/init", TestServer::json(QJsonObject{
        {"status", "success"}, {"branches", QJsonArray{QJsonObject{{"id", 1}, {"name", "Main"}, {"address", "Pune"}}}}}));
    server.on("POST", "/login", TestServer::json(QJsonObject{
        {"status", "success"}, {"token", "t"},
        {"user", QJsonObject{{"id", 1}, {"email", "r@clinic.test"}, {"role", "reception"}, {"branch_id", 1}}}}));
    QTemporaryDir dir;
    PluginRegistry plugins;
    plugins.registerPlugin(PluginNames::preferences, std::make_shared<JsonFilePreferencesStore>(dir.filePath("p.json")));
    ClinicProvider clinic(&plugins);
    if (!QCoro::waitFor(clinic.login("r@clinic.test", "pw", "reception"))) {
        std::fprintf(stderr, "sign-in failed\n");
        return result;
    }

    std::vector<double> client, total;
    resetPeak();
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        QCoro::waitFor(clinic.refreshActiveData());
        total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        client.push_back(threadCpuMs() - cpuStart);
        if (int(clinic.patients().size()) < size.patients || int(clinic.appointments().size()) != size.queue
            || int(clinic.prescriptions().size()) != size.orders) {
            std::fprintf(stderr, "refresh did not read everything: %d patients, %d queue, %d orders\n", int(clinic.patients().size()), int(clinic.appointments().size()), int(clinic.prescriptions().size()));
            return result;
        }
    }
    // The decode on its own, from reply text to records, in one thread: what the worker does.
    std::vector<double> decode;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        for (const auto &[path, body] : bodies) {
            ApiReply reply;
            reply.status = 200;
            reply.body = QString::fromUtf8(body);
            const QJsonObject object = ApiService::jsonValue(reply).toObject();
            if (path == QLatin1String("/patients"))
                (void)Patient::listFromJson(object.value("patients"));
            else if (path == QLatin1String("/queue"))
                (void)Appointment::listFromJson(object.value("appointments"));
            else if (path == QLatin1String("/orders"))
                (void)Prescription::listFromJson(object.value("orders"));
        }
        decode.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(decode.begin(), decode.end());
    result.decodeMs = decode[decode.size() / 2];

    std::sort(client.begin(), client.end());
    std::sort(total.begin(), total.end());
    result.clientMs = client[client.size() / 2];
    result.totalMs = total[total.size() / 2];
    result.peak = peakMb();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LocalTime::pinSystemZone(); // as the app does at start
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const Size sizes[] = {{"small", 1000, 100, 100}, {"large", 10000, 1000, 1000}};
    Result results[2];
    std::printf("%-6s %9s %7s %7s %10s %12s %10s %10s %9s\n", "size", "patients", "queue", "orders", "reply MB",
                "client ms", "decode ms", "total ms", "peak MB");
    for (int i = 0; i < 2; ++i) {
        results[i] = measure(sizes[i], runs);
        std::printf("%-6s %9d %7d %7d %10.2f %12.2f %10.2f %10.2f %9.1f\n", sizes[i].name, sizes[i].patients,
                    sizes[i].queue, sizes[i].orders, results[i].bytes / 1e6, results[i].clientMs, results[i].decodeMs,
                    results[i].totalMs, results[i].peak);
    }
    if (results[0].clientMs > 0)
        std::printf("ratio large/small: client %.1fx, decode %.1fx, total %.1fx (median of %d runs)\n",
                    results[1].clientMs / results[0].clientMs, results[1].decodeMs / results[0].decodeMs,
                    results[1].totalMs / results[0].totalMs, runs);
    return 0;
}
