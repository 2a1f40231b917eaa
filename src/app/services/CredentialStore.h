#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// The session's cookie and token, kept as one stored entry: two entries written one after the
// other could be left holding the cookie of one sign-in beside the token of another.
struct SessionCredentials {
    std::optional<QString> cookie;
    std::optional<QString> token;

    bool isEmpty() const { return !cookie && !token; }
    QString toText() const; // {"cookie": ..., "token": ...}, a missing one left out
    // Nullopt for anything else than such an object (not JSON, a value that is not text).
    static std::optional<SessionCredentials> fromText(const QString &text);
    bool operator==(const SessionCredentials &) const = default;
};

// The secure store the session credentials are mirrored in. Writes for one key run one at a
// time in call order; a write still waiting is replaced by a later one for the same key, so
// the last value assigned is the one stored. A read waits for the writes of its key started
// before it. While a write runs the store holds the application's event loop open (a
// QEventLoopLocker): closing the last window quits only once it is stored. The store must
// outlive the operations started on it.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    struct Result {
        bool ok = true;
        QString error;                // the store's error text when !ok
        std::optional<QString> value; // read: the stored text, nullopt when there is none
    };

    explicit CredentialStore(QObject *parent = nullptr);
    ~CredentialStore() override;

    // Said when the store cannot be reached at all: nothing is kept for the next start.
    static inline const QString unreachableText = QStringLiteral("No keyring (Secret Service) answers on this computer.");

    // Whether the store can keep anything at all (a keychain that answers); the others' true.
    virtual QCoro::Task<bool> reachable();

    QCoro::Task<Result> save(const QString &key, const QString &value);
    QCoro::Task<Result> remove(const QString &key); // removing a missing entry succeeds
    QCoro::Task<Result> read(const QString &key);
    bool writesPending() const; // a write of some key has not finished yet

protected:
    // One write (nullopt: remove); called for one key at a time.
    virtual QCoro::Task<Result> writeEntry(QString key, std::optional<QString> value) = 0;
    virtual QCoro::Task<Result> readEntry(QString key) = 0;

private:
    struct Queue;
    std::shared_ptr<Queue> queue(const QString &key);
    QCoro::Task<Result> write(QString key, std::optional<QString> value);
    QCoro::Task<> pump(QString key, std::shared_ptr<Queue> q);

    QHash<QString, std::shared_ptr<Queue>> queues;
};

// The platform's Secret Service through QtKeychain; never its plain-text fallback. Before its
// first job it asks the session bus whether a keyring is there at all: a bus name neither owned
// nor activatable is known at once, one that does not answer a ping within probeLimit counts as
// missing. A missing keyring fails every job at once for the rest of the run (a D-Bus call to it
// would wait 25 seconds each).
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    static inline const QString defaultService = QStringLiteral("halvenor_app");
    static constexpr std::chrono::milliseconds probeLimit{1500};
    explicit KeychainCredentialStore(const QString &service = defaultService, QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    QCoro::Task<bool> reachable() override;

protected:
    QCoro::Task<Result> writeEntry(QString key, std::optional<QString> value) override;
    QCoro::Task<Result> readEntry(QString key) override;

private:
    struct Probe;
    QString service;
    std::shared_ptr<Probe> probe;
};

// Keeps entries in memory; with a delay each write and read lands on a later event-loop turn.
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit MemoryCredentialStore(int delayMs = 0, QObject *parent = nullptr);
    QHash<QString, QString> entries() const { return stored; }
    int writes() const { return writeCount; } // writes that reached the store

protected:
    QCoro::Task<Result> writeEntry(QString key, std::optional<QString> value) override;
    QCoro::Task<Result> readEntry(QString key) override;

private:
    int delayMs = 0;
    int writeCount = 0;
    QHash<QString, QString> stored;
};

// Fails every operation, as a store without a reachable Secret Service does.
class FailingCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    static inline const QString errorText = QStringLiteral("The secure credential store is not available.");
    using CredentialStore::CredentialStore;
    int attempts() const { return attemptCount; }

protected:
    QCoro::Task<Result> writeEntry(QString key, std::optional<QString> value) override;
    QCoro::Task<Result> readEntry(QString key) override;

private:
    int attemptCount = 0;
};
