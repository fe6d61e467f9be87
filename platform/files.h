#pragma once
// Small files read and replaced whole: the settings, object files, observing lists
// and horizon files all go through here, so none is ever read from a device or seen
// half written.
#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace platform {

// A write that the system refused. The file keeps its previous content.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString &path, const QString &reason = QString());
    // Full path of the file that could not be written.
    QString path() const { return path_; }
    // The system's account of the failure, when there is one.
    QString reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// Result of reading a file that should be a small regular file.
enum class FileReadStatus {
    Ok,         // read whole
    Missing,    // no such file (or a parent is no folder)
    NotRegular, // a folder, a FIFO, a device or a socket
    TooLarge,   // larger than the cap
    Unreadable, // the system refused to read it
};

// Reads a regular file of at most maxBytes without ever blocking on a FIFO or device.
FileReadStatus readSmallRegularFile(const QString &path, qint64 maxBytes, QByteArray &content);

// Replaces a file's whole content at once: a new file beside it, renamed over it once
// every byte is stored, so the file is never seen half written. Throws IniWriteError
// when the system refuses; the file then keeps its previous content.
void replaceFile(const QString &path, const QByteArray &bytes);

// For tests: asked before each replacement of a file (replaceFile, an INI file's
// write) with the file's path; an answer that is not empty refuses that replacement,
// with the answer as the reason, as the system refuses a write. An empty function
// removes it.
void setReplacementRefusalForTests(std::function<QString(const QString &path)> refusal);

} // namespace platform
