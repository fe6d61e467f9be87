#include "platform/fonts.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>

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

void condenseToFit(QLabel *label)
{
    const int room = label->contentsRect().width();
    QFont font = label->font();
    const int advance = QFontMetrics(font).horizontalAdvance(label->text());
    if (advance <= room || advance == 0)
        return;
    // Start from the proportional guess; glyph rounding may need a step or two more.
    for (int stretch = std::max(50, 100 * room / advance); stretch >= 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= room)
            break;
    }
    label->setFont(font);
}

} // namespace platform
