#pragma once
// Connecting to a mount: the INDI server (host and port), the mount among its
// devices, the hour-angle limit past the meridian and what RYX does there. Kept in ryx.ini under
// [Telescope] with the rest of the settings. The server's mounts are asked for when
// the dialog opens and whenever the server named changes, on the link's own threads:
// the dialog never waits for them.
#include <QDialog>

#include "storage/settings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace model {
class ObservationModel;
}
namespace platform {
class Label;
}
namespace telescope {
class Mount;
class ServerDevices;
}

class TFrmConnect : public QDialog {
    Q_OBJECT
public:
    // settings: the [Telescope] entries, shown and, on connecting or OK, written back.
    TFrmConnect(model::ObservationModel &model, telescope::Mount &mount, storage::SettingsRecord &settings,
                QWidget *parent = nullptr);
    ~TFrmConnect() override;

    QLineEdit *E_Host, *E_Port;
    QComboBox *C_Device;
    // Minutes past the meridian, -60..240: anything else is refused, saying so.
    QLineEdit *E_HaLimit;
    // What RYX does there: 知らせる, 子午線反転, 追尾を止める (in that order, as
    // [Telescope] AtLimit counts them).
    QComboBox *C_AtLimit;
    platform::Label *L_ConnectState;
    QPushButton *B_Devices, *B_Connect, *B_Disconnect, *B_OK, *B_Cancel;

public slots:
    // Asks the server named for its mounts.
    void B_DevicesClick();
    void B_ConnectClick();
    void B_DisconnectClick();
    // Keeps what the dialog shows, the limit taking effect at once, and closes;
    // the connection stays as it is.
    void B_OKClick();
    void B_CancelClick();

private:
    void showState();
    // The limit's tip says what the action chosen does there.
    void showLimitTip();
    // The entries read: false, with why shown, when the limit is out of its range.
    bool readLimit(int &minutes);
    void keepEntries(int limitMinutes);
    // The list of mounts: those found, and a line saying how the asking goes.
    void showDevices(const QStringList &devices, const QString &note);

    model::ObservationModel &m_model;
    telescope::Mount &m_mount;
    storage::SettingsRecord &m_settings;
    telescope::ServerDevices *m_devices;
    // The server named is asked once typing in it has paused.
    QTimer *m_askLater;
};
