#pragma once
#include <QString>

// Files with patient data are readable by their owner only, from the moment they exist.
namespace OwnerOnlyFiles {

// Makes `path` an empty file only its owner may read or write (an existing one is emptied and
// closed off too), so what is written into it next never lies open. Answers the reason it
// could not, empty when fine.
QString prepare(const QString &path);

// The toolkit's own settings file (QtProject.conf: the file dialog's recent folders and files)
// made owner-only before the toolkit writes it; its writes keep the file's mode.
void closeOffToolkitSettings();

} // namespace OwnerOnlyFiles
