#pragma once
// Tonight's observing list as the windows share it: the objects of the list file it is
// kept in, added from the find dialog and the list window, removed in the list window.
// Every change is written to the file at once, so a list is never lost with a window
// or a program that ends; the file's comments and the lines it could not read stay.
#include <vector>

#include <QObject>
#include <QString>

#include "storage/listfile.h"

namespace core {
struct ListRow;
}

namespace model {

// A row's cells as the list window and `ryx --list` show them: the catalogue's names,
// type, magnitude and J2000 place (none for the Moon and the planets), the altitude and
// hour angle now, tonight's rise, transit and set on the local clock ("hh:mm", marked
// with its day outside the night, or why there is none), the transit altitude and the
// time to the limit.
struct ListRowText {
    QString name, type, magnitude, ra, dec, altitude, hourAngle, rise, transit, set, transitAltitude, limit;
};
ListRowText rowText(const storage::ListItem &item, const core::ListRow &row);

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
