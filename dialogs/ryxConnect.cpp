#include "dialogs/ryxConnect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/pointing.h"
#include "model/observationmodel.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/widgets.h"
#include "telescope/mount.h"

using platform::Face;
using platform::uiFont;

TFrmConnect *FrmConnect = nullptr;

TFrmConnect::TFrmConnect(model::ObservationModel &model, telescope::Mount &mount, storage::SettingsRecord &settings,
                         QWidget *parent)
    : QDialog(parent), m_model(model), m_mount(mount), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmConnect"));
    setWindowTitle(QStringLiteral("望遠鏡に接続"));
    setFont(uiFont(Face::UIGothic, 13));

    E_Host = new QLineEdit(settings.scopeHost, this);
    E_Host->setObjectName(QStringLiteral("E_Host"));
    E_Host->setToolTip(QStringLiteral("INDI サーバーのホスト名またはアドレス"));
    E_Port = new QLineEdit(QString::number(settings.scopePort), this);
    E_Port->setObjectName(QStringLiteral("E_Port"));
    E_Port->setValidator(new QIntValidator(1, 65535, E_Port));
    C_Device = new QComboBox(this);
    C_Device->setObjectName(QStringLiteral("C_Device"));
    C_Device->setEditable(true);
    C_Device->setToolTip(QStringLiteral("サーバーの架台（空なら最初のもの）"));
    C_Device->addItems(mount.devices());
    C_Device->setCurrentText(mount.isConnected() ? mount.device() : settings.scopeDevice);
    E_HaLimit = new QSpinBox(this);
    E_HaLimit->setObjectName(QStringLiteral("E_HaLimit"));
    E_HaLimit->setRange(core::haLimitMin, core::haLimitMax);
    E_HaLimit->setSuffix(QStringLiteral(" 分"));
    E_HaLimit->setValue(model.haLimit());
    E_HaLimit->setToolTip(QStringLiteral("子午線を西へ過ぎてから止める時角（分、-60～240）"));
    L_ConnectState = new platform::Label(this);
    L_ConnectState->setObjectName(QStringLiteral("L_ConnectState"));
    L_ConnectState->setWordWrap(true);

    B_Connect = new QPushButton(QStringLiteral("接続"), this);
    B_Connect->setObjectName(QStringLiteral("B_Connect"));
    B_Connect->setDefault(true);
    B_Disconnect = new QPushButton(QStringLiteral("切断"), this);
    B_Disconnect->setObjectName(QStringLiteral("B_Disconnect"));
    B_Cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    connect(B_Connect, &QPushButton::clicked, this, &TFrmConnect::B_ConnectClick);
    connect(B_Disconnect, &QPushButton::clicked, this, &TFrmConnect::B_DisconnectClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrmConnect::B_CancelClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("サーバー"), E_Host);
    form->addRow(QStringLiteral("ポート"), E_Port);
    form->addRow(QStringLiteral("架台"), C_Device);
    form->addRow(QStringLiteral("時角の限界"), E_HaLimit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Connect);
    buttons->addWidget(B_Disconnect);
    buttons->addWidget(B_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(L_ConnectState);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());

    connect(&m_mount, &telescope::Mount::stateChanged, this, &TFrmConnect::showState);
    connect(&m_mount, &telescope::Mount::devicesChanged, this, [this](const QStringList &devices) {
        const QString chosen = C_Device->currentText();
        C_Device->clear();
        C_Device->addItems(devices);
        C_Device->setCurrentText(chosen);
    });
    connect(&m_mount, &telescope::Mount::connectFailed, this, [this](const QString &why) {
        L_ConnectState->setText(why);
    });
    // Connected: the mount chosen is kept, and the dialog has done its job.
    connect(&m_mount, &telescope::Mount::connected, this, [this] {
        C_Device->setCurrentText(m_mount.device());
        keepEntries();
        accept();
    });
    showState();
}

void TFrmConnect::keepEntries()
{
    m_settings.scopeHost = E_Host->text().trimmed();
    m_settings.scopePort = E_Port->text().toInt();
    m_settings.scopeDevice = C_Device->currentText().trimmed();
    m_model.setHaLimit(E_HaLimit->value());
    // The user has set what the dialog shows: those entries are written as set.
    for (const QString &key : {QStringLiteral("Port"), QStringLiteral("HaLimit")})
        storage::entrySet(m_settings, key);
}

void TFrmConnect::showState()
{
    const bool connected = m_mount.isConnected();
    B_Disconnect->setEnabled(connected || m_mount.state() == telescope::MountState::Connecting);
    // Entries of ryx.ini out of their range are told until they are set.
    QStringList said{telescope::stateText(m_mount.state())};
    for (const storage::SettingsRecord::BadEntry &b : m_settings.scopeBad)
        said << storage::badEntryText(m_settings, b);
    L_ConnectState->setText(said.join(QLatin1Char('\n')));
}

void TFrmConnect::B_ConnectClick()
{
    const QString host = E_Host->text().trimmed();
    const int port = E_Port->text().toInt();
    if (host.isEmpty() || port < 1 || port > 65535) {
        L_ConnectState->setText(QStringLiteral("サーバーとポート（1～65535）を入れてください。"));
        return;
    }
    if (const QString why = telescope::refusedHost(host); !why.isEmpty()) {
        L_ConnectState->setText(why);
        return;
    }
    keepEntries();
    // The observation point and the time go to the mount once it is ready, unless
    // the settings say not to.
    const platform::LocalReading now = platform::localNow();
    m_mount.setObservationPoint(m_model.longitude(), m_model.latitude(), now.utcOffsetEast / 3600.0);
    m_mount.setSiteSending(m_settings.scopeSendSite ? telescope::SiteSending::Ask : telescope::SiteSending::Never);
    m_mount.connectTo(host, port, m_settings.scopeDevice);
    showState();
}

void TFrmConnect::B_DisconnectClick()
{
    m_mount.disconnectFrom();
    showState();
}

void TFrmConnect::B_CancelClick()
{
    // An attempt still under way is given up; a connection made stays.
    if (m_mount.state() == telescope::MountState::Connecting)
        m_mount.disconnectFrom();
    reject();
}
