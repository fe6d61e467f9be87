#include "platform/inifile.h"

#include "core/numtext.h"
#include "platform/cp932.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace ini {

namespace {

using Bytes = std::string_view;

std::string_view view(QByteArrayView v)
{
    return {v.data(), static_cast<std::size_t>(v.size())};
}

QByteArrayView qview(Bytes v)
{
    return {v.data(), static_cast<qsizetype>(v.size())};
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

// A hash that agrees with sameName: it hashes the name with its ASCII letters in
// lower case, trail bytes as they are. The seed is the process's random one, so that
// no file can be made whose names all land on one cell.
std::size_t nameHash(Bytes name, std::size_t seed)
{
    char chunk[64];
    std::size_t used = 0;
    std::size_t hash = seed;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool pair = isLead(name[i]) && i + 1 < name.size();
        chunk[used++] = asciiLower(name[i]);
        if (pair) {
            if (used == sizeof chunk) {
                hash = qHashBits(chunk, used, hash);
                used = 0;
            }
            chunk[used++] = name[++i];
        }
        if (used == sizeof chunk) {
            hash = qHashBits(chunk, used, hash);
            used = 0;
        }
    }
    return qHashBits(chunk, used, hash);
}

enum class Kind { Blank, Comment, Header, Entry, Other };

struct Line {
    std::size_t begin = 0;      // first byte of the line
    std::size_t contentEnd = 0; // end of its text, before its line end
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

// Where the line starting at pos ends: {end of its text, start of the next line}.
// A line ends at LF (with any CRs right before it) or at a lone CR.
std::pair<std::size_t, std::size_t> lineEnd(Bytes text, std::size_t pos)
{
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r')
        ++i;
    if (i == text.size() || text[i] == '\n')
        return {i, std::min(i + 1, text.size())};
    std::size_t j = i;
    while (j < text.size() && text[j] == '\r')
        ++j;
    if (j < text.size() && text[j] == '\n')
        return {i, j + 1};
    return {i, i + 1};
}

template <typename F>
void forEachLine(Bytes text, F &&f)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto [contentEnd, end] = lineEnd(text, pos);
        f(classify(text, pos, contentEnd, end));
        pos = end;
    }
}

// True when some line ends in a lone CR.
bool hasLoneCr(Bytes text)
{
    for (std::size_t i = text.find('\r'); i != Bytes::npos; i = text.find('\r', i)) {
        while (i < text.size() && text[i] == '\r')
            ++i;
        if (i == text.size() || text[i] != '\n')
            return true;
    }
    return false;
}

// The text with a CR LF line end on every line that has a line end.
QByteArray withCrLfLineEnds(Bytes text)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(text.size() + text.size() / 8 + 2));
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto [contentEnd, end] = lineEnd(text, pos);
        out.append(qview(text.substr(pos, contentEnd - pos)));
        if (end > contentEnd)
            out.append("\r\n", 2);
        pos = end;
    }
    return out;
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

// Completes a last line that has no line end before more is added.
void endLastLine(QByteArray &out)
{
    if (out.isEmpty() || out.back() == '\n')
        return;
    out.append(out.back() == '\r' ? "\n" : "\r\n");
}

