#include "app/ryxMain.h"

#include <cstdio>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "app/application.h"
#include "core/angletext.h"
#include "core/numtext.h"
#include "core/timevalue.h"
#include "dialogs/ryxExp.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/night.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "storage/settings.h"

TRYX *RYX = nullptr;

using Field = model::ObservationModel::Field;
using Option = model::ObservationModel::Option;
using platform::qstr;
using platform::str;

namespace {

const QString versionString = QStringLiteral(RYX_VERSION);
const QString hintCalc = QStringLiteral("時角を計算します");
const QString hintStop = QStringLiteral("リアルタイム計算を中止します");
const QString memoPrefix = QStringLiteral("メモ： ");
const QString autoCaption = QStringLiteral("<Auto>");
const QString autoHint = QStringLiteral("LST(0)を自動で更新します");
const QString dateCaption = QStringLiteral("<日付>");
const QString dateHint = QStringLiteral("LST(0)を日付から計算します");
const QString lst0FieldHint = QStringLiteral("日付から計算したLST(0)です");
const QString movingRowHint = QStringLiteral("日付から計算した位置です");
const QString decHint = QStringLiteral("時角には影響しません");
const QString lst0Hint = QStringLiteral("世界時０時のグリニジ視恒星時（ダブルクリックで更新）");

// A field shown anew only when its text changes, so typing in it goes on undisturbed.
void setField(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

void setTip(QWidget *w, const QString &tip)
{
    if (w->toolTip() != tip)
        w->setToolTip(tip);
}

} // namespace

TRYX::TRYX(const QStringList &args, QWidget *parent) : QMainWindow(parent), m_model(new model::ObservationModel(this))
{
    RYX = this;
    initProgramResources();
    setObjectName(QStringLiteral("RYX"));
    buildWindow();
    buildMenu();
    Timer = m_model->timer();
    connectModel();

    setWindowTitle(platform::appTitle + QStringLiteral(" v") + versionString);
    M_Exp->setChecked(false);
    RecentItems = {M_Recent0, M_Recent1, M_Recent2, M_Recent3, M_Recent4};

    FormCreate(args);
    m_model->start();

    // kill, a shutdown, Ctrl+C or a closed terminal end the program through its
    // normal close, which writes the settings.
    auto *signals_ = new platform::TerminationSignals(this);
    connect(signals_, &platform::TerminationSignals::received, this, &TRYX::endBySignal);
}

TRYX::~TRYX()
{
    if (FrmExp) {
        delete FrmExp;
        FrmExp = nullptr;
    }
    if (RYX == this)
        RYX = nullptr;
    // The night's look is this window's option: without the window, the day's again.
    platform::setNightMode(false);
}

// ---------------------------------------------------------------------------
// Layout

void TRYX::buildWindow()
{
    using platform::Face;
    using platform::uiFont;

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFont(uiFont(Face::Gothic, 24));
    setCentralWidget(client);

    auto label = [&](QWidget *parent, const char *name, int x, int y, int w, int h, const QString &text,
                     const QString &hint = {}) {
        auto *l = new platform::Label(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, h);
        l->setText(text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!hint.isEmpty())
            l->setToolTip(hint);
        return l;
    };

    B_TopLine = new QFrame(client);
    B_TopLine->setObjectName(QStringLiteral("B_TopLine"));
    B_TopLine->setFrameShape(QFrame::HLine);
    B_TopLine->setFrameShadow(QFrame::Sunken);
    B_TopLine->setGeometry(0, 0, 332, 2);

    // Row captions.
    L_NowDate = label(client, "L_NowDate", 37, 10, 72, 32, QStringLiteral("日　付"), QStringLiteral("ダブルクリックで読み直し"));
    L_NowTime = label(client, "L_NowTime", 25, 50, 96, 32, QStringLiteral("現在時刻"),
                      QStringLiteral("ダブルクリックでコントロールパネルの日付と時刻の調整を起動"));
    L_Lst0 = label(client, "L_Lst0", 37, 90, 72, 32, QStringLiteral("LST(0)"), lst0Hint);
    L_Lst = label(client, "L_Lst", 13, 130, 120, 32, QStringLiteral("地方恒星時"));
    L_RA = label(client, "L_RA", 37, 170, 72, 32, QStringLiteral("赤　経"));
    L_Dec = label(client, "L_Dec", 37, 210, 72, 32, QStringLiteral("赤　緯"), decHint);
    L_HA = label(client, "L_HA", 37, 250, 72, 32, QStringLiteral("時　角"));
    L_HA_2 = label(client, "L_HA_2", 30, 290, 86, 32, QStringLiteral("時角(下)"));
    L_HA_2->setFont(uiFont(Face::PGothic, 24));

    // Values.
    NowDate = label(client, "NowDate", 151, 10, 168, 32, QStringLiteral("yyyy/mm/dd(　)"));
    NowTime = label(client, "NowTime", 166, 50, 120, 32, QStringLiteral("hh：mm：ss"));
    LST = label(client, "LST", 166, 130, 132, 32, QStringLiteral("  h   m   s"));
    HA = label(client, "HA", 166, 250, 132, 32, QStringLiteral("  h   m   s"));
    HA_2 = label(client, "HA_2", 166, 290, 132, 32, QStringLiteral("  h   m   s"));

    // Entry rows.
    auto edit = [&](const char *name, int x, int y) {
        auto *e = new platform::Edit(client);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, 32, 32);
        e->setText(QStringLiteral("00"));
        e->setInputLimit(2);
        e->setTextMargins(0, 0, 0, 0);
        e->setKeyFilter(&TRYX::Edit_KeyPress);
        platform::condenseToFit(e, e->inputLimit());
        return e;
    };
    auto separator = [&](const char *name, int x, int y, const QString &text) {
        auto *l = label(client, name, x, y, 12, 24, text);
        l->adjustSize();
        return l;
    };
    Lst0_Hour = edit("Lst0_Hour", 160, 90);
    Lst0_h = separator("Lst0_h", 195, 100, QStringLiteral("h"));
    Lst0_Min1 = edit("Lst0_Min1", 210, 90);
    Lst0_point = separator("Lst0_point", 245, 100, QStringLiteral("."));
    Lst0_Min2 = edit("Lst0_Min2", 260, 90);
    Lst0_m = separator("Lst0_m", 295, 100, QStringLiteral("m"));
    RA_Hour = edit("RA_Hour", 160, 170);
    RA_h = separator("RA_h", 195, 180, QStringLiteral("h"));
    RA_Min1 = edit("RA_Min1", 210, 170);
    RA_point = separator("RA_point", 245, 180, QStringLiteral("."));
    RA_Min2 = edit("RA_Min2", 260, 170);
    RA_m = separator("RA_m", 295, 180, QStringLiteral("m"));

