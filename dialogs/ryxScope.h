#pragma once
// The telescope window: the target, the mount and its server, where the mount points
// (its place, its hour angle from the sidereal time in force, its altitude and
// azimuth), the side of the pier, how far the main window's object is from it and how
// long until the mount reaches its hour-angle limit; and the commands, with what came
// of the last one. A view of the observation and of the mount, modeless, updated as
// the mount reports and each tick.
#include <functional>
#include <optional>

#include <QWidget>

#include "core/pointing.h"
#include "core/skycache.h"
#include "platform/clock.h"

class QCheckBox;
class QPushButton;

namespace model {
class ObservationModel;
}
namespace platform {
class Label;
}
namespace telescope {
class LimitWatch;
class Mount;
enum class MountState;
}

// The object of the observation as the mount is to be given it: its place of the date
// at one instant, exactly what the one calculation gives.
struct ScopeTarget : core::MountTarget {
    // Whether there is an object at all: one linked from the catalogue, or rows that
    // are not all empty (the clear dialog empties them). Without one there is nothing
    // to point at, and no offset to show.
    bool chosen = false;
    // "M42 オリオン大星雲", or the typed place of the date ("05h 35m 17.0s  −05°23′00″").
    QString name;
};
ScopeTarget scopeTarget(model::ObservationModel &model, const platform::LocalReading &now, core::SkyCache *sky);

// The commands with their checks, shared by the window's buttons and the menu: a goto
// refused below the horizon (now or five minutes on, at the observation point and at
// the mount's own site) or near the Sun, with nothing sent; asked about when it is
// low, near the hour-angle limit, or the typed LST(0) is off its day; a sync refused
// the same way, and asked first with the offset it will erase, in red when it is more
// than any alignment error. Each says why it did nothing in a message box over
// `parent`.
void scopeGoto(QWidget *parent, model::ObservationModel &model, telescope::Mount &mount);
void scopeSync(QWidget *parent, model::ObservationModel &model, telescope::Mount &mount);

class TFrmScope : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window: it closes and goes with it. watch:
    // what RYX does at the limit, which the window shows and tells.
    TFrmScope(model::ObservationModel &model, telescope::Mount &mount, const telescope::LimitWatch &watch,
              QWidget *parent = nullptr);

    // "目標: M42 オリオン大星雲"; the mount and its server.
    platform::Label *L_ScopeTarget, *L_ScopeDevice;
    // L_ScopePier: the side the mount reports, and the side a goto would give when that
    // differs ("西側（導入なら東側）"), red when they disagree far from the meridian.
    // L_ScopeFlip: what RYX does at the limit and how it goes ("反転まで 0h12m", "反転中",
    // "反転済み 23:41", "反転しません", "追尾停止まで 0h12m").
    platform::Label *L_ScopeState, *L_ScopeRA, *L_ScopeDec, *L_ScopeHA, *L_ScopeAltAz, *L_ScopePier, *L_ScopeFlip,
        *L_ScopeOffset, *L_ScopeLimit;
    // The mount's own site when it is not the observation point; what went wrong.
    platform::Label *L_ScopeSite, *L_ScopeMessage;
    // A typed LST(0) that is not its day's, in red as the other windows show it.
    platform::Label *L_Lst0Warning;
    QPushButton *B_Goto, *B_Sync, *B_Abort, *B_Park, *B_Unpark;
    QCheckBox *X_Track;

public slots:
    // Shows the mount and the object now.
    void UpdateScope();

signals:
    void updated();

protected:
    // Esc stops a slew.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showAt(const platform::LocalReading &now);
    void say(const QString &text, bool alarm);
    // A new attempt to connect, or a new slew, clears what was said of the last.
    void stateChanged(telescope::MountState state);

    model::ObservationModel &m_model;
    telescope::Mount &m_mount;
    const telescope::LimitWatch &m_watch;
    core::SkyCache m_sky;
    telescope::MountState m_state;
};

// What RYX tells of the mount whether its window is open or not: a lost connection
// beeps and brings the window forward (showWindow), where it reads 切断 in red with
// why; the mount reaching its hour-angle limit beeps, once each time it gets there.
// It carries out the action chosen at the limit (its LimitWatch, which the window
// shows): each step it takes beeps once and brings the window forward, and an abort
// calls off a flip.
class ScopeAlarms : public QObject {
    Q_OBJECT
public:
    ScopeAlarms(model::ObservationModel &model, telescope::Mount &mount, std::function<void()> showWindow,
                QObject *parent = nullptr);

    const telescope::LimitWatch &watch() const { return *m_watch; }

private:
    void checkLimit(const platform::LocalReading &now);

    model::ObservationModel &m_model;
    telescope::Mount &m_mount;
    core::SkyCache m_sky;
    bool m_atLimit = false;
    // When the watch last took a step, and the instant of the look under way.
    std::optional<qint64> m_actedMs;
    qint64 m_lookMs = 0;
    telescope::LimitWatch *m_watch;
};