// What may go into one line of the file.
QByteArray oneLine(const QByteArray &s)
{
    QByteArray out = s;
    for (char &c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

// True when a header or an entry written with this name reads back under the same
// name: without surrounding blanks, a key without "=" that starts no comment or
// header, a section name without "]".
bool readsBackAsHeader(Bytes name)
{
    const std::string line = "[" + std::string(name) + "]";
    const Line parsed = classify(line, 0, line.size(), line.size());
    return parsed.kind == Kind::Header && parsed.name == name;
}

bool readsBackAsKey(Bytes name)
{
    const std::string line = std::string(name) + "=";
    const Line parsed = classify(line, 0, line.size(), line.size());
    return parsed.kind == Kind::Entry && parsed.name == name;
}

constexpr std::uint32_t kFree = 0;

// Cells for a table of up to `records` records, at most half of them in use.
std::vector<std::uint32_t> cellsFor(std::size_t records)
{
    return std::vector<std::uint32_t>(2 * records + 1, kFree);
}

// The cell of the record for which `matches` holds, or the free cell where it goes.
// Linear probing from a start spread over the cells by the hash's high bits.
template <typename Matches>
std::size_t probe(const std::vector<std::uint32_t> &cells, std::size_t hash, Matches &&matches)
{
    const std::uint64_t wide = hash;
    const auto h = static_cast<std::uint32_t>(wide ^ (wide >> 32));
    std::size_t i = static_cast<std::size_t>((std::uint64_t(h) * cells.size()) >> 32);
    while (cells[i] != kFree && !matches(cells[i] - 1))
        i = i + 1 == cells.size() ? 0 : i + 1;
    return i;
}

} // namespace

Document::Document(const QByteArray &text) : text_(text), seed_(QHashSeed::globalSeed())
{
    const Bytes t = view(text_);
    // Counted first, so that the tables are made once, at their final size.
    std::size_t headers = 0;
    std::size_t entries = 0;
    forEachLine(t, [&](const Line &line) {
        headers += line.kind == Kind::Header;
        entries += line.kind == Kind::Entry;
    });
    sections_.reserve(headers);
    keys_.reserve(entries);
    sectionCells_ = cellsFor(headers);
    keyCells_ = cellsFor(entries);

    auto offset = [&t](Bytes part) { return static_cast<std::uint32_t>(part.data() - t.data()); };
    // The section whose lines are being read; none before the first header and in a
    // later section of a name already seen, whose lines never count.
    constexpr std::uint32_t none = UINT32_MAX;
    std::uint32_t current = none;
    forEachLine(t, [&](const Line &line) {
        switch (line.kind) {
        case Kind::Header: {
            const std::size_t cell = sectionCell(qview(line.name));
            if (sectionCells_[cell] != kFree) {
                current = none;
                break;
            }
            const auto keys = static_cast<std::uint32_t>(keys_.size());
            sections_.push_back(Section{offset(line.name), static_cast<std::uint32_t>(line.name.size()),
                                        static_cast<std::uint32_t>(line.end), keys, keys});
            current = static_cast<std::uint32_t>(sections_.size() - 1);
            sectionCells_[cell] = current + 1;
            break;
        }
        case Kind::Entry: {
            if (current == none)
                break;
            Section &section = sections_[current];
            section.insertAt = static_cast<std::uint32_t>(line.end);
            const std::size_t cell = keyCell(current, qview(line.name));
            if (keyCells_[cell] != kFree)
                break;
            keys_.push_back(Key{offset(line.name), static_cast<std::uint32_t>(line.name.size()),
                                static_cast<std::uint32_t>(line.valueBegin), static_cast<std::uint32_t>(line.contentEnd)});
            section.endKey = static_cast<std::uint32_t>(keys_.size());
            keyCells_[cell] = section.endKey;
            break;
        }
        case Kind::Other:
            if (current != none)
                sections_[current].insertAt = static_cast<std::uint32_t>(line.end);
            break;
        case Kind::Blank:
        case Kind::Comment:
            break;
        }
    });
}

std::size_t Document::sectionCell(QByteArrayView name) const
{
    const Bytes t = view(text_);
    return probe(sectionCells_, nameHash(view(name), seed_), [&](std::uint32_t i) {
        return sameName(t.substr(sections_[i].nameBegin, sections_[i].nameSize), view(name));
    });
}

std::size_t Document::keyCell(std::uint32_t section, QByteArrayView name) const
{
    const Bytes t = view(text_);
    const Section &s = sections_[section];
    const std::size_t seed = seed_ ^ ((section + std::size_t(1)) * 0x9E3779B97F4A7C15u);
    return probe(keyCells_, nameHash(view(name), seed), [&](std::uint32_t i) {
        return i >= s.firstKey && i < s.endKey && sameName(t.substr(keys_[i].nameBegin, keys_[i].nameSize), view(name));
    });
}

std::optional<std::uint32_t> Document::findSection(QByteArrayView name) const
{
    const std::uint32_t found = sectionCells_[sectionCell(name)];
    return found == kFree ? std::nullopt : std::optional<std::uint32_t>(found - 1);
}

std::optional<std::uint32_t> Document::findKey(std::uint32_t section, QByteArrayView name) const
{
    const std::uint32_t found = keyCells_[keyCell(section, name)];
    return found == kFree ? std::nullopt : std::optional<std::uint32_t>(found - 1);
}

std::optional<QByteArray> Document::value(QByteArrayView section, QByteArrayView key) const
{
    const auto s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto k = findKey(*s, key);
    if (!k)
        return std::nullopt;
    const Key &entry = keys_[*k];
    Bytes value = trimmed(view(text_).substr(entry.valueBegin, entry.valueEnd - entry.valueBegin));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    value = cutValue(value);
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

bool Document::sectionHasKeys(QByteArrayView section) const
{
    const auto s = findSection(section);
    return s && sections_[*s].endKey > sections_[*s].firstKey;
}

std::optional<QByteArray> findValue(QByteArrayView text, QByteArrayView section, QByteArrayView key)
{
    return Document(QByteArray::fromRawData(text.data(), text.size())).value(section, key);
}

bool sectionHasKeys(QByteArrayView text, QByteArrayView section)
{
    return Document(QByteArray::fromRawData(text.data(), text.size())).sectionHasKeys(section);
}

QByteArray withValues(QByteArrayView textView, const std::vector<Entry> &written)
{
    std::vector<Entry> entries;
    entries.reserve(written.size());
    for (const Entry &e : written)
        entries.push_back(Entry{oneLine(e.section), oneLine(e.key), oneLine(e.value)});

    QByteArray text = hasLoneCr(view(textView)) ? withCrLfLineEnds(view(textView)) : textView.toByteArray();

    // Later entries find those added before them by their names. That holds only for
    // names that read back as written; a batch with any other name (never one of this
    // program's) is written one entry at a time.
    const bool plainNames = std::all_of(entries.begin(), entries.end(), [](const Entry &e) {
        return readsBackAsHeader(view(e.section)) && readsBackAsKey(view(e.key));
    });
    if (!plainNames && entries.size() > 1) {
        for (const Entry &e : entries)
            text = withValues(text, {e});
        return text;
    }

    const Document doc(text);
    const Bytes t = view(doc.text_);

    // Keys added to a section, in the order they were first written.
    struct Added {
        QByteArray key;
        QByteArray value;
    };
    struct NewSection {
        QByteArray name;
        std::vector<Added> keys;
    };
    auto put = [](std::vector<Added> &keys, const Entry &e) {
        for (Added &a : keys) {
            if (sameName(view(a.key), view(e.key))) {
                a.value = e.value;
                return;
            }
        }
        keys.push_back(Added{e.key, e.value});
    };
    std::vector<std::pair<std::uint32_t, QByteArray>> replaced;     // key record, new value
    std::vector<std::pair<std::uint32_t, std::vector<Added>>> added; // section record, keys
    std::vector<NewSection> created;
    for (const Entry &e : entries) {
        if (const auto s = doc.findSection(e.section)) {
            if (const auto k = doc.findKey(*s, e.key)) {
                auto r = std::find_if(replaced.begin(), replaced.end(), [&](const auto &p) { return p.first == *k; });
                if (r == replaced.end())
                    replaced.emplace_back(*k, e.value);
                else
                    r->second = e.value;
            } else {
                auto a = std::find_if(added.begin(), added.end(), [&](const auto &p) { return p.first == *s; });
                if (a == added.end())
                    a = added.insert(added.end(), {*s, {}});
                put(a->second, e);
            }
        } else {
            auto c = std::find_if(created.begin(), created.end(),
                                  [&](const NewSection &n) { return sameName(view(n.name), view(e.section)); });
            if (c == created.end())
                c = created.insert(created.end(), NewSection{e.section, {}});
            put(c->keys, e);
        }
    }

    // The changes in the order of their place in the text; at one place a value
    // replaced comes before lines added after its line.
    struct Change {
        std::size_t at = 0;
        std::size_t resume = 0; // where the old text goes on
        QByteArray bytes;
        bool addsLines = false;
    };
    std::vector<Change> changes;
    std::size_t grow = 0;
    for (const auto &[k, value] : replaced) {
        const Document::Key &key = doc.keys_[k];
        changes.push_back(Change{key.valueBegin, key.valueEnd, value, false});
        grow += static_cast<std::size_t>(value.size());
    }
    auto lines = [&grow](const std::vector<Added> &keys) {
        QByteArray out;
        for (const Added &a : keys)
            out += a.key + '=' + a.value + "\r\n";
        grow += static_cast<std::size_t>(out.size()) + 8;
        return out;
    };
    for (const auto &[s, keys] : added) {
        const std::size_t at = doc.sections_[s].insertAt;
        changes.push_back(Change{at, at, lines(keys), true});
    }
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        return a.at != b.at ? a.at < b.at : !a.addsLines && b.addsLines;
    });

    QByteArray out;
    out.reserve(static_cast<qsizetype>(t.size() + grow));
    std::size_t pos = 0;
    for (const Change &c : changes) {
        out.append(qview(t.substr(pos, c.at - pos)));
        if (c.addsLines)
            endLastLine(out); // only at the end of the file
        out.append(c.bytes);
        pos = c.resume;
    }
    out.append(qview(t.substr(pos)));
    for (const NewSection &n : created) {
        endLastLine(out);
        out += '[' + n.name + "]\r\n" + lines(n.keys);
    }
    return out;
}

