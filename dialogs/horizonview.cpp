#include "dialogs/horizonview.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double lowest = -10.0, highest = 90.0;
constexpr double gap = 6.0;
constexpr double pathWidth = 2.5;

// A colour between two of the palette's, t of the way from a to b.
QColor mixed(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

HorizonView::HorizonView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("W_Horizon"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HorizonView::setScene(HorizonScene scene)
{
    m_scene = std::move(scene);
    update();
}

QSize HorizonView::sizeHint() const
{
    return {900, 330};
}

QSize HorizonView::minimumSizeHint() const
{
    return {420, 200};
}

QRectF HorizonView::plotArea() const
{
    const QFontMetricsF fm(font());
    const double left = fm.horizontalAdvance(QStringLiteral("-10°")) + 2 * gap;
    const double right = fm.horizontalAdvance(QStringLiteral("北")) / 2 + gap;
    const double top = fm.height() + gap;
    const double bottom = fm.height() + 2 * gap;
    return QRectF(left, top, std::max(1.0, width() - left - right), std::max(1.0, height() - top - bottom));
}

double HorizonView::xOf(double azimuthDeg) const
{
    const QRectF plot = plotArea();
    return plot.left() + azimuthDeg / 360.0 * plot.width();
}

double HorizonView::yOf(double altitudeDeg) const
{
    const QRectF plot = plotArea();
    return plot.bottom() - (altitudeDeg - lowest) / (highest - lowest) * plot.height();
}

std::vector<std::vector<QPointF>> HorizonView::pathLines() const
{
    std::vector<std::vector<QPointF>> lines;
    const std::vector<core::SkyPoint> &path = m_scene.path;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Round past north the line goes off one edge and on at the other.
        if (i == 0 || std::fabs(path[i].azimuthDeg - path[i - 1].azimuthDeg) > 180.0)
            lines.emplace_back();
        lines.back().emplace_back(xOf(path[i].azimuthDeg), yOf(path[i].altitudeDeg));
    }
    return lines;
}

void HorizonView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRectF plot = plotArea();
    const QColor ink = pal.color(QPalette::WindowText);
    const QColor sky = pal.color(QPalette::Base);
    const QColor ground = mixed(pal.color(QPalette::Dark), pal.color(QPalette::Shadow), 0.35);
    QColor grid = pal.color(QPalette::Mid);
    grid.setAlpha(140);

    p.fillRect(rect(), pal.color(QPalette::Window));
    p.fillRect(plot, sky);

    // The grid: every 10° of altitude, every 30° of azimuth.
    p.setPen(QPen(grid, 1.0));
    for (int a = int(lowest); a <= int(highest); a += 10)
        p.drawLine(QPointF(plot.left(), yOf(a)), QPointF(plot.right(), yOf(a)));
    for (int az = 30; az < 360; az += 30)
        p.drawLine(QPointF(xOf(az), plot.top()), QPointF(xOf(az), plot.bottom()));

    // The ground: below the profile, or below the level horizon when there is none.
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF top;
    if (const core::HorizonProfile *profile = m_scene.profile.get()) {
        // From north going east, the points in their order (a wall's in a column),
        // back to north, where the circle closes on the side it comes from.
        top << QPointF(xOf(0), yOf(profile->stretchFrom(0, true).startAltitudeDeg));
        for (const core::HorizonPoint &pt : profile->points())
            if (pt.azimuthDeg > 0.0)
                top << QPointF(xOf(pt.azimuthDeg), yOf(pt.altitudeDeg));
        top << QPointF(xOf(360), yOf(profile->stretchFrom(0, false).startAltitudeDeg));
    } else {
        top << QPointF(xOf(0), yOf(0)) << QPointF(xOf(360), yOf(0));
    }
    QPolygonF fill = top;
    fill << QPointF(xOf(360), plot.bottom()) << QPointF(xOf(0), plot.bottom());
    p.save();
    p.setClipRect(plot);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawPolygon(fill);
    p.setPen(QPen(pal.color(QPalette::Shadow), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(top);

    // The path, its whole hours and the present.
    const QColor line = pal.color(QPalette::Highlight);
    p.setPen(QPen(line, pathWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const std::vector<QPointF> &l : pathLines())
        p.drawPolyline(l.data(), int(l.size()));
    const QFontMetricsF fm(font());
    for (const auto &[at, hour] : m_scene.hours) {
        const QPointF c(xOf(at.azimuthDeg), yOf(at.altitudeDeg));
        p.setPen(QPen(line, 1.5));
        p.setBrush(sky);
        p.drawEllipse(c, 3.5, 3.5);
        p.setPen(ink);
        const QString text = QString::number(hour);
        p.drawText(QRectF(c.x() - 20, c.y() - fm.height() - 4, 40, fm.height()), Qt::AlignCenter, text);
    }
    if (m_scene.now) {
        const QPointF c(xOf(m_scene.now->azimuthDeg), yOf(m_scene.now->altitudeDeg));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(line);
        p.drawEllipse(c, 6.0, 6.0);
    }
    p.restore();

    // The frame and its texts: altitudes left, the compass points under it, the
    // object's name in its top left corner.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    const int step = plot.height() / 10.0 >= fm.height() + 2 ? 10 : 20;
    for (int a = int(lowest); a <= int(highest); a += step)
        p.drawText(QRectF(0, yOf(a) - fm.height() / 2, plot.left() - gap, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(a) + QStringLiteral("°"));
    const QString points[] = {QStringLiteral("北"), QStringLiteral("東"), QStringLiteral("南"), QStringLiteral("西"),
                              QStringLiteral("北")};
    for (int i = 0; i < 5; ++i) {
        const double x = xOf(90.0 * i);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + gap - 1));
        p.drawText(QRectF(x - 30, plot.bottom() + gap, 60, fm.height()), Qt::AlignCenter, points[i]);
    }
    for (int az = 10; az < 360; az += 10)
        if (az % 90 != 0)
            p.drawLine(QPointF(xOf(az), plot.bottom()), QPointF(xOf(az), plot.bottom() + gap / 2));
    if (!m_scene.objectName.isEmpty())
        p.drawText(QRectF(plot.left(), 0, plot.width(), plot.top() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   m_scene.objectName);
}
