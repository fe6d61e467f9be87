// The --at value as a script may give it: any text. It is either refused with a usage
// error, or names the instant whose local date and time are the ones written, read
// back through the clock of the zone in force (central Europe, with its summer time).
#include "app/commandline.h"
#include "fuzzkit.h"
#include "platform/clock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <ctime>

using fuzzkit::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool zone = [] {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
        return true;
    }();
    (void)zone;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const cli::Request r = cli::parseArguments({QStringLiteral("--print"), QStringLiteral("--at"), text});
    if (r.action == cli::Action::UsageError) {
        if (r.error.isEmpty())
            fail("a refusal without a reason");
        return 0;
    }
    if (r.action != cli::Action::Print || !r.at)
        fail("--print --at gave something else than a calculation at an instant");

    // Accepted: "YYYY-MM-DD HH:MM[:SS]" (or with a T), blanks around it allowed.
    const QString t = text.trimmed();
    auto field = [&t](int at, int length) { return t.mid(at, length).toInt(); };
    const platform::LocalReading back = platform::readingAt(*r.at);
    if (back.year != field(0, 4) || back.month != field(5, 2) || back.day != field(8, 2))
        fail("the instant falls on another date than the one written");
    const int written = field(11, 2) * 3600 + field(14, 2) * 60 + (t.size() > 16 ? field(17, 2) : 0);
    const int read = back.hour * 3600 + back.minute * 60 + back.second;
    // The hour that summer time skips names no instant of its own; it is read as
    // standard time, an hour on.
    if (read != written && read != written + 3600)
        fail("the instant's local time is not the one written");
    return 0;
}
