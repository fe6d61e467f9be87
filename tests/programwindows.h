#pragma once
// The program's windows as the window tests open them, each in the state that shows
// the most of it, and where a control's text is drawn: the windows that a test checks
// one by one under each look, and in night mode.
#include <functional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/ryxMain.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxHorizon.h"
#include "dialogs/ryxList.h"
#include "dialogs/ryxMemo.h"
#include "dialogs/ryxPoint.h"
#include "dialogs/ryxPolar.h"
#include "dialogs/ryxScope.h"
#include "dialogs/ryxVersion.h"
#include "storage/catalogdata.h"

namespace guitest {

template <class W>
inline QWidget *make()
{
    return new W();
}

// Every window of the program, each opened in the state that shows the most of
// its texts. A new window is one more line here.
struct ProgramWindow {
    const char *name;
    std::function<QWidget *()> open;
};

inline const std::vector<ProgramWindow> &programWindows()
{
    static const std::vector<ProgramWindow> list = {
        {"main, <Auto>, real time", [] {
             RYX->M_Lst0->trigger();
             RYX->M_Real->trigger();
             RYX->TimerTimer();
             return static_cast<QWidget *>(RYX);
         }},
        {"main, LST(0) from the date, seconds", [] {
             RYX->M_Lst0Date->trigger();
             RYX->M_Sec->trigger();
             RYX->B_CalcClick();
             return static_cast<QWidget *>(RYX);
         }},
        {"point", make<TFrmPoint>},
        {"altaz with its warning", [] {
             RYX->OpenFeature(FeatureAltAz);
             FrmExp->Lbl_xyz->show();
             return static_cast<QWidget *>(FrmExp);
         }},
        {"memo", [] {
             RYX->SetMemo(QStringLiteral("M42 オリオン大星雲"));
             return make<TFrmMemo>();
         }},
        {"polar alignment, upright", [] {
             RYX->OpenPolarWindow();
             RYX->polarWindow()->R_Upright->click();
             return static_cast<QWidget *>(RYX->polarWindow());
         }},
        {"clear", make<TFrmClear>},
        {"tonight's altitude", [] {
             RYX->OpenChartWindow();
             return static_cast<QWidget *>(RYX->chartWindow());
         }},
        {"tonight's observing list", [] {
             RYX->OpenListWindow();
             return static_cast<QWidget *>(RYX->listWindow());
         }},
        {"the observer's horizon", [] {
             RYX->OpenHorizonWindow();
             return static_cast<QWidget *>(RYX->horizonWindow());
         }},
        {"tonight's altitude over the observer's horizon", [] {
             // A horizon in force from here on: the chart draws its band and 見える, the
             // panorama fills it, the list gains its column.
             static QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("trees.hrz"));
             QFile f(path);
             if (f.open(QIODevice::WriteOnly))
                 f.write("0 12\n90 25\n180 8\n180 30\n200 30\n200 5\n270 15\n");
             f.close();
             RYX->model().openHorizon(path);
             RYX->OpenChartWindow();
             return static_cast<QWidget *>(RYX->chartWindow());
         }},
        {"the observer's horizon, a tree line", [] {
             RYX->OpenHorizonWindow();
             return static_cast<QWidget *>(RYX->horizonWindow());
         }},
        {"tonight's observing list, with 見える", [] {
             RYX->OpenListWindow();
             return static_cast<QWidget *>(RYX->listWindow());
         }},
        {"version", make<TFrmVersion>},
        {"telescope, no mount yet", [] {
             RYX->OpenScopeWindow();
             return static_cast<QWidget *>(RYX->scopeWindow());
         }},
        {"connecting to a telescope", [] {
             static storage::SettingsRecord settings;
             return static_cast<QWidget *>(new TFrmConnect(RYX->model(), RYX->mount(), settings, RYX));
         }},
        {"find, Orion", [] {
             auto *find = new TFrmFind(RYX->model());
             find->E_Find->setText(QStringLiteral("orion"));
             return static_cast<QWidget *>(find);
         }},
        {"main, Jupiter linked", [] {
             RYX->LinkObject(*storage::builtInCatalog().byName("木星"));
             return static_cast<QWidget *>(RYX);
         }},
    };
    return list;
}

// The colour a control's text is drawn on: the panel it paints itself (entry
// fields, buttons), or else the face of the widget behind it.
inline QColor background(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w))
        return w->palette().color(w->backgroundRole());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    return QApplication::palette().color(QPalette::Window);
}

} // namespace guitest