    auto radio = [&](const char *name, int x, int y, const QString &text) {
        auto *r = new QRadioButton(text, client);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(x, y, 32, 16);
        r->setFont(uiFont(Face::PGothic, 13));
        platform::condenseToFit(r);
        return r;
    };
    Dec_Plus = radio("Dec_Plus", 160, 209, QStringLiteral("＋"));
    Dec_Minus = radio("Dec_Minus", 160, 229, QStringLiteral("－"));
    Dec_Deg = edit("Dec_Deg", 195, 210);
    L_Dec_deg = separator("L_Dec_deg", 230, 210, QStringLiteral("ﾟ"));
    Dec_Min = edit("Dec_Min", 245, 210);
    L_Dec_min = separator("L_Dec_min", 280, 210, QStringLiteral("'"));

    L_Auto = label(client, "L_Auto", 111, 100, 46, 15, autoCaption, autoHint);
    L_Auto->setFont(uiFont(Face::PGothic, 15, false, true));
    // Black, as it has always been; black would vanish on a dark face, which gets
    // the palette's own text colour instead.
    L_Auto->setInk([](const QPalette &face) {
        return platform::isDarkFace(face.color(QPalette::Window)) ? face.color(QPalette::WindowText)
                                                                  : QColor(Qt::black);
    });
    L_Auto->setVisible(false);
    // Condensed for the wider of its two captions, so either fits.
    L_Auto->setText(dateCaption);
    platform::condenseToFit(L_Auto);
    L_Auto->setText(autoCaption);
    platform::condenseToFit(L_Auto);
    // The substitute face is a pixel taller than the 15-pixel label; set on the
    // label's bottom edge, its underline stays inside the label instead of being cut.
    L_Auto->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    platform::condenseToFit(L_HA_2);

