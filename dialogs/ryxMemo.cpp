#include "dialogs/ryxMemo.h"

#include <limits>

#include <QKeyEvent>
#include <QLabel>
#include <tuple>

#include <QPushButton>

#include "app/ryxMain.h"
#include "dialogs/dialogkit.h"
#include "core/numtext.h"
#include "platform/cp932.h"
#include "platform/fonts.h"
#include "platform/widgets.h"

using platform::Face;
using platform::uiFont;
using dialogkit::place;

TFrmMemo *FrmMemo = nullptr;

TFrmMemo::TFrmMemo(QWidget *parent)
    : QDialog(parent, dialogkit::fixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmMemo"));
    setWindowTitle(QStringLiteral("天体メモ (RYX)"));
    setFont(uiFont(Face::PGothic, 12));
    setFixedSize(312, 93);

    Lbl_Memo = place(new platform::Label(QStringLiteral("メモ："), this), "Lbl_Memo", 10, 15, 34, 23);
    Lbl_Memo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lbl_Memo->setFont(uiFont(Face::PGothic, 16));
    platform::condenseToFit(Lbl_Memo);

    Edt_Memo = place(new platform::Edit(this), "Edt_Memo", 50, 15, 250, 23);
    Edt_Memo->setFont(uiFont(Face::PGothic, 15));
    // Free text, Japanese included: the input method is on and there is no limit.
    Edt_Memo->setAttribute(Qt::WA_InputMethodEnabled, true);
    Edt_Memo->setMaxLength(std::numeric_limits<int>::max());
    Edt_Memo->installEventFilter(this);

    std::tie(BtnOk, BtnCancel) = dialogkit::buttonPair(this, "BtnOk", QStringLiteral("決定"), 50, 187, 50);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmMemo::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmMemo::BtnCancelClick);

    QWidget::setTabOrder(Edt_Memo, BtnOk);
    QWidget::setTabOrder(BtnOk, BtnCancel);

    FormCreate();
    Edt_Memo->setFocus();
}

void TFrmMemo::FormCreate()
{
    Edt_Memo->setText(RYX->GetMemo());
}

void TFrmMemo::BtnOkClick()
{
    // Blanks and control characters at the end go; leading and inner ones, and a
    // trailing full-width space, stay.
    const QString trimmed = QString::fromStdString(core::trimRightBlanks(Edt_Memo->text().toStdString()));
    // The memo is stored in CP932: what it cannot hold becomes "?" here already, so
    // the status bar shows what the files will hold.
    RYX->SetMemo(platform::fromCp932(platform::toCp932(trimmed)));
    accept();
}

void TFrmMemo::BtnCancelClick()
{
    reject();
}

bool TFrmMemo::eventFilter(QObject *watched, QEvent *event)
{
    // The memo is not selected as a whole when the edit gets the focus, not even
    // by the Tab key: a stray keystroke must not wipe it.
    if (watched == Edt_Memo && event->type() == QEvent::FocusIn) {
        const bool hadSelection = Edt_Memo->hasSelectedText();
        const int cursor = Edt_Memo->cursorPosition();
        static_cast<QObject *>(Edt_Memo)->event(event);
        if (!hadSelection && Edt_Memo->hasSelectedText()) {
            Edt_Memo->deselect();
            Edt_Memo->setCursorPosition(cursor);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
