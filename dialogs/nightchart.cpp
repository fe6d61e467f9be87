#include "dialogs/nightchart.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "core/timevalue.h"
#include "platform/look.h"
#include "platform/night.h"

namespace {

constexpr double lowest = -10.0, highest = 90.0;
// The Sun's altitudes where one shade gives way to the next, from day to night.
constexpr std::array<double, 4> shadeLevels = {core::sunHorizon, core::civilTwilight, core::nauticalTwilight,
                                               core::astronomicalTwilight};
const std::array<const char16_t *, 5> shadeNames = {u"昼", u"市民薄明", u"航海薄明", u"天文薄明", u"夜"};

// The colours of the lines.
struct Inks {
    QColor object, moon, horizon, now, outline, grid;
};

// The lines carry a dark outline under a light core, so that each reads on the
// daylight shade and on the night's alike, in light and dark palettes. Grid lines
// are neutral and half transparent, faint on every shade. In night mode all of them
// are red, the object's the brightest.
const Inks &inks()
{
    static const Inks day{QColor(0xff, 0xb3, 0x00), QColor(0xe8, 0xe8, 0xee), QColor(0x66, 0xcc, 0x66),
                          QColor(0xff, 0x4d, 0x8a), QColor(0x10, 0x10, 0x18, 220), QColor(0x80, 0x80, 0x80, 90)};
    if (!platform::nightMode())
        return day;
    const platform::NightColours &n = platform::nightColours();
    static const Inks night{n.line, n.softLine, n.guide, n.mark, n.outline, n.grid};
    return night;
}

constexpr double objectWidth = 3.5, moonWidth = 1.5, outline = 2.0;
constexpr double gap = 6.0; // between the plot and the texts around it

QString degrees(double altitude)
{
    return QString::number(altitude, 'f', 1) + QStringLiteral("°");
}

// A text's box: its advance and the line height, with a little air.
QRectF textBox(const QFontMetricsF &fm, const QString &text, double padding = 2.0)
{
    return QRectF(0, 0, fm.horizontalAdvance(text) + 2 * padding, fm.height());
}

void strokeOutlined(QPainter &p, const QPainterPath &path, const QColor &colour, double width,
                    Qt::PenStyle style = Qt::SolidLine)
{
    p.setBrush(Qt::NoBrush);
    // Mitred joins: a sampled curve turns by a fraction of a degree at each point,
    // where a round join would only cost the stroker time. A dashed line has flat
    // ends, and the same dashes in pixels for its outline and its core (Qt counts
    // them in pen widths), so that each dash is outlined along its sides.
    const Qt::PenCapStyle cap = style == Qt::SolidLine ? Qt::RoundCap : Qt::FlatCap;
    QPen under(inks().outline, width + 2 * outline, style, cap, Qt::MiterJoin);
    QPen over(colour, width, style, cap, Qt::MiterJoin);
    if (style != Qt::SolidLine) {
        constexpr double dash = 8.0, space = 5.0;
        under.setDashPattern({dash / under.widthF(), space / under.widthF()});
        over.setDashPattern({dash / width, space / width});
    }
    p.setPen(under);
    p.drawPath(path);
    p.setPen(over);
    p.drawPath(path);
}

} // namespace

