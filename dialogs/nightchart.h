#pragma once
// The altitude chart of a night: the object's altitude as a thick line over the Sun's
// twilight in five shades, the Moon as a thin line, the horizon, the transit and the
// present moment. It draws what it is given and computes nothing, so it can be drawn
// (and timed) without the main window.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QWidget>

#include "core/night.h"

struct ChartNight {
    core::Night night;
    QString objectName; // for the legend
    // The whole hours of the local clock within the night: the instant and the hour.
    std::vector<std::pair<std::int64_t, int>> hours;
    // "hh:mm" of the local clock at an instant.
    std::function<QString(std::int64_t)> clockText;
    // When the object's hour angle reaches the mount's limit: a dashed line across
    // the object's curve, and a line of the legend.
    std::optional<std::int64_t> limitUtcMs;
};

class NightChart : public QWidget {
    Q_OBJECT
public:
    explicit NightChart(QWidget *parent = nullptr);

    void setNight(ChartNight night);
    const ChartNight &night() const { return m_night; }
    // The present moment, drawn as a vertical line while it falls within the night.
    void setNow(std::int64_t utcMs);
    std::int64_t now() const { return m_now; }

    // The five shades of the sky from day to night, for the palette they are drawn in:
    // day, civil, nautical and astronomical twilight, night.
    static std::array<QColor, 5> skyShades(const QPalette &palette);
    // The shade of a Sun's altitude (degrees): 0 day ... 4 night.
    static int shadeOf(double sunAltitude);

    // Hours between two labels of the local clock: 1, 2, 3, 4 or 6.
    static int hourLabelStep(double pixelsPerHour, double labelWidth);

    // What hovering at a point shows: the local time and the object's altitude there;
    // empty outside the plot.
    QString toolTipAt(QPointF point) const;
    // Every text the chart draws and where, in widget coordinates: laid out so that
    // none covers another and all stay inside the widget. The paint lays them out
    // itself; this is for the tests.
    struct PlacedText {
        QRectF rect;
        QString text;
    };
    std::vector<PlacedText> placedTexts() const;
    // The area of the altitudes -10° to 90° across the night.
    QRectF plotArea() const;
    double xOf(std::int64_t utcMs) const;
    double yOf(double altitude) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct LegendItem {
        enum Kind { ObjectLine, MoonLine, Shade, LimitLine } kind;
        int shade = 0;
        QRectF sample; // the line or swatch
        PlacedText label;
    };
    struct Layout {
        QRectF plot;
        std::vector<PlacedText> axisTexts;
        std::vector<LegendItem> legend;
        std::optional<PlacedText> transitNote;
        std::optional<PlacedText> nowNote;
    };
    // Instants and altitudes to points of the plot area.
    struct Scale {
        QRectF plot;
        std::int64_t start = 0, end = 0;
        double x(std::int64_t utcMs) const;
        double y(double altitude) const;
    };
    Scale scaleOf(const QRectF &plot) const;
    Layout layout() const;
    std::vector<LegendItem> legendItems() const;

    void paintSky(QPainter &p, const QRectF &plot) const;
    void paintGrid(QPainter &p, const Layout &l) const;
    void paintCurves(QPainter &p, const QRectF &plot) const;
    void paintLimit(QPainter &p, const QRectF &plot) const;
    void paintNotes(QPainter &p, const Layout &l) const;
    void paintLegend(QPainter &p, const Layout &l) const;
    void paintNow(QPainter &p, const Layout &l) const;

    ChartNight m_night;
    std::int64_t m_now = 0;
    QImage m_picture; // everything but the present moment
    bool m_pictureValid = false;
};
