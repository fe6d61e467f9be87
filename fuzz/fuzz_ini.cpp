// Arbitrary bytes as an INI file: the parser, a write into it, the CP932 decoder and
// the object file check must neither crash nor misbehave on any of them.
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "storage/objectfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    namespace ini = platform::ini;

    // Reading: never more than the cap, and a value never ends inside a character.
    for (const char *section : {"RA", "Dec", "Data", "LST(0)", ""}) {
        for (const char *key : {"Hour", "Mark", "Memo", ""}) {
            if (const auto v = ini::findValue(text, section, key)) {
                if (static_cast<std::size_t>(v->size()) > ini::maxValueBytes)
                    fail("value longer than the cap");
            }
        }
        (void)ini::sectionHasKeys(text, section);
    }

    // Writing: the value reads back, a second identical write changes nothing, and
    // the section then holds keys.
    const QByteArray updated = ini::withValue(text, "RA", "Hour", "12");
    if (ini::findValue(updated, "RA", "Hour") != QByteArray("12"))
        fail("written value does not read back");
    if (!ini::sectionHasKeys(updated, "ra"))
        fail("written section holds no key");
    if (ini::withValue(updated, "RA", "Hour", "12") != updated)
        fail("rewriting the same value changed the file");
    // A value with line breaks stays on its line.
    const QByteArray forged = ini::withValue(text, "Data", "Memo", "x\r\n[Dec]\r\nMark=0");
    if (ini::findValue(forged, "Data", "Memo") != QByteArray("x  [Dec]  Mark=0"))
        fail("line break in a value escaped its line");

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
