// What a server sends, read by RYX before libindi: whatever the bytes and however they
// are cut into reads, the outcome is the same, and what is handed on is read again
// unchanged, with nothing dropped, no message and no limit, the numbers that were none
// "nan": it is whole, well-formed elements within the limits, with no control character.
#include "fuzzkit.h"
#include "telescope/serverreader.h"

#include <cstdint>
#include <string>
#include <string_view>

using fuzzkit::fail;
using telescope::ReaderOutput;
using telescope::ServerReader;
using telescope::StreamLimit;

namespace {

struct Outcome {
    ReaderOutput out;
    StreamLimit limit = StreamLimit::None;
};

// The bytes in reads of the lengths the first byte picks.
Outcome readIn(std::string_view bytes, std::size_t step)
{
    ServerReader reader;
    Outcome o;
    for (std::size_t i = 0; i < bytes.size(); i += step)
        reader.read(bytes.substr(i, step), o.out);
    o.limit = reader.limit();
    return o;
}

bool same(const Outcome &a, const Outcome &b)
{
    if (a.out.forward != b.out.forward || a.out.dropped != b.out.dropped || a.limit != b.limit
        || a.out.messages.size() != b.out.messages.size() || a.out.unreadable.size() != b.out.unreadable.size())
        return false;
    for (std::size_t i = 0; i < a.out.messages.size(); ++i)
        if (a.out.messages[i].text != b.out.messages[i].text || a.out.messages[i].device != b.out.messages[i].device)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 7;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const Outcome whole = readIn(bytes, bytes.size() + 1);
    if (!same(whole, readIn(bytes, step)))
        fail("the outcome depends on how the bytes are cut into reads");
    for (const char c : whole.out.forward) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f)
            fail("a control character is handed on");
    }
    const Outcome again = readIn(whole.out.forward, whole.out.forward.size() + 1);
    if (again.out.forward != whole.out.forward)
        fail("what is handed on does not read again as itself");
    if (again.out.dropped || again.limit != StreamLimit::None || !again.out.messages.empty())
        fail("what is handed on is not whole, well formed and within the limits");
    // The numbers that were none are "nan" now, none still.
    if (again.out.unreadable.size() != whole.out.unreadable.size())
        fail("a number handed on reads otherwise the second time");
    return 0;
}
