#pragma once
// The observation point dialog: the observer's longitude and latitude as a sign,
// whole degrees and hundredths of a degree, and the time-zone offset the hour
// angle is calculated with.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class Edit;
class Label;
} // namespace platform

class TFrmPoint : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and fills it from the main window's current point.
    explicit TFrmPoint(QWidget *parent = nullptr);

    QFrame *Pnl_LO;
    QLabel *Lbl_long;
    QRadioButton *R_East, *R_West;
    platform::Edit *Edt_long;
    QLabel *LO_point;
    platform::Edit *Edt_long2;
    QLabel *LO_degree;
    QFrame *Pnl_LA;
    QLabel *Lbl_la;
    QRadioButton *R_Plus, *R_Minus;
    platform::Edit *Edt_la;
    QLabel *LA_point;
    platform::Edit *Edt_la2;
    QLabel *LA_degree;
    QFrame *Pnl_TimeZ;
    platform::Label *Lbl_TimeZ, *Lbl_TimeZ2;
    QPushButton *BtnOk, *BtnCancel;

    // The key filter of the four edits: digits and control characters pass; any
    // other character comes back as a null character and is dropped.
    static QChar Edit_KeyPress(QChar key);

public slots:
    void FormCreate();
    void BtnOkClick();
    void BtnCancelClick();
    void Lbl_TimeZDblClick();

};

// The dialog while the main window runs it.
extern TFrmPoint *FrmPoint;
