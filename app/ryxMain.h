#pragma once
// The main window: the three entry rows, the clock, the results and the menu. It is a
// view of the observation model: typing, the menus and the dialogs write to the
// model, and the window shows what the model holds and computes.
#include <array>
#include <cstdint>

#include <QMainWindow>
#include <QPointer>

#include "core/observation.h"
#include "model/observationmodel.h"
#include "storage/objectfile.h"
#include "storage/recentlist.h"
#include "storage/settings.h"

class QAction;
class QFileDialog;
class QFrame;
class QMenu;
class QRadioButton;
class QPushButton;
class QStatusBar;
class QTimer;
class TFrmChart;
class TFrmFind;
class TFrmHorizon;
class TFrmList;
class TFrmPolar;
class TFrmScope;
class ScopeAlarms;

namespace core {
struct CatalogObject;
}

namespace model {
class ObservingList;
}

namespace telescope {
class Mount;
struct MountSite;
}

namespace platform {
class Edit;
class Label;
struct LocalReading;
} // namespace platform

// Feature codes of OpenFeature / FeatureClosed.
enum : int { FeatureReadMe = 100, FeatureAltAz = 200 };

class TRYX : public QMainWindow {
    Q_OBJECT
public:
    // args: the command-line arguments after the program's name.
    explicit TRYX(const QStringList &args = {}, QWidget *parent = nullptr);
    ~TRYX() override;

    // ---- The main form's described contract: the shared state, and the operations
    // the described windows call through RYX. Some of them nothing in the program
    // calls any more, since the rows, the hour angle and the recent list are read
    // from the model and the list themselves (the entry rows' readers, the hour
    // angle and the recent list's count and paths): they stay, as the interface the
    // form is described with.
    double LstValue = 0.0;       // local sidereal time of the last calculation
    double HourAngleValue = 0.0; // hour angle of the last calculation plus one day
    double Longitude = 0.0;      // degrees, east positive
    double Latitude = 0.0;       // degrees, north positive
    QString ProgramDir;          // the program's folder, with a trailing "/"
    QString DataDir;             // where the open and save dialogs start
    QString MemoText;            // memo of the current object
    storage::RecentList Recent;  // recent files, slot 0 the oldest
    std::array<QAction *, 5> RecentItems{};
    int RecentCount() const;
    QString RecentPaths(int slot) const;

    // Entry rows.
    void ReadLst0Entry(int &hour, int &minute, int &second);
    void ReadRaEntry(int &hour, int &minute, int &second);
    void ReadDecEntry(int &degrees, int &minutes);
    double GetDeclination();

    // Calculation. Every calculation (計算, Enter, a real-time tick) is one call of
    // the calculation shared with the command line, made by the model; its result is
    // kept for the altitude and azimuth window.
    void CalculateHourAngle();
    double GetHourAngle() const { return HourAngleValue; }
    int GetTimeZoneOffset() const;
    void AdvanceLst0();

    // Observation point; either output may be null.
    void SetObservationPoint(double longitude, double latitude);
    void GetObservationPoint(double *longitude, double *latitude) const;

    // Secondary windows and documents.
    void OpenFeature(int code);
    void FeatureClosed(int code);
    void OpenDocument(const QString &fileName);

    // Memo.
    void SetMemo(const QString &text) { m_model->setMemo(text); }
    QString GetMemo() const { return MemoText; }

    // Object position files and the recent list.
    bool OpenObjectFile(const QString &path);
    void SaveObjectFile(const QString &path);
    void AddRecentFile(const QString &path);
    void OpenRecentFile(const QString &path, int slot);
    void AcceptDroppedFiles(bool on);

    // The key filter of the entry fields: the key, or a null character to discard it.
    static QChar Edit_KeyPress(QChar key);

    // ---- The program's own additions.
    // The observation this window shows: every other window takes it too.
    model::ObservationModel &model() { return *m_model; }
    const core::ObservationResult &lastObservation() const { return m_model->lastObservation(); }

    // The object linked from the catalogue, if any. A fixed one fills the rows with
    // its J2000 place and checks M_J2000; a moving one (a planet, the Moon) makes the
    // rows show its place of the date, refilled at every calculation.
    void LinkObject(const core::CatalogObject &object);
    // Typing in the RA or Dec row, opening a file, clearing or a drop ends the link.
    void EndLink() { m_model->endLink(); }
    bool isLinked() const { return m_model->isLinked(); }
    // A planet or the Moon is linked: the rows show its place of the date.
    bool linksMovingObject() const { return m_model->linksMovingObject(); }
    QString linkedName() const { return m_model->linkedName(); }

    // The polar view's choice (0 inverted, as in a polar scope; 1 upright), kept in
    // the settings with the rest of the window's state.
    int polarView() const { return m_settings.polarView; }

    // The polar-alignment and tonight's-altitude windows: modeless, one of each, raised
    // when open already.
    void OpenPolarWindow();
    void OpenChartWindow();
    // Tonight's observing list: modeless, one, raised when open already.
    void OpenListWindow();
    // The observer's own horizon: modeless, one, raised when open already.
    void OpenHorizonWindow();
    // The windows of the program's own that this window opened and owns, while they
    // are open; null otherwise. The find dialog is open while it runs.
    TFrmFind *findWindow() const;
    TFrmPolar *polarWindow() const;
    TFrmChart *chartWindow() const;
    TFrmList *listWindow() const;
    TFrmHorizon *horizonWindow() const;
    TFrmScope *scopeWindow() const;
    // The telescope window: modeless, one, raised when open already.
    void OpenScopeWindow();
    // The mount, made on first use: no INDI connection exists before one is asked for.
    telescope::Mount &mount();
    // The mount keeps another site than the observation point: the user decides
    // whether it is sent.
    void askToSendSite(const telescope::MountSite &site);
    // The list the list window and the find dialog add to, read from ryxlist.txt on
    // first use (never at start-up).
    model::ObservingList &observingList();