NightChart::NightChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("W_Chart"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void NightChart::setNight(ChartNight night)
{
    m_night = std::move(night);
    m_pictureValid = false;
    update();
}

void NightChart::setNow(std::int64_t utcMs)
{
    m_now = utcMs;
    update();
}

int NightChart::hourLabelStep(double pixelsPerHour, double labelWidth)
{
    // The local clock on an even step that divides the day, the shortest that does not
    // crowd; every six hours when even that is tight (labels that would touch are left
    // out then).
    for (const int step : {1, 2, 3, 4})
        if (step * pixelsPerHour >= labelWidth)
            return step;
    return 6;
}

QSize NightChart::sizeHint() const
{
    return {760, 420};
}

QSize NightChart::minimumSizeHint() const
{
    return {420, 260};
}

std::array<QColor, 5> NightChart::skyShades(const QPalette &palette)
{
    // From a pale sky blue to a deep night blue; on a dark desktop the same ladder,
    // dimmer, so the day does not glare. Each step is a clear step in lightness. In
    // night mode, dark reds down to black.
    if (platform::nightMode())
        return platform::nightColours().shades;
    if (platform::isDarkFace(palette.color(QPalette::Window)))
        return {QColor(0x75, 0x94, 0xba), QColor(0x53, 0x6f, 0x96), QColor(0x3a, 0x52, 0x75), QColor(0x26, 0x36, 0x4f),
                QColor(0x10, 0x16, 0x1f)};
    return {QColor(0xd6, 0xea, 0xff), QColor(0x9c, 0xc0, 0xea), QColor(0x62, 0x8a, 0xc2), QColor(0x36, 0x55, 0x8c),
            QColor(0x17, 0x24, 0x40)};
}

int NightChart::shadeOf(double sunAltitude)
{
    int shade = 0;
    while (shade < int(shadeLevels.size()) && sunAltitude < shadeLevels[std::size_t(shade)])
        ++shade;
    return shade;
}

std::vector<NightChart::LegendItem> NightChart::legendItems() const
{
    const QFontMetricsF fm(font());
    const double lineSample = 26.0, swatch = fm.height() - 4.0;
    std::vector<LegendItem> items;
    auto add = [&](LegendItem::Kind kind, int shade, const QString &text) {
        LegendItem item{kind, shade, QRectF(0, 0, kind == LegendItem::Shade ? swatch : lineSample, swatch), {}};
        item.label = {textBox(fm, text), text};
        items.push_back(item);
    };
    add(LegendItem::ObjectLine, 0, m_night.objectName);
    add(LegendItem::MoonLine, 0,
        QStringLiteral("月 %1%").arg(std::lround(m_night.night.moonIllumination * 100.0)));
    if (m_night.limitUtcMs)
        add(LegendItem::LimitLine, 0, QStringLiteral("時角の限界"));
    for (int i = 0; i < int(shadeNames.size()); ++i)
        add(LegendItem::Shade, i, QString::fromUtf16(shadeNames[std::size_t(i)]));
    return items;
}

NightChart::Layout NightChart::layout() const
{
    const QFontMetricsF fm(font());
    const double lineHeight = fm.height();
    Layout l;
    const double left = fm.horizontalAdvance(QStringLiteral("-10°")) + 2 * gap;
    const double right = fm.horizontalAdvance(QStringLiteral("12時")) / 2 + gap;
    const double top = lineHeight + gap;

    // The legend flows in rows under the hour labels, as many as the width needs.
    l.legend = legendItems();
    const double spacing = 16.0, inner = 5.0;
    double x = left, row = 0;
    for (LegendItem &item : l.legend) {
        const double w = item.sample.width() + inner + item.label.rect.width();
        if (x > left && x + w > width() - right) {
            x = left;
            ++row;
        }
        const double y = row * (lineHeight + 4);
        item.sample.moveTopLeft(QPointF(x, y + (lineHeight - item.sample.height()) / 2));
        item.label.rect.moveTopLeft(QPointF(x + item.sample.width() + inner, y));
        x += w + spacing;
    }
    const double legendHeight = (row + 1) * (lineHeight + 4);
    const double hourRow = std::max(gap, lineHeight / 2 + 2);
    const double bottom = hourRow + lineHeight + gap + legendHeight;
    l.plot = QRectF(left, top, std::max(1.0, width() - left - right), std::max(1.0, height() - top - bottom));
    const double legendTop = l.plot.bottom() + hourRow + lineHeight + gap;
    for (LegendItem &item : l.legend) {
        item.sample.translate(0, legendTop);
        item.label.rect.translate(0, legendTop);
    }

    const Scale sc = scaleOf(l.plot);

    // Altitudes every 10°, or every 20° when the chart is too low for each.
    const int altitudeStep = l.plot.height() / 10.0 >= lineHeight + 2 ? 10 : 20;
    for (int a = int(lowest); a <= int(highest); a += altitudeStep) {
        const QString text = QString::number(a) + QStringLiteral("°");
        QRectF r = textBox(fm, text);
        r.moveTopRight(QPointF(l.plot.left() - gap, sc.y(a) - lineHeight / 2));
        l.axisTexts.push_back({r, text});
    }
    const int hourStep =
        hourLabelStep(sc.x(core::msPerHour) - sc.x(0), fm.horizontalAdvance(QStringLiteral("22時")) + 8.0);
    std::optional<QRectF> previous;
    for (const auto &[t, hour] : m_night.hours) {
        if (hour % hourStep != 0)
            continue;
        const QString text = QString::number(hour) + QStringLiteral("時");
        QRectF r = textBox(fm, text);
        // Under its mark, low enough to clear the lowest altitude label beside it.
        r.moveCenter(QPointF(sc.x(t), l.plot.bottom() + hourRow + lineHeight / 2));
        r.moveLeft(std::clamp(r.left(), 0.0, width() - r.width()));
        if (previous && r.left() < previous->right() + 4.0)
            continue;
        previous = r;
        l.axisTexts.push_back({r, text});
    }

    const core::Night &n = m_night.night;
    if (n.transit && n.transit->altitude >= lowest && n.transit->altitude <= highest && m_night.clockText) {
        const QString text = QStringLiteral("南中 %1  %2").arg(m_night.clockText(n.transit->utcMs),
                                                             degrees(n.transit->altitude));
        QRectF r = textBox(fm, text, 5.0);
        const QPointF at(sc.x(n.transit->utcMs), sc.y(n.transit->altitude));
        r.moveCenter(QPointF(at.x(), at.y() - 8.0 - r.height() / 2));
        if (r.top() < l.plot.top())
            r.moveTop(at.y() + 8.0);
        r.moveLeft(std::clamp(r.left(), l.plot.left() + 2, l.plot.right() - r.width() - 2));
        l.transitNote = PlacedText{r, text};
    }
    if (m_now >= n.startUtcMs && m_now <= n.endUtcMs && n.endUtcMs > n.startUtcMs) {
        const QString text = QStringLiteral("現在");
        QRectF r = textBox(fm, text);
        r.moveCenter(QPointF(sc.x(m_now), lineHeight / 2 + 2));
        r.moveLeft(std::clamp(r.left(), 0.0, width() - r.width()));
        l.nowNote = PlacedText{r, text};
    }
    return l;
}

double NightChart::Scale::x(std::int64_t utcMs) const
{
    const double span = double(end - start);
    return plot.left() + (span > 0 ? double(utcMs - start) / span : 0.0) * plot.width();
}

double NightChart::Scale::y(double altitude) const
{
    return plot.bottom() - (altitude - lowest) / (highest - lowest) * plot.height();
}

NightChart::Scale NightChart::scaleOf(const QRectF &plot) const
{
    return {plot, m_night.night.startUtcMs, m_night.night.endUtcMs};
}

QRectF NightChart::plotArea() const
{
    return layout().plot;
}

double NightChart::xOf(std::int64_t utcMs) const
{
    return scaleOf(plotArea()).x(utcMs);
}

double NightChart::yOf(double altitude) const
{
    return scaleOf(plotArea()).y(altitude);
}

std::vector<NightChart::PlacedText> NightChart::placedTexts() const
{
    const Layout l = layout();
    std::vector<PlacedText> all = l.axisTexts;
    for (const LegendItem &item : l.legend)
        all.push_back(item.label);
    if (l.transitNote)
        all.push_back(*l.transitNote);
    if (l.nowNote)
        all.push_back(*l.nowNote);
    return all;
}

QString NightChart::toolTipAt(QPointF point) const
{
    const QRectF plot = plotArea();
    const std::vector<core::NightSample> &samples = m_night.night.samples;
    if (!plot.contains(point) || samples.empty() || !m_night.clockText)
        return {};
    const core::Night &n = m_night.night;
    const double t = double(n.startUtcMs) + (point.x() - plot.left()) / plot.width() * double(n.endUtcMs - n.startUtcMs);
    const auto nearest = std::min_element(samples.begin(), samples.end(), [t](const auto &a, const auto &b) {
        return std::fabs(double(a.utcMs) - t) < std::fabs(double(b.utcMs) - t);
    });
    return QStringLiteral("%1  高度 %2").arg(m_night.clockText(nearest->utcMs), degrees(nearest->altitude));
}

bool NightChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void NightChart::paintEvent(QPaintEvent *)
{
    const Layout l = layout();
    // All but the present moment changes only with the night, the size or the look:
    // drawn once into a picture that every other repaint (the minute's step, an
    // expose, a tooltip) copies.
    const qreal ratio = devicePixelRatioF();
    if (!m_pictureValid || m_picture.size() != size() * ratio) {
        if (m_picture.size() != size() * ratio) {
            // In the raster engine's own format: drawn into and copied out the quickest.
            m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(ratio);
        }
        QPainter p(&m_picture);
        p.setFont(font()); // a painter on an image knows nothing of the widget's
        p.fillRect(rect(), palette().color(QPalette::Window));
        paintSky(p, l.plot);
        paintGrid(p, l);
        p.setRenderHint(QPainter::Antialiasing);
        paintCurves(p, l.plot);
        paintLimit(p, l.plot);
        paintNotes(p, l);
        paintLegend(p, l);
        m_pictureValid = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    p.setRenderHint(QPainter::Antialiasing);
    paintNow(p, l);
}

void NightChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        m_pictureValid = false;
    QWidget::changeEvent(event);
}

void NightChart::paintSky(QPainter &p, const QRectF &plot) const
{
    const std::array<QColor, 5> shades = skyShades(palette());
    const std::vector<core::NightSample> &s = m_night.night.samples;
    if (s.size() < 2) {
        p.fillRect(plot, shades[0]);
        return;
    }
    const Scale sc = scaleOf(plot);
    // One band for each run of a shade, its edges where the Sun crosses the level
    // between the samples.
    int shade = shadeOf(s.front().sunAltitude);
    double from = plot.left();
    // Whole pixels, drawn without antialiasing: the bands are most of the chart's area.
    auto band = [&](double to) {
        const int left = int(std::lround(from)), right = int(std::lround(to));
        p.fillRect(QRect(left, int(std::floor(plot.top())), right - left, int(std::ceil(plot.height()))),
                   shades[std::size_t(shade)]);
        from = to;
    };
    for (std::size_t i = 1; i < s.size(); ++i) {
        const int next = shadeOf(s[i].sunAltitude);
        if (next == shade)
            continue;
        const double level = shadeLevels[std::size_t(std::min(shade, next))];
        const double a = s[i - 1].sunAltitude, b = s[i].sunAltitude;
        const double part = a == b ? 0.5 : std::clamp((level - a) / (b - a), 0.0, 1.0);
        band(sc.x(s[i - 1].utcMs) + part * (sc.x(s[i].utcMs) - sc.x(s[i - 1].utcMs)));
        shade = next;
    }
    band(plot.right());
}

void NightChart::paintGrid(QPainter &p, const Layout &l) const
{
    const QRectF &plot = l.plot;
    const Scale sc = scaleOf(plot);

    // Straight lines of a pixel, drawn before antialiasing is turned on: sharp, and
    // far quicker.
    p.setPen(QPen(inks().grid, 1.0));
    for (int a = int(lowest); a <= int(highest); a += 10)
        p.drawLine(QPointF(plot.left(), sc.y(a)), QPointF(plot.right(), sc.y(a)));
    const QColor ink = palette().color(QPalette::WindowText);
    for (const auto &[t, hour] : m_night.hours) {
        const double x = sc.x(t);
        p.setPen(QPen(inks().grid, 1.0));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        // The hour's mark on the axis, longer where the label is.
        p.setPen(QPen(ink, 1.0));
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + (hour % 2 == 0 ? gap - 1 : gap / 2)));
    }
    p.setPen(QPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    for (const PlacedText &t : l.axisTexts)
        p.drawText(t.rect, Qt::AlignCenter, t.text);

    QPainterPath horizon;
    horizon.moveTo(plot.left(), sc.y(0.0));
    horizon.lineTo(plot.right(), sc.y(0.0));
    p.save();
    p.setClipRect(plot.toAlignedRect());
    strokeOutlined(p, horizon, inks().horizon, 1.5);
    p.restore();
}

