// Arbitrary bytes as an INI file, written into: a written value reads back, the same
// write twice changes nothing, a value cannot break out of its line, no lone CR is
// left, and a batch of writes gives the very bytes that separate writes give.
#include "fuzzkit.h"
#include "plainini.h"
#include "platform/inifile.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

using fuzzkit::fail;
using namespace plainini;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    namespace ini = platform::ini;

    const auto [sections, keys] = namesToTry(plainLines(text));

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
        const std::string header = "[" + section + "]";
        const std::string line = key + "=";
        const auto entry = entryOf(line);
        return headerName(header) == std::string_view(section) && entry && entry->first == key;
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
    return 0;
}
