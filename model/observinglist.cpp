#include "model/observinglist.h"

#include <algorithm>
#include <cmath>

#include "core/angletext.h"
#include "core/horizon.h"
#include "core/observinglist.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace model {

namespace {

using platform::qstr;

} // namespace

ListRowText rowText(const storage::ListItem &item, const core::ListRow &row, core::LimitAction atLimit,
                    int limitMinutes)
{
    ListRowText t;
    const core::CatalogObject *o = item.catalog;
    t.name = item.shownName();
    if (o) {
        t.type = qstr(o->type);
        if (!std::isnan(o->magnitude))
            t.magnitude = QString::number(o->magnitude, 'f', 2);
    }
    if (!o || !o->body) {
        t.ra = qstr(core::raText(item.place.ra));
        t.dec = qstr(core::decText(item.place.dec));
    }
    t.altitude = qstr(row.now.altitudeText);
    t.hourAngle = qstr(row.now.hourAngle.haText);
    const core::Tonight &n = row.tonight;
    const platform::NightSpan night{n.startUtcMs, n.endUtcMs};
    t.rise = n.rise ? platform::nightClockText(n.rise->utcMs, night) : qstr(core::noEventText(n));
    t.set = n.set ? platform::nightClockText(n.set->utcMs, night) : qstr(core::noEventText(n));
    const std::optional<std::string> remark = core::transitRemark(n);
    t.transit = remark ? qstr(*remark) : platform::nightClockText(n.transit->utcMs, night);
    if (n.transit)
        t.transitAltitude = qstr(n.transit->altitudeText);
    const std::optional<double> toAction = core::actionSecondsTonight(row.limitSeconds, limitMinutes, atLimit);
    if (atLimit == core::LimitAction::Warn || !toAction || *toAction <= 0)
        t.limit = qstr(core::limitCellText(toAction));
    else
        t.limit = (atLimit == core::LimitAction::Flip ? QStringLiteral("反転 ") : QStringLiteral("停止 "))
                  + platform::nightClockText(row.utcMs + std::llround(*toAction * 1000.0), night);
    if (n.hasHorizon) {
        const std::size_t first = std::min<std::size_t>(1, n.visible.size());
        t.visible = spansText({n.visible.begin(), n.visible.begin() + std::ptrdiff_t(first)}, n.startUtcMs, n.endUtcMs);
    }
    return t;
}

QString spansText(const std::vector<core::VisibleSpan> &spans, std::int64_t nightStartUtcMs,
                  std::int64_t nightEndUtcMs)
{
    if (spans.empty())
        return QStringLiteral("なし");
    const platform::NightSpan night{nightStartUtcMs, nightEndUtcMs};
    QStringList parts;
    for (const core::VisibleSpan &s : spans) {
        const bool fromStart = s.fromUtcMs <= nightStartUtcMs, toEnd = s.toUtcMs >= nightEndUtcMs;
        if (fromStart && toEnd)
            return QStringLiteral("終夜");
        parts << (fromStart ? QString() : platform::nightClockText(s.fromUtcMs, night)) + QStringLiteral("〜")
                     + (toEnd ? QString() : platform::nightClockText(s.toUtcMs, night));
    }
    return parts.join(QStringLiteral("、"));
}

ObservingList::ObservingList(QObject *parent) : QObject(parent) {}

void ObservingList::collectItems()
{
    m_items.clear();
    m_lineOf.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].item) {
            m_items.push_back(*m_lines[i].item);
            m_lineOf.push_back(i);
        }
}

bool ObservingList::open(const QString &path, bool missingIsEmpty)
{
    storage::ListRead read = storage::readListFile(path);
    if (read.status == platform::FileReadStatus::Missing && missingIsEmpty) {
        read = storage::ListRead();
    } else if (!read.ok()) {
        emit problem(storage::listProblemText(read, path));
        return false;
    }
    m_path = path;
    m_lines = std::move(read.lines);
    collectItems();
    emit changed();
    if (!read.bad.empty())
        emit problem(storage::badLinesText(path, read.bad));
    return true;
}

bool ObservingList::save()
{
    // A list whose own file could not be read has no file: it is never written over
    // the one refused, and is kept here until 保存... gives it one. That is said once.
    if (m_path.isEmpty()) {
        if (!m_toldUnsaved) {
            m_toldUnsaved = true;
            emit problem(QStringLiteral("観測リストはどのファイルにも保存されていません。「保存...」で保存してください。"));
        }
        return false;
    }
    try {
        storage::writeListFile(m_path, m_lines);
    } catch (const platform::IniWriteError &e) {
        emit problem(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool ObservingList::saveAs(const QString &path)
{
    const QString kept = m_path;
    m_path = path;
    if (!save()) {
        m_path = kept;
        return false;
    }
    emit changed();
    return true;
}

int ObservingList::add(const storage::ListItem &item)
{
    const auto held = std::find(m_items.begin(), m_items.end(), item);
    if (held != m_items.end())
        return int(held - m_items.begin());
    m_lines.push_back(storage::lineOf(item));
    collectItems();
    // Kept in the list even when the file refuses it: the next change writes it again.
    save();
    emit changed();
    return int(m_items.size()) - 1;
}

void ObservingList::remove(const std::vector<int> &indices)
{
    std::vector<std::size_t> lines;
    for (const int i : indices)
        if (i >= 0 && std::size_t(i) < m_items.size())
            lines.push_back(m_lineOf[std::size_t(i)]);
    if (lines.empty())
        return;
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(*line));
    collectItems();
    save();
    emit changed();
}

} // namespace model
