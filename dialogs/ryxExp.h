#pragma once
// The altitude and azimuth window: a small window of its own, refreshed by the
// main window after every hour-angle calculation.
#include <QWidget>

#include "platform/widgets.h"

class TFrmExp : public QWidget {
    Q_OBJECT
public:
    // A top-level window without a parent, so that it has its own taskbar entry
    // and can be minimised apart from the main window.
    explicit TFrmExp(QWidget *parent = nullptr);

    platform::Label *Lbl_height, *Lbl_h, *Lbl_Angle, *Lbl_A, *Lbl_xyz;

    // Shows the altitude and azimuth of the main window's latest calculation; a
    // failed cross-check of the azimuth beeps and shows the red warning.
    void UpdateAltAz();

public slots:
    void FormCreate();

protected:
    // Tells the main window that the window is gone (FormClose).
    void closeEvent(QCloseEvent *event) override;
};

// The window while it is open (the main window's M_Exp is checked), else null.
extern TFrmExp *FrmExp;
