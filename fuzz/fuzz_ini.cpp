// Arbitrary bytes as an INI file: the parser, writes into it, the CP932 decoder and
// the object file check must neither crash nor misbehave on any of them.
//
// The parser builds an index once; here it is checked against a plain reader that
// walks the lines for every lookup, the way the rules read. A batch of writes must
// give the very bytes that separate writes give.
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "storage/objectfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// One scratch file for the whole run, removed at exit.
const QString &scratchPath()
{
    static const QString path = [] {
        char name[] = "/tmp/ryx-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            fail("no scratch file");
        ::close(fd);
        static std::string keep(name);
        std::atexit([] { ::unlink(keep.c_str()); });
        return QString::fromLocal8Bit(name);
    }();
    return path;
}

void writeScratch(const QByteArray &bytes)
{
    FILE *f = std::fopen(QFile::encodeName(scratchPath()).constData(), "wb");
    if (!f)
        fail("cannot write the scratch file");
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
    std::fclose(f);
}

// ---- the plain reader: every lookup walks the lines from the top

struct PlainLine {
    std::string text; // without its line end
};

std::vector<PlainLine> plainLines(const QByteArray &bytes)
{
    std::vector<PlainLine> lines;
    std::string current;
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            while (!current.empty() && current.back() == '\r')
                current.pop_back();
            lines.push_back({current});
            current.clear();
            open = false;
        } else if (c == '\r') {
            qsizetype j = i;
            while (j < bytes.size() && bytes[j] == '\r')
                ++j;
            if (j < bytes.size() && bytes[j] == '\n') {
                current += c; // dropped with the LF
            } else {
                lines.push_back({current}); // a lone CR ends the line
                current.clear();
                open = false;
            }
        } else {
            current += c;
            open = true;
        }
    }
    if (open || !current.empty())
        lines.push_back({current});
    return lines;
}

std::string strip(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

bool lead(char c)
{
    return platform::isCp932LeadByte(static_cast<unsigned char>(c));
}

// ASCII letters in lower case, the second byte of a double-byte character kept.
std::string folded(const std::string &s)
{
    std::string out = s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (lead(out[i]) && i + 1 < out.size())
            ++i;
        else if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

std::optional<std::string> headerName(const std::string &line)
{
    const std::string body = strip(line);
    if (body.empty() || body[0] != '[')
        return std::nullopt;
    std::size_t i = 1;
    while (i < body.size() && body[i] != ']')
        i += lead(body[i]) && i + 1 < body.size() ? 2 : 1;
    return strip(body.substr(1, std::min(i, body.size()) - 1));
}

// {key, raw value} of an entry line.
std::optional<std::pair<std::string, std::string>> entryOf(const std::string &line)
{
    const std::string body = strip(line);
    if (body.empty() || body[0] == ';' || body[0] == '[')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || strip(line.substr(0, eq)).empty())
        return std::nullopt;
    return std::make_pair(strip(line.substr(0, eq)), line.substr(eq + 1));
}

// The lines of the first section of that name, or nullopt.
std::optional<std::vector<std::string>> plainSection(const std::vector<PlainLine> &lines, const std::string &name)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto header = headerName(lines[i].text);
        if (!header || folded(*header) != folded(name))
            continue;
        std::vector<std::string> body;
        for (std::size_t j = i + 1; j < lines.size() && !headerName(lines[j].text); ++j)
            body.push_back(lines[j].text);
        return body;
    }
    return std::nullopt;
}

std::optional<QByteArray> plainValue(const std::vector<PlainLine> &lines, const std::string &section,
                                     const std::string &key)
{
    const auto body = plainSection(lines, section);
    if (!body)
        return std::nullopt;
    for (const std::string &line : *body) {
        const auto entry = entryOf(line);
        if (!entry || folded(entry->first) != folded(key))
            continue;
        std::string v = strip(entry->second);
        if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
            v = v.substr(1, v.size() - 2);
        std::size_t cut = 0;
        while (cut < v.size()) {
            const std::size_t step = lead(v[cut]) && cut + 1 < v.size() ? 2 : 1;
            if (cut + step > platform::ini::maxValueBytes)
                break;
            cut += step;
        }
        return QByteArray::fromStdString(v.substr(0, cut));
    }
    return std::nullopt;
}

bool plainHasKeys(const std::vector<PlainLine> &lines, const std::string &section)
{
    const auto body = plainSection(lines, section);
    if (!body)
        return false;
    for (const std::string &line : *body)
        if (entryOf(line))
            return true;
    return false;
}

