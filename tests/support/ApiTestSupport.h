#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class CredentialStore;
class MemoryCredentialStore;
class TestServer;

// Points ApiService at a test server for one test: base URL, CA file, an in-memory credential
// store, the time scale and no credentials; puts the previous settings back when it ends.
class ApiTestScope
{
public:
    explicit ApiTestScope(const TestServer &server, double timeScale = 1.0);
    ~ApiTestScope();
    ApiTestScope(const ApiTestScope &) = delete;
    ApiTestScope &operator=(const ApiTestScope &) = delete;

    MemoryCredentialStore *store() const { return memory.get(); }

private:
    QString previousBaseUrl;
    QString previousCaFile;
    double previousScale = 1.0;
    CredentialStore *previousStore = nullptr;
    std::unique_ptr<MemoryCredentialStore> memory;
};

// The cookie and the token of the session entry an in-memory store holds (empty: none).
QString storedCookie(const MemoryCredentialStore &store);
QString storedToken(const MemoryCredentialStore &store);

// Collects every qDebug/qInfo/qWarning line while it lives, with the app's debug categories
// switched on whatever QT_LOGGING_RULES says; lines are still passed to the previous handler.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;           // some line contains text
    QStringList matching(const QString &text) const;    // the lines containing text
    void clear();
};

// Runs the event loop until pred holds or timeoutMs passes; answers pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);
