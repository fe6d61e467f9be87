#pragma once
// What the messages about the program's files share: why a file could not be read,
// and a line of it as a message may show it.
#include <QString>

#include "platform/inifile.h"

namespace storage {

// Why a file was not read, naming it; `kind` names what it should have been
// ("観測リスト") for a file over the largest size it may have, maxBytes.
QString readStatusText(platform::FileReadStatus status, const QString &path, const QString &kind, qint64 maxBytes);

// A line's text as a message may show it: control characters as U+FFFD, and cut to
// `longest` characters with "…" (a window's message shows 60).
QString shownLine(QString text, int longest = 60);

} // namespace storage
