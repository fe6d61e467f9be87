#pragma once
// The object memo dialog: one line of free text that travels with the object.
#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class Edit;
} // namespace platform

class TFrmMemo : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog with the main window's current memo.
    explicit TFrmMemo(QWidget *parent = nullptr);

    QLabel *Lbl_Memo;
    platform::Edit *Edt_Memo;
    QPushButton *BtnOk, *BtnCancel;

public slots:
    void FormCreate();
    void BtnOkClick();
    void BtnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The dialog while the main window runs it.
extern TFrmMemo *FrmMemo;
