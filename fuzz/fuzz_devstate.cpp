// Feeds arbitrary bytes as the demo server's state file: it is loaded as at start, every
// record is put in its wire form, the day's takings are summed, and the state is saved and
// loaded again, which must give the same records. A broken file is refused with a reason,
// never a crash.
#include "ClinicStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// In memory where there is such a folder: saving syncs the file to disk, which would cost
// more than the rest of a run.
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                 .filePath(QStringLiteral("halvenor-fuzz-XXXXXX")));
    return dir;
}

[[noreturn]] void failWith(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_devstate: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void wire(const ClinicStore &store)
{
    for (const QJsonObject &b : store.branches) {
        (void)store.branchWire(b);
        (void)store.branchMasterWire(b);
    }
    for (const QJsonObject &u : store.users)
        (void)store.userWire(u);
    for (const QJsonObject &p : store.patients)
        (void)store.patientWire(p);
    for (const QJsonObject &a : store.appointments)
        (void)store.appointmentWire(a);
    for (const QJsonObject &rx : store.prescriptions) {
        (void)store.orderWire(rx);
        (void)store.historyEntry(rx);
        (void)store.courierOrderWire(rx);
    }
    for (const QJsonObject &a : store.attachments)
        (void)store.attachmentWire(a, QStringLiteral("http://127.0.0.1:8765"));
    for (const QJsonObject &c : store.closings)
        (void)store.closingWire(c);
    const QDate today = QDate::currentDate();
    (void)store.takings(0, today.addDays(-7), today);
    for (const QJsonObject &b : store.branches)
        (void)store.takings(b.value(QLatin1String("id")).toInteger(), today, today);
    (void)store.nextUhid();
    (void)store.nextToken(1, today);
}

bool sameRecords(const ClinicStore &a, const ClinicStore &b)
{
    return a.branches == b.branches && a.users == b.users && a.patients == b.patients
        && a.appointments == b.appointments && a.prescriptions == b.prescriptions && a.dispensings == b.dispensings
        && a.dueLogs == b.dueLogs && a.closings == b.closings && a.symptoms == b.symptoms
        && a.attachments == b.attachments && a.outbox == b.outbox && a.whatsapp == b.whatsapp;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Made once and never destroyed: its end at exit would come after Qt's own teardown.
    static auto *app = new QCoreApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDir dir(folder().path());
    const QString path = dir.filePath(QStringLiteral("state.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }
    ClinicStore store;
    QString error;
    if (!store.load(path, &error)) {
        if (error.isEmpty())
            failWith("a refused file without a reason");
        return 0;
    }
    wire(store);
    const QString again = dir.filePath(QStringLiteral("saved.json"));
    if (!store.save(again, &error))
        failWith("the state cannot be saved", error);
    ClinicStore reloaded;
    if (!reloaded.load(again, &error))
        failWith("a saved state does not load", error);
    if (!sameRecords(store, reloaded))
        failWith("a saved state loads as other records");
    return 0;
}
