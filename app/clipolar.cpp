// --polar: where the pole star stands in the polar scope.
#include "app/cli.h"

namespace cli {

int polar(const Request &)
{
    complain(QStringLiteral("--polar はまだありません"));
    return 2;
}

} // namespace cli
