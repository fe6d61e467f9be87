#pragma once
// The edit field and label of the program's windows.
#include <functional>

#include <QLabel>
#include <QLineEdit>

namespace platform {

// An edit field whose length limit holds for typing and pasting only: texts the
// program sets itself (from the settings or an object file) are kept whole. Typed
// characters pass through an optional key filter; the input method is off and the
// field takes no drops, so dropped files reach the window behind it.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget *parent = nullptr);

    // 0 means no limit.
    void setInputLimit(int chars) { m_limit = chars; }
    int inputLimit() const { return m_limit; }

    // Returns the character to insert, or a null character to discard it.
    using KeyFilter = std::function<QChar(QChar)>;
    void setKeyFilter(KeyFilter filter) { m_filter = std::move(filter); }

    // Pastes the clipboard's text, cut to the room the limit leaves.
    void pasteLimited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int room() const;

    int m_limit = 0;
    KeyFilter m_filter;
};

// A label that shows its text as plain text, never as markup, and reports clicks
// and double-clicks.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    // A text colour of the label's own, chosen from the palette it stands on (its
    // parent's). Chosen again whenever that palette changes, so the colour suits a
    // light desktop, a dark one, and a switch between the two.
    using Ink = std::function<QColor(const QPalette &face)>;
    void setInk(Ink ink);

    // Shows the label as a warning, or as plain text again. A warning is red, made
    // light or dark enough to read on the face; in night mode, where every text is
    // red, it is bright and bold instead, with a mark ("！") before it.
    void setWarning(bool on);
    bool isWarning() const { return m_warning; } // for the tests: what the label is set to

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyInk();
    // The night's look of a warning: bold, with the mark in a margin of its own.
    void applyMark();

    Ink m_ink;
    bool m_warning = false;
    bool m_marked = false;
    bool m_dayBold = false;
    int m_markWidth = 0;
    int m_dayWidth = 0;
};

} // namespace platform
