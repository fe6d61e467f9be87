#pragma once
// The observation every window shows: the typed rows, the right ascension's unit and
// the sign, the options, the observation point, the memo, the object linked from the
// catalogue, the observer's day, the observer's own horizon, and the one clock that
// ticks each second, held as the core's values (core::Observation). Windows show it
// and write to it; none keeps a state of its own that another needs. Each calculation
// is one call of core::observe() with the input formed here.
#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>

#include "core/observation.h"
#include "core/observingday.h"
#include "core/skycache.h"
#include "platform/clock.h"

class QTimer;

namespace core {
struct CatalogObject;
class HorizonProfile;
struct RowsRead;
}

namespace model {

class ObservationModel : public QObject {
    Q_OBJECT
public:
    // The fields of the three entry rows.
    enum class Field { Lst0Hour, Lst0Minute, Lst0Hundredths, RaHour, RaMinute, RaThird, DecDegrees, DecMinutes };
    enum class Option { RaInSeconds, AutoStep, FromDate, J2000, Refraction, RealTime };

    // The observer's day starts on the clock's date now.
    explicit ObservationModel(QObject *parent = nullptr);

    // ---- the state
    // Everything the settings keep of the observation, the linked object's name
    // among it.
    core::Observation state() const;
    QString field(Field f) const;
    bool decMinus() const { return m_state.object.rows.decMinus; }
    bool option(Option o) const;
    // The mount's hour-angle limit, minutes past the meridian.
    int haLimit() const { return m_state.haLimitMinutes; }
    // What RYX does when the mount reaches it.
    core::LimitAction atLimit() const { return m_state.atLimit; }
    double longitude() const { return m_state.site.longitudeDeg; }
    double latitude() const { return m_state.site.latitudeDeg; }
    QString memo() const;
    // The rows, unit, sign, memo and link as an object file keeps them.
    core::ObjectEntry object() const;

    // A field's text, as the window shows it (typed, pasted or set by a dialog).
    void setField(Field f, const QString &text);
    // The user typed into a field: an LST(0) field makes the row the one of the date
    // the clock shows; a right-ascension or declination field ends the link.
    void fieldTyped(Field f);
    void setDecMinus(bool minus);
    // The sign chosen by hand: ends the link.
    void signChosen();
    // Options. Seconds convert the right ascension's third field; the date fills the
    // LST(0) row with the date's value, or makes the row as it stands the date's.
    void setOption(Option o, bool on);
    // The point as given; out of range, a coordinate becomes its default. Returns how
    // many coordinates were replaced, one beep each.
    int setPoint(double longitude, double latitude);
    void setMemo(const QString &text);
    // The limit as given, brought into its range.
    void setHaLimit(int minutes);
    void setAtLimit(core::LimitAction action);
    // The rows, unit, sign, memo and link of an object file (or of the settings).
    void setObject(const core::ObjectEntry &o);

    // ---- the object from the catalogue
    void linkObject(const core::CatalogObject &object);
    // A J2000 place of the user's own in place of the rows, as a catalogue object
    // fills them (its name the memo, J2000 on), but with no link: a name alone could
    // not find it again.
    void takePlace(const QString &name, const core::CatalogPlace &place);
    void endLink();
    bool isLinked() const { return m_linked.has_value() || !m_pendingLink.isEmpty(); }
    bool linksMovingObject() const { return m_linked && m_linked->body; }
    QString linkedName() const;

    // ---- the observer's day
    // The LST(0) row moved on by 3 min 57 s, read as the window reads it (a bad field
    // counts as 0).
    void advanceLst0();
    // The row from the date: the LST(0) of the day the clock shows.
    void fillLst0FromDate();
    // The date label read again.
    void reshowDate();
    std::int64_t shownDay() const { return m_day.shownDay(); }