    // Buttons and the observation point panel.
    B_Calc = new QPushButton(QStringLiteral("計算"), client);
    B_Calc->setObjectName(QStringLiteral("B_Calc"));
    B_Calc->setGeometry(100, 330, 140, 50);
    B_Calc->setFont(uiFont(Face::Gothic, 27));
    B_Calc->setToolTip(hintCalc);
    B_Calc->setDefault(true);
    connect(B_Calc, &QPushButton::clicked, this, &TRYX::B_CalcClick);

    B_Clear = new QPushButton(QStringLiteral("クリア"), client);
    B_Clear->setObjectName(QStringLiteral("B_Clear"));
    B_Clear->setGeometry(255, 335, 60, 40);
    B_Clear->setFont(uiFont(Face::PGothic, 19));
    B_Clear->setToolTip(QStringLiteral("入力欄をクリアします"));
    connect(B_Clear, &QPushButton::clicked, this, &TRYX::B_ClearClick);

    P_Point = new QFrame(client);
    P_Point->setObjectName(QStringLiteral("P_Point"));
    P_Point->setGeometry(8, 327, 82, 55);
    P_Point->setFrameShape(QFrame::Box);
    P_Point->setFrameShadow(QFrame::Sunken);
    auto pointLabel = [&](const char *name, int y, const QString &text, const QString &hint) {
        auto *l = label(P_Point, name, 3, y, 73, 21, text, hint);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(uiFont(Face::PGothic, 21, true));
        connect(l, &platform::Label::doubleClicked, this, &TRYX::M_PointClick);
        return l;
    };
    L_longitude = pointLabel("L_longitude", 3, QStringLiteral("135.15"), QStringLiteral("観測地点の経度（ダブルクリックで設定画面を表示）"));
    L_latitude = pointLabel("L_latitude", 27, QStringLiteral("34.26"), QStringLiteral("観測地点の緯度（ダブルクリックで設定画面を表示）"));

    connect(L_NowDate, &platform::Label::doubleClicked, this, &TRYX::L_NowDateDblClick);
    connect(L_NowTime, &platform::Label::doubleClicked, this, &TRYX::L_NowTimeDblClick);
    connect(L_Lst0, &platform::Label::doubleClicked, this, &TRYX::L_Lst0DblClick);
    // The status bar holds one text across its whole width: the memo.
    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    SBar->setFixedHeight(20);
    SBar->setToolTip(QStringLiteral("天体メモ（ダブルクリックで設定画面を表示）"));
    SBarText = new platform::Label(SBar);
    SBarText->setObjectName(QStringLiteral("SBarText"));
    SBarText->setFont(uiFont(Face::UIGothic, 15));
    SBarText->setText(QStringLiteral("メモ："));
    // A long memo is cut at the window's edge; it never widens the status bar.
    SBarText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SBar->addWidget(SBarText, 1);
    setStatusBar(SBar);
    SBar->installEventFilter(this);
    connect(SBarText, &platform::Label::doubleClicked, this, &TRYX::M_MemoClick);

    QWidget::setTabOrder(Lst0_Hour, Lst0_Min1);
    QWidget::setTabOrder(Lst0_Min1, Lst0_Min2);
    QWidget::setTabOrder(Lst0_Min2, RA_Hour);
    QWidget::setTabOrder(RA_Hour, RA_Min1);
    QWidget::setTabOrder(RA_Min1, RA_Min2);
    QWidget::setTabOrder(RA_Min2, Dec_Plus);
    QWidget::setTabOrder(Dec_Plus, Dec_Minus);
    QWidget::setTabOrder(Dec_Minus, Dec_Deg);
    QWidget::setTabOrder(Dec_Deg, Dec_Min);
    QWidget::setTabOrder(Dec_Min, B_Calc);
    QWidget::setTabOrder(B_Calc, B_Clear);

}

