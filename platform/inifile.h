#pragma once
// INI files as the program keeps its settings and its object position files in them.
//
// The text is CP932 (Shift-JIS) with CR LF line ends. "[name]" starts a section, a
// line "key=value" is an entry, a line whose first non-blank character is ";" is a
// comment. Section and key names are matched without regard to ASCII letter case.
// Blanks are spaces and tabs.
//
// Choices where INI files in the wild differ:
// - A line ends at CR LF, at LF, or at a lone CR, as Windows reads them. CRs right
//   before an LF belong to that one line end.
// - When a section name occurs twice, only the first such section counts, for reading
//   and for writing; the later ones are left alone. Within a section the first of
//   duplicate keys counts the same way.
// - Entries before the first section header belong to no section.
// - A line is an entry only when it holds "=" and a non-empty key before it; other
//   lines are kept but never match. A section "holds keys" when it has such a line.
// - A section name is the text between "[" and the first "]" (or the line end),
//   without surrounding blanks.
// - A new entry goes right after the last line of its section that is neither blank
//   nor a comment, so blank lines and comments that lead into the next section stay
//   in front of it. A new section goes at the end of the file, without a blank line
//   before it. A last line without a line end is completed before anything is added
//   after it.
// - Replacing a value keeps the line up to and including its "=" as it was (key
//   spelling and spacing) and the line's own line end. A write into a file that has
//   lone-CR line ends gives every line a CR LF line end: the file then holds one kind
//   of line end, the one this program writes.
// - Line breaks and NUL characters in written names and values would split the line
//   and could forge entries; each of them is written as a space.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The pure text layer, working on the file's bytes. Names and values are CP932 bytes.
namespace ini {

// Largest value handed out by a read, in bytes.
inline constexpr std::size_t maxValueBytes = 2047;

// One write: key=value in the section.
struct Entry {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// A text parsed once: where the sections that count and their keys are, so that each
// read costs a lookup of its names instead of another pass over the text. Memory
// beyond the text is a few dozen bytes per header and entry line; blank lines and
// comments cost nothing.
class Document {
public:
    explicit Document(const QByteArray &text = QByteArray());

    const QByteArray &text() const { return text_; }

    // The value of a key as a read returns it: trimmed of blanks, stripped of one
    // enclosing pair of matching double or single quotes, cut to maxValueBytes without
    // splitting a double-byte character. nullopt when the section or key is absent.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

    // True when the section exists and holds at least one key.
    bool sectionHasKeys(QByteArrayView section) const;

private:
    friend QByteArray withValues(QByteArrayView text, const std::vector<Entry> &entries);

    // Offsets into the text. Files are capped far below 4 GiB.
    struct Section {
        std::uint32_t nameBegin = 0, nameSize = 0;
        std::uint32_t insertAt = 0;            // where a new key goes (see above)
        std::uint32_t firstKey = 0, endKey = 0; // its keys in keys_
    };
    struct Key {
        std::uint32_t nameBegin = 0, nameSize = 0;
        std::uint32_t valueBegin = 0, valueEnd = 0; // after the "=", up to the line end
    };

    // The cell that holds the name's record, or the free cell where it would go.
    std::size_t sectionCell(QByteArrayView name) const;
    std::size_t keyCell(std::uint32_t section, QByteArrayView name) const;
    std::optional<std::uint32_t> findSection(QByteArrayView name) const;
    std::optional<std::uint32_t> findKey(std::uint32_t section, QByteArrayView name) const;

    QByteArray text_;
    std::size_t seed_ = 0;
    std::vector<Section> sections_;
    std::vector<Key> keys_;
    // Hash tables, open addressing: a record's number + 1 per cell, 0 for a free cell.
    std::vector<std::uint32_t> sectionCells_;
    std::vector<std::uint32_t> keyCells_;
};

// The same for a text parsed for this one lookup.
std::optional<QByteArray> findValue(QByteArrayView text, QByteArrayView section, QByteArrayView key);
bool sectionHasKeys(QByteArrayView text, QByteArrayView section);

// The file's new content after the writes, in their order, exactly as that many
// separate writes would leave it, from one parse of the text.
QByteArray withValues(QByteArrayView text, const std::vector<Entry> &entries);

// The file's new content after writing key=value into the section.
QByteArray withValue(QByteArrayView text, QByteArrayView section, QByteArrayView key, QByteArrayView value);

} // namespace ini

// Files larger than this are no INI files of this program and are never read, nor
// written: a write that would take a file past it is refused. Real settings and
// object files are well under a kilobyte.
inline constexpr qint64 maxIniFileBytes = 1024 * 1024;

// An INI file on disk. Reads come from the content as it was at the first read or the
// last write through this object, parsed once; each write reads the file afresh,
// changes one entry and replaces the whole file at once (a new file renamed over the
// old one), so the file is never seen half written. The file is open only during each
// operation. A file that is missing, not a regular file, larger than maxIniFileBytes
// or unreadable reads as empty: every read gives the caller's default.
class IniFile {
public:
    explicit IniFile(const QString &path);
    // The file's content as already read: reads parse these bytes exactly as they
    // would parse the file's, without touching the disk.
    IniFile(const QString &path, const QByteArray &content);

    QString path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // A whole number; "0x…" (more than two characters) is hexadecimal. True when not 0.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A decimal number with "." as the decimal point.
    double readFloat(const QString &section, const QString &key, double def) const;
    bool sectionHasKeys(const QString &section) const;
    // The value's bytes as stored, not decoded (trimmed, unquoted and cut as every
    // read); nullopt when absent.
    std::optional<QByteArray> readRaw(const QString &section, const QString &key) const;

    // Each throws IniWriteError when the file cannot be replaced, or when the new
    // content would be larger than maxIniFileBytes; a target that is not a regular
    // file, or could not be read whole, is never replaced.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);  // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value); // general number text
    void writeRaw(const QString &section, const QString &key, const QByteArray &value); // bytes as they are

    // The writes between beginBatch() and commitBatch() replace the file once, at
    // the commit: a save of many entries costs one replacement, not one per entry.
    // A batch whose result would be larger than maxIniFileBytes is refused whole,
    // with nothing written. When the one replacement is refused, the entries are
    // written one by one, so the file ends as separate writes would leave it: when
    // one of those is refused too, the entries before it written and its error
    // thrown; when all of them succeed, no error.
    void beginBatch();
    void commitBatch();

private:
    const QByteArray &content() const;
    const ini::Document &document() const;
    void writeEntries(const std::vector<ini::Entry> &entries);
    QByteArray updatedBytes(const std::vector<ini::Entry> &entries);
    QByteArray currentBytes();
    void replaceWith(const QByteArray &bytes);
    void setContent(const QByteArray &bytes);

    QString path_;
    mutable std::optional<QByteArray> content_;
    mutable std::optional<ini::Document> document_; // content_ parsed, when a read needed it
    std::optional<std::vector<ini::Entry>> batch_;
};

} // namespace platform
