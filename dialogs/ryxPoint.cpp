/*
 * Edits the observer's longitude and latitude, each as a side chosen by radio button, whole
 * degrees and hundredths. FormCreate splits the main window's signed values into these fields, and
 * BtnOkClick joins them again and hands them back; Cancel leaves the main window's point alone.
 * The time zone is shown but not edited here, and a double-click on it opens the system's own
 * settings. RYX must be set before the dialog is built, since the constructor already reads from
 * it.
 */
#include "dialogs/ryxPoint.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <tuple>

#include <QPushButton>
#include <QRadioButton>

#include "app/ryxMain.h"
#include "dialogs/dialogkit.h"
#include "platform/text.h"
#include "core/entry.h"
#include "core/point.h"
#include "platform/fonts.h"
#include "platform/shell.h"
#include "platform/widgets.h"

using platform::Face;
using platform::uiFont;
using dialogkit::place;
using platform::qstr;
using dialogkit::fitText;

// Null at the start, and not written by the constructor, so whoever runs the dialog has to set and
// clear it.
TFrmPoint *FrmPoint = nullptr;

namespace {

// Shared by the caption and the zone value, as a double-click on either opens the settings.
const QString dateTimeHint = QStringLiteral("ダブルクリックでコントロールパネルの日付と時刻の調整を起動");

// Each panel spans the dialog's width of 232, and the widgets on it are placed relative to its top
// left corner. That is why the longitude and latitude rows can use the same vertical positions.
QFrame *panel(QWidget *parent, const char *name, int top, int height)
{
    auto *p = place(new QFrame(parent), name, 0, top, 232, height);
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

// The decimal point and the degree sign between and after the edits.
QLabel *mark(QWidget *parent, const char *name, int left, int top, const QString &text, Face face)
{
    auto *l = place(new platform::Label(text, parent), name, left, top, 14, 27);
    l->setFont(uiFont(face, 27));
    return l;
}

// Radio buttons exclude each other among those with the same parent. East and west sit on one
// panel and north and south on another, so the two choices stay independent; on a common parent
// only one of the four could be checked.
QRadioButton *radio(QWidget *parent, const char *name, int top, const QString &text)
{
    auto *r = place(new QRadioButton(text, parent), name, 80, top, 32, 16);
    r->setFont(uiFont(Face::PGothic, 13));
    platform::condenseToFit(r);
    return r;
}

// The same limit sets how many characters can be typed and how many the condensed font has to make
// room for, so a full field stays readable.
platform::Edit *edit(QWidget *parent, const char *name, int left, int width, int limit)
{
    auto *e = place(new platform::Edit(parent), name, left, 11, width, 32);
    e->setInputLimit(limit);
    e->setKeyFilter(&TFrmPoint::Edit_KeyPress);
    platform::condenseToFit(e, limit);
    return e;
}

} // namespace

TFrmPoint::TFrmPoint(QWidget *parent)
    : QDialog(parent, dialogkit::fixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmPoint"));
    setWindowTitle(QStringLiteral("観測地点 (RYX)"));
    setFont(uiFont(Face::PGothic, 24));
    setFixedSize(232, 203);

    // Longitude: east or west, whole degrees, hundredths.
    Pnl_LO = panel(this, "Pnl_LO", 0, 55);
    Lbl_long = fitText(place(new platform::Label(QStringLiteral("経度"), Pnl_LO), "Lbl_long", 15, 16, 48, 24));
    R_East = radio(Pnl_LO, "R_East", 10, QStringLiteral("東"));
    R_West = radio(Pnl_LO, "R_West", 30, QStringLiteral("西"));
    // Three digits for the longitude, which reaches 180, and two for the latitude, which reaches
    // 90. The wider field starts further left, at 115 instead of 130, so both end just before the
    // decimal point at 165.
    Edt_long = edit(Pnl_LO, "Edt_long", 115, 48, 3);
    LO_point = mark(Pnl_LO, "LO_point", 165, 15, QStringLiteral("."), Face::Gothic);
    Edt_long2 = edit(Pnl_LO, "Edt_long2", 175, 32, 2);
    LO_degree = mark(Pnl_LO, "LO_degree", 210, 10, QStringLiteral("°"), Face::PGothic);

    // Latitude: north or south; it only matters for altitude and azimuth.
    Pnl_LA = panel(this, "Pnl_LA", 55, 55);
    Lbl_la = fitText(place(new platform::Label(QStringLiteral("緯度"), Pnl_LA), "Lbl_la", 15, 16, 48, 24));
    Lbl_la->setToolTip(QStringLiteral("時角には影響しません"));
    R_Plus = radio(Pnl_LA, "R_Plus", 10, QStringLiteral("北"));
    R_Minus = radio(Pnl_LA, "R_Minus", 30, QStringLiteral("南"));
    Edt_la = edit(Pnl_LA, "Edt_la", 130, 32, 2);
    LA_point = mark(Pnl_LA, "LA_point", 165, 15, QStringLiteral("."), Face::Gothic);
    Edt_la2 = edit(Pnl_LA, "Edt_la2", 175, 32, 2);
    LA_degree = mark(Pnl_LA, "LA_degree", 210, 10, QStringLiteral("°"), Face::PGothic);

    // The zone the calculation uses; a double-click opens the system's settings.
    Pnl_TimeZ = panel(this, "Pnl_TimeZ", 110, 41);
    Lbl_TimeZ = place(new platform::Label(Pnl_TimeZ), "Lbl_TimeZ", 15, 8, 99, 24);
    Lbl_TimeZ->setText(QStringLiteral("TimeZone"));
    Lbl_TimeZ->setToolTip(dateTimeHint);
    fitText(Lbl_TimeZ);
    Lbl_TimeZ2 = place(new platform::Label(Pnl_TimeZ), "Lbl_TimeZ2", 135, 8, 70, 24);
    Lbl_TimeZ2->setAlignment(Qt::AlignCenter);
    Lbl_TimeZ2->setToolTip(dateTimeHint);
    connect(Lbl_TimeZ, &platform::Label::doubleClicked, this, &TFrmPoint::Lbl_TimeZDblClick);
    connect(Lbl_TimeZ2, &platform::Label::doubleClicked, this, &TFrmPoint::Lbl_TimeZDblClick);

    std::tie(BtnOk, BtnCancel) = dialogkit::buttonPair(this, "BtnOk", QStringLiteral("決定"), 27, 131, 160);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmPoint::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmPoint::BtnCancelClick);

