#include "dialogs/ryxChart.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/dialogkit.h"
#include "model/observationmodel.h"
#include "core/night.h"
#include "core/observinglist.h"
#include "core/timevalue.h"
#include "model/observinglist.h"
#include "platform/clock.h"
#include "platform/fonts.h"

using platform::Face;
using platform::uiFont;

namespace {

// "hh:mm" of the local clock, to the nearest minute, as an event of the night.
QString clockText(const core::Night &n, std::int64_t utcMs)
{
    return platform::nightClockText(utcMs, {n.startUtcMs, n.endUtcMs});
}

// The whole hours of the local clock from one noon to the next.
std::vector<std::pair<std::int64_t, int>> wholeHours(const platform::NightSpan &span)
{
    std::vector<std::pair<std::int64_t, int>> hours;
    for (std::int64_t t = span.startUtcMs; t <= span.endUtcMs; t += core::msPerHour)
        hours.emplace_back(t, platform::readingAt(t).hour);
    return hours;
}

// An event of the object: its time, or why there is none.
QString objectEvent(const core::Night &n, const std::optional<std::int64_t> &t)
{
    return t ? clockText(n, *t) : QString::fromStdString(core::noEventText(n));
}

std::optional<std::int64_t> when(const std::optional<core::HorizonCrossing> &c)
{
    return c ? std::optional<std::int64_t>(c->utcMs) : std::nullopt;
}

QString azimuthTip(const std::optional<core::HorizonCrossing> &c)
{
    return c ? QStringLiteral("方位角 %1°（真南から西回り）").arg(c->azimuth, 0, 'f', 1) : QString();
}

// The astronomical night: from the end of the evening's twilight to the start of the
// morning's.
QString darkHours(const core::Night &n)
{
    const QString dash = QStringLiteral("〜");
    if (n.astronomicalDusk && n.astronomicalDawn)
        return clockText(n, *n.astronomicalDusk) + dash + clockText(n, *n.astronomicalDawn);
    if (n.astronomicalDusk)
        return clockText(n, *n.astronomicalDusk) + dash;
    if (n.astronomicalDawn)
        return dash + clockText(n, *n.astronomicalDawn);
    // Polar winter deep enough that twilight never comes is dark the whole night.
    if (!n.samples.empty() && n.samples.front().sunAltitude < core::astronomicalTwilight)
        return QStringLiteral("終夜");
    return QStringLiteral("なし");
}

platform::Label *eventLabel(QWidget *parent, const char *name)
{
    auto *l = new platform::Label(parent);
    l->setObjectName(QLatin1String(name));
    // Room for the longest usual text keeps the row steady as times change. It is measured in the
    // label's present font, so the window's font must be set before the labels are made.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("暗夜 00:00〜00:00")) + 8);
    return l;
}

} // namespace

TFrmChart::TFrmChart(model::ObservationModel &model, QWidget *parent) : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("FrmChart"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(Face::UIGothic, 13));

    W_Chart = new NightChart(this);
    L_ChartRise = eventLabel(this, "L_ChartRise");
    L_ChartTransit = eventLabel(this, "L_ChartTransit");
    L_ChartSet = eventLabel(this, "L_ChartSet");
    L_ChartDark = eventLabel(this, "L_ChartDark");
    L_ChartDark->setToolTip(QStringLiteral("天文薄明の終わりから始まりまで"));

    auto *events = new QHBoxLayout;
    for (platform::Label *l : {L_ChartRise, L_ChartTransit, L_ChartSet, L_ChartDark})
        events->addWidget(l, 1);
    L_ChartVisible = new platform::Label(this);
    L_ChartVisible->setObjectName(QStringLiteral("L_ChartVisible"));
    L_ChartVisible->setWordWrap(true);
    L_ChartVisible->setToolTip(QStringLiteral("地平線（木や建物）の上に出ている時間"));
    L_ChartVisible->setVisible(false);
    L_Lst0Warning = dialogkit::lst0WarningLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(W_Chart, 1);
    layout->addLayout(events);
    layout->addWidget(L_ChartVisible);
    layout->addWidget(L_Lst0Warning);
    resize(780, 500);

    // The observation's clock moves the present on each new minute.
    dialogkit::onNewMinute(m_model, this, m_minuteShown, &TFrmChart::MinuteTimer);
    m_pending = dialogkit::updateAfterChanges(m_model, this, &TFrmChart::UpdateChart);

    UpdateChart();
}

void TFrmChart::UpdateChart()
{
    m_pending->stop();
    const platform::LocalReading now = m_model.now();
    const platform::NightSpan span = platform::nightAround(now.utcMs);
    // The night's date in the title: before noon the chart is of the night in
    // progress, which began the day before.
    setWindowTitle(QStringLiteral("今夜の高度 — ") + platform::nightDateText(span));
    ChartNight c;
    const core::ObservationInput in = m_model.inputAt(now);
    c.night = core::computeNight(in, span.startUtcMs, span.endUtcMs);
    dialogkit::showLst0Warning(L_Lst0Warning, in);
    c.objectName = dialogkit::objectLegend(m_model);
    c.hours = wholeHours(span);
    c.clockText = [span](std::int64_t utcMs) { return platform::nightClockText(utcMs, span); };
    // The mount's limit, when one is set: at 0 it is the transit, marked already.
    if (m_model.haLimit() != 0 && c.night.transit)
        c.limitUtcMs = core::limitInstant(in, *c.night.transit, m_model.haLimit());
    W_Chart->setNight(std::move(c));
    W_Chart->setNow(now.utcMs);
    m_minuteShown = core::floorDiv(now.utcMs, core::msPerMinute);
    showEvents();
    emit updated();
}

void TFrmChart::MinuteTimer()
{
    const platform::LocalReading now = m_model.now();
    const core::Night &n = W_Chart->night().night;
    if (now.utcMs < n.startUtcMs || now.utcMs >= n.endUtcMs) {
        UpdateChart(); // a new night (or a clock set back past its start)
        return;
    }
    W_Chart->setNow(now.utcMs);
    m_minuteShown = core::floorDiv(now.utcMs, core::msPerMinute);
}

void TFrmChart::showEvents()
{
    const core::Night &n = W_Chart->night().night;
    L_ChartRise->setText(QStringLiteral("出 ") + objectEvent(n, when(n.rise)));
    L_ChartRise->setToolTip(azimuthTip(n.rise));
    L_ChartSet->setText(QStringLiteral("入 ") + objectEvent(n, when(n.set)));
    L_ChartSet->setToolTip(azimuthTip(n.set));
    const std::optional<std::int64_t> transit =
        n.transit && !n.neverRises ? std::optional<std::int64_t>(n.transit->utcMs) : std::nullopt;
    L_ChartTransit->setText(QStringLiteral("南中 ") + objectEvent(n, transit));
    L_ChartTransit->setToolTip(n.transit ? QStringLiteral("高度 %1°").arg(n.transit->altitude, 0, 'f', 1) : QString());
    L_ChartDark->setText(QStringLiteral("暗夜 ") + darkHours(n));
    L_ChartVisible->setText(n.hasHorizon ? QStringLiteral("見える: ") + model::spansText(n.visible, n.startUtcMs, n.endUtcMs)
                                         : QString());
    L_ChartVisible->setVisible(n.hasHorizon);
}