void TRYX::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    platform::compactMenuBar(bar);

    auto menu = [&](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // A checkable item keeps the check mark its handler gives it: the toggle that
    // Qt makes on a trigger is undone before the handler runs.
    auto item = [&](QMenu *m, const char *name, const QString &caption, void (TRYX::*handler)(),
                    const QKeySequence &shortcut = {}, bool checkable = false) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, a, checkable, handler] {
            if (checkable)
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
        return a;
    };
    auto separator = [&](QMenu *m, const char *name) {
        QAction *a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    M_File = menu("M_File", QStringLiteral("ファイル(&F)"));
    M_Open = item(M_File, "M_Open", QStringLiteral("開く (&O)..."), &TRYX::M_OpenClick);
    M_Save = item(M_File, "M_Save", QStringLiteral("保存 (&S)..."), &TRYX::M_SaveClick);
    M_DD = item(M_File, "M_DD", QStringLiteral("Ｄ＆Ｄ (&D)"), &TRYX::M_DDClick, {}, true);
    M_Line2 = separator(M_File, "M_Line2");
    QAction **recent[] = {&M_Recent4, &M_Recent3, &M_Recent2, &M_Recent1, &M_Recent0};
    for (int i = 4; i >= 0; --i) {
        QAction *a = M_File->addAction(QStringLiteral("最近_%1").arg(i));
        a->setObjectName(QStringLiteral("M_Recent%1").arg(i));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { OpenRecentFile(Recent.path(i), i); });
        *recent[4 - i] = a;
    }
    M_Line4 = separator(M_File, "M_Line4");
    M_Line4->setVisible(false);
    M_Exit = item(M_File, "M_Exit", QStringLiteral("終了 (&X)"), &TRYX::M_ExitClick);

    M_Option = menu("M_Option", QStringLiteral("オプション(&O)"));
    M_Point = item(M_Option, "M_Point", QStringLiteral("観測地点 (&P)..."), &TRYX::M_PointClick, QKeySequence(QStringLiteral("Ctrl+P")));
    M_Exp = item(M_Option, "M_Exp", QStringLiteral("高度・方位角 (&E)..."), &TRYX::M_ExpClick, QKeySequence(QStringLiteral("Ctrl+E")), true);
    M_Memo = item(M_Option, "M_Memo", QStringLiteral("天体メモ (&M)..."), &TRYX::M_MemoClick, QKeySequence(QStringLiteral("Ctrl+M")));
    M_Line1 = separator(M_Option, "M_Line1");
    M_Sec = item(M_Option, "M_Sec", QStringLiteral("赤経を秒単位 (&S)"), &TRYX::M_SecClick, QKeySequence(QStringLiteral("Ctrl+S")), true);
    M_Lst0 = item(M_Option, "M_Lst0", QStringLiteral("LST(0)自動更新 (&L)"), &TRYX::M_Lst0Click, QKeySequence(QStringLiteral("Ctrl+L")), true);
    M_Lst0Date = item(M_Option, "M_Lst0Date", QStringLiteral("LST(0)を日付から計算 (&G)"), &TRYX::M_Lst0DateClick,
                      QKeySequence(QStringLiteral("Ctrl+G")), true);
    M_J2000 = item(M_Option, "M_J2000", QStringLiteral("赤経・赤緯はJ2000 (&J)"), &TRYX::M_J2000Click,
                   QKeySequence(QStringLiteral("Ctrl+J")), true);
    M_Refract = item(M_Option, "M_Refract", QStringLiteral("大気差を補正 (&A)"), &TRYX::M_RefractClick, {}, true);
    M_Real = item(M_Option, "M_Real", QStringLiteral("リアルタイム計算 (&R)"), &TRYX::M_RealClick, QKeySequence(QStringLiteral("Ctrl+R")), true);
    M_NightMode = item(M_Option, "M_NightMode", QStringLiteral("夜間モード (&N)"), &TRYX::M_NightModeClick,
                       QKeySequence(QStringLiteral("Ctrl+N")), true);

    M_Sky = menu("M_Sky", QStringLiteral("天体(&T)"));
    M_Find = item(M_Sky, "M_Find", QStringLiteral("天体を探す (&F)..."), &TRYX::M_FindClick, QKeySequence(QStringLiteral("Ctrl+F")));
    M_Polar = item(M_Sky, "M_Polar", QStringLiteral("極軸合わせ (&K)..."), &TRYX::M_PolarClick, QKeySequence(QStringLiteral("Ctrl+K")));
    M_Chart = item(M_Sky, "M_Chart", QStringLiteral("今夜の高度 (&N)..."), &TRYX::M_ChartClick, QKeySequence(QStringLiteral("Ctrl+T")));
    M_List = item(M_Sky, "M_List", QStringLiteral("観測リスト (&L)..."), &TRYX::M_ListClick, QKeySequence(QStringLiteral("Ctrl+B")));
    M_Horizon = item(M_Sky, "M_Horizon", QStringLiteral("地平線 (&H)..."), &TRYX::M_HorizonClick,
                     QKeySequence(QStringLiteral("Ctrl+H")));

    M_Scope = menu("M_Scope", QStringLiteral("望遠鏡(&S)"));
    M_Connect = item(M_Scope, "M_Connect", QStringLiteral("接続 (&C)..."), &TRYX::M_ConnectClick);
    M_ScopeWindow = item(M_Scope, "M_ScopeWindow", QStringLiteral("望遠鏡の位置 (&W)..."), &TRYX::M_ScopeWindowClick,
                         QKeySequence(QStringLiteral("Ctrl+I")));
    M_Goto = item(M_Scope, "M_Goto", QStringLiteral("導入 (&G)"), &TRYX::M_GotoClick);
    M_Sync = item(M_Scope, "M_Sync", QStringLiteral("同期 (&Y)"), &TRYX::M_SyncClick);
    M_Abort = item(M_Scope, "M_Abort", QStringLiteral("停止 (&A)"), &TRYX::M_AbortClick);
    M_Park = item(M_Scope, "M_Park", QStringLiteral("パーク (&P)"), &TRYX::M_ParkClick);
    M_Unpark = item(M_Scope, "M_Unpark", QStringLiteral("パーク解除 (&U)"), &TRYX::M_UnparkClick);
    showScopeState();

    M_Help = menu("M_Help", QStringLiteral("ヘルプ(&H)"));
    M_ReadMe = item(M_Help, "M_ReadMe", QStringLiteral("ReadMe (&R)..."), &TRYX::M_ReadMeClick);
    M_History = item(M_Help, "M_History", QStringLiteral("更新履歴 (&H)..."), &TRYX::M_HistoryClick);
    M_Line3 = separator(M_Help, "M_Line3");
    M_Version = item(M_Help, "M_Version", QStringLiteral("バージョン情報 (&A)..."), &TRYX::M_VersionClick);

    // The window keeps its designed size: 332 pixels wide, 404 under the menu bar.
    setFixedSize(332, bar->sizeHint().height() + 404);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// ---------------------------------------------------------------------------
