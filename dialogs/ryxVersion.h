#pragma once
// The version dialog: program name, version, author and home page.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class Label;
} // namespace platform

class TFrmVersion : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVersion(QWidget *parent = nullptr);

    QFrame *PnlVersion;
    QLabel *ProgramIcon;
    QLabel *ProductName, *VersionText, *Copyright, *CopyrightName, *HomePage;
    platform::Label *Lbl_Web;
    QPushButton *Btn_OK;

public slots:
    void Btn_OKClick();
    void Lbl_WebClick();

protected:
    // The dialog has no cancel button: Escape does not close it.
    void keyPressEvent(QKeyEvent *event) override;
};

// The dialog while the main window runs it.
extern TFrmVersion *FrmVersion;
