#pragma once
// The telescope window: where the mount points, its hour angle from the sidereal time
// in force, the side of the pier, how far the main window's object is from it and how
// long until the mount reaches its hour-angle limit; and the commands. A view of the
// observation and of the mount, modeless, updated as the mount reports and each tick.
#include <QWidget>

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
class Mount;
}

// The object of the observation as the mount is to be given it: its place of the date
// at one instant, exactly what the one calculation gives.
struct ScopeTarget {
    double raHours = 0.0;
    double decDeg = 0.0;
    double lstHours = 0.0;     // the local sidereal time in force then
    double siderealRate = 1.0; // sidereal days a day of that sidereal time
    bool moon = false;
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
    // A window of its own, owned by the main window: it closes and goes with it.
    TFrmScope(model::ObservationModel &model, telescope::Mount &mount, QWidget *parent = nullptr);
    ~TFrmScope() override;

    platform::Label *L_ScopeState, *L_ScopeRA, *L_ScopeDec, *L_ScopeHA, *L_ScopePier, *L_ScopeOffset, *L_ScopeLimit;
    // The mount's own site when it is not the observation point; what went wrong.
    platform::Label *L_ScopeSite, *L_ScopeMessage;
    // A typed LST(0) that is not its day's, in red as the other windows show it.
    platform::Label *L_Lst0Warning;
    QPushButton *B_Goto, *B_Sync, *B_Abort, *B_Park;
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

    model::ObservationModel &m_model;
    telescope::Mount &m_mount;
    core::SkyCache m_sky;
};

// The window while it is open, else null.
extern TFrmScope *FrmScope;
