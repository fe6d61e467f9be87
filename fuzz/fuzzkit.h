#pragma once
// What the fuzz targets share: a broken property ends the run at once, with its name.
#include <cstdio>
#include <cstdlib>

namespace fuzzkit {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

} // namespace fuzzkit
