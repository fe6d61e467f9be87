#include "platform/look.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>

#include "platform/nightstyle.h"

namespace platform {

namespace {

const QString fusion = QStringLiteral("Fusion");

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(const QColor &c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The application's style, its menu bar items closer together: no gap between them,
// narrow margins, and a little less room either side of each caption. A style of the
// bar's own, so it turns red in night mode as the application's does.
class CompactMenuBarStyle : public NightAwareStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_MenuBarItemSpacing)
            return 0;
        if (metric == PM_MenuBarHMargin)
            return std::min(2, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem)
            s.rwidth() = std::max(size.width() + 6, s.width() - 4);
        return s;
    }
};

} // namespace

void compactMenuBar(QMenuBar *bar)
{
    auto *style = new CompactMenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
}

void pinWindowStyle()
{
    if (QApplication::style()->name().compare(fusion, Qt::CaseInsensitive) == 0)
        return;
    QPalette desktop = QApplication::palette();
    QApplication::setStyle(fusion);
    // Left unset when Fusion shows the same colours, so that a desktop which
    // changes its colours while the program runs is still followed. Otherwise
    // every role is marked as set: a palette without marks would count as no
    // choice and give way to Fusion's own light colours.
    if (QApplication::palette() != desktop) {
        desktop.setResolveMask(~QPalette::ResolveMask(0));
        QApplication::setPalette(desktop);
    }
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDarkFace(const QColor &face)
{
    return contrastRatio(face, Qt::white) > contrastRatio(face, Qt::black);
}

QColor readableOn(const QColor &wanted, const QColor &face, double ratio)
{
    if (contrastRatio(wanted, face) >= ratio)
        return wanted;
    // Lightness moves the colour towards white or black with its hue and
    // saturation kept, and the contrast grows steadily along the way: halving the
    // interval finds the nearest lightness that reads. Measured as the screen
    // shows it, in 8 bits a channel.
    const QColor hsl = wanted.toHsl();
    const bool lighten = isDarkFace(face);
    auto at = [&](double l) { return QColor(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l).rgb()); };
    double near = hsl.lightnessF();
    double far = lighten ? 1.0 : 0.0;
    for (int step = 0; step < 20; ++step) {
        const double mid = (near + far) / 2;
        (contrastRatio(at(mid), face) >= ratio ? far : near) = mid;
    }
    return at(far);
}

} // namespace platform
