#pragma once
// The mount's words: its states and sides as the window shows them and as scripts
// read them, and the messages the mount gives in more than one place or built from
// what a server sent.
#include <string>

#include <QString>
#include <QStringList>

#include "core/pointing.h"
#include "telescope/mountstate.h"
#include "telescope/indilink.h"

namespace telescope {

// 未接続 / 接続中 / 停止 / 導入中 / 追尾中 / パーク / 切断.
QString stateText(MountState state);
// The same for scripts: "disconnected", "connecting", "stopped", "slewing",
// "tracking", "parked", "lost".
QString stateName(MountState state);
// Whether the state is shown as an alarm (red): a lost connection.
bool stateIsAlarm(MountState state);
// 西側 / 東側, and "west" / "east"; empty where the mount does not say.
QString pierText(core::PierSide side);
QString pierName(core::PierSide side);

// What a lost connection shows.
QString lostText();

// Why a connection failed when nothing answered at the server's address:
// "サーバー 127.0.0.1:7625 に接続できません".
QString cannotReach(const QString &host, int port);

// Why RYX does not connect to a host, or empty: libindi connects over IPv4 alone, so
// an IPv6 address is refused rather than left to fail unexplained.
QString refusedHost(const QString &host);

// A command whose outcome the mount is to show.
enum class MountCommand { Sync, Park, Unpark, TrackOn, TrackOff, Abort };

namespace words {

// What came of a command: done, refused by the mount, or not shown in time (a park
// within parkSeconds).
QString commandDone(MountCommand command);
QString commandRefused(MountCommand command);
QString commandNotShown(MountCommand command, double parkSeconds);

// A server's text as the program shows it: a control character (an escape sequence's
// start among them) as U+FFFD.
QString shown(const std::string &s);
// A number as a server sent it, or as the user gave it, to ten digits.
QString numberText(double v);
// A server as "host:port", an IPv6 address in brackets.
QString serverName(const QString &host, int port);

QString notConnected(const char *action);
QString placeOutOfRange(double raHours, double decDeg);
// A named mount the server does not have, with the names it has.
QString noSuchMount(const std::string &wanted, const QStringList &names);
// Why a connection was ended when the server passed one of the stream's limits.
QString limitPassed(const QString &server, StreamLimit limit);
QString unreadableValue(const PropertyCopy &p, const std::string &text);
QString valuesOutOfRange(const PropertyCopy &p);

} // namespace words

} // namespace telescope
