#pragma once
// The command line: what the arguments ask for, decided before any window or display
// is touched, and what RYX computes for scripts: one calculation (--print), the
// catalogue's matches (--find), the pole star in the polar scope (--polar), a
// night's events (--night), tonight's observing list (--list) and the telescope's
// mount (--scope).
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/limitaction.h"

namespace cli {

enum class Action { Window, Help, Version, Print, Find, Polar, Night, List, Scope, UsageError };

// What --scope does with the mount.
enum class ScopeCommand { Status, Goto, Sync, Abort, Park, Unpark, Watch };

struct Request {
    Action action = Action::Window;
    // The object file: for the window the first one named (opened when it exists),
    // for --print and --night the one named, if any. For --list the list file named,
    // if any.
    QString file;
    bool json = false;
    // --at: the instant of that local civil time, milliseconds since 1970 UTC (for
    // --night and --list a date alone is that date's noon).
    std::optional<std::int64_t> at;
    // --j2000, --refraction: the options on for this run, whatever ryx.ini says.
    bool j2000 = false;
    bool refraction = false;
    // --find TEXT; --object NAME: the catalogue object in place of the settings' or a
    // file's.
    QString findText;
    QString objectName;
    // --horizon FILE: the observer's horizon for this run, in place of the settings'.
    QString horizonFile;
    // --table STEP: minutes between the rows of a night's table.
    std::optional<int> tableStep;
    // --scope HOST[:PORT] and --device NAME: the INDI server and its mount, and the
    // command for it.
    QString scopeHost;
    int scopePort = 7624;
    QString scopeDevice;
    ScopeCommand scopeCommand = ScopeCommand::Status;
    // --send-site: a goto or a sync sends the observation point even over a site the
    // mount keeps; --force: a sync further off than any alignment error, or a goto
    // below 1° or behind the observer's own horizon, is sent (never one below the
    // sky's horizon or near the Sun).
    bool sendSite = false;
    bool force = false;
    // --watch: what it does at the limit, --flip or --stop-at-limit; without either it
    // warns only, whatever ryx.ini says, so that nothing reaches the mount unasked.
    core::LimitAction watchAction = core::LimitAction::Warn;
    // What is wrong, for a usage error.
    QString error;
};

// args: the arguments after the program's name. The --at value is read under the
// zone rules in force (TZ).
Request parseArguments(const QStringList &args);

// The short usage text, in Japanese with the options in ASCII.
QString usageText();

// Carries out every action but Window and returns the exit status: 0 done, 1 an
// object file or object that cannot be used (or output that cannot be written, or
// nothing found, a list without an object, or a goto refused or not arriving), 2 a
// usage error, 3 a telescope that cannot be reached or was lost. Print, Find, Polar,
// Night, List and Scope need a QCoreApplication (the program's folder; for Scope its
// event loop); they write no file.
int run(const Request &request);

} // namespace cli
