#pragma once
// How the windows look on whatever desktop they open on: the style that draws the
// controls, and text colours that stay readable on light and dark faces.
#include <QColor>

class QMenuBar;

namespace platform {

// The windows are laid out in fixed pixels, for compact controls. A desktop's own
// style may draw larger radio indicators and thicker entry frames (Adwaita,
// Breeze), which would cut the captions and numbers beside them. Qt's Fusion style
// is compact and the same on every desktop, so the program draws with it, but in
// the desktop's colours: a dark desktop still gets dark windows. Call once, after
// the application object is made and before any window is.
void pinWindowStyle();

// A menu bar whose menus sit closer together, with the style's own look otherwise:
// the main window keeps its designed width, and every menu stays on the bar rather
// than behind an overflow button.
void compactMenuBar(QMenuBar *bar);

// The least contrast of text against its background that reads well: normal text,
// and text of 18 pixels and more.
inline constexpr double normalTextContrast = 4.5;
inline constexpr double largeTextContrast = 3.0;

// Contrast of two colours as the Web Content Accessibility Guidelines measure it,
// from 1 (alike) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// A face on which white text reads better than black.
bool isDarkFace(const QColor &face);

// The colour wanted, lightened or darkened (its hue kept) just as far as it takes
// to reach the contrast against the face.
QColor readableOn(const QColor &wanted, const QColor &face, double ratio);

} // namespace platform
