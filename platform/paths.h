#pragma once
#include <QString>

namespace platform {

// The folder of the program's own executable, with a trailing "/": the settings
// file and the documents live there. Symbolic links to the executable are
// resolved, so a link on the PATH still finds the real folder.
QString programDir();

// Tests run the program as if it lived in another folder.
void setProgramDirOverride(const QString &dir);

// The folder part of a path, up to and including its last "/".
QString folderPart(const QString &path);
// The file-name part of a path: what follows its last "/".
QString fileNamePart(const QString &path);

// True when the path names an existing regular file (not a folder).
bool isExistingFile(const QString &path);
// True when the path names an existing folder; a trailing "/" is allowed.
bool folderExists(const QString &path);

// True when this user may create files in the folder.
bool isWritableFolder(const QString &path);

// The user's home folder, with a trailing "/".
QString homeDir();

} // namespace platform
