#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <unistd.h>

namespace platform {

namespace {
QString overrideDir;
}

QString programDir()
{
    if (!overrideDir.isEmpty())
        return overrideDir;
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void setProgramDirOverride(const QString &dir)
{
    overrideDir = dir;
    if (!overrideDir.isEmpty() && !overrideDir.endsWith(QLatin1Char('/')))
        overrideDir += QLatin1Char('/');
}

QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isExistingFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool folderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isWritableFolder(const QString &path)
{
    // Creating a file needs write and search permission on the folder. access()
    // also knows a read-only mount, which the permission bits do not show.
    const QByteArray dir = QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path);
    return ::access(dir.constData(), W_OK | X_OK) == 0;
}

bool keepsFilesInProgramDir(const QString &programDir)
{
    return !QFileInfo::exists(programDir + installedMarker) && isWritableFolder(programDir);
}

QString homeDir()
{
    QString dir = QDir::homePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString testSetting(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace platform
