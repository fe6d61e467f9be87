#include "platform/fonts.h"

#include <algorithm>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace platform {

namespace {

// A line edit keeps 2 pixels of its own at either side of the text and one for the
// cursor after it; a text wider than the rest is scrolled and its start cut.
constexpr int lineEditPadding = 2;
constexpr int cursorWidth = 1;

// Gives the widget a font condensed just enough for `text` to take no more than
// `room` pixels; a text that fits leaves the font alone.
void condense(QWidget *widget, const QString &text, int room)
{
    QFont font = widget->font();
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance <= room || advance == 0)
        return;
    // Start from the proportional guess; glyph rounding may need a step or two more.
    for (int stretch = std::max(50, 100 * room / advance); stretch >= 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    widget->setFont(font);
}

} // namespace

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
    condense(label, label->text(), label->contentsRect().width());
}

void condenseToFit(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents =
        qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    condense(button, button->text(), button->style()->subElementRect(contents, &option, button).width());
}

void condenseToFit(QLineEdit *edit, int digits)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    const QFontMetrics metrics(edit->font());
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    condense(edit, QString(digits, widest), contents.width() - 2 * lineEditPadding - cursorWidth);
}

} // namespace platform
