#include "dialogs/ryxConnect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/meridianflip.h"
#include "core/pointing.h"
#include "model/observationmodel.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "telescope/mount.h"
#include "telescope/serverdevices.h"

using platform::Face;
using platform::uiFont;


namespace {

// How long typing in the server's name or port pauses before that server is asked.
constexpr int askPauseMs = 700;

} // namespace

TFrmConnect::TFrmConnect(model::ObservationModel &model, telescope::Mount &mount, storage::SettingsRecord &settings,
                         QWidget *parent)
    : QDialog(parent), m_model(model), m_mount(mount), m_settings(settings),
      m_devices(new telescope::ServerDevices(this)), m_askLater(new QTimer(this))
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
    C_Device->setCurrentText(mount.isConnected() ? mount.device() : settings.scopeDevice);
    B_Devices = new QPushButton(QStringLiteral("一覧"), this);
    B_Devices->setObjectName(QStringLiteral("B_Devices"));
    B_Devices->setToolTip(QStringLiteral("サーバーにある架台をもう一度問い合わせます"));
    B_Devices->setAutoDefault(false);
    // Typed as a number, so that a value out of range can be refused with its range
    // instead of being cut to fit.
    E_HaLimit = new QLineEdit(QString::number(model.haLimit()), this);
    E_HaLimit->setObjectName(QStringLiteral("E_HaLimit"));
    E_HaLimit->setValidator(new QIntValidator(-9999, 9999, E_HaLimit));
    C_AtLimit = new QComboBox(this);
    C_AtLimit->setObjectName(QStringLiteral("C_AtLimit"));
    for (const core::LimitAction a : {core::LimitAction::Warn, core::LimitAction::Flip, core::LimitAction::Stop})
        C_AtLimit->addItem(platform::qstr(core::limitActionText(a)));
    C_AtLimit->setCurrentIndex(static_cast<int>(model.atLimit()));
    C_AtLimit->setToolTip(QStringLiteral(
        "限界で RYX がすること\n"
        "知らせる: 音と赤い表示で警告するだけです\n"
        "子午線反転: 子午線を 1 分以上過ぎてから同じ天体へもう一度導入し、ピアの側が変わって天体を追尾するのを確かめます。"
        "変わらなければ 4 分おきに 3 回まで試み、それでもだめなら追尾を止めます\n"
        "追尾を止める: 追尾を切って、赤い表示で知らせます\n"
        "どれも音を一度鳴らし、望遠鏡の画面を前に出します。パーク中、導入中、追尾していないとき、"
        "天体から 1° より離れているときは警告だけです"));
    connect(C_AtLimit, &QComboBox::currentIndexChanged, this, &TFrmConnect::showLimitTip);
    showLimitTip();
    L_ConnectState = new platform::Label(this);
    L_ConnectState->setObjectName(QStringLiteral("L_ConnectState"));
    L_ConnectState->setWordWrap(true);

    B_Connect = new QPushButton(QStringLiteral("接続"), this);
    B_Connect->setObjectName(QStringLiteral("B_Connect"));
    B_Connect->setDefault(true);
    B_Disconnect = new QPushButton(QStringLiteral("切断"), this);
    B_Disconnect->setObjectName(QStringLiteral("B_Disconnect"));
    B_OK = new QPushButton(QStringLiteral("OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setToolTip(QStringLiteral("設定を保存して閉じます（接続はそのまま）"));
    B_Cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    for (QPushButton *b : {B_Disconnect, B_OK, B_Cancel})
        b->setAutoDefault(false);
    connect(B_Devices, &QPushButton::clicked, this, &TFrmConnect::B_DevicesClick);
    connect(B_Connect, &QPushButton::clicked, this, &TFrmConnect::B_ConnectClick);
    connect(B_Disconnect, &QPushButton::clicked, this, &TFrmConnect::B_DisconnectClick);
    connect(B_OK, &QPushButton::clicked, this, &TFrmConnect::B_OKClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrmConnect::B_CancelClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("サーバー"), E_Host);
    form->addRow(QStringLiteral("ポート"), E_Port);
    auto *device = new QHBoxLayout;
    device->addWidget(C_Device, 1);
    device->addWidget(B_Devices);
    form->addRow(QStringLiteral("架台"), device);
    auto *limit = new QHBoxLayout;
    limit->addWidget(E_HaLimit, 1);
    limit->addWidget(new QLabel(QStringLiteral("分"), this));
    limit->addSpacing(12);
    limit->addWidget(new QLabel(QStringLiteral("限界で"), this));
    limit->addWidget(C_AtLimit);
    form->addRow(QStringLiteral("時角の限界"), limit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Connect);
    buttons->addWidget(B_Disconnect);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(L_ConnectState);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    connect(&m_mount, &telescope::Mount::stateChanged, this, &TFrmConnect::showState);
    // The mount's own list while it is connecting or connected: its server's.
    connect(&m_mount, &telescope::Mount::devicesChanged, this, [this](const QStringList &devices) {
        if (m_mount.state() != telescope::MountState::Disconnected && !m_devices->asking())
            showDevices(devices, QString());
    });
    connect(&m_mount, &telescope::Mount::connectFailed, this, &TFrmConnect::showState);
    // Connected: the mount chosen is kept, and the dialog has done its job.
    connect(&m_mount, &telescope::Mount::connected, this, [this] {
        C_Device->setCurrentText(m_mount.device());
        int minutes = m_model.haLimit();
        readLimit(minutes);
        keepEntries(minutes);
        accept();
    });
    m_askLater->setSingleShot(true);
    m_askLater->setInterval(askPauseMs);
    connect(m_askLater, &QTimer::timeout, this, &TFrmConnect::B_DevicesClick);
    for (QLineEdit *e : {E_Host, E_Port})
        connect(e, &QLineEdit::textEdited, m_askLater, qOverload<>(&QTimer::start));
    connect(m_devices, &telescope::ServerDevices::found, this, [this](const QStringList &devices) {
        showDevices(devices, QStringLiteral("（サーバー %1:%2 に問い合わせ中…）").arg(E_Host->text().trimmed(), E_Port->text()));
    });
    connect(m_devices, &telescope::ServerDevices::finished, this, [this](const QString &why) {
        const QStringList devices = m_devices->devices();
        showDevices(devices, !why.isEmpty()          ? QStringLiteral("（%1）").arg(why)
                             : devices.isEmpty() ? QStringLiteral("（サーバーに望遠鏡がありません）")
                                                 : QString());
    });
    showState();
    B_DevicesClick();
}

TFrmConnect::~TFrmConnect() = default;

void TFrmConnect::showLimitTip()
{
    QString does;
    switch (static_cast<core::LimitAction>(C_AtLimit->currentIndex())) {
    case core::LimitAction::Flip:
        does = QStringLiteral("（そして子午線を 1 分以上）過ぎると、RYX が同じ天体へもう一度導入して子午線反転し、"
                              "ピアの側が変わったことを確かめます");
        break;
    case core::LimitAction::Stop:
        does = QStringLiteral("過ぎると、RYX が追尾を止めて、音と赤い表示で知らせます");
        break;
    case core::LimitAction::Warn:
        does = QStringLiteral("過ぎると、RYX が音と赤い表示で警告します");
        break;
    }
    E_HaLimit->setToolTip(QStringLiteral("望遠鏡の時角が子午線を西へこの分だけ%1（分、%2～%3）")
                              .arg(does)
                              .arg(core::haLimitMin)
                              .arg(core::haLimitMax));
}

void TFrmConnect::showDevices(const QStringList &devices, const QString &note)
{
    const QString chosen = C_Device->currentText();
    const QSignalBlocker quiet(C_Device);
    C_Device->clear();
    C_Device->addItems(devices);
    if (!note.isEmpty()) {
        // A line of the list that says how the asking goes, never a mount to choose.
        C_Device->addItem(note);
        if (auto *items = qobject_cast<QStandardItemModel *>(C_Device->model()))
            items->item(C_Device->count() - 1)->setEnabled(false);
    }
    C_Device->setCurrentText(chosen);
}

void TFrmConnect::B_DevicesClick()
{
    m_askLater->stop();
    const QString host = E_Host->text().trimmed();
    const int port = E_Port->text().toInt();
    // The server the mount is on already answers through the mount.
    if (m_mount.state() != telescope::MountState::Disconnected && host == m_mount.host() && port == m_mount.port()) {
        m_devices->stop();
        showDevices(m_mount.devices(), QString());
        return;
    }
    showDevices({}, QStringLiteral("（サーバー %1:%2 に問い合わせ中…）").arg(host).arg(port));
    m_devices->ask(host, port);
}

bool TFrmConnect::readLimit(int &minutes)
{
    const QString text = E_HaLimit->text().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < core::haLimitMin || value > core::haLimitMax) {
        L_ConnectState->setWarning(true);
        L_ConnectState->setText(QStringLiteral("時角の限界「%1」は範囲外です。%2～%3 分の整数を入れてください。")
                                    .arg(text)
                                    .arg(core::haLimitMin)
                                    .arg(core::haLimitMax));
        E_HaLimit->setFocus();
        E_HaLimit->selectAll();
        return false;
    }
    minutes = value;
    return true;
}

