#pragma once
// Connecting to a mount: the INDI server (host and port), the mount among its
// devices, and the hour-angle limit past the meridian. Kept in ryx.ini under
// [Telescope] with the rest of the settings.
#include <QDialog>

#include "storage/settings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace model {
class ObservationModel;
}
namespace platform {
class Label;
}
namespace telescope {
class Mount;
}

class TFrmConnect : public QDialog {
    Q_OBJECT
public:
    // settings: the [Telescope] entries, shown and, on connecting, written back.
    TFrmConnect(model::ObservationModel &model, telescope::Mount &mount, storage::SettingsRecord &settings,
                QWidget *parent = nullptr);

    QLineEdit *E_Host, *E_Port;
    QComboBox *C_Device;
    QSpinBox *E_HaLimit;
    platform::Label *L_ConnectState;
    QPushButton *B_Connect, *B_Disconnect, *B_Cancel;

public slots:
    void B_ConnectClick();
    void B_DisconnectClick();
    void B_CancelClick();

private:
    void showState();
    void keepEntries();

    model::ObservationModel &m_model;
    telescope::Mount &m_mount;
    storage::SettingsRecord &m_settings;
};

// The dialog while it runs, else null.
extern TFrmConnect *FrmConnect;
