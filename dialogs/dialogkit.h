#pragma once
// What the program's dialogs have in common: their frame, and how a control takes
// its designed place.
#include <algorithm>

#include <QWidget>

namespace dialogkit {

// Fixed size, a title bar with the system menu and the close box, nothing else.
inline constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                                    | Qt::MSWindowsFixedSizeDialogHint;

template <class W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A caption grows to its text, so a wider substitute face never clips it.
template <class L>
L *fitText(L *label)
{
    const QSize hint = label->sizeHint();
    label->resize(std::max(label->width(), hint.width()), std::max(label->height(), hint.height()));
    return label;
}

} // namespace dialogkit
