#include "storage/recentlist.h"

namespace storage {

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < RecentList::capacity;
}

} // namespace

QString RecentList::path(int slot) const
{
    return validSlot(slot) ? paths_[static_cast<std::size_t>(slot)] : QString();
}

int RecentList::find(const QString &path) const
{
    for (int i = 0; i < count_; ++i)
        if (paths_[static_cast<std::size_t>(i)] == path)
            return i;
    return -1;
}

void RecentList::add(const QString &path)
{
    const int found = find(path);
    if (found != -1) {
        remove(found);
        paths_[static_cast<std::size_t>(count_ - 1)] = path;
    } else if (count_ >= capacity) {
        remove(0);
        paths_[capacity - 1] = path;
    } else {
        ++count_;
        paths_[static_cast<std::size_t>(count_ - 1)] = path;
    }
}

void RecentList::remove(int slot)
{
    if (!validSlot(slot) || slot >= count_)
        return;
    for (int j = slot; j < count_ - 1; ++j)
        paths_[static_cast<std::size_t>(j)] = paths_[static_cast<std::size_t>(j + 1)];
    paths_[static_cast<std::size_t>(count_ - 1)].clear();
}

void RecentList::drop(int slot)
{
    if (!validSlot(slot) || slot >= count_)
        return;
    remove(slot);
    --count_;
}

QString RecentList::caption(int slot) const
{
    if (!validSlot(slot) || slot >= count_ || paths_[static_cast<std::size_t>(slot)].isEmpty())
        return QString();
    const QString &p = paths_[static_cast<std::size_t>(slot)];
    // A menu takes "&" for the access key, so "a&b.ini" would show as "ab.ini" with b
    // underlined: doubled, it shows as written.
    QString name = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&") + QString::number(count_ - slot) + QLatin1Char(' ') + name;
}

} // namespace storage
