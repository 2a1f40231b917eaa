/*
 * Resolves each standard folder through QStandardPaths, falls back to the system temporary folder
 * when Qt names none, and creates the folder before handing on its path.
 */
#include "DirectoryService.h"

#include <QDir>
#include <QStandardPaths>

static QString writable(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir::tempPath();
    QDir().mkpath(path);
    return path;
}

QString LinuxDirectoryService::temporaryDirectory() const { return writable(QStandardPaths::TempLocation); }
QString LinuxDirectoryService::documentsDirectory() const { return writable(QStandardPaths::DocumentsLocation); }
QString LinuxDirectoryService::downloadsDirectory() const { return writable(QStandardPaths::DownloadLocation); }
