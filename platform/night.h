#pragma once
// Night mode: every window of the program dark red on black, so that the observer's
// eyes stay adapted to the dark. One palette, one style and one pointer for the whole
// application: every window, menu, tooltip, message box and file dialog follows
// without code of its own. The windows that paint themselves (a chart, a reticle, a
// panorama) take their colours from nightColours() while nightMode() is on.
//
// Every colour night mode shows has green and blue each at most a quarter of its red.
#include <array>

#include <QColor>

class QImage;
class QPixmap;
class QPalette;

namespace platform {

// Turns night mode on or off for the whole application: its palette, its style (which
// draws every part of a control in red), the tooltips' colours and the mouse pointer.
// Off again, the application has the palette, style and pointers it had before.
void setNightMode(bool on);
bool nightMode();

// The colours of a window that paints itself, in night mode.
struct NightColours {
    QColor face;     // the window's face: black
    QColor text;     // text, frames and axes
    QColor line;     // the line the window is about: an object's altitude, the reticle
    QColor softLine; // a second line beside it, dimmer: the Moon
    QColor guide;    // a line to read by, dimmer still: the horizon
    QColor mark;     // what must stand out: the present moment, the star, a warning
    QColor grid;     // faint guide lines (half transparent)
    QColor outline;  // drawn under a line, so that it reads on any shade
    // Areas from the lightest to the darkest, for a sky from day to night: shades of
    // dark red, then black.
    std::array<QColor, 5> shades;
};
const NightColours &nightColours();

// The palette of night mode: black faces, red text, dark red buttons and fields.
QPalette nightPalette();

// A picture in night mode's way: each pixel's brightness (its brightest channel) as
// red, green and blue cut to a quarter of it; transparency kept.
void toNight(QImage &image);
QPixmap toNight(const QPixmap &pixmap);

} // namespace platform
