/*
 * Turns outside text into file names by keeping only listed characters, and joins a name to a
 * folder only when that name cannot point elsewhere.
 */
#include "toolkit/FilePaths.h"

#include <QDir>

namespace FilePaths {

QString safeName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-')
            out += c;
    }
    return out;
}

std::optional<QString> join(const QString &folder, const QString &fileName)
{
    // A backslash is refused as well as a slash, on every platform, and so is a NUL character.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName.contains(QChar(0)))
        return std::nullopt;
    return QDir(folder).filePath(fileName);
}

} // namespace FilePaths