    // Text of the status bar, for the tests.
    QString statusText() const;

    // Controls.
    platform::Label *L_NowDate, *L_NowTime, *L_Lst0, *L_Lst, *L_RA, *L_Dec, *L_HA, *L_HA_2;
    platform::Label *NowDate, *NowTime, *LST, *HA, *HA_2;
    platform::Edit *Lst0_Hour, *Lst0_Min1, *Lst0_Min2, *RA_Hour, *RA_Min1, *RA_Min2, *Dec_Deg, *Dec_Min;
    platform::Label *Lst0_h, *Lst0_point, *Lst0_m, *RA_h, *RA_point, *RA_m, *L_Dec_deg, *L_Dec_min;
    QRadioButton *Dec_Plus, *Dec_Minus;
    platform::Label *L_Auto;
    QPushButton *B_Calc, *B_Clear;
    QFrame *P_Point, *B_TopLine;
    platform::Label *L_longitude, *L_latitude;
    QStatusBar *SBar;
    platform::Label *SBarText;
    QMenu *M_File, *M_Option, *M_Sky, *M_Help;
    QAction *M_Open, *M_Save, *M_DD, *M_Line2, *M_Recent4, *M_Recent3, *M_Recent2, *M_Recent1, *M_Recent0,
        *M_Line4, *M_Exit;
    QAction *M_Point, *M_Exp, *M_Memo, *M_Line1, *M_Sec, *M_Lst0, *M_Lst0Date, *M_J2000, *M_Refract, *M_Real;
    QAction *M_NightMode;
    QAction *M_Find, *M_Polar, *M_Chart, *M_List, *M_Horizon;
    QMenu *M_Scope;
    QAction *M_Connect, *M_ScopeWindow, *M_Goto, *M_Sync, *M_Abort, *M_Park, *M_Unpark;
    QAction *M_ReadMe, *M_History, *M_Line3, *M_Version;
    QTimer *Timer; // the model's one clock
    // The file dialogs are made on first use: building them costs start-up time.
    QFileDialog *OpenDialog = nullptr, *SaveDialog = nullptr;
    QFileDialog *openDialog();
    QFileDialog *saveDialog();

public slots:
    void TimerTimer();
    void B_CalcClick();
    void B_ClearClick();
    void M_ExitClick();
    void M_SecClick();
    void M_RealClick();
    void M_Lst0Click();
    void M_Lst0DateClick();
    void M_J2000Click();
    void M_RefractClick();
    void M_NightModeClick();
    void M_FindClick();
    void M_PolarClick();
    void M_ChartClick();
    void M_ListClick();
    void M_HorizonClick();
    void M_ConnectClick();
    void M_ScopeWindowClick();
    void M_GotoClick();
    void M_SyncClick();
    void M_AbortClick();
    void M_ParkClick();
    void M_UnparkClick();
    void M_PointClick();
    void M_ExpClick();
    void M_MemoClick();
    void M_OpenClick();
    void M_SaveClick();
    void M_DDClick();
    void M_ReadMeClick();
    void M_HistoryClick();
    void M_VersionClick();
    void L_Lst0DblClick();
    void L_NowDateDblClick();
    void L_NowTimeDblClick();
    // Ends the program in order when the system asks it to (SIGTERM, SIGINT, SIGHUP).
    void endBySignal();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenu();
    // Typing, the sign and the dialogs write to the model; the model's changes show.
    void connectModel();
    void FormCreate(const QStringList &args);
    // Returns false when a write to the settings file failed.
    bool FormClose();
    void setCaption(const QString &fileName);
    void captionRecentItems();
    void updateAltAzWindow();
    // What the model holds, shown.
    void showRows();
    void showOptions();
    void showPoint();
    void showMemo();
    void showLinkState();
    void showObservation(const core::ObservationResult &r);
    // The captions' tooltips: the apparent place of the latest calculation.
    void showPlaceTips();
    // The LST(0) caption's tooltip: a typed row against its day's true value.
    void showLst0Check();
    // The telescope menu's commands need a connected mount.
    void showScopeState();
    QString settingsPath() const;

    model::ObservationModel *m_model;
    model::ObservingList *m_list = nullptr;
    // The added windows, each owned here while it is open: the modeless ones are this
    // window's children and delete themselves when closed.
    QPointer<TFrmFind> m_find;
    QPointer<TFrmPolar> m_polar;
    QPointer<TFrmChart> m_chart;
    QPointer<TFrmList> m_listWindow;
    QPointer<TFrmHorizon> m_horizonWindow;
    QPointer<TFrmScope> m_scope;
    telescope::Mount *m_mount = nullptr;
    // Made with the mount, a child of it: what RYX tells of the mount with no window open.
    ScopeAlarms *m_scopeAlarms = nullptr;
    // The settings as read at the start; the connection dialog keeps the telescope's
    // entries in it, the polar window its view, and the close writes it back with the
    // observation and the window's state.
    storage::SettingsRecord m_settings;
    QString m_saveFileName;   // what the save dialog proposes
    QString m_closeError;     // why the last close could not write the settings
    bool m_endingBySignal = false;
};

// The one main window.
extern TRYX *RYX;
