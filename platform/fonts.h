#pragma once
// The program's typefaces. The classic Japanese Windows faces are mapped to
// metric-compatible free ones: IPA Gothic for the fixed-pitch face, IPA PGothic
// for the proportional ones. Sizes are character heights in pixels.
#include <QFont>

namespace platform {

enum class Face {
    Gothic,   // fixed pitch ("ＭＳ ゴシック")
    PGothic,  // proportional ("ＭＳ Ｐゴシック")
    UIGothic, // proportional user-interface face ("MS UI Gothic")
};

QFont uiFont(Face face, int pixelSize, bool bold = false, bool underline = false);

} // namespace platform
