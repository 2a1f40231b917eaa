#include "documents/DocumentSaving.h"

#include "platform/DirectoryService.h"
#include "toolkit/FilePaths.h"

#include <QDir>
#include <QFileInfo>
#include "LogCategory.h"
#include <QSaveFile>

HALVENOR_LOG_CATEGORY(lcDocumentSaving, "halvenor.documents.saving")

namespace DocumentSaving {

Saved toFolder(const QByteArray &bytes, const QString &folder, const QString &fileName)
{
    // Each failure is logged and returns a Saved that has no path and carries the reason.
    auto fail = [&](const QString &reason) {
        qCWarning(lcDocumentSaving).noquote() << "File write error:" << reason;
        return Saved{std::nullopt, reason};
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("There is no folder to save the file in."));
    const auto path = FilePaths::join(folder, fileName);
    // An empty result from FilePaths::join is treated as an unusable name, and nothing is created
    // on disk.
    if (!path)
        return fail(QStringLiteral("The file name is not usable."));
    // mkpath runs only when the folder is not already a directory, and it also creates missing
    // parent folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any earlier file untouched.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(*path), file.errorString()));
    // A prescription names the patient and the illness: readable by its owner only, also in
    // place of an earlier file of the same name.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Discards the temporary file, so the later commit cannot replace the target.
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(*path), file.errorString()));
    }
    // A short write counts as a failure too. The rename into place happens only in commit().
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(*path), file.errorString()));
    return {QDir::toNativeSeparators(*path), {}};
}

Saved toDownloads(const QByteArray &bytes, const DirectoryService *dirs, const QString &fileName)
{
    // With no directory service the folder is empty, so the caller gets the "no folder" message.
    if (!dirs)
        return toFolder(bytes, {}, fileName);
    QString folder = dirs->downloadsDirectory();
    if (folder.isEmpty())
        folder = dirs->documentsDirectory();
    return toFolder(bytes, folder, fileName);
}

} // namespace DocumentSaving
