#include "UrlLauncher.h"

#include "LogCategory.h"
#include <QProcess>
#include <QStandardPaths>

HALVENOR_LOG_CATEGORY(lcUrlLauncher, "halvenor.platform.url")

// A chat link carries the whole message (name, mobile, diagnosis): it goes to the opener
// only, never to the console, and the opener's own complaints are not shown either.
bool LinuxUrlLauncher::launch(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcUrlLauncher).noquote() << "UrlLauncher: no program opens" << url.scheme() << "links here";
        return false;
    }
    QProcess process;
    process.setProgram(opener);
    process.setArguments({QString::fromUtf8(url.toEncoded())});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        qCWarning(lcUrlLauncher).noquote() << "UrlLauncher: could not start the opener for a" << url.scheme() << "link";
        return false;
    }
    return true;
}