// The window as a view of the model

namespace {
// The entry fields and the model's fields they show.
struct FieldEdit {
    platform::Edit *TRYX::*edit;
    Field field;
};
constexpr FieldEdit fieldEdits[] = {
    {&TRYX::Lst0_Hour, Field::Lst0Hour},  {&TRYX::Lst0_Min1, Field::Lst0Minute}, {&TRYX::Lst0_Min2, Field::Lst0Hundredths},
    {&TRYX::RA_Hour, Field::RaHour},      {&TRYX::RA_Min1, Field::RaMinute},   {&TRYX::RA_Min2, Field::RaThird},
    {&TRYX::Dec_Deg, Field::DecDegrees},  {&TRYX::Dec_Min, Field::DecMinutes}};
} // namespace

void TRYX::connectModel()
{
    // Every text a field shows is the model's, typed or set by a dialog; typing itself
    // says more (a row typed anew, a place no longer the linked object's).
    for (const FieldEdit &fe : fieldEdits) {
        platform::Edit *e = this->*fe.edit;
        const Field f = fe.field;
        connect(e, &QLineEdit::textChanged, m_model, [this, f](const QString &t) { m_model->setField(f, t); });
        connect(e, &QLineEdit::textEdited, m_model, [this, f] { m_model->fieldTyped(f); });
    }
    connect(Dec_Minus, &QRadioButton::toggled, m_model, &model::ObservationModel::setDecMinus);
    for (QRadioButton *r : {Dec_Plus, Dec_Minus}) {
        r->installEventFilter(this);
        connect(r, &QRadioButton::clicked, m_model, &model::ObservationModel::signChosen);
    }

    connect(m_model, &model::ObservationModel::rowsChanged, this, &TRYX::showRows);
    connect(m_model, &model::ObservationModel::optionsChanged, this, &TRYX::showOptions);
    connect(m_model, &model::ObservationModel::pointChanged, this, &TRYX::showPoint);
    connect(m_model, &model::ObservationModel::memoChanged, this, &TRYX::showMemo);
    connect(m_model, &model::ObservationModel::linkChanged, this, &TRYX::showLinkState);
    connect(m_model, &model::ObservationModel::observed, this, &TRYX::showObservation);
    connect(m_model, &model::ObservationModel::ticked, this, [this](const platform::LocalReading &now) {
        NowTime->setText(qstr(core::formatClock(platform::wallTimeValue(now))));
    });
    connect(m_model, &model::ObservationModel::dateChanged, this, [this](const platform::LocalReading &now, bool newDate) {
        NowDate->setText(platform::dateText(now));
        if (newDate)
            platform::beep();
    });
}

