/*
 * Opens the first given file with the desktop's default program, or failing that its folder; other
 * paths and the text go unused.
 */
#include "ShareSheet.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool LinuxShareSheet::shareFiles(const QStringList &paths, const QString &)
{
    if (paths.isEmpty() || !QFileInfo::exists(paths.first()))
        return false;
    const QFileInfo file(paths.first());
    // Absolute paths, so a relative path still makes a full file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))
        || QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}
