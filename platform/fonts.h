#pragma once
// The program's typefaces. The classic Japanese Windows faces are mapped to
// metric-compatible free ones: IPA Gothic for the fixed-pitch face, IPA PGothic
// for the proportional ones. Sizes are character heights in pixels.
#include <QFont>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace platform {

enum class Face {
    Gothic,   // fixed pitch ("ＭＳ ゴシック")
    PGothic,  // proportional ("ＭＳ Ｐゴシック")
    UIGothic, // proportional user-interface face ("MS UI Gothic")
};

QFont uiFont(Face face, int pixelSize, bool bold = false, bool underline = false);

// The free faces run a little wider than the classic ones in places. A text that
// would not fit its designed width gets its font condensed just enough, so the
// window keeps its layout and every text stays whole. Each control is measured in
// its place, after its font and geometry are set.
void condenseToFit(QLabel *label);
// A radio button or check box: the room is what its style leaves beside the indicator.
void condenseToFit(QAbstractButton *button);
// An entry field for up to `digits` digits: the widest of them shows whole inside
// its style's frame, without scrolling.
void condenseToFit(QLineEdit *edit, int digits);

} // namespace platform
