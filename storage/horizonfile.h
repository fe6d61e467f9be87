#pragma once
// Horizon files: the observer's horizon as the field's programs keep it, one point of
// azimuth (from north through east) and altitude, in degrees, a line: N.I.N.A.'s and
// APCC's .hrz, Cartes du Ciel's horizon (a third number, its upper altitude, is
// ignored), Stellarium's polygonal landscape (azDeg_altDeg) and INDI EQMod's limits.
// Spaces, tabs, commas or semicolons part the numbers, "#" starts a comment; UTF-8 or
// CP932, CR LF or LF, with or without a byte order mark. Or MountWizzard4's .hpts:
// JSON, an array of [altitude, azimuth] pairs.
#include <memory>

#include <QByteArray>
#include <QString>

#include "core/horizon.h"
#include "platform/inifile.h"

namespace storage {

// The largest horizon file read: 10,000 points of the longest line fit many times.
inline constexpr qint64 maxHorizonFileBytes = 1024 * 1024;

struct HorizonRead {
    enum class Problem {
        None,
        BadLine,      // a line (or a pair of the JSON) that holds no point
        OutOfRange,   // an azimuth outside 0..360 or an altitude outside -10..90
        TooFewPoints, // fewer than core::horizonFewestPoints
        TooManyPoints // more than core::horizonMostPoints
    };
    platform::FileReadStatus status = platform::FileReadStatus::Ok;
    Problem problem = Problem::None;
    // Where: the line (from 1) of a text file; the pair (from 1) of a JSON one, or
    // the line where its text stops being JSON.
    int line = 0;
    bool json = false;
    QString lineText; // the line refused, as read
    std::shared_ptr<const core::HorizonProfile> profile;

    bool ok() const { return status == platform::FileReadStatus::Ok && problem == Problem::None; }
};

// A file's bytes: JSON when the first thing in it is "[", text otherwise. Any problem
// refuses the whole file: no profile.
HorizonRead parseHorizon(const QByteArray &bytes);
// A file read and parsed. A missing file, a folder or device, one over
// maxHorizonFileBytes or unreadable gives its status and no profile.
HorizonRead readHorizonFile(const QString &path);

// Why a horizon file was refused, naming it (and the line).
QString horizonProblemText(const HorizonRead &read, const QString &path);

} // namespace storage
