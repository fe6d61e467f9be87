#include "platform/fonts.h"

namespace platform {

QFont uiFont(Face face, int pixelSize, bool bold, bool underline)
{
    QFont font(face == Face::Gothic ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic"));
    font.setStyleHint(face == Face::Gothic ? QFont::Monospace : QFont::SansSerif);
    font.setFixedPitch(face == Face::Gothic);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace platform
