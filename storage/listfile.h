#pragma once
// Observing list files: ryxlist.txt beside ryx.ini, and any list the user opens or
// saves. UTF-8, one object a line: a catalogue name ("M42", "Vega", "木星"), or an
// object of the user's own as NAME, a tab, its J2000 right ascension, a tab and its
// declination ("Trapezium<TAB>05 35 16.5<TAB>-05 23 23"). "#" starts a comment that
// runs to the line's end. A line that cannot be read is kept as it was, comments and
// blank lines too, so that a list edited by hand, or written by a later version,
// loses nothing when it is saved again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/catalog.h"
#include "core/observation.h"
#include "platform/inifile.h"

namespace storage {

// One object of a list.
struct ListItem {
    QString name;                                 // the catalogue's name, or the user's
    const core::CatalogObject *catalog = nullptr; // the catalogue's object; null for one typed
    core::CatalogPlace place;                     // a typed object's J2000 place, without motion

    // What the calculation takes for it.
    core::LinkedObject object() const;
    // What the list shows as its name: the catalogue's Japanese name and label, or the
    // user's name.
    QString shownName() const;

    friend bool operator==(const ListItem &a, const ListItem &b);
};

// An item for a catalogue object, and one for a place of the user's own (a name that
// holds nothing but blanks is named by its place).
ListItem catalogItem(const core::CatalogObject &object);
ListItem typedItem(const QString &name, const core::CatalogPlace &place);

// A line of a list file: its text, as read (without its line end) or as written for a
// new item, and the item it holds, if any.
struct ListLine {
    QByteArray text;
    std::optional<ListItem> item;
};

// A line that holds neither an object, nor only a comment or blanks.
struct BadLine {
    int number = 0; // from 1
    QByteArray text;
};

struct ListRead {
    platform::FileReadStatus status = platform::FileReadStatus::Ok;
    // More objects than maxListObjects: the file is not taken, and there are no lines.
    bool tooManyObjects = false;
    std::vector<ListLine> lines;
    std::vector<BadLine> bad;

    bool ok() const { return status == platform::FileReadStatus::Ok && !tooManyObjects; }
};

// The largest list file read: some ten thousand lines of the longest kind fit many
// times over.
inline constexpr qint64 maxListFileBytes = 4 * 1024 * 1024;
// The most objects a list holds. Each costs its night's calculation when the list
// opens and at every change of the point, the options or the night (a quarter of a
// millisecond or more); a file of a hundred thousand names would hold the window for
// half a minute, where a night's list of this many opens in about half a second.
inline constexpr std::size_t maxListObjects = 2000;

// The lines of a list file's bytes, each name looked up in the catalogue: exactly, or
// as another name or Japanese name of one object, folded as the search folds it.
// Line ends may be LF, CR LF or CR; UTF-8 byte order marks at the start are passed
// over.
ListRead parseList(const QByteArray &bytes, const core::Catalog &catalog);
// A file read and parsed against the built-in catalogue. A missing file, a folder or
// device, one over maxListFileBytes or unreadable gives its status and no lines.
ListRead readListFile(const QString &path);

// A J2000 place as a list file writes it: "05 35 17.3" (to a tenth of a second of
// time), "-05 23 28" (to a second of arc).
std::string listRaText(double raRad);
std::string listDecText(double decRad);
// The same read back: hours, minutes and seconds (or degrees, minutes and seconds
// after an optional sign), separated by blanks or ":"; the last field given may have
// a fraction, the minutes and seconds default to 0. Unset for anything else, or out
// of range (24 hours, 90 degrees).
std::optional<double> parseListRa(std::string_view text);
std::optional<double> parseListDec(std::string_view text);

// The line that keeps an item: its catalogue name, or "name<TAB>ra<TAB>dec". Tabs,
// line breaks and "#" in a user's name would cut it: they are written as spaces and
// "＃".
ListLine lineOf(const ListItem &item);
// The file's bytes: every line as it stands, each ended by LF.
QByteArray listBytes(const std::vector<ListLine> &lines);
// Replaces the file at once. Throws platform::IniWriteError when the system refuses;
// the file then stays as it was.
void writeListFile(const QString &path, const std::vector<ListLine> &lines);

// Why a list file could not be read, naming it.
QString listProblemText(const ListRead &read, const QString &path);
// The one message for the lines that could not be read: how many, and the first.
QString badLinesText(const QString &path, const std::vector<BadLine> &bad);

// ryxlist.txt in the folder of ryx.ini, under the same rules (settingsFilePath).
QString listFilePath(const QString &programDir, bool create = true);

} // namespace storage
