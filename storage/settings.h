#pragma once
// The settings file ryx.ini: the main window's state from one run to the next.
#include "core/limitaction.h"
#include "storage/objectfile.h"

#include <QList>
#include <QString>

#include <array>

namespace storage {

struct SettingsRecord {
    QString lst0Hour = QStringLiteral("00"); // [LST(0)] Hour
    QString lst0Min1 = QStringLiteral("00"); // [LST(0)] Min1
    QString lst0Min2 = QStringLiteral("00"); // [LST(0)] Min2
    bool lst0Auto = false;                   // [LST(0)] Auto
    ObjectRecord object;                     // [RA], [Dec] and [Data] Memo, as in object files
    bool realTime = false;                   // [HA] RealTime
    double longitude = 135.15;               // [Point] Longitude
    double latitude = 34.26;                 // [Point] Latitude
    QString dataPath;                        // [Data] Path (see readSettings for paths)
    bool dragDrop = false;                   // [Data] DandD
    std::array<QString, 5> recent;           // [Data] Recent0..Recent4, slot 0 oldest
    bool lst0FromDate = false;               // [Option] Lst0FromDate: LST(0) from the date
    bool j2000 = false;                      // [Option] J2000: the rows are J2000 places
    bool refraction = false;                 // [Option] Refraction: the observed altitude
    int polarView = 0;                       // [Polar] View: 0 inverted (polar scope), 1 upright
    // The telescope's INDI server and mount, whether to send them the observation
    // point and the time, and the hour-angle limit in minutes past the meridian.
    QString scopeHost = QStringLiteral("localhost"); // [Telescope] Host
    int scopePort = 7624;                            // [Telescope] Port
    QString scopeDevice;                             // [Telescope] Device
    bool scopeSendSite = true;                       // [Telescope] SendSite
    int haLimit = 0;                                 // [Telescope] HaLimit: -60..240
    // What RYX does at the limit: [Telescope] AtLimit, 0 warn, 1 flip, 2 stop tracking.
    core::LimitAction atLimit = core::LimitAction::Warn;
    bool nightMode = false;                          // [Option] NightMode: red on black
    // The observer's own horizon: the file it is read from, empty for none.
    QString horizonFile; // [Horizon] File
    // [Telescope] entries the file holds out of their range, as they stand there: the
    // default is used in their place, and the file keeps them as they are until the
    // user sets the value (and takes the key out of this list).
    struct BadEntry {
        QString key;
        QString text;
        friend bool operator==(const BadEntry &, const BadEntry &) = default;
    };
    QList<BadEntry> scopeBad;

    friend bool operator==(const SettingsRecord &, const SettingsRecord &) = default;
};

// The observation's part of the record, and the record with it written in: the one
// way between the settings file and the values the window and the command line hold.
core::Observation observationOf(const SettingsRecord &s);
void apply(SettingsRecord &s, const core::Observation &o);

// Every entry with its default when absent or not parsable; a missing or unreadable
// file gives all defaults. Never throws. Texts are CP932, except that a path (Path,
// Recent0..Recent4, the horizon's File) that CP932 cannot hold is written as UTF-8 and
// marked so under [Utf8] (Path=1, Recent0=1, HorizonFile=1 ...); a marked value is
// read as UTF-8.
SettingsRecord readSettings(const QString &iniPath);
// The same from a file already read (or bytes in memory).
SettingsRecord readSettings(const platform::IniFile &ini);

// Writes the 22 entries, each as a write of its own, in this order: LST(0) Hour, Min1,
// Min2; RA Hour, Min1, Min2, Sec; Dec Mark, Deg, Min; LST(0) Auto; HA RealTime; Point
// Longitude, Latitude; Data Path, DandD, Memo, Recent0..Recent4. Throws
// platform::IniWriteError at the first refused write; the entries before it stay.
// Then [Option] Lst0FromDate, after the 22, when the option is on or the file already
// holds the key: a program that never used the option writes the file exactly as
// programs that do not know it, and one that did records it being turned off; the
// same for [Option] J2000 and Refraction, [Object] Name (the linked object),
// [Polar] View, the [Telescope] entries (each when it differs from its default; AtLimit
// after HaLimit),
// [Option] NightMode and [Horizon] File. Then the [Utf8] marks of the paths, the same
// way (the horizon file's is HorizonFile).
void writeSettings(const QString &iniPath, const SettingsRecord &s);

// What the user is told of an entry out of its range: "ryx.ini の [Telescope] Port=70000
// は範囲外（1～65535）なので、7624 を使います".
QString badEntryText(const SettingsRecord &s, const SettingsRecord::BadEntry &entry);
// Forgets a bad entry once the user has set its value.
void entrySet(SettingsRecord &s, const QString &key);

// Where ryx.ini lives. programDir ends with "/". The program's own folder when the
// program keeps its files there (a copy that runs where it was put, and may create
// files in its folder), otherwise the user's configuration folder for this
// application (created when needed and `create` is true; a reader that must leave the
// disk alone passes false). The file is replaced as a whole on every write, by a new
// file renamed over it, so a writable file in a read-only folder would not do.
QString settingsFilePath(const QString &programDir, bool create = true);

} // namespace storage
