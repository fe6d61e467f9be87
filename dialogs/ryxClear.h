#pragma once
// The clear dialog: empties the chosen entry rows of the main window and the memo.
#include <QDialog>

class QCheckBox;
class QPushButton;

class TFrmClear : public QDialog {
    Q_OBJECT
public:
    explicit TFrmClear(QWidget *parent = nullptr);

    QCheckBox *CBox_Lst0, *CBox_RA, *CBox_Dec, *CBox_Memo;
    QPushButton *BtnClear, *BtnCancel;

public slots:
    void BtnClearClick();
    void BtnCancelClick();

};

// The dialog while the main window runs it.
extern TFrmClear *FrmClear;
