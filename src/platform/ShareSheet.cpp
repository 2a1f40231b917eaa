#include "ShareSheet.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool LinuxShareSheet::shareFiles(const QStringList &paths, const QString &)
{
    if (paths.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}
