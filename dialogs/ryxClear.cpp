#include "dialogs/ryxClear.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <tuple>

#include <QPushButton>
#include <QRadioButton>

#include "app/ryxMain.h"
#include "dialogs/dialogkit.h"
#include "platform/fonts.h"
#include "platform/widgets.h"

using platform::Face;
using platform::uiFont;
using dialogkit::place;

TFrmClear *FrmClear = nullptr;

namespace {

QCheckBox *box(QWidget *parent, const char *name, int top, const QString &text, bool checked)
{
    auto *c = place(new QCheckBox(text, parent), name, 64, top, 120, 25);
    c->setFont(uiFont(Face::PGothic, 24));
    platform::condenseToFit(c);
    c->setChecked(checked);
    return c;
}

} // namespace

TFrmClear::TFrmClear(QWidget *parent)
    : QDialog(parent, dialogkit::fixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmClear"));
    setWindowTitle(QStringLiteral("クリア (RYX)"));
    setFont(uiFont(Face::PGothic, 12));
    setFixedSize(232, 193);

    // The same choice at every opening: LST(0) is kept, since it serves the whole night.
    CBox_Lst0 = box(this, "CBox_Lst0", 16, QStringLiteral("LST(0)"), false);
    CBox_RA = box(this, "CBox_RA", 48, QStringLiteral("赤経"), true);
    CBox_Dec = box(this, "CBox_Dec", 80, QStringLiteral("赤緯"), true);
    CBox_Memo = box(this, "CBox_Memo", 112, QStringLiteral("天体メモ"), true);

    std::tie(BtnClear, BtnCancel) = dialogkit::buttonPair(this, "BtnClear", QStringLiteral("クリア"), 30, 123, 154);
    connect(BtnClear, &QPushButton::clicked, this, &TFrmClear::BtnClearClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmClear::BtnCancelClick);

    QWidget::setTabOrder(CBox_Lst0, CBox_RA);
    QWidget::setTabOrder(CBox_RA, CBox_Dec);
    QWidget::setTabOrder(CBox_Dec, CBox_Memo);
    QWidget::setTabOrder(CBox_Memo, BtnClear);
    QWidget::setTabOrder(BtnClear, BtnCancel);
    CBox_Lst0->setFocus();
}

void TFrmClear::BtnClearClick()
{
    // Cleared fields stay empty; the entry rows read an empty field as zero.
    if (CBox_Lst0->isChecked()) {
        RYX->Lst0_Hour->setText(QString());
        RYX->Lst0_Min1->setText(QString());
        RYX->Lst0_Min2->setText(QString());
    }
    if (CBox_RA->isChecked()) {
        RYX->RA_Hour->setText(QString());
        RYX->RA_Min1->setText(QString());
        RYX->RA_Min2->setText(QString());
    }
    if (CBox_Dec->isChecked()) {
        RYX->Dec_Plus->setChecked(true);
        RYX->Dec_Deg->setText(QString());
        RYX->Dec_Min->setText(QString());
    }
    if (CBox_Memo->isChecked())
        RYX->SetMemo(QString());
    // What the window shows is no longer the linked catalogue object.
    RYX->EndLink();
    accept();
}

void TFrmClear::BtnCancelClick()
{
    reject();
}
