#pragma once
// The command line: what the arguments ask for, decided before any window or display
// is touched, and the one calculation printed for scripts (--print).
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

namespace cli {

enum class Action { Window, Help, Version, Print, UsageError };

struct Request {
    Action action = Action::Window;
    // The object file: for the window the first one named (opened when it exists),
    // for --print the one named, if any.
    QString file;
    bool json = false;
    // --at: the instant of that local civil time, milliseconds since 1970 UTC.
    std::optional<std::int64_t> at;
    // What is wrong, for a usage error.
    QString error;
};

// args: the arguments after the program's name. The --at value is read under the
// zone rules in force (TZ).
Request parseArguments(const QStringList &args);

// The short usage text, in Japanese with the options in ASCII.
QString usageText();

// Carries out Help, Version, Print and UsageError and returns the exit status: 0 done,
// 1 an object file that cannot be used (or output that cannot be written), 2 a usage
// error. Print needs a QCoreApplication (the program's folder); it writes no file.
int run(const Request &request);

} // namespace cli
