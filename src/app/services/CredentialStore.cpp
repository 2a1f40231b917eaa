/*
 * Keeps secret text entries by key behind one asynchronous interface, with a queue per key in the
 * base class and three back ends. save and remove go through write, which numbers each request,
 * leaves only the newest value pending and starts pump when none is running. pump hands values one
 * at a time to the subclass's writeEntry, records which request number the finished write covers,
 * and resumes the waiting coroutines directly. read waits for the writes numbered before it, then
 * calls readEntry. The keychain back end checks the session bus once, shares that answer through
 * Probe, and runs each QtKeychain job until its finished signal.
 */
#include "CredentialStore.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QCoroTimer>
#include <QEventLoopLocker>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <vector>

#include <qt6keychain/keychain.h>

#include "LogCategory.h"

HALVENOR_LOG_CATEGORY(lcKeychain, "halvenor.services.keychain")

QString SessionCredentials::toText() const
{
    // Only the present parts are inserted, so an empty SessionCredentials becomes {} and fromText
    // of that gives both fields nullopt.
    QJsonObject pair;
    if (cookie)
        pair.insert(QStringLiteral("cookie"), *cookie);
    if (token)
        pair.insert(QStringLiteral("token"), *token);
    return QString::fromUtf8(QJsonDocument(pair).toJson(QJsonDocument::Compact));
}

std::optional<SessionCredentials> SessionCredentials::fromText(const QString &text)
{
    // Invalid JSON yields a document that is not an object, so it is refused here just like an
    // array or a bare value.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject pair = doc.object();
    SessionCredentials read;
    // Both keys are handled alike: a string fills the field, and a missing or null key leaves it
    // nullopt. Any other type refuses the whole text; for example {"cookie":"a","token":5} gives
    // nullopt, while {"cookie":"a"} gives a cookie and no token.
    for (auto [key, into] : {std::pair{QStringLiteral("cookie"), &read.cookie}, std::pair{QStringLiteral("token"), &read.token}}) {
        const QJsonValue value = pair.value(key);
        if (value.isString())
            *into = value.toString();
        else if (!value.isUndefined() && !value.isNull())
            return std::nullopt;
    }
    return read;
}

// One key's writes: the value waiting to be written and how far the writes have got.
struct CredentialStore::Queue {
    // Numbers the write requests from 1. A caller compares its number with written to learn when
    // its value, or a later one, has been stored.
    quint64 assigned = 0; // writes asked for
    quint64 written = 0;  // the last write covered by a finished store write
    bool running = false;
    // Kept apart from pending because a pending removal is itself nullopt; hasPending tells
    // "remove this key" apart from "nothing to write".
    bool hasPending = false;
    std::optional<QString> pending;
    Result lastResult;
    // Coroutines waiting for the next finished write; resumed directly, once each (a queued
    // signal would resume them late and, emitted twice, resume a finished wait).
    std::vector<std::coroutine_handle<>> waiters;