void TRYX::showRows()
{
    for (const FieldEdit &fe : fieldEdits)
        setField(this->*fe.edit, m_model->field(fe.field));
    QRadioButton *sign = m_model->decMinus() ? Dec_Minus : Dec_Plus;
    if (!sign->isChecked())
        sign->setChecked(true);
}

void TRYX::showOptions()
{
    // The check marks show the model's options.
    const bool seconds = m_model->option(Option::RaInSeconds);
    M_Sec->setChecked(seconds);
    RA_point->setText(seconds ? QStringLiteral("m") : QStringLiteral("."));
    RA_m->setText(seconds ? QStringLiteral("s") : QStringLiteral("m"));

    const bool fromDate = m_model->option(Option::FromDate);
    M_Lst0->setChecked(m_model->option(Option::AutoStep));
    M_Lst0Date->setChecked(fromDate);
    // The automatic step keeps its check mark for when the date is no longer used.
    M_Lst0->setEnabled(!fromDate);
    for (platform::Edit *e : {Lst0_Hour, Lst0_Min1, Lst0_Min2}) {
        e->setReadOnly(fromDate);
        setTip(e, fromDate ? lst0FieldHint : QString());
    }
    L_Auto->setText(fromDate ? dateCaption : autoCaption);
    L_Auto->setToolTip(fromDate ? dateHint : autoHint);
    L_Auto->setVisible(fromDate || M_Lst0->isChecked());

    M_J2000->setChecked(m_model->option(Option::J2000));
    M_Refract->setChecked(m_model->option(Option::Refraction));
    const bool real = m_model->option(Option::RealTime);
    M_Real->setChecked(real);
    B_Calc->setText(real ? QStringLiteral("STOP") : QStringLiteral("計算"));
    B_Calc->setToolTip(real ? hintStop : hintCalc);
    showPlaceTips();
}

void TRYX::showPoint()
{
    Longitude = m_model->longitude();
    Latitude = m_model->latitude();
    L_longitude->setText(qstr(core::generalNumberText(Longitude)));
    L_latitude->setText(qstr(core::generalNumberText(Latitude)));
}

void TRYX::showMemo()
{
    MemoText = m_model->memo();
    SBarText->setText(memoPrefix + MemoText);
}

