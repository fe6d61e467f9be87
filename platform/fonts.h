#pragma once
// The program's typefaces. The classic Japanese Windows faces are mapped to
// metric-compatible free ones: IPA Gothic for the fixed-pitch face, IPA PGothic
// for the proportional ones. Sizes are character heights in pixels.
#include <QFont>

class QLabel;

namespace platform {

enum class Face {
    Gothic,   // fixed pitch ("ＭＳ ゴシック")
    PGothic,  // proportional ("ＭＳ Ｐゴシック")
    UIGothic, // proportional user-interface face ("MS UI Gothic")
};

QFont uiFont(Face face, int pixelSize, bool bold = false, bool underline = false);

// The free faces run a little wider than the classic ones in places. A label whose
// text would not fit its designed width gets its font condensed just enough, so
// the window keeps its layout and every text stays whole.
void condenseToFit(QLabel *label);

} // namespace platform