    // ---- the observer's own horizon
    // The profile in force, null for none (the level horizon of the sky): every
    // calculation's input carries it.
    const std::shared_ptr<const core::HorizonProfile> &horizon() const { return m_horizon; }
    // The file it was read from; empty for none.
    QString horizonFile() const;
    // Reads a horizon file and puts it in force. A file that cannot be taken changes
    // nothing: the horizon in force stays, and the answer says why (empty when done).
    QString openHorizon(const QString &path);
    // No horizon of the observer's own from now on.
    void clearHorizon();

    // ---- the clock
    // The one aligned timer: a tick just after each whole second of the clock.
    QTimer *timer() const { return m_timer; }
    void start();
    // One tick: the new date (stepping or refilling the row), then the clock, then the
    // calculation in real-time mode.
    void tick();

    // ---- the instant
    // The reading of the clock the latest event is computed at: a tick's own, or for
    // any other event (a change, a calculation asked for) the first reading taken
    // once it began. Every view computes at it, so all of them show one instant.
    platform::LocalReading now();
    // The input at that instant.
    core::ObservationInput inputNow();

    // ---- the calculation
    // The input at a reading of the clock.
    core::ObservationInput inputAt(const platform::LocalReading &now);
    // A calculation now (計算, Enter), or at a reading (a tick), shown by the rows and
    // told to the windows.
    void calculate();
    void calculateAt(const platform::LocalReading &now);
    const core::ObservationResult &lastObservation() const { return m_observation; }
    // The input of that calculation.
    const core::ObservationInput &lastInput() const { return m_input; }
    // The latest calculation took a place of the date (J2000 rows or a moving object).
    bool placeOfDateShown() const { return m_placeOfDateShown; }
    // The declination row as the altitude window reads it: its bad fields cleared.
    void showDeclinationRead();
    // A moving object's rows at its place of the date now, as it is saved.
    void fixMovingRows();

signals:
    // Anything the windows compute or name from: a row, an option, the point, the memo
    // or the object. Once per change, however many parts it touched.
    void inputChanged();
    // The model rewrote fields (a step, a link, a reading that cleared them): the
    // window shows them.
    void rowsChanged();
    void optionsChanged();
    void pointChanged();
    void memoChanged();
    void linkChanged();
    // Another horizon came into force, or none.
    void horizonChanged();
    // The date the clock shows changed; newDate: a date later than any seen before.
    void dateChanged(const platform::LocalReading &now, bool newDate);
    // Each second, with the reading of the clock.
    void ticked(const platform::LocalReading &now);
    // A calculation was made.
    void observed(const core::ObservationResult &result);

private:
    // The parts a change touched, told once at its end.
    enum Part : unsigned { Rows = 1, Options = 2, Point = 4, Memo = 8, Link = 16, Input = 32, Horizon = 64 };
    void changed(unsigned parts);
    std::string &text(Field f);
    void showLst0OfDay(std::int64_t day);
    void setRowTexts(const core::ObjectRows &rows, unsigned &parts);
    void setLst0Texts(const core::TimeRowText &row, unsigned &parts);
    core::ObservationInput inputFrom(const core::RowsRead &rows, const platform::LocalReading &now);
    void endLinkQuietly(unsigned &parts);
    // An event of the model's own begins: its instant is read when first needed.
    void newEvent();
    void stepLst0();
    void armTimer(const platform::LocalReading &now);

    // The observation's values; the link's name is m_linked's or m_pendingLink.
    core::Observation m_state;
    core::ObservingDay m_day;
    std::optional<core::LinkedObject> m_linked;
    QString m_pendingLink; // a fixed object named by a file, not looked up yet
    QTimer *m_timer;
    core::SkyCache m_sky; // places of the date, from one tick to the next
    std::shared_ptr<const core::HorizonProfile> m_horizon;
    std::optional<platform::LocalReading> m_now; // the latest event's instant, once read
    core::ObservationInput m_input;
    core::ObservationResult m_observation;
    bool m_placeOfDateShown = false;
};

} // namespace model
