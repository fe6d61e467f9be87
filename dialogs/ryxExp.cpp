#include "dialogs/ryxExp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/ryxMain.h"
#include "core/altaz.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/shell.h"
#include "platform/widgets.h"

using platform::Face;
using platform::uiFont;

TFrmExp *FrmExp = nullptr;

namespace {

// What the value labels show until the first refresh.
const QString noValue = QStringLiteral("000000ﾟ");

platform::Label *label(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                       int height, const QFont &font)
{
    auto *l = new platform::Label(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(left, top, width, height);
    l->setFont(font);
    return l;
}

} // namespace

TFrmExp::TFrmExp(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmExp"));
    setWindowTitle(QStringLiteral("高度・方位角 (RYX)"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setFont(uiFont(Face::PGothic, 12));
    setFixedSize(247, 158);

    Lbl_height = label(this, "Lbl_height", QStringLiteral("高度"), 38, 30, 48, 24, uiFont(Face::PGothic, 24));
    Lbl_height->setToolTip(QStringLiteral("地平線からの高度"));
    // Fixed pitch, so the digits of successive refreshes stand still.
    Lbl_h = label(this, "Lbl_h", noValue, 136, 30, 84, 24, uiFont(Face::Gothic, 24));
    Lbl_Angle = label(this, "Lbl_Angle", QStringLiteral("方位角"), 26, 100, 72, 24, uiFont(Face::PGothic, 24));
    Lbl_Angle->setToolTip(QStringLiteral("真南から西回りの角度"));
    Lbl_A = label(this, "Lbl_A", noValue, 136, 100, 84, 24, uiFont(Face::Gothic, 24));
    // The warning carries no tooltip: the user is only asked to get in touch.
    Lbl_xyz = label(this, "Lbl_xyz", QStringLiteral("要連絡"), 40, 70, 48, 16, uiFont(Face::PGothic, 16));
    // Red, made just light or dark enough to read on the window's face: pure red
    // is too light for a light face and too dark for a dark one.
    Lbl_xyz->setWarning(true);

    // Centred on the screen each time the window is built.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

void TFrmExp::FormCreate()
{
    // Opening computes nothing: the values come with the next calculation.
    Lbl_h->setText(noValue);
    Lbl_A->setText(noValue);
    Lbl_xyz->hide();
}

void TFrmExp::UpdateAltAz()
{
    // The altitude and azimuth of the main window's latest calculation: the hour
    // angle, the declination row and the latitude it was made with.
    const core::AltAzResult &r = RYX->lastObservation().altAz;
    switch (r.warning) {
    case core::Warning::Show:
        platform::beep();
        Lbl_xyz->show();
        break;
    case core::Warning::Hide:
        Lbl_xyz->hide();
        break;
    case core::Warning::Keep:
        break;
    }
    // The altitude as the calculation shows it: observed, with refraction on.
    Lbl_h->setText(QString::fromStdString(RYX->lastObservation().altitudeText));
    Lbl_A->setText(QString::fromStdString(r.azimuthText));
}

void TFrmExp::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The main window disposes of this window and clears its check mark.
    if (RYX)
        RYX->FeatureClosed(FeatureAltAz);
}
