#pragma once
// Saving a finished document as a file in the user's folders.

#include <QByteArray>
#include <QString>

#include <optional>

class DirectoryService;

namespace DocumentSaving {

struct Saved
{
    std::optional<QString> path; // the full path written
    QString error;               // why nothing was written, in words for the user
};

// Into the downloads folder, or the documents folder when there is no downloads folder;
// an earlier file of the same name is replaced whole (never left half written).
Saved toDownloads(const QByteArray &bytes, const DirectoryService *dirs, const QString &fileName);
Saved toFolder(const QByteArray &bytes, const QString &folder, const QString &fileName);

} // namespace DocumentSaving