    struct NextWrite {
        Queue *q;
        bool await_ready() const noexcept { return false; }
        // Always suspends. The caller's loop checks written again after each wake, since a write
        // that covers only earlier numbers may finish first.
        void await_suspend(std::coroutine_handle<> h) { q->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    NextWrite nextWrite() { return NextWrite{this}; }
    void wakeWaiters()
    {
        // The list is swapped out before resuming. A resumed coroutine may start another write and
        // wait again, and that new waiter belongs to the next finished write, not this one.
        std::vector<std::coroutine_handle<>> ready;
        ready.swap(waiters);
        for (auto h : ready)
            h.resume();
    }
};

CredentialStore::CredentialStore(QObject *parent) : QObject(parent) {}

CredentialStore::~CredentialStore() = default;

std::shared_ptr<CredentialStore::Queue> CredentialStore::queue(const QString &key)
{
    // operator[] inserts an empty pointer for a new key. Queues are created on first use and never
    // removed, so a key's counters last for the store's life.
    auto &q = queues[key];
    if (!q)
        q = std::make_shared<Queue>();
    return q;
}

QCoro::Task<CredentialStore::Result> CredentialStore::save(const QString &key, const QString &value)
{
    return write(key, value);
}

QCoro::Task<CredentialStore::Result> CredentialStore::remove(const QString &key)
{
    return write(key, std::nullopt);
}

QCoro::Task<CredentialStore::Result> CredentialStore::write(QString key, std::optional<QString> value)
{
    const auto q = queue(key);
    // Trace: save A gets 1 and pump starts writing A; save B gets 2, save C gets 3, and C replaces
    // B as pending. When A lands, written is 1 and A's caller returns. pump then writes C covering
    // 3, so B's and C's callers both return C's result.
    const quint64 mine = ++q->assigned;
    q->pending = std::move(value);
    q->hasPending = true;
    // pump is started, not awaited. It marks the queue running before its first await, so a write
    // arriving before that await ends only leaves its value pending for the running loop.
    if (!q->running)
        pump(key, q);
    // With a back end that finishes without suspending, pump has already set written to mine, and
    // this loop does not wait.
    while (q->written < mine)
        co_await q->nextWrite();
    // Answered with the write that stored this value or the later one that replaced it.
    co_return q->lastResult;
}

bool CredentialStore::writesPending() const
{
    return std::any_of(queues.cbegin(), queues.cend(), [](const std::shared_ptr<Queue> &q) { return q->running; });
}

QCoro::Task<> CredentialStore::pump(QString key, std::shared_ptr<Queue> q)
{
    q->running = true;
    // A quit asked for meanwhile waits for the write (the host bounds how long).
    std::optional<QEventLoopLocker> keepRunning;
    // Without a QCoreApplication there is no event loop to keep open, so no locker is made.
    if (QCoreApplication::instance())
        keepRunning.emplace();
    while (q->hasPending) {
        // The value is taken and the slot cleared before the await, so a write arriving during
        // writeEntry sets hasPending again and the loop runs once more.
        const std::optional<QString> value = std::move(q->pending);
        q->pending.reset();
        q->hasPending = false;
        // Read before the await: requests numbered after this moment are not covered by this write
        // and wait for the next pass.
        const quint64 covers = q->assigned;
        Result result;
        // Failures thrown by the back end become a failed Result, so written still advances and
        // the waiters are woken instead of waiting forever.
        try {
            result = co_await writeEntry(key, value);
        } catch (const std::exception &e) {
            result = {false, QString::fromUtf8(e.what()), std::nullopt};
        } catch (...) {
            result = {false, QStringLiteral("Unknown error"), std::nullopt};
        }
        q->written = covers;
        q->lastResult = result;
        q->wakeWaiters();
    }
    // Cleared only once the loop finds nothing pending, so writesPending and the next write see
    // the queue as idle.
    q->running = false;
}

QCoro::Task<CredentialStore::Result> CredentialStore::read(const QString &key)
{
    const auto q = queue(key);
    // Only writes requested before this read are waited for, so writes made after it cannot keep
    // it waiting.
    const quint64 before = q->assigned;
    while (q->written < before)
        co_await q->nextWrite();
    try {
        co_return co_await readEntry(key);
    } catch (const std::exception &e) {
        co_return Result{false, QString::fromUtf8(e.what()), std::nullopt};
    }
}

// The base store counts as always reachable; only the keychain store overrides this.
QCoro::Task<bool> CredentialStore::reachable() { co_return true; }

// ---- QtKeychain ----

// The keyring's answer to the first job, shared by every job that waits for it.
struct KeychainCredentialStore::Probe {
    // NotAsked before the first call, Asking while one caller probes, then Reachable or
    // Unreachable for the rest of the run.
    enum class State { NotAsked, Asking, Reachable, Unreachable } state = State::NotAsked;
    std::vector<std::coroutine_handle<>> waiters;
    void settle(bool reachable)
    {
        // The state is set before resuming, so each woken caller of reachable leaves its wait loop
        // and reads the answer.
        state = reachable ? State::Reachable : State::Unreachable;
        std::vector<std::coroutine_handle<>> ready;
        ready.swap(waiters);
        for (auto h : ready)
            h.resume();
    }
};

KeychainCredentialStore::KeychainCredentialStore(const QString &service, QObject *parent)
    : CredentialStore(parent), service(service), probe(std::make_shared<Probe>())
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

namespace {
// The bus names a keyring QtKeychain talks to answers on.
const QStringList keyringBusNames{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                  QStringLiteral("org.kde.kwalletd5")};

// Resumes once the pending call has its answer, its error or its time-out.
struct CallAnswered {
    QDBusPendingCallWatcher *watcher;
    // A call that has already finished is not awaited through the signal, so the coroutine goes on
    // at once.
    bool await_ready() const noexcept { return watcher->isFinished(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        // Single-shot, so the handle is resumed once; with the watcher as context, the connection
        // is dropped if the watcher is destroyed first.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [h] { h.resume(); },
                         Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

QCoro::Task<bool> keyringAnswers(std::chrono::milliseconds limit)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no keyring can be reached, so the probe answers false without trying
    // any name.
    if (!bus.isConnected())
        co_return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        co_return false;
    // These two bus queries are synchronous .value() calls; only the ping itself is awaited under
    // the time limit.
    const QStringList activatable = daemon->activatableServiceNames().value();
    for (const QString &name : keyringBusNames) {
        // A name that is neither owned now nor startable on demand is skipped without a call.
        // Names are tried in the list's order, and the first to answer decides.
        if (!daemon->isServiceRegistered(name).value() && !activatable.contains(name))
            continue;
        // Any owner answers a ping (or starts on it); one that hangs counts as missing.
        const QDBusMessage ping = QDBusMessage::createMethodCall(name, QStringLiteral("/"),
                                                                 QStringLiteral("org.freedesktop.DBus.Peer"),
                                                                 QStringLiteral("Ping"));
        // The ping's time-out is limit (probeLimit, 1500 ms, from reachable), so a hanging owner
        // costs at most that much per name before the next is tried.
        QDBusPendingCallWatcher watcher(bus.asyncCall(ping, int(limit.count())));
        co_await CallAnswered{&watcher};
        if (!watcher.isError())
            co_return true;
        qCWarning(lcKeychain).noquote() << "CredentialStore: " + name + " did not answer: " + watcher.error().message();
    }
    co_return false;
}
}

QCoro::Task<bool> KeychainCredentialStore::reachable()
{
    // This shared_ptr copy keeps the Probe alive for this coroutine across its awaits.
    const std::shared_ptr<Probe> p = probe;
    if (p->state == Probe::State::NotAsked) {
        p->state = Probe::State::Asking;
        bool answers = false;
        // An exception from the probe counts as unreachable, so the state still settles and the
        // waiters are resumed.
        try {
            answers = co_await keyringAnswers(probeLimit);
        } catch (...) {
        }
        if (!answers)
            qCWarning(lcKeychain).noquote()
                << "CredentialStore: " + unreachableText + " Signing in works, but the session is not kept for the next start.";
        p->settle(answers);
    }
    // Callers arriving while the first one probes wait here; settle resumes them once the answer
    // is set.
    while (p->state == Probe::State::Asking) {
        struct Settled {
            Probe *p;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) { p->waiters.push_back(h); }
            void await_resume() const noexcept {}
        };
        co_await Settled{p.get()};
    }
    co_return p->state == Probe::State::Reachable;
}

namespace {
QCoro::Task<CredentialStore::Result> runJob(QKeychain::Job *job, bool missingIsFine)
{
    job->setInsecureFallback(false); // never plain text on disk
    // Deleted by us once read: the wake-up for `finished` is queued and must find the job alive.
    job->setAutoDelete(false);
    // Deletion is deferred on every return path, so it happens after this coroutine has read
    // error, errorString and textData.
    const std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(
        job, [](QKeychain::Job *j) { j->deleteLater(); });
    // The awaiter is made before start, so a finished signal emitted during start is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    CredentialStore::Result result;
    const QKeychain::Error error = job->error();
    // When allowed, a missing entry is a success with no value: a read then reports nothing
    // stored, and removing an absent key succeeds.
    if (error == QKeychain::EntryNotFound && missingIsFine)
        co_return result;
    if (error != QKeychain::NoError) {
        result.ok = false;
        // When QtKeychain gives no text, the error code is shown as a number.
        result.error = job->errorString().isEmpty() ? QStringLiteral("Keychain error %1").arg(int(error))
                                                    : job->errorString();
        co_return result;
    }
    // Only read jobs carry text; write and delete jobs return ok with value nullopt.
    if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        result.value = reader->textData();
    co_return result;
}
}

QCoro::Task<CredentialStore::Result> KeychainCredentialStore::writeEntry(QString key, std::optional<QString> value)
{
    // Once the probe has found no keyring, every write fails here at once without creating a job.
    if (!co_await reachable())
        co_return Result{false, unreachableText, std::nullopt};
    QKeychain::Job *job = nullptr;
    if (value) {
        auto *writer = new QKeychain::WritePasswordJob(service);
        writer->setTextData(*value);
        job = writer;
    } else {
        job = new QKeychain::DeletePasswordJob(service);
    }
    job->setKey(key);
    // missingIsFine is !value, so EntryNotFound is accepted only for a removal and fails a write.
    co_return co_await runJob(job, !value);
}

QCoro::Task<CredentialStore::Result> KeychainCredentialStore::readEntry(QString key)
{
    if (!co_await reachable())
        co_return Result{false, unreachableText, std::nullopt};
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    co_return co_await runJob(job, true);
}

// ---- in memory ----

MemoryCredentialStore::MemoryCredentialStore(int delayMs, QObject *parent)
    : CredentialStore(parent), delayMs(delayMs)
{
}

QCoro::Task<CredentialStore::Result> MemoryCredentialStore::writeEntry(QString key, std::optional<QString> value)
{
    // A positive delay makes the operation finish on a later event-loop turn; with zero it
    // finishes synchronously, and the queue's callers never suspend.
    if (delayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
    }
    // Counted after the delay, so a value replaced while it was still pending never adds to the
    // count.
    ++writeCount;
    if (value)
        stored.insert(key, *value);
    else
        stored.remove(key);
    co_return Result{};
}

QCoro::Task<CredentialStore::Result> MemoryCredentialStore::readEntry(QString key)
{
    if (delayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
    }
    Result result;
    // A missing key is still ok, with value nullopt, just as the keychain store reads an absent
    // entry.
    const auto it = stored.constFind(key);
    if (it != stored.constEnd())
        result.value = *it;
    co_return result;
}

// ---- failing ----

QCoro::Task<CredentialStore::Result> FailingCredentialStore::writeEntry(QString, std::optional<QString>)
{
    // Counts every call, although the result is always a failure carrying errorText.
    ++attemptCount;
    co_return Result{false, errorText, std::nullopt};
}

QCoro::Task<CredentialStore::Result> FailingCredentialStore::readEntry(QString)
{
    ++attemptCount;
    co_return Result{false, errorText, std::nullopt};
}
