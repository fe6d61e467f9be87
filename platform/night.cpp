#include "platform/night.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCache>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>

#include "platform/nightstyle.h"

namespace platform {

namespace {

bool night = false;

// Green and blue at most this part of red, in every colour night mode shows: a
// quarter, so that rounding and blending never bring them past three tenths.
constexpr int redPart = 4;

// The pixels of a picture in night's way, premultiplied: blending two such pixels
// gives another, so what is drawn over them stays red too.
void redden(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const int bright = std::max({r, g, b});
            const int most = bright / redPart;
            line[x] = qRgba(bright, std::min(g, most), std::min(b, most), qAlpha(p));
        }
    }
}

// The style's drawing is made red only at the outermost call: the base style draws
// the parts of a control through the proxy again, into the picture already made.
thread_local int drawingDepth = 0;

// A part drawn the way the style draws it, into a picture of its own that is then
// made red and put in its place. A painter turned or scaled gets the part as drawn.
template <class Draw>
void drawRed(QPainter *painter, const QRect &rect, Draw draw)
{
    if (!night || drawingDepth > 0 || !painter || !painter->device() || rect.isEmpty()
        || painter->worldTransform().type() > QTransform::TxTranslate) {
        ++drawingDepth;
        draw(painter);
        --drawingDepth;
        return;
    }
    // A little room around the part: focus frames and shadows reach past its rectangle.
    QRect area = rect.adjusted(-3, -3, 3, 3);
    if (painter->hasClipping())
        area &= painter->clipBoundingRect().toAlignedRect();
    if (area.isEmpty())
        return;
    const qreal ratio = painter->device()->devicePixelRatioF();
    QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.translate(-area.topLeft());
        p.setFont(painter->font());
        p.setPen(painter->pen());
        p.setBrush(painter->brush());
        p.setRenderHints(painter->renderHints());
        p.setLayoutDirection(painter->layoutDirection());
        ++drawingDepth;
        draw(&p);
        --drawingDepth;
    }
    redden(picture);
    painter->drawImage(area.topLeft(), picture);
}

QPixmap redPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return pixmap;
    // Icons are drawn again and again: each made red once. Kept to the end, never
    // destroyed after the application object that pictures need.
    static auto *made = new QCache<qint64, QPixmap>(200);
    if (const QPixmap *p = made->object(pixmap.cacheKey()))
        return *p;
    QPixmap red = toNight(pixmap);
    made->insert(pixmap.cacheKey(), new QPixmap(red));
    return red;
}

// The application style of night mode: the day's style, drawn red. Qt draws an entry
// field's text cursor by inverting what is under it, which turns a black field white:
// the style gives it no width, and the night's own is drawn in its place (see
// NightWidgets).
class NightStyle : public NightAwareStyle {
public:
    using NightAwareStyle::NightAwareStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return NightAwareStyle::pixelMetric(metric, option, widget);
    }
};

// An entry field's text cursor, in its text colour: where Qt would draw its own.
void drawTextCursor(QLineEdit *edit)
{
    if (!edit->hasFocus() || edit->isReadOnly() || edit->hasSelectedText())
        return;
    // The field reports its cursor's place with five pixels of room to the left of it.
    const QRect place = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QPainter p(edit);
    p.fillRect(QRect(place.left() + 5, place.top(), 1, std::max(1, place.height() - 1)),
               edit->palette().color(QPalette::Text));
}

// ---------------------------------------------------------------------------
// The pointer

const QColor pointerFill(0x96, 0x08, 0x00);
const QColor pointerEdge(0x00, 0x00, 0x00);

// A shape filled in dark red with a black edge, so that it shows on the black faces
// and on red text alike.
QPixmap pointerPicture(QSize size, const QPainterPath &shape)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pointerEdge, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pointerFill);
    p.drawPath(shape);
    return picture;
}

// Each pointer is made once, on first use, and kept to the end, never destroyed after
// the application object its picture needs.
const QCursor &redArrow()
{
    static const QCursor *cursor = [] {
        QPainterPath arrow;
        arrow.addPolygon(QPolygonF({{1.5, 1.5}, {1.5, 19.5}, {6, 15.5}, {9.5, 22.5}, {12.5, 21}, {9, 14}, {14.5, 14}}));
        arrow.closeSubpath();
        return new QCursor(pointerPicture(QSize(17, 25), arrow), 1, 1);
    }();
    return *cursor;
}

