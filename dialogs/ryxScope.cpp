#include "dialogs/ryxScope.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/angles.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/hourangle.h"
#include "core/meridianflip.h"
#include "core/pointing.h"
#include "core/timevalue.h"
#include "dialogs/dialogkit.h"
#include "model/observationmodel.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "telescope/limitwatch.h"
#include "telescope/mount.h"

using platform::Face;
using platform::qstr;
using platform::uiFont;

namespace {

const QString noValue = QStringLiteral("—");
// Of the mount's own messages, how many the state's tip shows.
constexpr qsizetype shownLogLines = 10;

QString raOf(double raHours)
{
    return qstr(core::raText(core::radiansFromHours(raHours)));
}

QString decOf(double decDeg)
{
    return qstr(core::decText(decDeg / core::degreesPerRadian));
}

QString clockOf(qint64 utcMs)
{
    const platform::LocalReading r = platform::readingAt(utcMs);
    return QString::asprintf("%02d:%02d:%02d", r.hour, r.minute, r.second);
}

platform::Label *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new platform::Label(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A text shown as a warning while it warns, in the face's text colour otherwise; its
// ink chosen again only when that changes.
void showAlarm(platform::Label *l, bool alarm)
{
    const QVariant was = l->property("alarm");
    if (was.isValid() && was.toBool() == alarm)
        return;
    l->setProperty("alarm", alarm);
    l->setWarning(alarm);
}

// Whether the main window has an object: linked, or rows not all emptied.
bool objectChosen(const model::ObservationModel &model)
{
    using F = model::ObservationModel::Field;
    if (model.isLinked())
        return true;
    for (const F f : {F::RaHour, F::RaMinute, F::RaThird, F::DecDegrees, F::DecMinutes})
        if (!model.field(f).trimmed().isEmpty())
            return true;
    return false;
}

// A linked object by its name and the name observers use ("M42 オリオン大星雲").
QString linkedTargetName(const model::ObservationModel &model)
{
    const QString name = model.linkedName();
    const core::CatalogObject *o = storage::builtInCatalog().byName(name.toStdString());
    const QString japanese = o ? qstr(o->nameJa) : QString();
    return japanese.isEmpty() || japanese == name ? name : name + QLatin1Char(' ') + japanese;
}

} // namespace

ScopeTarget scopeTarget(model::ObservationModel &model, const platform::LocalReading &now, core::SkyCache *sky)
{
    core::ObservationInput in = model.inputAt(now);
    if (sky)
        in.sky = sky;
    const core::ObservationResult r = core::observe(in);
    ScopeTarget t;
    static_cast<core::MountTarget &>(t) = core::mountTarget(in, r);
    t.chosen = objectChosen(model);
    t.name = model.isLinked() ? linkedTargetName(model)
             : t.chosen       ? qstr(r.raPlaceText) + QStringLiteral("  ") + qstr(r.decPlaceText)
                              : QString();
    return t;
}

namespace {

// An action due this close after the limit comes with it.
constexpr double actionWithLimitSeconds = 5.0;

// A typed LST(0) this far off its day asks before a goto: the goto is judged by the
// day's own sidereal time, but what the windows show is not.
constexpr double lst0AskSeconds = 60.0;

} // namespace

void scopeGoto(QWidget *parent, model::ObservationModel &model, telescope::Mount &mount)
{
    // Nothing below the horizon (now, or when the mount gets there) or near the Sun
    // leaves RYX, at the observation point or at the mount's own site.
    const core::ObservationInput in = model.inputNow();
    const core::GotoCheck check = core::checkGoto(in, model.haLimit(), telescope::siteOf(mount));
    if (check.refusal != core::GotoRefusal::None) {
        platform::messageBox(parent, qstr(check.message), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    QStringList cautions;
    if (const std::optional<core::Lst0Check> lst0 = core::checkLst0(in); lst0 && std::fabs(lst0->errorSeconds) > lst0AskSeconds)
        cautions << qstr(core::lst0Warning(*lst0)) + QStringLiteral("。導入の判断にはこの日の値を使います。");
    if (check.low)
        cautions << qstr(check.lowMessage);
    if (check.behindHorizon)
        cautions << qstr(check.horizonMessage);
    if (check.limitWarning)
        cautions << qstr(check.message);
    if (!cautions.isEmpty()
        && platform::messageBox(parent, cautions.join(QLatin1Char('\n')) + QStringLiteral("\n導入しますか？"),
                                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The place of the date at the instant of sending, judged once more then: a
    // question can take a while, and the model's instant moves on with its ticks.
    const core::ObservationInput at = model.inputNow();
    const core::GotoCheck last = core::checkGoto(at, model.haLimit(), telescope::siteOf(mount));
    if (last.refusal != core::GotoRefusal::None) {
        platform::messageBox(parent, qstr(last.message), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const core::MountTarget t = core::mountTarget(at, core::observe(at));
    if (!mount.gotoPlace(t.raHours, t.decDeg, t.moon))
        return; // the mount says why
}

void scopeSync(QWidget *parent, model::ObservationModel &model, telescope::Mount &mount)
{
    // Syncing on the wrong star ruins an alignment: the offset it erases is asked about,
    // and one larger than any alignment error is said in red.
    const platform::LocalReading now = model.now();
    const ScopeTarget t = scopeTarget(model, now, nullptr);
    const std::optional<core::PointingOffset> offset = mount.offsetTo(t.raHours, t.decDeg);
    if (!offset) {
        platform::messageBox(parent, QStringLiteral("望遠鏡の位置がまだわかりません。"), QMessageBox::Warning,
                             QMessageBox::Ok);
        return;
    }
    const core::GotoCheck check = core::checkSync(core::gotoFacts(model.inputAt(now), telescope::siteOf(mount)));
    if (check.refusal != core::GotoRefusal::None) {
        platform::messageBox(parent, qstr(check.message), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const QString alarm = core::syncTooFar(*offset) ? qstr(core::syncTooFarText(*offset)) : QString();
    if (platform::messageBox(parent, qstr(core::syncQuestion(*offset)), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No, alarm)
        == QMessageBox::Yes)
        mount.sync(t.raHours, t.decDeg);
}

TFrmScope::TFrmScope(model::ObservationModel &model, telescope::Mount &mount, const telescope::LimitWatch &watch,
                     QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(model), m_mount(mount), m_watch(watch)
{
    setObjectName(QStringLiteral("FrmScope"));
    setWindowTitle(QStringLiteral("望遠鏡"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(Face::PGothic, 16));

    L_ScopeState = label(this, "L_ScopeState");
    L_ScopeState->setFont(uiFont(Face::PGothic, 20, true));
    L_ScopeState->setAlignment(Qt::AlignCenter);
    L_ScopeTarget = label(this, "L_ScopeTarget");
    L_ScopeTarget->setFont(uiFont(Face::PGothic, 18, true));
    L_ScopeTarget->setToolTip(QStringLiteral("導入と同期の目標: メイン画面の天体"));
    L_ScopeDevice = label(this, "L_ScopeDevice");
    L_ScopeDevice->setToolTip(QStringLiteral("望遠鏡と、その INDI サーバー"));
    const QFont value = uiFont(Face::Gothic, 18);
    auto *values = new QGridLayout;
    values->setHorizontalSpacing(16);
    int row = 0;
    auto add = [&](const char *caption, const char *name, const QString &tip) {
        // The caption beside a value: Lbl_ScopeRA beside L_ScopeRA.
        const QByteArray captionName = "Lbl_" + QByteArray(name).mid(2);
        values->addWidget(label(this, captionName.constData(), QString::fromUtf8(caption)), row, 0);
        platform::Label *l = label(this, name, noValue);
        l->setFont(value);
        l->setToolTip(tip);
        values->addWidget(l, row++, 1);
        return l;
    };
    L_ScopeRA = add("赤経", "L_ScopeRA", QStringLiteral("望遠鏡の向き（その日の視位置）"));
    L_ScopeDec = add("赤緯", "L_ScopeDec", QStringLiteral("望遠鏡の向き（その日の視位置）"));
    L_ScopeHA = add("時角", "L_ScopeHA", QStringLiteral("いまの地方恒星時から求めた望遠鏡の時角"));
    L_ScopeAltAz = add("地平座標", "L_ScopeAltAz",
                       QStringLiteral("望遠鏡の向きの高度と方位角（南から西回り）: 時角と赤緯から、高度・方位角の画面と同じ計算で"));
    L_ScopePier = add("ピア", "L_ScopePier",
                      QStringLiteral("赤道儀の鏡筒がピアのどちら側にあるか（望遠鏡が示す側）。いま導入すればなる側が違うときは"
                                     "括弧の中に。子午線から 1 時間より離れて違うときは赤で（側を逆に示す望遠鏡があります）"));
    L_ScopeFlip = add("子午線反転", "L_ScopeFlip",
                      QStringLiteral("限界で RYX がすること（接続の画面の「限界で」）と、その進み具合"));
    L_ScopeOffset = add("天体との差", "L_ScopeOffset", QStringLiteral("天体の位置 − 望遠鏡の位置"));
    L_ScopeOffset->setFont(uiFont(Face::PGothic, 16));
    values->setColumnStretch(1, 1);
    L_ScopeLimit = label(this, "L_ScopeLimit");
    L_Lst0Warning = dialogkit::lst0WarningLabel(this);
    L_ScopeSite = label(this, "L_ScopeSite");
    L_ScopeSite->setWordWrap(true);
    L_ScopeSite->hide();
    L_ScopeMessage = label(this, "L_ScopeMessage");
    L_ScopeMessage->setWordWrap(true);

    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    B_Goto = button("B_Goto", QStringLiteral("導入"), QStringLiteral("メイン画面の天体へ望遠鏡を向けます"));
    B_Sync = button("B_Sync", QStringLiteral("同期"), QStringLiteral("望遠鏡の位置をメイン画面の天体の位置に合わせます"));
    B_Abort = button("B_Abort", QStringLiteral("停止"), QStringLiteral("望遠鏡を止めます（Esc）"));
    B_Park = button("B_Park", QStringLiteral("パーク"), QStringLiteral("望遠鏡をパーク位置へ動かします"));
    B_Unpark = button("B_Unpark", QStringLiteral("パーク解除"), QStringLiteral("パークを解除して、導入できるようにします"));
    X_Track = new QCheckBox(QStringLiteral("追尾"), this);
    X_Track->setObjectName(QStringLiteral("X_Track"));
    connect(B_Goto, &QPushButton::clicked, this, [this] { scopeGoto(this, m_model, m_mount); });
    connect(B_Sync, &QPushButton::clicked, this, [this] { scopeSync(this, m_model, m_mount); });
    connect(B_Abort, &QPushButton::clicked, &m_mount, &telescope::Mount::abort);
    connect(B_Park, &QPushButton::clicked, &m_mount, &telescope::Mount::park);
    connect(B_Unpark, &QPushButton::clicked, &m_mount, &telescope::Mount::unpark);
    connect(X_Track, &QCheckBox::clicked, &m_mount, &telescope::Mount::setTracking);

    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{B_Goto, B_Sync, B_Abort, B_Park, B_Unpark, X_Track})
        buttons->addWidget(w);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_ScopeState);
    layout->addWidget(L_ScopeTarget);
    layout->addWidget(L_ScopeDevice);
    layout->addLayout(values);
    layout->addWidget(L_ScopeLimit);
    layout->addWidget(L_Lst0Warning);
    layout->addWidget(L_ScopeSite);
    layout->addWidget(L_ScopeMessage, 1);
    layout->addLayout(buttons);
    resize(480, 420);

    // As the mount reports, each tick (the hour angle and the offset move on), and once
    // after a change of the object or the options.
    m_state = m_mount.state();
    connect(&m_mount, &telescope::Mount::stateChanged, this, &TFrmScope::stateChanged);
    connect(&m_mount, &telescope::Mount::stateChanged, this, &TFrmScope::UpdateScope);
    connect(&m_mount, &telescope::Mount::placeChanged, this, &TFrmScope::UpdateScope);
    connect(&m_mount, &telescope::Mount::message, this, [this](const QString &t) { say(t, false); });
    connect(&m_mount, &telescope::Mount::connectFailed, this, [this](const QString &t) { say(t, true); });
    connect(&m_mount, &telescope::Mount::connectionLost, this, [this](const QString &t) { say(t, true); });
    connect(&m_mount, &telescope::Mount::connected, this, [this] { say(QString(), false); });
    connect(&m_mount, &telescope::Mount::gotoFinished, this, [this](bool reached, const QString &why) {
        say(reached ? QStringLiteral("導入しました。") : why, !reached);
    });
    connect(&m_mount, &telescope::Mount::commandFinished, this,
            [this](const QString &text, bool done) { say(text, !done); });
    connect(&m_model, &model::ObservationModel::ticked, this, &TFrmScope::showAt);
    dialogkit::updateAfterChanges(m_model, this, &TFrmScope::UpdateScope);
    // What RYX does at the limit by itself is said here; a window opened by it says it
    // at once.
    connect(&m_watch, &telescope::LimitWatch::acted, this, &TFrmScope::say);
    connect(&m_watch, &telescope::LimitWatch::said, this, &TFrmScope::say);
    if (!m_watch.lastTold().isEmpty())
        say(m_watch.lastTold(), m_watch.lastToldAlarm());
    // Opened after the connection was lost or an attempt failed, it says why.
    if (telescope::stateIsAlarm(m_mount.state()))
        say(m_mount.whyLost(), true);
    else if (!m_mount.whyFailed().isEmpty())
        say(m_mount.whyFailed(), true);
    UpdateScope();
}

void TFrmScope::UpdateScope()
{
    showAt(m_model.now());
}

void TFrmScope::say(const QString &text, bool alarm)
{
    showAlarm(L_ScopeMessage, alarm);
    L_ScopeMessage->setText(text);
}

void TFrmScope::stateChanged(telescope::MountState state)
{
    const telescope::MountState was = std::exchange(m_state, state);
    if (state == was)
        return;
    if (state == telescope::MountState::Connecting || state == telescope::MountState::Slewing)
        say(QString(), false);
}

void TFrmScope::showAt(const platform::LocalReading &now)
{
    const telescope::MountState state = m_mount.state();
    L_ScopeState->setText(telescope::stateText(state));
    showAlarm(L_ScopeState, telescope::stateIsAlarm(state));
    const bool connected = m_mount.isConnected();
    for (QWidget *w : std::initializer_list<QWidget *>{B_Goto, B_Sync, B_Abort, X_Track})
        w->setEnabled(connected);
    // Parking and unparking each only where the mount says it makes sense.
    B_Park->setEnabled(connected && !m_mount.parked());
    B_Unpark->setEnabled(connected && m_mount.parked());
    X_Track->setChecked(m_mount.tracking().value_or(false));

    dialogkit::showLst0Warning(L_Lst0Warning, m_model.inputAt(now));
    const ScopeTarget target = scopeTarget(m_model, now, &m_sky);
    L_ScopeTarget->setText(QStringLiteral("目標: ") + (target.chosen ? target.name : QStringLiteral("なし")));
    const QString device = m_mount.device();
    L_ScopeDevice->setText(m_mount.host().isEmpty() ? QStringLiteral("望遠鏡: 未接続")
                                                    : QStringLiteral("望遠鏡: %1（サーバー %2:%3）")
                                                          .arg(device.isEmpty() ? noValue : device, m_mount.host())
                                                          .arg(m_mount.port()));
    const std::optional<telescope::MountPlace> place = m_mount.place();
    const std::optional<double> ha = m_mount.hourAngleHours(target.lstHours);
    L_ScopeRA->setText(place ? raOf(place->raHours) : noValue);
    L_ScopeDec->setText(place ? decOf(place->decDeg) : noValue);
    L_ScopeHA->setText(ha ? qstr(core::formatHms(*ha / 24.0 + 1.0)) : noValue);
    // Where it points in the sky, by the same formulas as any object: a mount pointing
    // into the ground shows it in red.
    const std::optional<core::MountSky> sky =
        ha && place ? std::optional(core::mountSky(m_model.latitude(), *ha, place->decDeg,
                                                   m_model.option(model::ObservationModel::Option::Refraction)))
                    : std::nullopt;
    L_ScopeAltAz->setText(sky ? qstr(core::mountSkyText(*sky)) : noValue);
    // The side reported, and the side a goto to the target would give now where the two
    // differ: between the meridian and the limit either is normal, further off a mount
    // may be reporting its side reversed.
    const core::PierSide side = m_mount.pierSide();
    const std::optional<double> targetHa =
        target.chosen ? std::optional(telescope::trueHourAngleHours(m_model.inputAt(now))) : std::nullopt;
    const core::PierSide expected = targetHa ? core::expectedPierSide(*targetHa) : core::PierSide::Unknown;
    QString pier = place ? telescope::pierText(side) : noValue;
    if (place && side != core::PierSide::Unknown && targetHa && expected != side)
        pier += QStringLiteral("（導入なら%1）").arg(telescope::pierText(expected));
    L_ScopePier->setText(pier);
    showAlarm(L_ScopePier, place && targetHa && core::pierDisagrees(side, *targetHa));
    const QString flip = connected && target.chosen ? m_watch.text() : QString();
    L_ScopeFlip->setText(flip.isEmpty() ? noValue : flip);
    showAlarm(L_ScopeFlip, core::limitRunAlarm(m_watch.run()));
    // A place the mount said before the connection was lost is only what it was then.
    const bool old = m_mount.placeIsOld();
    for (platform::Label *l : {L_ScopeRA, L_ScopeDec, L_ScopeHA, L_ScopeAltAz, L_ScopePier, L_ScopeFlip})
        l->setEnabled(!old);
    showAlarm(L_ScopeAltAz, !old && sky && sky->altitudeDeg < 0);
    if (old && place)
        L_ScopeRA->setToolTip(QStringLiteral("最後に受け取った位置（%1）").arg(clockOf(place->utcMs)));

    const std::optional<core::PointingOffset> offset =
        old || !target.chosen ? std::nullopt : m_mount.offsetTo(target.raHours, target.decDeg);
    L_ScopeOffset->setText(offset ? qstr(core::offsetText(*offset)) : noValue);
    const std::optional<double> toLimit = old ? std::nullopt
                                              : m_mount.secondsToLimit(target.lstHours, m_model.haLimit(), target.siderealRate);
    L_ScopeLimit->setText(qstr(core::limitText(toLimit)));
    showAlarm(L_ScopeLimit, core::limitNear(toLimit));

    const std::optional<telescope::MountSite> site = m_mount.site();
    const bool differs = site && core::siteDiffers(site->longitude, site->latitude, m_model.longitude(), m_model.latitude());
    if (differs)
        L_ScopeSite->setText(QStringLiteral("望遠鏡の設置場所は観測地点と違います: 経度 %1 緯度 %2")
                                 .arg(site->longitude > 180 ? site->longitude - 360 : site->longitude, 0, 'f', 4)
                                 .arg(site->latitude, 0, 'f', 4));
    L_ScopeSite->setVisible(differs);
    // The mount's own last words, for who looks.
    const QStringList log = m_mount.deviceLog();
    const QString said = log.mid(std::max<qsizetype>(0, log.size() - shownLogLines)).join(QLatin1Char('\n'));
    if (L_ScopeState->toolTip() != said)
        L_ScopeState->setToolTip(said);
    emit updated();
}

void TFrmScope::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_mount.isConnected()) {
        m_mount.abort();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

ScopeAlarms::ScopeAlarms(model::ObservationModel &model, telescope::Mount &mount, std::function<void()> showWindow,
                         QObject *parent)
    : QObject(parent), m_model(model), m_mount(mount), m_watch(new telescope::LimitWatch(mount, &mount))
{
    connect(&m_mount, &telescope::Mount::connectionLost, this, [showWindow] {
        platform::beep();
        showWindow();
    });
    connect(m_watch, &telescope::LimitWatch::acted, this, [this, showWindow] {
        m_actedMs = m_lookMs;
        platform::beep();
        showWindow();
    });
    connect(&m_model, &model::ObservationModel::ticked, this, &ScopeAlarms::checkLimit);
}

void ScopeAlarms::checkLimit(const platform::LocalReading &now)
{
    std::optional<double> toLimit;
    if (m_mount.isConnected() && !m_mount.placeIsOld()) {
        const ScopeTarget t = scopeTarget(m_model, now, &m_sky);
        toLimit = m_mount.secondsToLimit(t.lstHours, m_model.haLimit(), t.siderealRate);
    }
    // The action at the limit, judged for the main window's object, which is what a
    // goto from RYX sends. One that comes with the limit is its beep.
    m_watch->setLimit(m_model.haLimit(), m_model.atLimit());
    m_lookMs = now.utcMs;
    if (objectChosen(m_model))
        m_watch->look(m_model.inputAt(now), QString::asprintf("%02d:%02d", now.hour, now.minute));
    // Where the action comes with the limit (a stop, or a flip at a limit past the
    // meridian's minute), its own beep is the limit's: heard once.
    const std::optional<telescope::LimitView> view = m_watch->lastView();
    const std::optional<double> toAction = m_watch->secondsToAction();
    const bool actionAtLimit = view && toLimit && toAction && core::follows(view->facts)
                               && *toAction <= *toLimit + actionWithLimitSeconds;
    const bool atLimit = toLimit && *toLimit <= 0;
    const bool justActed = m_actedMs && now.utcMs - *m_actedMs < actionWithLimitSeconds * 1000;
    if (atLimit && !m_atLimit && !justActed && !actionAtLimit)
        platform::beep();
    m_atLimit = atLimit;
}