void TRYX::showLinkState()
{
    // A moving object's rows show its place of the date: they cannot be typed into,
    // and the J2000 option has no say over them (it keeps its own check mark).
    const bool moving = linksMovingObject();
    for (platform::Edit *e : {RA_Hour, RA_Min1, RA_Min2, Dec_Deg, Dec_Min}) {
        e->setReadOnly(moving);
        setTip(e, moving ? movingRowHint : QString());
    }
    // The sign shows the place too: it stays readable, and takes no clicks or keys
    // (see eventFilter).
    for (QRadioButton *r : {Dec_Plus, Dec_Minus})
        r->setFocusPolicy(moving ? Qt::NoFocus : Qt::StrongFocus);
    M_J2000->setEnabled(!moving);
    showPlaceTips();
}

void TRYX::showObservation(const core::ObservationResult &r)
{
    LstValue = r.hourAngle.lstValue;
    HourAngleValue = r.hourAngle.hourAngleValue;
    LST->setText(qstr(r.hourAngle.lstText));
    HA->setText(qstr(r.hourAngle.haText));
    HA_2->setText(qstr(r.hourAngle.ha2Text));
    showPlaceTips();
    showLst0Check();
    updateAltAzWindow();
}

void TRYX::showPlaceTips()
{
    // Set at every calculation, each tick in real time: a tooltip is touched only when
    // its text changes.
    if (!m_model->option(Option::J2000) && !linksMovingObject()) {
        setTip(L_RA, QString());
        setTip(L_Dec, decHint);
        return;
    }
    // The place the latest calculation took; before any, where it will appear.
    const bool shown = m_model->placeOfDateShown();
    const QString ra = shown ? qstr(lastObservation().raPlaceText) : QStringLiteral("--h --m --.-s");
    const QString dec = shown ? qstr(lastObservation().decPlaceText) : QStringLiteral("---°--′--″");
    setTip(L_RA, QStringLiteral("視位置 ") + ra + QLatin1Char(' ') + dec);
    setTip(L_Dec, QStringLiteral("視位置の赤緯 ") + dec + QStringLiteral("（J2000 の赤緯は歳差を通じて時角にも影響します）"));
}

void TRYX::showLst0Check()
{
    // A typed row against the true value of its day, which the almanac gives: the
    // window keeps its look, the caption's tooltip tells.
    QString tip = lst0Hint;
    if (const std::optional<core::Lst0Check> c = core::checkLst0(m_model->lastInput())) {
        const QString sign = c->errorSeconds < 0 ? QStringLiteral("−") : QStringLiteral("+");
        tip += QStringLiteral("\nこの日の値 %1（入力値との差 %2%3）")
                   .arg(qstr(core::lst0Text(c->dayValue)), sign, qstr(core::lst0DifferenceText(c->errorSeconds)));
    }
    setTip(L_Lst0, tip);
}

void TRYX::updateAltAzWindow()
{
    if (!M_Exp->isChecked() || !FrmExp)
        return;
    // The declination row is the altitude and azimuth window's: its bad fields are
    // cleared when that window shows the calculation.
    m_model->showDeclinationRead();
    FrmExp->UpdateAltAz();
}

// ---------------------------------------------------------------------------
// Creation and close

