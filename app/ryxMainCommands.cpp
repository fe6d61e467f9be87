// The main window's commands: the entry rows as the described operations read them,
// the calculation, the clock and the options as the menus and buttons give them to the
// model, objects from the catalogue, the point, the memo, and the secondary windows.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/ryxMain.h"
#include "core/catalog.h"
#include "core/entry.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxHorizon.h"
#include "dialogs/ryxList.h"
#include "dialogs/ryxMemo.h"
#include "dialogs/ryxPoint.h"
#include "dialogs/ryxPolar.h"
#include "dialogs/ryxScope.h"
#include "dialogs/ryxVersion.h"
#include "model/observinglist.h"
#include "platform/clock.h"
#include "platform/night.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "storage/listfile.h"
#include "telescope/mount.h"

using Option = model::ObservationModel::Option;
using platform::str;

// ---------------------------------------------------------------------------
// Entry rows: the key filter, and the rows as the described form reads them (clearing
// a bad field). The model reads the rows itself; these are the form's interface.

QChar TRYX::Edit_KeyPress(QChar key)
{
    return core::isEntryKeyAccepted(key.unicode()) ? key : QChar();
}

namespace {
core::TimeRowReading readRow(platform::Edit *hour, platform::Edit *minute, platform::Edit *third, bool seconds)
{
    const auto r = core::readTimeRow({str(hour->text()), str(minute->text()), str(third->text())}, seconds);
    if (r.clearHour)
        hour->clear();
    if (r.clearMinute)
        minute->clear();
    if (r.clearThird)
        third->clear();
    return r;
}
} // namespace

void TRYX::ReadLst0Entry(int &hour, int &minute, int &second)
{
    const auto r = readRow(Lst0_Hour, Lst0_Min1, Lst0_Min2, false);
    hour = r.hour;
    minute = r.minute;
    second = r.second;
}

void TRYX::ReadRaEntry(int &hour, int &minute, int &second)
{
    const auto r = readRow(RA_Hour, RA_Min1, RA_Min2, M_Sec->isChecked());
    hour = r.hour;
    minute = r.minute;
    second = r.second;
}

void TRYX::ReadDecEntry(int &degrees, int &minutes)
{
    const auto r = core::readDecRow(str(Dec_Deg->text()), str(Dec_Min->text()));
    if (r.clearDegrees)
        Dec_Deg->clear();
    if (r.clearMinutes)
        Dec_Min->clear();
    degrees = r.degrees;
    minutes = r.minutes;
}

double TRYX::GetDeclination()
{
    int degrees = 0;
    int minutes = 0;
    ReadDecEntry(degrees, minutes);
    return core::declinationDegrees(degrees, minutes, Dec_Minus->isChecked());
}

// ---------------------------------------------------------------------------
// Calculation, clock and options

int TRYX::GetTimeZoneOffset() const
{
    return platform::timeZoneOffset();
}

void TRYX::CalculateHourAngle()
{
    m_model->calculate();
}

void TRYX::B_CalcClick()
{
    if (M_Real->isChecked()) {
        m_model->setOption(Option::RealTime, false);
        return;
    }
    CalculateHourAngle();
}

void TRYX::AdvanceLst0()
{
    m_model->advanceLst0();
}

void TRYX::TimerTimer()
{
    m_model->tick();
}

void TRYX::M_SecClick()
{
    m_model->setOption(Option::RaInSeconds, !M_Sec->isChecked());
}

void TRYX::M_RealClick()
{
    m_model->setOption(Option::RealTime, !M_Real->isChecked());
}

void TRYX::M_Lst0Click()
{
    m_model->setOption(Option::AutoStep, !M_Lst0->isChecked());
}

void TRYX::M_Lst0DateClick()
{
    m_model->setOption(Option::FromDate, !M_Lst0Date->isChecked());
}

void TRYX::M_J2000Click()
{
    m_model->setOption(Option::J2000, !M_J2000->isChecked());
}

void TRYX::M_RefractClick()
{
    m_model->setOption(Option::Refraction, !M_Refract->isChecked());
}

void TRYX::M_NightModeClick()
{
    // Every window of the program red on black, or as the desktop gives it again.
    const bool on = !M_NightMode->isChecked();
    M_NightMode->setChecked(on);
    platform::setNightMode(on);
}

