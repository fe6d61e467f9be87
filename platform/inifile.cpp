#include "platform/inifile.h"

#include "core/numtext.h"
#include "platform/cp932.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

IniWriteError::IniWriteError(const QString &path, const QString &reason)
    : std::runtime_error((reason.isEmpty() ? QStringLiteral("ファイル「%1」に書き込めません。").arg(path)
                                           : QStringLiteral("ファイル「%1」に書き込めません。(%2)").arg(path, reason))
                             .toStdString()),
      path_(path),
      reason_(reason)
{
}

namespace ini {

namespace {

using Bytes = std::string_view;

std::string_view view(QByteArrayView v)
{
    return {v.data(), static_cast<std::size_t>(v.size())};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

Bytes trimmed(Bytes s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isLead(char c)
{
    return isCp932LeadByte(static_cast<unsigned char>(c));
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are compared ignoring ASCII case; the trail byte of a double-byte character
// is compared exactly, since it may look like an ASCII letter.
bool sameName(Bytes a, Bytes b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLead(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

enum class Kind { Blank, Comment, Header, Entry, Other };

struct Line {
    std::size_t begin = 0;      // first byte of the line
    std::size_t contentEnd = 0; // end of its text, before its line end (CRs and LF)
    std::size_t end = 0;        // start of the next line
    Kind kind = Kind::Other;
    Bytes name;                 // section name (Header) or key (Entry)
    std::size_t valueBegin = 0; // Entry: first byte after the "="
};

Line classify(Bytes text, std::size_t begin, std::size_t contentEnd, std::size_t end)
{
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    Bytes content = text.substr(begin, contentEnd - begin);
    const Bytes body = trimmed(content);
    if (body.empty()) {
        line.kind = Kind::Blank;
    } else if (body.front() == ';') {
        line.kind = Kind::Comment;
    } else if (body.front() == '[') {
        // "]" may be the trail byte of a double-byte character; step over those.
        std::size_t i = 1;
        while (i < body.size() && body[i] != ']')
            i += (isLead(body[i]) && i + 1 < body.size()) ? 2 : 1;
        line.kind = Kind::Header;
        line.name = trimmed(body.substr(1, std::min(i, body.size()) - 1));
    } else {
        // "=" (0x3D) is never a trail byte, so a plain search is safe.
        const std::size_t eq = content.find('=');
        const Bytes key = eq == Bytes::npos ? Bytes() : trimmed(content.substr(0, eq));
        if (!key.empty()) {
            line.kind = Kind::Entry;
            line.name = key;
            line.valueBegin = begin + eq + 1;
        }
    }
    return line;
}

std::vector<Line> splitLines(Bytes text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == Bytes::npos ? text.size() : nl + 1;
        std::size_t contentEnd = nl == Bytes::npos ? text.size() : nl;
        while (contentEnd > pos && text[contentEnd - 1] == '\r')
            --contentEnd;
        lines.push_back(classify(text, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

// Lines [first, last) of the first section with the given name; first is the header.
struct SectionSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};

std::optional<SectionSpan> findSection(const std::vector<Line> &lines, Bytes section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Kind::Header || !sameName(lines[i].name, section))
            continue;
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j].kind != Kind::Header)
            ++j;
        return SectionSpan{i, j};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line> &lines, SectionSpan span, Bytes key)
{
    for (std::size_t i = span.first + 1; i < span.last; ++i)
        if (lines[i].kind == Kind::Entry && sameName(lines[i].name, key))
            return i;
    return std::nullopt;
}

// Cut to at most maxValueBytes, never between a lead byte and its trail byte.
Bytes cutValue(Bytes v)
{
    if (v.size() <= maxValueBytes)
        return v;
    std::size_t i = 0;
    while (i < v.size()) {
        const std::size_t step = (isLead(v[i]) && i + 1 < v.size()) ? 2 : 1;
        if (i + step > maxValueBytes)
            break;
        i += step;
    }
    return v.substr(0, i);
}

// What may go into one line of the file.
// Completes a last line that has no line end (or only its CR) before more is added.
void endLastLine(std::string &out)
{
    if (out.empty() || out.back() == '\n')
        return;
    out += out.back() == '\r' ? "\n" : "\r\n";
}

std::string oneLine(Bytes s)
{
    std::string out(s);
    for (char &c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

} // namespace

std::optional<QByteArray> findValue(QByteArrayView textView, QByteArrayView section, QByteArrayView key)
{
    const Bytes text = view(textView);
    const std::vector<Line> lines = splitLines(text);
    const auto span = findSection(lines, view(section));
    if (!span)
        return std::nullopt;
    const auto index = findKey(lines, *span, view(key));
    if (!index)
        return std::nullopt;
    const Line &line = lines[*index];
    Bytes value = trimmed(text.substr(line.valueBegin, line.contentEnd - line.valueBegin));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    value = cutValue(value);
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

bool sectionHasKeys(QByteArrayView textView, QByteArrayView section)
{
    const std::vector<Line> lines = splitLines(view(textView));
    const auto span = findSection(lines, view(section));
    if (!span)
        return false;
    for (std::size_t i = span->first + 1; i < span->last; ++i)
        if (lines[i].kind == Kind::Entry)
            return true;
    return false;
}

QByteArray withValue(QByteArrayView textView, QByteArrayView sectionView, QByteArrayView keyView,
                     QByteArrayView valueView)
{
    const Bytes text = view(textView);
    const std::string section = oneLine(view(sectionView));
    const std::string key = oneLine(view(keyView));
    const std::string value = oneLine(view(valueView));
    const std::vector<Line> lines = splitLines(text);

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const auto span = findSection(lines, section);

    if (!span) {
        out.append(text);
        endLastLine(out);
        out += '[';
        out += section;
        out += "]\r\n";
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    } else if (const auto index = findKey(lines, *span, key)) {
        const Line &line = lines[*index];
        out.append(text.substr(0, line.valueBegin));
        out += value;
        out.append(text.substr(line.contentEnd));
    } else {
        std::size_t after = span->first;
        for (std::size_t i = span->first + 1; i < span->last; ++i)
            if (lines[i].kind != Kind::Blank && lines[i].kind != Kind::Comment)
                after = i;
        const Line &line = lines[after];
        out.append(text.substr(0, line.end));
        endLastLine(out); // only when this is the file's last line
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
        out.append(text.substr(line.end));
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace ini

FileReadStatus readSmallRegularFile(const QString &path, qint64 maxBytes, QByteArray &content)
{
    content.clear();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return FileReadStatus::Missing;

    // Look before opening: opening a device or FIFO can block or have effects.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Refused;
    if (!S_ISREG(before.st_mode) || before.st_size > maxBytes)
        return FileReadStatus::Refused;

    // O_NONBLOCK: should the path have become a FIFO in between, the open returns at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Refused;

    FileReadStatus status = FileReadStatus::Ok;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > maxBytes) {
        status = FileReadStatus::Refused;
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
                status = FileReadStatus::Refused;
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        if (status == FileReadStatus::Ok && used > maxBytes)
            status = FileReadStatus::Refused;
        if (status == FileReadStatus::Ok) {
            data.truncate(used);
            content = std::move(data);
        }
    }
    ::close(fd);
    return status;
}

IniFile::IniFile(const QString &path) : path_(path) {}

const QByteArray &IniFile::content() const
{
    if (!content_) {
        QByteArray bytes;
        if (readSmallRegularFile(path_, maxIniFileBytes, bytes) != FileReadStatus::Ok)
            bytes.clear();
        content_ = std::move(bytes);
    }
    return *content_;
}

std::optional<QByteArray> IniFile::rawValue(const QString &section, const QString &key) const
{
    return ini::findValue(content(), toCp932(section), toCp932(key));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto raw = rawValue(section, key);
    return raw ? fromCp932(*raw) : def;
}

namespace {

// Hexadecimal digits only, at most 32 bits' worth.
std::optional<std::uint32_t> parseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const auto raw = rawValue(section, key);
    if (!raw)
        return def;
    const std::string_view text(raw->constData(), static_cast<std::size_t>(raw->size()));
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto value = parseHex(text.substr(2));
        return value ? *value != 0 : def;
    }
    // toIntDef answers its default for no number; two different defaults tell
    // "no number" apart from a number that happens to equal the default.
    const std::int32_t a = core::toIntDef(text, 0);
    const std::int32_t b = core::toIntDef(text, 1);
    if (a != b)
        return def;
    return a != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const auto raw = rawValue(section, key);
    if (!raw)
        return def;
    const auto value = core::parseDecimal(std::string_view(raw->constData(), static_cast<std::size_t>(raw->size())));
    return value ? *value : def;
}

bool IniFile::sectionHasKeys(const QString &section) const
{
    return ini::sectionHasKeys(content(), toCp932(section));
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeRaw(section, key, toCp932(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeRaw(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeRaw(section, key, QByteArray::fromStdString(core::generalNumberText(value)));
}

void IniFile::writeRaw(const QString &section, const QString &key, const QByteArray &value)
{
    Entry entry{toCp932(section), toCp932(key), value};
    if (batch_)
        batch_->push_back(std::move(entry));
    else
        writeEntries({std::move(entry)});
}

void IniFile::beginBatch()
{
    batch_.emplace();
}

void IniFile::commitBatch()
{
    if (!batch_)
        return;
    const std::vector<Entry> entries = std::move(*batch_);
    batch_.reset();
    try {
        writeEntries(entries);
    } catch (const IniWriteError &) {
        for (const Entry &e : entries)
            writeEntries({e});
        throw;
    }
}

void IniFile::writeEntries(const std::vector<Entry> &entries)
{
    QByteArray updated = currentBytes();
    for (const Entry &e : entries)
        updated = ini::withValue(updated, e.section, e.key, e.value);
    replaceWith(updated);
}

QByteArray IniFile::currentBytes()
{
    // Start from the file as it is now, not from what this object read earlier, so a
    // write never undoes a change made to the file in between.
    QByteArray current;
    switch (readSmallRegularFile(path_, maxIniFileBytes, current)) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::Missing:
        current.clear();
        break;
    case FileReadStatus::Refused:
        // Never replace what could not be read whole: it is no INI file of ours.
        content_ = QByteArray();
        throw IniWriteError(path_, QStringLiteral("not a readable regular file of at most %1 bytes")
                                       .arg(maxIniFileBytes));
    }
    content_ = current;
    return current;
}

void IniFile::replaceWith(const QByteArray &updated)
{
    // QSaveFile writes a temporary file beside the target and renames it over the
    // target only when everything was written. Unbuffered, so that every write
    // reaches the system at once and a refusal (a full disk) is seen here: Qt 6.4
    // ignores an error of the final buffer flush in commit() and would rename a
    // short file over the good one. The fsync is ours for the same reason: commit()
    // does not report a failed sync, which is where some file systems (NFS) tell
    // that the data could not be stored.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IniWriteError(path_, file.errorString());
    if (file.write(updated) != updated.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniWriteError(path_, reason);
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        throw IniWriteError(path_, reason);
    }
    if (!file.commit())
        throw IniWriteError(path_, file.errorString());
    content_ = updated;
}

} // namespace platform