void TRYX::FormCreate(const QStringList &args)
{
    const platform::LocalReading now = m_model->now();
    NowDate->setText(platform::dateText(now));
    NowTime->setText(qstr(core::formatClock(platform::wallTimeValue(now))));

    LstValue = 0.0;
    HourAngleValue = 0.0;
    ProgramDir = platform::programDir();

    m_settings = storage::readSettings(settingsPath());
    const storage::SettingsRecord &s = m_settings;
    const core::Observation o = storage::observationOf(s);
    m_model->setField(Field::Lst0Hour, qstr(o.lst0.hour));
    m_model->setField(Field::Lst0Minute, qstr(o.lst0.minute));
    m_model->setField(Field::Lst0Hundredths, qstr(o.lst0.third));
    showRows();

    // An object file named first on the command line takes the place of the
    // stored object; further arguments are ignored.
    bool opened = false;
    if (!args.isEmpty() && platform::isExistingFile(args.first()))
        opened = OpenObjectFile(QFileInfo(args.first()).absoluteFilePath());
    if (!opened)
        m_model->setObject(o.object);

    m_model->setOption(Option::AutoStep, o.options.lst0AutoStep);
    m_model->setOption(Option::FromDate, o.options.lst0FromDate);
    m_model->setOption(Option::J2000, o.options.j2000);
    m_model->setOption(Option::Refraction, o.options.refraction);
    m_model->setOption(Option::RealTime, o.realTime);
    showOptions();
    SetObservationPoint(o.site.longitudeDeg, o.site.latitudeDeg);
    m_model->setHaLimit(o.haLimitMinutes);
    m_model->setAtLimit(o.atLimit);
    // The observer's horizon of the last session. A file gone since (or no longer
    // readable) is said once, when the window is up, and the program goes on with the
    // level horizon; the settings then keep none.
    if (!s.horizonFile.isEmpty()) {
        const QString problem = m_model->openHorizon(s.horizonFile);
        if (!problem.isEmpty())
            QTimer::singleShot(0, this, [this, problem] {
                platform::messageBox(this, problem + QStringLiteral("\n地平線なしで計算します。"), QMessageBox::Warning,
                                     QMessageBox::Ok);
            });
    }
    // Told once here, and in the connection dialog until set there.
    for (const storage::SettingsRecord::BadEntry &b : s.scopeBad)
        std::fprintf(stderr, "ryx: %s\n", qPrintable(storage::badEntryText(s, b)));

    // An installed program's folder cannot be written: its users keep their object
    // files at home, where the first save then succeeds.
    DataDir = s.dataPath;
    if (DataDir.isEmpty() || !platform::folderExists(DataDir))
        DataDir = platform::keepsFilesInProgramDir(ProgramDir) ? ProgramDir : platform::homeDir();

    M_NightMode->setChecked(s.nightMode);
    platform::setNightMode(s.nightMode);

    M_DD->setChecked(s.dragDrop);
    AcceptDroppedFiles(M_DD->isChecked());

    for (const QString &path : s.recent)
        if (platform::isExistingFile(path))
            AddRecentFile(path);
}

bool TRYX::FormClose()
{
    if (M_Exp->isChecked()) {
        delete FrmExp;
        FrmExp = nullptr;
        M_Exp->setChecked(false);
    }

    // The one record of the settings: as read, with what the connection dialog and
    // the polar window chose, the observation and the window's own state written in.
    storage::SettingsRecord &s = m_settings;
    storage::apply(s, m_model->state());
    s.dataPath = DataDir;
    s.dragDrop = M_DD->isChecked();
    s.recent = Recent.entries();
    s.nightMode = M_NightMode->isChecked();
    try {
        storage::writeSettings(settingsPath(), s);
    } catch (const platform::IniWriteError &e) {
        m_closeError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void TRYX::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        event->accept();
        return;
    }
    // Ended by a signal, nobody is there to answer: the program ends all the same.
    if (m_endingBySignal) {
        std::fprintf(stderr, "ryx: %s\n", qPrintable(m_closeError));
        event->accept();
        return;
    }
    // A settings file that cannot be written keeps the window open, so nothing typed
    // is lost without the user seeing why; but the user may still choose to end
    // without saving, or the program could never be ended at all.
    platform::messageBox(this, m_closeError, QMessageBox::Critical, QMessageBox::Ok);
    if (platform::messageBox(this, QStringLiteral("設定を保存せずに終了しますか？"), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}

void TRYX::endBySignal()
{
    // The normal close, so that what the user changed is kept.
    m_endingBySignal = true;
    close();
    QCoreApplication::quit();
}

void TRYX::M_ExitClick()
{
    close();
}

QString TRYX::settingsPath() const
{
    return storage::settingsFilePath(ProgramDir);
}

void TRYX::setCaption(const QString &fileName)
{
    // "[*]" in a window title is Qt's place for the modified mark; doubled, it
    // shows as written, so a file name keeps every character in the caption.
    QString name = fileName;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(platform::appTitle + QStringLiteral(" v") + versionString + QStringLiteral("  [ ") + name
                   + QStringLiteral(" ]"));
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

void TRYX::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button, and the calculation button everywhere else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            B_Calc->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TRYX::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Dec_Plus || watched == Dec_Minus) && linksMovingObject()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    if (watched == SBar && event->type() == QEvent::MouseButtonDblClick) {
        M_MemoClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
