// --night: the events of a night, and a table of the object through it.
#include "app/cli.h"

namespace cli {

int night(const Request &)
{
    complain(QStringLiteral("--night はまだありません"));
    return 2;
}

} // namespace cli
