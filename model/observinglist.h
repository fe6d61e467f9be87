#pragma once
// Tonight's observing list as the windows share it: the objects of the list file it is
// kept in, added from the find dialog and the list window, removed in the list window.
// Every change is written to the file at once, so a list is never lost with a window
// or a program that ends; the file's comments and the lines it could not read stay.
#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

#include "core/limitaction.h"
#include "storage/listfile.h"

namespace core {
struct ListRow;
struct VisibleSpan;
} // namespace core

namespace model {

// A row's cells as the list window and `ryx --list` show them: the catalogue's names,
// type, magnitude and J2000 place (none for the Moon and the planets), the altitude and
// hour angle now, tonight's rise, transit and set on the local clock ("hh:mm", marked
// with its day outside the night, or why there is none), the transit altitude and the
// time to the limit; with the observer's own horizon in force, the first span above
// it tonight. The time to the limit follows what RYX does there: "反転 23:41" or
// "停止 23:41" on the local clock when it flips the mount or stops its tracking.
struct ListRowText {
    QString name, type, magnitude, ra, dec, altitude, hourAngle, rise, transit, set, transitAltitude, limit, visible;
};
ListRowText rowText(const storage::ListItem &item, const core::ListRow &row,
                    core::LimitAction atLimit = core::LimitAction::Warn, int limitMinutes = 0);

// Spans of a night above the observer's horizon as the windows and the command line
// show them, on the local clock: "19:30〜03:10", several parted by "、"; "〜05:10" for
// one open at the night's start, "19:30〜" for one open at its end, "終夜" for the
// whole night, "なし" for none.
QString spansText(const std::vector<core::VisibleSpan> &spans, std::int64_t nightStartUtcMs,
                  std::int64_t nightEndUtcMs);

class ObservingList : public QObject {
    Q_OBJECT
public:
    // An empty list kept nowhere: open() gives it its file.
    explicit ObservingList(QObject *parent = nullptr);

    // The file the list is kept in; empty while it has none (its own file could not
    // be read).
    QString path() const { return m_path; }
    const std::vector<storage::ListItem> &items() const { return m_items; }

    // Reads a list file and keeps the list in it from then on. A missing file is an
    // empty list when missingIsEmpty (the list's own file before its first object).
    // A file that cannot be read is a problem, and the list stays as it was; lines
    // that cannot be read are a problem too, but the rest is the list.
    bool open(const QString &path, bool missingIsEmpty = false);
    // Writes the list to another file and keeps it there from then on.
    bool saveAs(const QString &path);
    // Adds an object, unless the list holds it already: the index of its item either
    // way.
    int add(const storage::ListItem &item);
    // Removes the items at these indices (any order, repeats ignored).
    void remove(const std::vector<int> &indices);

signals:
    // The items or the file changed.
    void changed();
    // Something to tell the user: a file that cannot be read or written, lines skipped.
    void problem(const QString &message);

private:
    void collectItems();
    bool save();

    QString m_path;
    bool m_toldUnsaved = false;
    std::vector<storage::ListLine> m_lines;
    std::vector<storage::ListItem> m_items;
    std::vector<std::size_t> m_lineOf; // each item's line
};

} // namespace model