    // Each call places its second widget after its first, so the chain has to be built from front
    // to back.
    QWidget::setTabOrder(R_East, R_West);
    QWidget::setTabOrder(R_West, Edt_long);
    QWidget::setTabOrder(Edt_long, Edt_long2);
    QWidget::setTabOrder(Edt_long2, R_Plus);
    QWidget::setTabOrder(R_Plus, R_Minus);
    QWidget::setTabOrder(R_Minus, Edt_la);
    QWidget::setTabOrder(Edt_la, Edt_la2);
    QWidget::setTabOrder(Edt_la2, BtnOk);
    QWidget::setTabOrder(BtnOk, BtnCancel);

    // Comes last because it fills the fields and measures the labels created above.
    FormCreate();
}

QChar TFrmPoint::Edit_KeyPress(QChar key)
{
    // A null character tells the edit's key filter to drop the key.
    return core::isEntryKeyAccepted(key.unicode()) ? key : QChar();
}

void TFrmPoint::FormCreate()
{
    double longitude = 0.0;
    double latitude = 0.0;
    RYX->GetObservationPoint(&longitude, &latitude);

    // The sign goes to the radio buttons and the fields hold the size alone: a longitude of
    // -135.50 checks west, with 135 and 50 in the fields.
    const core::PointFields lo = core::splitCoordinate(longitude);
    (lo.negative ? R_West : R_East)->setChecked(true);
    Edt_long->setText(qstr(lo.whole));
    Edt_long2->setText(qstr(lo.hundredths));

    // The same split, with a negative latitude meaning south.
    const core::PointFields la = core::splitCoordinate(latitude);
    (la.negative ? R_Minus : R_Plus)->setChecked(true);
    Edt_la->setText(qstr(la.whole));
    Edt_la2->setText(qstr(la.hundredths));

    // Filled once: a change of the system's zone while the dialog is open is not followed.
    Lbl_TimeZ2->setText(qstr(core::zoneText(RYX->GetTimeZoneOffset())));
    // The substitute face sets "+09：00" wider than its place; a clipped sign would
    // read as the opposite zone, so the label widens about its centre instead,
    // keeping clear of the caption and inside the panel.
    const int needed = Lbl_TimeZ2->sizeHint().width();
    // The place starts at 135 and is 70 wide, so its centre is at 169. A needed width of 84 gives
    // a left edge of 169 - 42 = 127, clear of the caption, which ends at 113. A width of 120 gives
    // 109, raised to 121 by the caption and then lowered to 232 - 120 = 112 by the panel: the
    // panel's edge is applied last and wins.
    if (needed > Lbl_TimeZ2->width()) {
        int left = Lbl_TimeZ2->geometry().center().x() - needed / 2;
        left = std::max(left, Lbl_TimeZ->geometry().right() + 8);
        left = std::min(left, Pnl_TimeZ->width() - needed);
        Lbl_TimeZ2->setGeometry(left, Lbl_TimeZ2->y(), needed, Lbl_TimeZ2->height());
    }
}

void TFrmPoint::BtnOkClick()
{
    // An empty whole-degree field gives a value out of range, so the point falls
    // back to its default with a beep.
    const double longitude = core::joinCoordinate(Edt_long->text().toStdString(), Edt_long2->text().toStdString(),
                                                  R_West->isChecked(), 999);
    // The last argument is the value for an empty whole-degree field: 99 lies beyond the 90
    // degrees of a latitude, as 999 above lies beyond the 180 of a longitude.
    const double latitude = core::joinCoordinate(Edt_la->text().toStdString(), Edt_la2->text().toStdString(),
                                                 R_Minus->isChecked(), 99);
    // Set before accept(), so the new point is in force when the dialog's caller continues.
    RYX->SetObservationPoint(longitude, latitude);
    accept();
}

void TFrmPoint::BtnCancelClick()
{
    // Nothing has to be undone, since the edits live in the fields until they are confirmed.
    reject();
}

void TFrmPoint::Lbl_TimeZDblClick()
{
    // The message appears only when the settings could not be opened; the dialog stays open either
    // way.
    if (!platform::openDateTimeSettings())
        platform::messageBox(this, platform::noDateTimeSettings, QMessageBox::Warning, QMessageBox::Ok);
}
