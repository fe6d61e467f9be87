#pragma once
#include <QString>

namespace platform {

// The folder of the program's own executable, with a trailing "/": the settings
// file and the documents live there. Symbolic links to the executable are
// resolved, so a link on the PATH still finds the real folder.
QString programDir();

// Tests run the program as if it lived in another folder.
void setProgramDirOverride(const QString &dir);
// A setting only the tests give the program, from the environment (empty when unset):
// never one a user is told of.
QString testSetting(const char *name);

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

// The file that the install step puts beside an installed program's executable.
inline const QString installedMarker = QStringLiteral("ryx.installed");

// True when the program keeps its settings and object files in its own folder: a
// copy of it that runs on its own where it was put. An installed program (marked so
// beside its executable) keeps them in the user's folders instead, for every user,
// root too, whose rights would otherwise let it write into the installed folder.
bool keepsFilesInProgramDir(const QString &programDir);

// The user's home folder, with a trailing "/".
QString homeDir();

} // namespace platform
