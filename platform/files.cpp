#include "platform/files.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

IniWriteError::IniWriteError(const QString &path, const QString &reason)
    : std::runtime_error((reason.isEmpty() ? QStringLiteral("ファイル「%1」に書き込めません。").arg(path)
                                           : QStringLiteral("ファイル「%1」に書き込めません。(%2)").arg(path, reason))
                             .toStdString()),
      path_(path),
      reason_(reason)
{
}

FileReadStatus readSmallRegularFile(const QString &path, qint64 maxBytes, QByteArray &content)
{
    content.clear();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return FileReadStatus::Missing;

    // Look before opening: opening a device or FIFO can block or have effects.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Unreadable;
    if (!S_ISREG(before.st_mode))
        return FileReadStatus::NotRegular;
    if (before.st_size > maxBytes)
        return FileReadStatus::TooLarge;

    // O_NONBLOCK: should the path have become a FIFO in between, the open returns at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Unreadable;

    FileReadStatus status = FileReadStatus::Ok;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        status = FileReadStatus::Unreadable;
    } else if (!S_ISREG(opened.st_mode)) {
        status = FileReadStatus::NotRegular;
    } else if (opened.st_size > maxBytes) {
        status = FileReadStatus::TooLarge;
    } else {
        // Read up to one byte past the cap, so that a file that grew is noticed.
        QByteArray data;
        data.resize(static_cast<qsizetype>(opened.st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            if (used == data.size()) {
                if (used > maxBytes)
                    break;
                data.resize(std::min<qsizetype>(data.size() * 2, maxBytes + 1));
            }
            const ssize_t n = ::read(fd, data.data() + used, static_cast<std::size_t>(data.size() - used));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                status = FileReadStatus::Unreadable;
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        if (status == FileReadStatus::Ok && used > maxBytes)
            status = FileReadStatus::TooLarge;
        if (status == FileReadStatus::Ok) {
            data.truncate(used);
            content = std::move(data);
        }
    }
    ::close(fd);
    return status;
}

namespace {

std::function<QString(const QString &)> &replacementRefusal()
{
    static std::function<QString(const QString &)> refusal;
    return refusal;
}

} // namespace

void setReplacementRefusalForTests(std::function<QString(const QString &path)> refusal)
{
    replacementRefusal() = std::move(refusal);
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a temporary file beside the target and renames it over the
    // target only when everything was written. Unbuffered, so that every write
    // reaches the system at once and a refusal (a full disk) is seen here: Qt 6.4
    // ignores an error of the final buffer flush in commit() and would rename a
    // short file over the good one. The fsync is ours for the same reason: commit()
    // does not report a failed sync, which is where some file systems (NFS) tell
    // that the data could not be stored.
    if (const auto &refusal = replacementRefusal()) {
        if (const QString reason = refusal(path); !reason.isEmpty())
            throw IniWriteError(path, reason);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IniWriteError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniWriteError(path, reason);
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        throw IniWriteError(path, reason);
    }
    if (!file.commit())
        throw IniWriteError(path, file.errorString());
}

} // namespace platform
