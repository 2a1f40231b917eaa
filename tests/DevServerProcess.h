#pragma once
// Starts the devserver program of the build (HALVENOR_BIN_DIR) on a free port with the
// repository's seed, for the tests that talk to it.

#include "TestEnv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// One devserver process with its own port.
class DevServer {
public:
    // Only a hung server takes this long: a sanitized server that makes up thousands of
    // records, or checks its heap for leaks at exit, on a loaded machine, takes seconds.
    static constexpr int patience = 120000;

    ~DevServer() { stop(); }

    bool start(const QStringList &extra = {})
    {
        const QString program = TestEnv::binDir() + QStringLiteral("/devserver");
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(program, QStringList{"--port", "0", "--seed", seedPath()} + extra);
        if (!proc_.waitForStarted(patience))
            return false;
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < patience && proc_.state() == QProcess::Running)
            if (proc_.waitForReadyRead(200))
                out += proc_.readAllStandardOutput();
        const QRegularExpression line(QStringLiteral("listening on (https?://127\\.0\\.0\\.1:\\d+/api/app)"));
        const auto m = line.match(QString::fromUtf8(out));
        base = m.hasMatch() ? m.captured(1) : QString();
        return !base.isEmpty();
    }

    // Stops with SIGTERM; true when the server ended by itself with exit code 0 (under the
    // sanitizers that also means no leak report).
    bool stop()
    {
        if (proc_.state() == QProcess::NotRunning)
            return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
        proc_.terminate();
        if (!proc_.waitForFinished(patience)) {
            proc_.kill();
            proc_.waitForFinished(5000);
            return false;
        }
        return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
    }

    static QString seedPath() { return TestEnv::sourceDir() + QStringLiteral("/tools/devserver/seed.json"); }

    QString base;

private:
    QProcess proc_;
};
