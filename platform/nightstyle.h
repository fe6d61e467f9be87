#pragma once
// The style behind night mode, for platform/ alone: a proxy that draws whatever its
// base style draws, and in night mode turns it red as it is drawn. The styles draw
// parts of their own in fixed colours (Fusion's white inner lines, the message boxes'
// coloured icons, the file dialog's folders), which a palette cannot reach.
#include <QProxyStyle>

namespace platform {

class NightAwareStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    void drawItemPixmap(QPainter *painter, const QRect &rect, int alignment, const QPixmap &pixmap) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override;
};

} // namespace platform