void NightChart::paintCurves(QPainter &p, const QRectF &plot) const
{
    const core::Night &n = m_night.night;
    if (n.samples.empty() || n.endUtcMs <= n.startUtcMs)
        return;
    const Scale sc = scaleOf(plot);
    auto point = [&sc](std::int64_t t, double a) { return QPointF(sc.x(t), sc.y(a)); };
    // The curves are smooth: a chord of 8 pixels strays from an altitude curve by some
    // 0.04 pixel even on a full screen, and the stroker's time goes with the number of
    // points.
    const double pixelsPerSample = plot.width() / double(n.samples.size());
    const std::size_t every = std::max<std::size_t>(1, std::size_t(8.0 / std::max(pixelsPerSample, 1e-3)));
    p.save();
    if (n.hasHorizon) {
        // The observer's own horizon at the object's azimuth, the ground filled up to
        // it under the lines, in the palette's shadow made deeper: the ground reads as
        // ground on the daylight shade and the night's alike.
        QPolygonF ground;
        ground << QPointF(sc.x(n.samples.front().utcMs), plot.bottom());
        for (const core::NightSample &s : n.samples)
            ground << point(s.utcMs, s.horizonAltitude);
        ground << QPointF(sc.x(n.samples.back().utcMs), plot.bottom());
        QColor shade = palette().color(QPalette::Shadow).darker(250);
        shade.setAlpha(190);
        p.setClipRect(plot.toAlignedRect());
        p.setPen(QPen(palette().color(QPalette::Dark), 1.0));
        p.setBrush(shade);
        p.drawPolygon(ground);
    }
    QPainterPath object, moon;
    object.moveTo(point(n.samples.front().utcMs, n.samples.front().altitude));
    moon.moveTo(point(n.samples.front().utcMs, n.samples.front().moonAltitude));
    for (std::size_t i = every; i < n.samples.size() + every - 1; i += every) {
        const core::NightSample &s = n.samples[std::min(i, n.samples.size() - 1)];
        object.lineTo(point(s.utcMs, s.altitude));
        moon.lineTo(point(s.utcMs, s.moonAltitude));
    }
    p.setClipRect(plot.adjusted(0, -objectWidth, 0, 0).toAlignedRect());
    strokeOutlined(p, moon, inks().moon, moonWidth);
    strokeOutlined(p, object, inks().object, objectWidth);
    if (n.transit && n.transit->altitude >= lowest && n.transit->altitude <= highest) {
        p.setPen(QPen(inks().outline, outline));
        p.setBrush(inks().object);
        p.drawEllipse(point(n.transit->utcMs, n.transit->altitude), 5.0, 5.0);
    }
    p.restore();
}

