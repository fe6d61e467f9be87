#pragma once
// The File menu's list of the five object position files last opened or saved.
#include <QString>

#include <array>

namespace storage {

// Slot 0 holds the oldest entry, slot count() - 1 the newest; slots from count() on
// hold the empty text. Paths are compared as exact texts (letter case counts).
class RecentList {
public:
    static constexpr int capacity = 5;

    int count() const { return count_; }
    QString path(int slot) const;           // empty text outside 0 .. capacity - 1
    int find(const QString &path) const;    // slot of the path among the entries, or -1

    // Makes the path the newest entry: an entry already listed moves to the newest
    // slot; otherwise a full list drops its oldest entry first.
    void add(const QString &path);
    // Takes the entry out; newer entries move down one slot and the last occupied slot
    // is emptied. The count stays as it is: the caller decides about it.
    void remove(int slot);
    // remove() for an entry whose file has vanished: the count goes down by one.
    void drop(int slot);

    // Menu caption of a slot: "&", the entry's number counted from the newest (1),
    // a space and the file-name part of the path with each "&" doubled; empty for a
    // slot holding no path.
    QString caption(int slot) const;

    // All five slots, oldest first, empty texts after the entries. (Not named "slots":
    // that word is a Qt keyword macro.)
    std::array<QString, capacity> entries() const { return paths_; }

private:
    std::array<QString, capacity> paths_;
    int count_ = 0;
};

} // namespace storage
