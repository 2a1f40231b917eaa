#pragma once
// File names made from outside data, and joining them to a folder, so that no server
// value can reach another folder or a hidden or special name.

#include <QString>

#include <optional>

namespace FilePaths {

// Only ASCII letters, digits, ".", "_" and "-" are kept.
QString safeName(const QString &text);

// The folder's path and the file name, joined; nullopt when the name is empty, "." or
// "..", or holds a separator.
std::optional<QString> join(const QString &folder, const QString &fileName);

} // namespace FilePaths