const QCursor &redTextCursor()
{
    static const QCursor *cursor = [] {
        // An I-beam: a stem and its two bars, red on a black edge.
        QPixmap picture(QSize(11, 22));
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        QPainterPath beam;
        for (const auto &[from, to] : {std::pair<QPointF, QPointF>{{2, 1.5}, {9, 1.5}},
                                       {{5.5, 1.5}, {5.5, 20.5}},
                                       {{2, 20.5}, {9, 20.5}}}) {
            beam.moveTo(from);
            beam.lineTo(to);
        }
        p.setPen(QPen(pointerEdge, 3.0, Qt::SolidLine, Qt::SquareCap));
        p.drawPath(beam);
        p.setPen(QPen(QColor(0xd8, 0x10, 0x00), 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(beam);
        p.end();
        return new QCursor(picture, 5, 11);
    }();
    return *cursor;
}

const QCursor &redHand()
{
    static const QCursor *cursor = [] {
        // A hand pointing up with its first finger: what a link shows.
        QPainterPath hand;
        hand.addRoundedRect(QRectF(6.5, 1.5, 4, 12), 2, 2);
        hand.addRoundedRect(QRectF(3.5, 10.5, 13, 11), 3, 3);
        hand.addRoundedRect(QRectF(1.5, 11.5, 4, 7), 2, 2);
        return new QCursor(pointerPicture(QSize(19, 23), hand.simplified()), 8, 1);
    }();
    return *cursor;
}

// The pointer each shape of the day's gets at night; others stay as the desktop draws them.
const QCursor *nightCursorFor(Qt::CursorShape shape)
{
    switch (shape) {
    case Qt::ArrowCursor:
        return &redArrow();
    case Qt::IBeamCursor:
        return &redTextCursor();
    case Qt::PointingHandCursor:
        return &redHand();
    default:
        return nullptr;
    }
}

// The day's pointer of a widget, kept while it shows the night's: its shape, or
// none when it had none of its own.
const char *const dayCursorKey = "ryxDayCursor";
constexpr int noCursorOfItsOwn = -1;

// Gives each window the red arrow and each widget that asks for a pointer of its own
// (an entry field's I-beam, a link's hand) the red one of that shape, as widgets come
// and as they change their pointer (an entry field made read-only takes the arrow).
// Entry fields get their text cursor drawn after they have drawn themselves.
class NightWidgets : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::CursorChange:
            if (watched->isWidgetType())
                dress(static_cast<QWidget *>(watched));
            return false;
        case QEvent::Paint:
            if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && !m_painting) {
                m_painting = true;
                QCoreApplication::sendEvent(edit, event);
                m_painting = false;
                drawTextCursor(edit);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    static void dress(QWidget *w)
    {
        if (w->testAttribute(Qt::WA_SetCursor)) {
            const Qt::CursorShape shape = w->cursor().shape();
            if (const QCursor *red = nightCursorFor(shape)) {
                w->setProperty(dayCursorKey, int(shape));
                w->setCursor(*red);
            }
        } else if (w->isWindow()) {
            w->setProperty(dayCursorKey, noCursorOfItsOwn);
            w->setCursor(redArrow());
        }
    }

    static void undress(QWidget *w)
    {
        const QVariant day = w->property(dayCursorKey);
        if (!day.isValid())
            return;
        w->setProperty(dayCursorKey, QVariant());
        if (day.toInt() == noCursorOfItsOwn)
            w->unsetCursor();
        else
            w->setCursor(Qt::CursorShape(day.toInt()));
    }

private:
    bool m_painting = false;
};

// ---------------------------------------------------------------------------
// What night mode changes, and what it gives back

// The classes a desktop's theme may give colours of their own (menus, item views,
// buttons): those it did are given the night's colours too.
const char *const themedClasses[] = {"QMenu",    "QMenuBar",  "QAbstractItemView", "QHeaderView", "QAbstractButton",
                                     "QPushButton", "QToolButton", "QCheckBox",     "QRadioButton", "QLabel",
                                     "QMessageBoxLabel", "QGroupBox", "QTabBar", "QTextEdit", "QTextControl",
                                     "QLineEdit", "QComboBox"};

struct DayLook {
    QString style;
    QPalette palette;
    QPalette toolTips;
    std::vector<std::pair<const char *, QPalette>> classes;
};
DayLook day;
NightWidgets *nightWidgets = nullptr;

} // namespace

// ---------------------------------------------------------------------------

void NightAwareStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    drawRed(painter, option ? option->rect : QRect(),
            [&](QPainter *p) { QProxyStyle::drawPrimitive(element, option, p, widget); });
}

void NightAwareStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    drawRed(painter, option ? option->rect : QRect(),
            [&](QPainter *p) { QProxyStyle::drawControl(element, option, p, widget); });
}

void NightAwareStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    drawRed(painter, option ? option->rect : QRect(),
            [&](QPainter *p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
}

void NightAwareStyle::drawItemPixmap(QPainter *painter, const QRect &rect, int alignment,
                                     const QPixmap &pixmap) const
{
    QProxyStyle::drawItemPixmap(painter, rect, alignment, night ? redPixmap(pixmap) : pixmap);
}

QPixmap NightAwareStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap,
                                             const QStyleOption *option) const
{
    const QPixmap made = QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    return night ? redPixmap(made) : made;
}

