/*
 * Carries out the test helpers the header declares. A scope swaps ApiService's base URL, CA file,
 * time scale and credential store for a test server's and puts them back. Two readers pull the
 * cookie and token out of an in-memory store's session entry. Every LogCapture shares one static
 * record: the first live capture installs the message handler and category filter, and the last
 * one to go restores the earlier ones.
 */
#include "ApiTestSupport.h"

#include "TestServer.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTest>

#include <mutex>

// The previous values are read in the initializer list, before the body changes them, so the
// destructor can put them back.
ApiTestScope::ApiTestScope(const TestServer &server, double timeScale)
    : previousBaseUrl(ApiService::baseUrl()),
      previousCaFile(ApiService::caFile()),
      previousScale(ApiService::timeScale()),
      previousStore(ApiService::credentialStoreOverride()),
      memory(std::make_unique<MemoryCredentialStore>())
{
    ApiService::setCredentialStore(memory.get());
    ApiService::setBaseUrl(server.baseUrl());
    ApiService::setCaFile(server.caFile());
    ApiService::setTimeScale(timeScale);
    ApiService::clearSession();
}

namespace {
// A missing entry, or one that does not parse as credentials, gives an empty pair, so both readers
// below answer an empty string.
SessionCredentials storedPair(const MemoryCredentialStore &store)
{
    return SessionCredentials::fromText(store.entries().value(ApiService::credentialsKey)).value_or(SessionCredentials{});
}
}

QString storedCookie(const MemoryCredentialStore &store) { return storedPair(store).cookie.value_or(QString()); }

QString storedToken(const MemoryCredentialStore &store) { return storedPair(store).token.value_or(QString()); }

ApiTestScope::~ApiTestScope()
{
    // The session is cleared while the memory store is still the active one; only then does the
    // previous store come back.
    ApiService::clearSession();
    ApiService::setCredentialStore(previousStore);
    ApiService::setBaseUrl(previousBaseUrl);
    ApiService::setCaFile(previousCaFile);
    ApiService::setTimeScale(previousScale);
    // Drops connections still open to the test server, so a later test does not reuse one.
    ApiService::network()->clearConnectionCache();
}

namespace {
// One record for all LogCapture objects; active counts the live ones.
struct Capture {
    std::mutex mutex;
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    int active = 0;
};

Capture &capture()
{
    static Capture c;
    return c;
}

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Capture &c = capture();
    QtMessageHandler previous = nullptr;
    {
        // The lock covers only the list and the handler read. The previous handler runs outside
        // it, so a handler that logs again does not block on this non-recursive mutex.
        std::lock_guard lock(c.mutex);
        c.lines.append(message);
        previous = c.previousHandler;
    }
    if (previous)
        previous(type, context, message);
}

// The app's own categories log at every level while a capture runs.
void captureFilter(QLoggingCategory *category)
{
    Capture &c = capture();
    if (c.previousFilter)
        c.previousFilter(category);
    // Categories outside the app keep whatever the earlier filter set.
    if (QByteArray(category->categoryName()).startsWith("halvenor")) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
        category->setEnabled(QtWarningMsg, true);
    }
}
}

LogCapture::LogCapture()
{
    Capture &c = capture();
    // Nested captures share the record. Only the outermost clears the lines and installs, so lines
    // logged under an inner capture stay visible to the outer one.
    if (c.active++ == 0) {
        c.lines.clear();
        c.previousHandler = qInstallMessageHandler(captureMessage);
        c.previousFilter = QLoggingCategory::installFilter(captureFilter);
    }
}

LogCapture::~LogCapture()
{
    Capture &c = capture();
    if (--c.active == 0) {
        QLoggingCategory::installFilter(c.previousFilter);
        qInstallMessageHandler(c.previousHandler);
    }
}

QStringList LogCapture::lines() const
{
    Capture &c = capture();
    std::lock_guard lock(c.mutex);
    return c.lines;
}

bool LogCapture::contains(const QString &text) const { return !matching(text).isEmpty(); }

QStringList LogCapture::matching(const QString &text) const
{
    QStringList out;
    for (const QString &line : lines())
        if (line.contains(text))
            out << line;
    return out;
}

void LogCapture::clear()
{
    Capture &c = capture();
    std::lock_guard lock(c.mutex);
    c.lines.clear();
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    return QTest::qWaitFor(pred, timeoutMs);
}
