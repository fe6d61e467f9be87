#include "platform/fonts.h"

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
    for (int stretch = 100; stretch >= 70; stretch -= 2) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= room)
            break;
    }
    if (font.stretch() != 100)
        label->setFont(font);
}

} // namespace platform
