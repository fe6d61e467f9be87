#pragma once
// Small files for tests: written and read back whole, byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

namespace testfiles {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The built program placed in a test's folder, which it then takes for its own: a
// hard link where the folder is on the same file system (the sanitizer build's program
// is tens of megabytes, and some tests place it for every case), else a copy.
inline bool placeProgram(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
           || QFile::copy(from, to);
}

// A tmpfs mounted over a folder for the life of the object: a read-only file system
// (MS_RDONLY) or a small one that a test fills, which hold for root too. Mounting
// needs root; mounted() tells whether it worked.
class TmpfsMount {
public:
    TmpfsMount(const QString &folder, unsigned long flags, const char *options)
        : at_(QFile::encodeName(folder))
    {
        if (::mount("tmpfs", at_.constData(), "tmpfs", flags, options) != 0)
            at_.clear();
    }
    ~TmpfsMount()
    {
        if (!at_.isEmpty())
            ::umount2(at_.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;
    bool mounted() const { return !at_.isEmpty(); }

private:
    QByteArray at_;
};

} // namespace testfiles
