// Any command line (arguments separated by NUL bytes): the parser decides on one
// action, the same each time, and a refusal always says why.
#include "app/commandline.h"
#include "fuzzkit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

using fuzzkit::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QStringList args;
    for (const QByteArray &part : bytes.split('\0'))
        args << QString::fromUtf8(part);
    if (args.size() > 24)
        return 0;
    const cli::Request r = cli::parseArguments(args);
    const cli::Request again = cli::parseArguments(args);
    if (r.action != again.action || r.file != again.file || r.at != again.at || r.json != again.json
        || r.error != again.error)
        fail("the same arguments parsed twice differ");
    switch (r.action) {
    case cli::Action::UsageError:
        if (r.error.isEmpty())
            fail("a refusal without a reason");
        break;
    case cli::Action::Window:
        if (r.json || r.at)
            fail("the window with options of the command line");
        break;
    case cli::Action::Scope:
        if (r.scopeHost.isEmpty() || r.scopePort < 1 || r.scopePort > 65535)
            fail("a telescope without a server");
        break;
    case cli::Action::Print:
    case cli::Action::Help:
    case cli::Action::Version:
        break;
    }
    if (!r.file.isEmpty() && !args.contains(r.file))
        fail("a file that was not among the arguments");
    return 0;
}