void TFrmConnect::keepEntries(int limitMinutes)
{
    m_settings.scopeHost = E_Host->text().trimmed();
    m_settings.scopePort = E_Port->text().toInt();
    m_settings.scopeDevice = C_Device->currentText().trimmed();
    m_model.setHaLimit(limitMinutes);
    m_model.setAtLimit(static_cast<core::LimitAction>(C_AtLimit->currentIndex()));
    // The user has set what the dialog shows: those entries are written as set.
    for (const QString &key : {QStringLiteral("Port"), QStringLiteral("HaLimit"), QStringLiteral("AtLimit")})
        storage::entrySet(m_settings, key);
}

void TFrmConnect::showState()
{
    const bool connected = m_mount.isConnected();
    B_Disconnect->setEnabled(connected || m_mount.state() == telescope::MountState::Connecting);
    // Why the last attempt failed stays until the next one; entries of ryx.ini out of
    // their range are told until they are set.
    QStringList said{telescope::stateText(m_mount.state())};
    const bool failed = m_mount.state() == telescope::MountState::Disconnected && !m_mount.whyFailed().isEmpty();
    if (failed)
        said << m_mount.whyFailed();
    for (const storage::SettingsRecord::BadEntry &b : m_settings.scopeBad)
        said << storage::badEntryText(m_settings, b);
    L_ConnectState->setWarning(failed || telescope::stateIsAlarm(m_mount.state()));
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
    int minutes = 0;
    if (!readLimit(minutes))
        return;
    keepEntries(minutes);
    // The mount's own connection names the server's mounts from here on.
    m_askLater->stop();
    m_devices->stop();
    // The observation point and the time go to the mount once it is ready, unless
    // the settings say not to.
    m_mount.setObservationPoint(m_model.longitude(), m_model.latitude(), m_model.now().utcOffsetEast / 3600.0);
    m_mount.setSiteSending(m_settings.scopeSendSite ? telescope::SiteSending::Ask : telescope::SiteSending::Never);
    m_mount.connectTo(host, port, m_settings.scopeDevice);
    showState();
}

void TFrmConnect::B_DisconnectClick()
{
    m_mount.disconnectFrom();
    showState();
}

void TFrmConnect::B_OKClick()
{
    int minutes = 0;
    if (!readLimit(minutes))
        return;
    keepEntries(minutes);
    accept();
}

void TFrmConnect::B_CancelClick()
{
    // An attempt still under way is given up; a connection made stays.
    if (m_mount.state() == telescope::MountState::Connecting)
        m_mount.disconnectFrom();
    reject();
}
