#pragma once
// Object position files: one celestial object (right ascension, declination with its
// sign, whether the right ascension is in seconds, and the memo) in INI form.
#include "core/observation.h"
#include "platform/inifile.h"

#include <QString>

#include <optional>

namespace storage {

// One object as the main window holds it. Texts are kept exactly as typed.
struct ObjectRecord {
    QString raHour = QStringLiteral("00");
    QString raMin1 = QStringLiteral("00");
    QString raMin2 = QStringLiteral("00"); // hundredths of a minute, or seconds when sec
    bool sec = false;                      // right ascension given in seconds
    bool mark = true;                      // declination sign: true north (+), false south (-)
    QString decDeg = QStringLiteral("00");
    QString decMin = QStringLiteral("00");
    QString memo;
    // [Object] Name: the catalogue object the rows were taken from, kept while the
    // window links it (empty: none). A section of RYX's own, after the described ones.
    QString linkedName;

    friend bool operator==(const ObjectRecord &, const ObjectRecord &) = default;
};

// The object as the observation holds it, and back: the texts as UTF-8, the sign as
// the minus it shows ("+" is the file's Mark=1).
core::ObjectEntry entryOf(const ObjectRecord &r);
ObjectRecord recordOf(const core::ObjectEntry &e);

// Sections and keys shared by the object position files and the settings file.
namespace keys {
inline const QString ra = QStringLiteral("RA");
inline const QString dec = QStringLiteral("Dec");
inline const QString data = QStringLiteral("Data");
inline const QString hour = QStringLiteral("Hour");
inline const QString min1 = QStringLiteral("Min1");
inline const QString min2 = QStringLiteral("Min2");
inline const QString sec = QStringLiteral("Sec");
inline const QString mark = QStringLiteral("Mark");
inline const QString deg = QStringLiteral("Deg");
inline const QString min = QStringLiteral("Min");
inline const QString memo = QStringLiteral("Memo");
inline const QString object = QStringLiteral("Object");
inline const QString name = QStringLiteral("Name");
} // namespace keys

// True when the file can be opened as an object: sections "RA" and "Dec" each hold
// at least one key.
bool holdsObject(const platform::IniFile &ini);

// The object's entries, each missing key taking its default.
ObjectRecord readObjectEntries(const platform::IniFile &ini);

// Writes RA Hour, Min1, Min2, Sec, then Dec Mark, Deg, Min, each as a write of its
// own. The memo is left to the caller, whose order differs between the two files.
void writeRaDecEntries(platform::IniFile &ini, const ObjectRecord &r);

// Writes [Object] Name when an object is linked, or when the file names one already
// (then emptied): a file of an object never linked stays as programs that do not
// know the section write it.
void writeLinkedName(platform::IniFile &ini, const ObjectRecord &r);

struct ObjectFileRead {
    std::optional<ObjectRecord> record;
    // Why there is no record: the file could not be read, or it holds no object (no
    // key under "RA", or none under "Dec").
    platform::FileReadStatus status = platform::FileReadStatus::Ok;
    bool notAnObject = false;
};

// Reads the file once and tells what is wrong when it is no object position file.
ObjectFileRead loadObjectFile(const QString &path);

// Why the file gave no record, in words, naming the file.
QString problemText(const ObjectFileRead &read, const QString &path);

// nullopt when the file is refused (no key under "RA", or none under "Dec"); a
// missing, unreadable or non-INI file is refused the same way.
std::optional<ObjectRecord> readObjectFile(const QString &path);

// Writes the eight entries in the order RA Hour, Min1, Min2, Sec, Dec Mark, Deg, Min,
// Data Memo, then [Object] Name as writeLinkedName does; everything else in the file
// stays. Throws platform::IniWriteError at the
// first refused write; the entries before it stay written.
void writeObjectFile(const QString &path, const ObjectRecord &r);

} // namespace storage
