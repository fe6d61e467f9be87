// An observing list file as a user may edit it: any bytes. Saved and read again, it
// has the same lines, the same objects and the same lines it could not read; an
// object's own line reads back to an object whose line is that line again.
#include "fuzzkit.h"
#include "storage/listfile.h"

#include <QByteArray>

#include <cstdint>

using fuzzkit::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // A few objects in the built-in catalogue's form: the list's reading is what is
    // explored here, not the search through some hundred thousand names.
    static const core::Catalog catalog(
        "Vega|Vega (α Lyr)|*|0.03|279.23473479|38.78368894|200.94|286.23|130.23|-20.6|α Lyr|Lyr\n"
        "Betelgeuse|Betelgeuse (α Ori)|*|0.42|88.79293899|7.407064|27.54|11.3|6.55|21.91|α Ori|Ori\n",
        "M42|M42 Orion Nebula|Neb|4|83.818667|-5.389667|||||Orion Nebula;NGC 1976|Ori\n",
        "[objects]\nVega|ベガ|織女星\nM42|オリオン大星雲|オリオン星雲\n");
    const storage::ListRead read = storage::parseList(bytes, catalog);
    const storage::ListRead again = storage::parseList(storage::listBytes(read.lines), catalog);
    if (again.lines.size() != read.lines.size())
        fail("a line lost or gained by saving");
    for (std::size_t i = 0; i < read.lines.size(); ++i)
        if (again.lines[i].text != read.lines[i].text || again.lines[i].item != read.lines[i].item)
            fail("a line changed by saving");
    if (again.bad.size() != read.bad.size())
        fail("a line read differently after saving");
    for (const storage::ListLine &line : read.lines) {
        if (!line.item)
            continue;
        const storage::ListLine own = storage::lineOf(*line.item);
        const storage::ListRead back = storage::parseList(own.text, catalog);
        if (back.lines.size() != 1 || !back.lines[0].item || storage::lineOf(*back.lines[0].item).text != own.text)
            fail("an object's own line does not read back to it");
    }
    return 0;
}