void TRYX::L_Lst0DblClick()
{
    if (M_Lst0Date->isChecked()) {
        m_model->fillLst0FromDate();
        return;
    }
    if (platform::messageBox(this, QStringLiteral("LST(0)を更新しますか？"), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        AdvanceLst0();
}

void TRYX::L_NowDateDblClick()
{
    m_model->reshowDate();
}

void TRYX::L_NowTimeDblClick()
{
    if (!platform::openDateTimeSettings())
        platform::messageBox(this, platform::noDateTimeSettings, QMessageBox::Warning, QMessageBox::Ok);
}

// ---------------------------------------------------------------------------
// Objects from the catalogue, the point, the memo and the secondary windows

void TRYX::LinkObject(const core::CatalogObject &object)
{
    m_model->linkObject(object);
    // The chosen object's hour angle at once, as after 計算.
    CalculateHourAngle();
}

void TRYX::M_FindClick()
{
    // A top-level dialog of its own, as the described dialogs are, for the time it runs.
    TFrmFind find(*m_model);
    m_find = &find;
    connect(&find, &TFrmFind::addToList, this,
            [this](const core::CatalogObject &o) { observingList().add(storage::catalogItem(o)); });
    if (find.exec() == QDialog::Accepted && find.selected())
        LinkObject(*find.selected());
}

void TRYX::M_PolarClick()
{
    OpenPolarWindow();
}

void TRYX::M_ChartClick()
{
    OpenChartWindow();
}

void TRYX::M_ListClick()
{
    OpenListWindow();
}

void TRYX::M_HorizonClick()
{
    OpenHorizonWindow();
}

void TRYX::SetObservationPoint(double longitude, double latitude)
{
    const int beeps = m_model->setPoint(longitude, latitude);
    for (int i = 0; i < beeps; ++i)
        platform::beep();
}

void TRYX::GetObservationPoint(double *longitude, double *latitude) const
{
    if (longitude)
        *longitude = Longitude;
    if (latitude)
        *latitude = Latitude;
}

QString TRYX::statusText() const
{
    return SBarText->text();
}

void TRYX::M_PointClick()
{
    FrmPoint = new TFrmPoint();
    FrmPoint->exec();
    delete FrmPoint;
    FrmPoint = nullptr;
}

void TRYX::M_MemoClick()
{
    FrmMemo = new TFrmMemo();
    FrmMemo->exec();
    delete FrmMemo;
    FrmMemo = nullptr;
}

void TRYX::B_ClearClick()
{
    FrmClear = new TFrmClear();
    FrmClear->exec();
    delete FrmClear;
    FrmClear = nullptr;
}

void TRYX::M_VersionClick()
{
    FrmVersion = new TFrmVersion();
    FrmVersion->exec();
    delete FrmVersion;
    FrmVersion = nullptr;
}

void TRYX::M_ExpClick()
{
    OpenFeature(FeatureAltAz);
}

namespace {
// A modeless window, raised when it is open already.
void bringForward(QWidget *w)
{
    w->showNormal();
    w->raise();
    w->activateWindow();
}
} // namespace

void TRYX::OpenFeature(int code)
{
    if (code == FeatureReadMe) {
        OpenDocument(QStringLiteral("ryx.txt"));
    } else if (code == FeatureAltAz) {
        if (!M_Exp->isChecked() || !FrmExp) {
            FrmExp = new TFrmExp();
            FrmExp->show();
            M_Exp->setChecked(true);
        } else {
            bringForward(FrmExp);
        }
    }
}

void TRYX::FeatureClosed(int code)
{
    if (code != FeatureAltAz)
        return;
    if (FrmExp) {
        FrmExp->deleteLater();
        FrmExp = nullptr;
    }
    M_Exp->setChecked(false);
}

void TRYX::OpenDocument(const QString &fileName)
{
    switch (platform::openFile(ProgramDir + fileName)) {
    case platform::OpenResult::FileNotFound:
        platform::messageBox(this, platform::fileNotFound, QMessageBox::Critical, QMessageBox::Ok);
        break;
    case platform::OpenResult::Failed:
        platform::messageBox(this, platform::noFileViewer, QMessageBox::Warning, QMessageBox::Ok);
        break;
    case platform::OpenResult::Done:
        break;
    }
}

TFrmFind *TRYX::findWindow() const
{
    return m_find;
}

TFrmPolar *TRYX::polarWindow() const
{
    return m_polar;
}

TFrmScope *TRYX::scopeWindow() const
{
    return m_scope;
}

TFrmChart *TRYX::chartWindow() const
{
    return m_chart;
}

TFrmList *TRYX::listWindow() const
{
    return m_listWindow;
}

TFrmHorizon *TRYX::horizonWindow() const
{
    return m_horizonWindow;
}

void TRYX::OpenPolarWindow()
{
    if (m_polar) {
        bringForward(m_polar);
        return;
    }
    m_polar = new TFrmPolar(*m_model, core::PolarView(m_settings.polarView), this);
    connect(m_polar, &TFrmPolar::viewChosen, this, [this](core::PolarView v) { m_settings.polarView = int(v); });
    m_polar->show();
}

void TRYX::OpenChartWindow()
{
    // Owned by the main window, so it closes and goes with it; it deletes itself when
    // closed on its own.
    if (!m_chart)
        m_chart = new TFrmChart(*m_model, this);
    bringForward(m_chart);
}

model::ObservingList &TRYX::observingList()
{
    if (!m_list) {
        m_list = new model::ObservingList(this);
        // Once the window that caused it is in front (the list window opening its file,
        // the find dialog adding), over it.
        connect(m_list, &model::ObservingList::problem, this, [this](const QString &message) {
            QTimer::singleShot(0, this, [this, message] {
                QWidget *front = QApplication::activeModalWidget();
                if (!front && m_listWindow && m_listWindow->isVisible())
                    front = m_listWindow;
                platform::messageBox(front ? front : this, message, QMessageBox::Warning, QMessageBox::Ok);
            });
        });
        m_list->open(storage::listFilePath(ProgramDir), true);
    }
    return *m_list;
}

void TRYX::OpenListWindow()
{
    if (!m_listWindow)
        m_listWindow = new TFrmList(*m_model, observingList(), this);
    bringForward(m_listWindow);
}

void TRYX::OpenHorizonWindow()
{
    if (!m_horizonWindow)
        m_horizonWindow = new TFrmHorizon(*m_model, this);
    bringForward(m_horizonWindow);
}

// ---------------------------------------------------------------------------
// The telescope

telescope::Mount &TRYX::mount()
{
    if (!m_mount) {
        m_mount = new telescope::Mount(this);
        // The mount learns the observation point; it sends it with the time once it is
        // ready, unless the settings say not to, or the mount keeps another site: then
        // the user is asked first, and again when the point changes while connected.
        // Asked after the report at hand is taken: a question's own event loop must not
        // take the mount's next one in the middle of it.
        connect(m_model, &model::ObservationModel::pointChanged, m_mount, [this] {
            m_mount->setObservationPoint(Longitude, Latitude, m_model->now().utcOffsetEast / 3600.0);
            const std::optional<telescope::MountSite> site = m_mount->site();
            if (m_mount->isConnected() && m_settings.scopeSendSite && site)
                askToSendSite(*site);
        });
        m_mount->setObservationPoint(Longitude, Latitude, m_model->now().utcOffsetEast / 3600.0);
        connect(m_mount, &telescope::Mount::siteDiffers, this, &TRYX::askToSendSite, Qt::QueuedConnection);
        connect(m_mount, &telescope::Mount::stateChanged, this, &TRYX::showScopeState);
        connect(m_mount, &telescope::Mount::placeChanged, this, &TRYX::showScopeState);
        m_scopeAlarms = new ScopeAlarms(*m_model, *m_mount, [this] { OpenScopeWindow(); }, m_mount);
    }
    return *m_mount;
}

void TRYX::askToSendSite(const telescope::MountSite &site)
{
    // The question is for a site that still differs from the point.
    const core::Site kept = core::siteOfMount(site.longitude, site.latitude);
    if (!m_mount || !m_mount->isConnected() || !core::siteDiffers(kept.longitudeDeg, kept.latitudeDeg, Longitude, Latitude))
        return;
    const auto place = [](double longitude, double latitude) {
        return QStringLiteral("経度 %1°、緯度 %2°").arg(longitude, 0, 'f', 4).arg(latitude, 0, 'f', 4);
    };
    QWidget *over = m_scope ? static_cast<QWidget *>(m_scope) : this;
    if (platform::messageBox(over,
                             QStringLiteral("望遠鏡の地点と観測地点が違います。望遠鏡に観測地点を送りますか？\n\n"
                                            "望遠鏡の地点: %1\n観測地点: %2")
                                 .arg(place(kept.longitudeDeg, kept.latitudeDeg), place(Longitude, Latitude)),
                             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        m_mount->sendSiteNow();
}

void TRYX::showScopeState()
{
    // Abort is there whenever a mount is connected, whatever it is doing; parking and
    // unparking each only where the mount says it makes sense.
    const bool connected = m_mount && m_mount->isConnected();
    for (QAction *a : {M_Goto, M_Sync, M_Abort})
        a->setEnabled(connected);
    M_Park->setEnabled(connected && !m_mount->parked());
    M_Unpark->setEnabled(connected && m_mount->parked());
}

void TRYX::M_ConnectClick()
{
    // Modal: the dialog is the caller's for the time it runs, as the find dialog is.
    TFrmConnect connectDialog(*m_model, mount(), m_settings, this);
    connectDialog.exec();
}

void TRYX::M_ScopeWindowClick()
{
    OpenScopeWindow();
}

void TRYX::OpenScopeWindow()
{
    if (!m_scope) {
        // The mount comes first: its alarms carry the watch the window shows.
        telescope::Mount &m = mount();
        m_scope = new TFrmScope(*m_model, m, m_scopeAlarms->watch(), this);
    }
    bringForward(m_scope);
}

// A goto, a sync, parking or unparking from the menu brings the telescope window forward: what
// the mount does, and what it refuses, is told there.
void TRYX::M_GotoClick()
{
    OpenScopeWindow();
    scopeGoto(this, *m_model, mount());
}

void TRYX::M_SyncClick()
{
    OpenScopeWindow();
    scopeSync(this, *m_model, mount());
}

void TRYX::M_AbortClick()
{
    mount().abort();
}

void TRYX::M_ParkClick()
{
    OpenScopeWindow();
    mount().park();
}

void TRYX::M_UnparkClick()
{
    OpenScopeWindow();
    mount().unpark();
}

void TRYX::M_ReadMeClick()
{
    OpenFeature(FeatureReadMe);
}

void TRYX::M_HistoryClick()
{
    OpenDocument(QStringLiteral("ryx_History.txt"));
}

