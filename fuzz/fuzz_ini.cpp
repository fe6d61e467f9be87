// Arbitrary bytes as an INI file, read: the parser, the CP932 decoder, the object
// file check and the settings' reads must neither crash nor misbehave on any of
// them. Everything runs on the bytes in memory, through the very code that a file
// read goes through once its bytes are in. The parser builds an index once; here it
// is checked against a plain reader that walks the lines for every lookup.
#include "fuzzkit.h"
#include "plainini.h"
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "storage/objectfile.h"
#include "storage/settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

using fuzzkit::fail;
using namespace plainini;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    namespace ini = platform::ini;

    // Reading: the index answers as the plain reader does, for the program's names and
    // for a few names the input itself uses (in another letter case).
    const std::vector<PlainLine> lines = plainLines(text);
    const auto [sections, keys] = namesToTry(lines);
    const ini::Document doc(text);
    std::vector<QByteArray> keyNames;
    for (const std::string &key : keys)
        keyNames.push_back(QByteArray::fromStdString(key));
    for (const std::string &section : sections) {
        const auto body = plainSection(lines, section);
        const QByteArray sectionName = QByteArray::fromStdString(section);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto v = doc.value(sectionName, keyNames[k]);
            if (v != plainValue(body, keys[k]))
                fail("the index and the plain reader disagree on a value");
            if (v && static_cast<std::size_t>(v->size()) > ini::maxValueBytes)
                fail("value longer than the cap");
        }
        if (doc.sectionHasKeys(sectionName) != plainHasKeys(body))
            fail("the index and the plain reader disagree on a section");
    }

    // CP932: decoding then encoding then decoding gives the same text when every
    // byte was a valid character. Characters convert one by one, so the head of the
    // input shows what the whole would.
    const QString decoded = platform::fromCp932(text.left(512));
    const QByteArray encoded = platform::toCp932(decoded);
    if (!decoded.contains(QChar(QChar::ReplacementCharacter)) && platform::fromCp932(encoded) != decoded)
        fail("CP932 round trip changed the text");

    // What a file read takes next, on the same bytes in memory: the object file
    // check and the typed reads of the settings, which hold an object too.
    const platform::IniFile file(QStringLiteral("/fuzz/ryx.ini"), text);
    if (storage::holdsObject(file) != (doc.sectionHasKeys("RA") && doc.sectionHasKeys("Dec")))
        fail("object check disagrees with the sections");
    const storage::SettingsRecord settings = storage::readSettings(file);
    if (settings.object.sec != file.readBool("RA", "Sec", false))
        fail("a typed read of the same entry differs");
    return 0;
}
