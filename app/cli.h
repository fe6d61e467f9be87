#pragma once
// What the command line's actions share: writing to the terminal, time stamps, and
// the inputs of a calculation as the window would have them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "app/commandline.h"
#include "core/angles.h"
#include "core/horizon.h"
#include "core/night.h"
#include "core/observation.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "storage/settings.h"

namespace cli {

// ---- output: UTF-8 whatever the locale, since scripts and terminals expect it

bool write(std::FILE *stream, const QString &text);
// "ryx: message" on standard error.
void complain(const QString &message);
// Writes what was asked for to standard output; 1 when it could not be written (a
// full disk behind a redirection), so a script does not take a cut result for one.
int output(const QString &text);
// A text from a file or the catalogue as it may go to a terminal: a control
// character (an escape sequence's start among them) shows as U+FFFD.
QString printable(QString text);
// Text output: one "label: value" line an item, in order, each value printable.
using Lines = QList<std::pair<const char16_t *, QString>>;
QString labelled(const Lines &lines);

using platform::qstr;
using core::hoursOfDay;
// ISO 8601 with the offset the wall clock had then ("2026-12-16T22:51:55+09:00", to
// the second in local mean time: "+00:53:28"), which tells the repeated hour of an
// autumn night apart; and in UTC ("...Z").
QString isoLocal(const platform::LocalReading &t);
QString isoUtc(std::int64_t utcMs);
// Spans above the observer's horizon, each as {"from": …, "to": …} in isoLocal's form.
QJsonArray spansJson(const std::vector<core::VisibleSpan> &spans);
// An instant in isoLocal's form for JSON, or null.
QJsonValue stamp(const std::optional<std::int64_t> &utcMs);
// An instant as the text shows it: the date and the wall clock, "2026/12/16(水) 22：51：55".
QString dateClockText(std::int64_t utcMs);
// When an event of a night happens, if it does.
std::optional<std::int64_t> instantOf(const std::optional<core::HorizonCrossing> &c);
std::optional<std::int64_t> instantOf(const std::optional<core::Transit> &t);

// ---- the inputs as the window would have them

// Where the LST(0) row of a calculation comes from.
enum class Lst0Source { Typed, Stepped, Date };
QString lst0SourceName(Lst0Source source);

struct Session {
    storage::SettingsRecord settings; // as read: the telescope's entries
    // The observation of the run: the settings' with the run's options, a file's
    // object or --object's in place of theirs, the LST(0) row for the date asked for.
    core::Observation observation;
    core::RowsRead rows;            // its rows, read once
    platform::LocalReading reading; // the instant asked for
    core::ObservationInput input;   // for that instant
    Lst0Source lst0Source = Lst0Source::Typed;
    // A typed row against the day's true value, and what its steps to the date asked
    // for added (seconds): unset, and 0, with the LST from the date.
    std::optional<core::Lst0Check> lst0Check;
    double lst0DriftS = 0.0;
    QString objectLabel;            // --object: the catalogue's name for it
};

// The observer's horizon of a run, put into the session's input: --horizon's file,
// else the settings' one. The file named on the command line must be read, or the run
// ends (1); the settings' one, missing or refused, is said, and the run goes on with
// no horizon, as the window starts without it.
int openHorizon(const Request &request, Session &session);

// The settings (where the window finds them, never creating a folder), the object
// (a file's, a catalogue object's, or the settings' with its link) and the instant
// (--at, or now), with the options of the run. On a problem it says why and returns
// the exit status (1); 0 when the session is ready.
int openSession(const Request &request, Session &session);
// lst0_error_s and lst0_drift_s, where a typed row is in force.
void addLst0Keys(QJsonObject &o, const Session &session);

// The actions.
int print(const Request &request);
int find(const Request &request);
int polar(const Request &request);
int night(const Request &request);
int scope(const Request &request);

// --scope takes options of its own: its arguments are read apart.
bool isScopeRequest(const QStringList &args);
Request parseScopeArguments(const QStringList &args);
int list(const Request &request);

} // namespace cli