QByteArray withValue(QByteArrayView text, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    return withValues(text, {Entry{section.toByteArray(), key.toByteArray(), value.toByteArray()}});
}

} // namespace ini

IniFile::IniFile(const QString &path) : path_(path) {}

IniFile::IniFile(const QString &path, const QByteArray &content) : path_(path), content_(content) {}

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

const ini::Document &IniFile::document() const
{
    if (!document_)
        document_.emplace(content());
    return *document_;
}

void IniFile::setContent(const QByteArray &bytes)
{
    content_ = bytes;
    document_.reset();
}

std::optional<QByteArray> IniFile::readRaw(const QString &section, const QString &key) const
{
    return document().value(toCp932(section), toCp932(key));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto raw = readRaw(section, key);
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
    const auto raw = readRaw(section, key);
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
    const auto raw = readRaw(section, key);
    if (!raw)
        return def;
    const auto value = core::parseDecimal(std::string_view(raw->constData(), static_cast<std::size_t>(raw->size())));
    return value ? *value : def;
}

bool IniFile::sectionHasKeys(const QString &section) const
{
    return document().sectionHasKeys(toCp932(section));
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
    ini::Entry entry{toCp932(section), toCp932(key), value};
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
    const std::vector<ini::Entry> entries = std::move(*batch_);
    batch_.reset();
    // A batch too large for the cap throws here, before anything is written.
    const QByteArray updated = updatedBytes(entries);
    try {
        replaceWith(updated);
    } catch (const IniWriteError &) {
        // Entry by entry, as separate writes would go: a refused one throws its own
        // error. When all of them went through, the file holds the whole batch and
        // there is nothing to report.
        for (const ini::Entry &e : entries)
            writeEntries({e});
    }
}

void IniFile::writeEntries(const std::vector<ini::Entry> &entries)
{
    replaceWith(updatedBytes(entries));
}

QByteArray IniFile::updatedBytes(const std::vector<ini::Entry> &entries)
{
    QByteArray updated = ini::withValues(currentBytes(), entries);
    if (updated.size() > maxIniFileBytes)
        throw IniWriteError(path_, QStringLiteral("the file would grow past %1 bytes").arg(maxIniFileBytes));
    return updated;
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
    case FileReadStatus::NotRegular:
    case FileReadStatus::TooLarge:
    case FileReadStatus::Unreadable:
        // Never replace what could not be read whole: it is no INI file of ours.
        setContent(QByteArray());
        throw IniWriteError(path_, QStringLiteral("not a readable regular file of at most %1 bytes")
                                       .arg(maxIniFileBytes));
    }
    setContent(current);
    return current;
}

void IniFile::replaceWith(const QByteArray &updated)
{
    replaceFile(path_, updated);
    setContent(updated);
}

} // namespace platform