void NightChart::paintLimit(QPainter &p, const QRectF &plot) const
{
    const core::Night &n = m_night.night;
    if (!m_night.limitUtcMs || *m_night.limitUtcMs < n.startUtcMs || *m_night.limitUtcMs > n.endUtcMs)
        return;
    QPainterPath limit;
    const double x = scaleOf(plot).x(*m_night.limitUtcMs);
    limit.moveTo(x, plot.top());
    limit.lineTo(x, plot.bottom());
    strokeOutlined(p, limit, inks().object, 1.5, Qt::DashLine);
}

void NightChart::paintNow(QPainter &p, const Layout &l) const
{
    if (!l.nowNote)
        return;
    QPainterPath now;
    const double x = scaleOf(l.plot).x(m_now);
    now.moveTo(x, l.plot.top());
    now.lineTo(x, l.plot.bottom());
    strokeOutlined(p, now, inks().now, 1.5);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(l.nowNote->rect, Qt::AlignCenter, l.nowNote->text);
}

void NightChart::paintNotes(QPainter &p, const Layout &l) const
{
    if (l.transitNote) {
        // On a face of its own, in the palette's tooltip colours: it reads on any shade.
        QColor face = palette().color(QPalette::ToolTipBase);
        face.setAlpha(235);
        p.setPen(QPen(inks().outline, 1.0));
        p.setBrush(face);
        p.drawRoundedRect(l.transitNote->rect, 4, 4);
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(l.transitNote->rect, Qt::AlignCenter, l.transitNote->text);
    }
}

void NightChart::paintLegend(QPainter &p, const Layout &l) const
{
    const std::array<QColor, 5> shades = skyShades(palette());
    for (const LegendItem &item : l.legend) {
        const QRectF &r = item.sample;
        if (item.kind == LegendItem::Shade) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 1.0));
            p.setBrush(shades[std::size_t(item.shade)]);
            p.drawRect(r);
        } else {
            QPainterPath line;
            line.moveTo(r.left() + 3, r.center().y());
            line.lineTo(r.right() - 3, r.center().y());
            if (item.kind == LegendItem::LimitLine) {
                strokeOutlined(p, line, inks().object, 1.5, Qt::DashLine);
            } else {
                const bool object = item.kind == LegendItem::ObjectLine;
                strokeOutlined(p, line, object ? inks().object : inks().moon, object ? objectWidth : moonWidth);
            }
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(item.label.rect, Qt::AlignCenter, item.label.text);
    }
}
