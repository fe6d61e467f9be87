#pragma once
// What the program's dialogs have in common: their frame, and how a control takes
// its designed place.
#include <algorithm>
#include <cstdint>
#include <utility>

#include <QPushButton>
#include <QWidget>

#include <QTimer>

#include "core/catalog.h"
#include "core/observation.h"
#include "core/timevalue.h"
#include "model/observationmodel.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"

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

// The accepting button (the default one, Enter) and "取消" beside it, both 75 × 32
// in the proportional face at 21 px.
inline std::pair<QPushButton *, QPushButton *> buttonPair(QWidget *parent, const char *okName,
                                                          const QString &okText, int okLeft, int cancelLeft,
                                                          int top)
{
    auto *ok = place(new QPushButton(okText, parent), okName, okLeft, top, 75, 32);
    auto *cancel = place(new QPushButton(QStringLiteral("取消"), parent), "BtnCancel", cancelLeft, top, 75, 32);
    for (QPushButton *b : {ok, cancel})
        b->setFont(platform::uiFont(platform::Face::PGothic, 21));
    ok->setDefault(true);
    return {ok, cancel};
}

// Calls a view's update once after a burst of changes to the observation (a link
// changes the rows, the options and the memo at once; a dialog clears several
// fields): a single-shot timer the update stops when it runs for another reason.
template <class View>
QTimer *updateAfterChanges(model::ObservationModel &model, View *view, void (View::*update)())
{
    auto *pending = new QTimer(view);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, view, update);
    QObject::connect(&model, &model::ObservationModel::inputChanged, pending, qOverload<>(&QTimer::start));
    return pending;
}

// Calls a view's handler at the first tick of each new minute of the observation's
// clock: the view keeps the minute it shows last in minuteShown.
template <class View>
void onNewMinute(model::ObservationModel &model, View *view, const std::int64_t &minuteShown, void (View::*handler)())
{
    QObject::connect(&model, &model::ObservationModel::ticked, view,
                     [view, &minuteShown, handler](const platform::LocalReading &now) {
                         if (core::floorDiv(now.utcMs, core::msPerMinute) != minuteShown)
                             (view->*handler)();
                     });
}

// A warning line under a window's values that names a typed LST(0) row which is not
// its day's value: hidden while the row is right, or comes from the date.
inline platform::Label *lst0WarningLabel(QWidget *parent)
{
    auto *l = new platform::Label(parent);
    l->setObjectName(QStringLiteral("L_Lst0Warning"));
    l->setWordWrap(true);
    l->setWarning(true);
    l->setVisible(false);
    return l;
}

inline void showLst0Warning(platform::Label *label, const core::ObservationInput &in)
{
    const std::optional<core::Lst0Check> check = core::checkLst0(in);
    const bool off = check && check->off();
    const QString text = off ? QString::fromStdString(core::lst0Warning(*check)) : QString();
    if (label->text() != text)
        label->setText(text);
    if (label->isVisibleTo(label->parentWidget()) != off)
        label->setVisible(off);
}

// What a chart calls the observation's object: its Japanese name or the catalogue's
// name, else the memo; cut to fit a legend.
inline QString objectLegend(const model::ObservationModel &model)
{
    QString name = model.memo().simplified();
    if (model.isLinked()) {
        const core::CatalogObject *o = storage::builtInCatalog().byName(model.linkedName().toStdString());
        name = o ? QString::fromStdString(core::shortName(*o)) : model.linkedName();
    }
    if (name.isEmpty())
        name = QStringLiteral("天体");
    constexpr int longest = 24;
    return name.size() > longest ? name.left(longest - 1) + QStringLiteral("…") : name;
}

} // namespace dialogkit
