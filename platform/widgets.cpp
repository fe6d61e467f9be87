#include "platform/widgets.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>

#include "platform/look.h"
#include "platform/night.h"

namespace platform {

Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
}

int Edit::room() const
{
    if (m_limit <= 0)
        return INT_MAX;
    return m_limit - (static_cast<int>(text().size()) - static_cast<int>(selectedText().size()));
}

void Edit::pasteLimited()
{
    if (isReadOnly())
        return;
    QString clip = QGuiApplication::clipboard()->text();
    // A single line, as an edit field holds.
    const auto eol = clip.indexOf(QLatin1Char('\n'));
    if (eol >= 0)
        clip.truncate(eol);
    clip.remove(QLatin1Char('\r'));
    const int r = room();
    if (r <= 0)
        return;
    if (clip.size() > r)
        clip.truncate(r);
    insert(clip);
}

bool Edit::event(QEvent *event)
{
    // Ctrl with a letter belongs to the window's menu (Ctrl+E opens the altitude
    // window), except for the editing commands themselves: on X11 the line edit
    // would otherwise keep Ctrl+E as "end of line" for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrlLetter = (key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A
                                && key->key() <= Qt::Key_Z;
        const bool editing = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)
                             || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo)
                             || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll);
        if (ctrlLetter && !editing) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteLimited();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QChar ch = typed.at(0);
        const bool control = ch.unicode() < 32 || ch.unicode() == 127;
        if (!control) {
            const QChar passed = m_filter ? m_filter(ch) : ch;
            if (passed.isNull() || room() <= 0) {
                event->accept();
                return;
            }
            if (passed != ch) {
                insert(QString(passed));
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void Edit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste goes through the same limit as the keyboard's. The action is
    // known by its caption, in whichever language Qt shows it.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(pasteCaption)) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &Edit::pasteLimited);
        }
    }
    menu->popup(event->globalPos());
}

Label::Label(QWidget *parent) : QLabel(parent)
{
    // Texts from files (a memo, a path) are data, never markup: rich text would let
    // a file make the label load images or other files while it is laid out.
    setTextFormat(Qt::PlainText);
}

Label::Label(const QString &text, QWidget *parent) : Label(parent)
{
    setText(text);
}

void Label::setInk(Ink ink)
{
    m_ink = std::move(ink);
    applyInk();
}

void Label::setWarning(bool on)
{
    m_warning = on;
    if (on)
        setInk([](const QPalette &face) {
            return nightMode() ? nightColours().mark
                               : readableOn(Qt::red, face.color(QPalette::Window), normalTextContrast);
        });
    else
        setInk([](const QPalette &face) { return face.color(QPalette::WindowText); });
}

namespace {
const QString warningMark = QStringLiteral("！");
} // namespace

void Label::applyMark()
{
    const bool wanted = m_warning && nightMode();
    if (wanted == m_marked)
        return;
    m_marked = wanted;
    QFont f = font();
    if (wanted)
        m_dayBold = f.bold();
    f.setBold(wanted || m_dayBold);
    setFont(f);
    QMargins margins = contentsMargins();
    margins.setLeft(margins.left() - m_markWidth);
    m_markWidth = wanted ? QFontMetrics(f).horizontalAdvance(warningMark) : 0;
    margins.setLeft(margins.left() + m_markWidth);
    setContentsMargins(margins);
    // A label placed by hand rather than by a layout grows to hold the mark and the
    // bolder text, and takes its own width again without them.
    const QLayout *layout = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!layout || layout->indexOf(this) < 0) {
        if (wanted) {
            m_dayWidth = width();
            resize(std::max(width(), sizeHint().width()), height());
        } else {
            resize(m_dayWidth, height());
        }
    }
}

void Label::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_marked)
        return;
    // The mark stands before the first line of the text.
    const QRect text = contentsRect();
    const Qt::Alignment vertical =
        wordWrap() ? Qt::AlignTop : (alignment() & Qt::AlignVertical_Mask ? alignment() & Qt::AlignVertical_Mask
                                                                          : Qt::AlignVCenter);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(text.left() - m_markWidth, text.top(), m_markWidth, text.height()), int(vertical | Qt::AlignLeft),
               warningMark);
}

void Label::applyInk()
{
    applyMark();
    if (!m_ink)
        return;
    const QPalette face = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor ink = m_ink(face);
    // Setting the colour changes the palette once more; the colour is then the
    // same and the change ends there.
    if (palette().color(QPalette::WindowText) == ink)
        return;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, ink);
    setPalette(own);
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyInk();
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Taken here, so a label on a widget that answers double-clicks itself (the
    // status bar) does not open the same dialog twice.
    event->accept();
    emit doubleClicked();
}

} // namespace platform