bool nightMode()
{
    return night;
}

const NightColours &nightColours()
{
    static const NightColours colours{
        QColor(0x00, 0x00, 0x00),
        QColor(0xe0, 0x14, 0x00),
        QColor(0xff, 0x24, 0x00),
        QColor(0xc8, 0x20, 0x00),
        QColor(0xa0, 0x14, 0x00),
        QColor(0xff, 0x3c, 0x00),
        QColor(0xff, 0x00, 0x00, 56),
        QColor(0x00, 0x00, 0x00, 220),
        {QColor(0x5c, 0x00, 0x00), QColor(0x42, 0x00, 0x00), QColor(0x2c, 0x00, 0x00), QColor(0x18, 0x00, 0x00),
         QColor(0x00, 0x00, 0x00)},
    };
    return colours;
}

QPalette nightPalette()
{
    const NightColours &c = nightColours();
    const QColor field(0x12, 0x00, 0x00), button(0x2a, 0x00, 0x00), dimText(0x90, 0x0c, 0x00);
    const QColor bright(0xff, 0x30, 0x00);
    QPalette p;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, c.face);
        p.setColor(g, QPalette::WindowText, off ? dimText : c.text);
        p.setColor(g, QPalette::Base, off ? c.face : field);
        p.setColor(g, QPalette::AlternateBase, QColor(0x1c, 0x00, 0x00));
        p.setColor(g, QPalette::Text, off ? dimText : c.text);
        p.setColor(g, QPalette::PlaceholderText, QColor(0x78, 0x08, 0x00));
        p.setColor(g, QPalette::Button, button);
        p.setColor(g, QPalette::ButtonText, off ? dimText : c.text);
        p.setColor(g, QPalette::BrightText, bright);
        p.setColor(g, QPalette::Light, QColor(0x4a, 0x00, 0x00));
        p.setColor(g, QPalette::Midlight, QColor(0x36, 0x00, 0x00));
        p.setColor(g, QPalette::Mid, QColor(0x20, 0x00, 0x00));
        p.setColor(g, QPalette::Dark, QColor(0x10, 0x00, 0x00));
        p.setColor(g, QPalette::Shadow, c.face);
        p.setColor(g, QPalette::Highlight, off ? QColor(0x30, 0x00, 0x00) : QColor(0x6a, 0x00, 0x00));
        p.setColor(g, QPalette::HighlightedText, off ? dimText : bright);
        p.setColor(g, QPalette::ToolTipBase, QColor(0x1c, 0x00, 0x00));
        p.setColor(g, QPalette::ToolTipText, c.text);
        p.setColor(g, QPalette::Link, bright);
        p.setColor(g, QPalette::LinkVisited, QColor(0xb8, 0x10, 0x00));
    }
    return p;
}

void toNight(QImage &image)
{
    redden(image);
}

QPixmap toNight(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage();
    redden(image);
    QPixmap red = QPixmap::fromImage(image);
    red.setDevicePixelRatio(pixmap.devicePixelRatio());
    return red;
}

void setNightMode(bool on)
{
    if (on == night)
        return;
    if (on) {
        day.style = QApplication::style()->name();
        day.palette = QApplication::palette();
        day.toolTips = QToolTip::palette();
        day.classes.clear();
        for (const char *name : themedClasses)
            if (QApplication::palette(name) != day.palette)
                day.classes.emplace_back(name, QApplication::palette(name));
        night = true;
        QStyle *base = QStyleFactory::create(day.style.isEmpty() ? QStringLiteral("Fusion") : day.style);
        QApplication::setStyle(new NightStyle(base));
        const QPalette red = nightPalette();
        QApplication::setPalette(red);
        for (const auto &[name, palette] : day.classes)
            QApplication::setPalette(red, name);
        QToolTip::setPalette(red);
        nightWidgets = new NightWidgets;
        nightWidgets->setParent(qApp);
        for (QWidget *w : QApplication::allWidgets())
            NightWidgets::dress(w);
        qApp->installEventFilter(nightWidgets);
        return;
    }
    qApp->removeEventFilter(nightWidgets);
    delete nightWidgets;
    nightWidgets = nullptr;
    night = false;
    for (QWidget *w : QApplication::allWidgets())
        NightWidgets::undress(w);
    QApplication::setStyle(day.style.isEmpty() ? QStringLiteral("Fusion") : day.style);
    QApplication::setPalette(day.palette);
    for (const auto &[name, palette] : day.classes)
        QApplication::setPalette(palette, name);
    QToolTip::setPalette(day.toolTips);
}

} // namespace platform
