/*
 * Creates or empties files with mode 0600 before anything is written to them, and gives the
 * toolkit's settings file the same mode. Both functions work on plain paths through POSIX calls
 * and keep no state.
 */
#include "OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFiles {

QString prepare(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    // The mode passed to open() applies only when the file is created, so fchmod also closes off
    // an existing file that O_TRUNC has just emptied.
    const bool closed = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // errno is saved here because close() below may overwrite it.
    const int error = errno;
    ::close(fd);
    if (!closed)
        return QStringLiteral("Cannot close off %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

void closeOffToolkitSettings()
{
    const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    if (QFileInfo::exists(path)) {
        ::chmod(name.constData(), S_IRUSR | S_IWUSR);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_EXCL: if the file appeared in the meantime, open() fails and nothing is touched; otherwise
    // the empty file is created owner-only ahead of the toolkit's writes.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
}

} // namespace OwnerOnlyFiles