bool hasLoneCr(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] == '\r')
            ++j;
        if (j == bytes.size() || bytes[j] != '\n')
            return true;
        i = j;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    namespace ini = platform::ini;

    // Reading: the index answers as the plain reader does, for the program's names and
    // for a few names the input itself uses (in another letter case).
    const std::vector<PlainLine> lines = plainLines(text);
    std::vector<std::string> sections{"RA", "Dec", "Data", "LST(0)", ""};
    std::vector<std::string> keys{"Hour", "Mark", "Memo", ""};
    for (const PlainLine &line : lines) {
        if (const auto header = headerName(line.text); header && sections.size() < 9)
            sections.push_back(*header);
        else if (const auto entry = entryOf(line.text); entry && keys.size() < 8)
            keys.push_back(entry->first);
    }
    for (std::string &name : sections)
        if (name.size() % 2)
            name = folded(name);
    const ini::Document doc(text);
    for (const std::string &section : sections) {
        for (const std::string &key : keys) {
            const auto v = doc.value(QByteArray::fromStdString(section), QByteArray::fromStdString(key));
            if (v != plainValue(lines, section, key))
                fail("the index and the plain reader disagree on a value");
            if (v && static_cast<std::size_t>(v->size()) > ini::maxValueBytes)
                fail("value longer than the cap");
        }
        if (doc.sectionHasKeys(QByteArray::fromStdString(section)) != plainHasKeys(lines, section))
            fail("the index and the plain reader disagree on a section");
    }

    // Writing: the value reads back, a second identical write changes nothing, the
    // section then holds keys, and no lone CR is left.
    const QByteArray updated = ini::withValue(text, "RA", "Hour", "12");
    if (ini::findValue(updated, "RA", "Hour") != QByteArray("12"))
        fail("written value does not read back");
    if (!ini::sectionHasKeys(updated, "ra"))
        fail("written section holds no key");
    if (ini::withValue(updated, "RA", "Hour", "12") != updated)
        fail("rewriting the same value changed the file");
    if (hasLoneCr(updated))
        fail("a lone CR survived a write");
    // A value with line breaks stays on its line.
    const QByteArray forged = ini::withValue(text, "Data", "Memo", "x\r\n[Dec]\r\nMark=0");
    if (ini::findValue(forged, "Data", "Memo") != QByteArray("x  [Dec]  Mark=0"))
        fail("line break in a value escaped its line");

    // A batch gives what separate writes give: one of names that read back as written
    // (parsed once), one with any names (written one at a time).
    auto readsBack = [](const std::string &section, const std::string &key) {
        const auto entry = entryOf(key + "=");
        return headerName("[" + section + "]") == section && entry && entry->first == key;
    };
    for (const bool anyNames : {false, true}) {
        std::vector<ini::Entry> batch;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const std::string &key = keys[i % keys.size()];
            if (!anyNames && (!readsBack(sections[i], key) || !readsBack(sections[i], "Memo")))
                continue;
            const QByteArray section = QByteArray::fromStdString(sections[i]);
            batch.push_back({section, QByteArray::fromStdString(key), QByteArray::number(static_cast<int>(i))});
            batch.push_back({section.toLower(), "Memo", "m" + QByteArray::number(static_cast<int>(i))});
        }
        batch.push_back({"RA", "Hour", "again"});
        QByteArray separate = text;
        for (const ini::Entry &e : batch)
            separate = ini::withValue(separate, e.section, e.key, e.value);
        if (ini::withValues(text, batch) != separate)
            fail("a batch differs from separate writes");
    }

    // CP932: decoding then encoding then decoding gives the same text when every
    // byte was a valid character.
    const QString decoded = platform::fromCp932(text);
    const QByteArray encoded = platform::toCp932(decoded);
    if (!decoded.contains(QChar(QChar::ReplacementCharacter)) && platform::fromCp932(encoded) != decoded)
        fail("CP932 round trip changed the text");

    // The whole file path: the object file check and the typed reads.
    writeScratch(text);
    const auto object = storage::readObjectFile(scratchPath());
    const platform::IniFile file(scratchPath());
    if (object.has_value() != (file.sectionHasKeys("RA") && file.sectionHasKeys("Dec")))
        fail("object check disagrees with the sections");
    (void)file.readBool("Dec", "Mark", true);
    (void)file.readFloat("Point", "Longitude", 135.15);
    return 0;
}
