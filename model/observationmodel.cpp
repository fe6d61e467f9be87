#include "model/observationmodel.h"

#include <algorithm>

#include <QTimer>

#include "core/angletext.h"
#include "core/catalog.h"
#include "core/entry.h"
#include "core/hourangle.h"
#include "core/point.h"
#include "core/pointing.h"
#include "core/sidereal.h"
#include "core/timevalue.h"
#include "model/observationinput.h"
#include "platform/text.h"
#include "storage/horizonfile.h"

namespace model {

using platform::qstr;
using platform::str;

ObservationModel::ObservationModel(QObject *parent)
    : QObject(parent), m_day(platform::dayNumber(platform::localNow())), m_timer(new QTimer(this))
{
    // One tick a second. Each tick arms the next one for just after the next whole
    // second of the clock, so every second is shown once and in order, whatever the
    // phase of the first tick and however late a tick comes.
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ObservationModel::tick);
}

// ---------------------------------------------------------------------------
// State

std::string &ObservationModel::text(Field f)
{
    core::ObjectRows &o = m_state.object.rows;
    switch (f) {
    case Field::Lst0Hour:
        return m_state.lst0.hour;
    case Field::Lst0Minute:
        return m_state.lst0.minute;
    case Field::Lst0Hundredths:
        return m_state.lst0.third;
    case Field::RaHour:
        return o.ra.hour;
    case Field::RaMinute:
        return o.ra.minute;
    case Field::RaThird:
        return o.ra.third;
    case Field::DecDegrees:
        return o.decDegrees;
    case Field::DecMinutes:
        break;
    }
    return o.decMinutes;
}

QString ObservationModel::field(Field f) const
{
    return qstr(const_cast<ObservationModel *>(this)->text(f));
}

bool ObservationModel::option(Option o) const
{
    switch (o) {
    case Option::RaInSeconds:
        return m_state.object.rows.raInSeconds;
    case Option::AutoStep:
        return m_state.options.lst0AutoStep;
    case Option::FromDate:
        return m_state.options.lst0FromDate;
    case Option::J2000:
        return m_state.options.j2000;
    case Option::Refraction:
        return m_state.options.refraction;
    case Option::RealTime:
        break;
    }
    return m_state.realTime;
}

QString ObservationModel::memo() const
{
    return qstr(m_state.object.memo);
}

core::ObjectEntry ObservationModel::object() const
{
    core::ObjectEntry o = m_state.object;
    o.linkedName = str(linkedName());
    return o;
}

core::Observation ObservationModel::state() const
{
    core::Observation o = m_state;
    o.object = object();
    return o;
}

void ObservationModel::changed(unsigned parts)
{
    if (parts & Rows)
        emit rowsChanged();
    if (parts & Options)
        emit optionsChanged();
    if (parts & Point)
        emit pointChanged();
    if (parts & Memo)
        emit memoChanged();
    if (parts & Link)
        emit linkChanged();
    if (parts & Horizon)
        emit horizonChanged();
    if (parts & Input)
        emit inputChanged();
}

void ObservationModel::setField(Field f, const QString &t)
{
    std::string &current = text(f);
    const std::string typed = str(t);
    if (current == typed)
        return;
    newEvent();
    current = typed;
    // The window shows the text already.
    changed(Input);
}

void ObservationModel::fieldTyped(Field f)
{
    newEvent();
    unsigned parts = 0;
    if (f == Field::Lst0Hour || f == Field::Lst0Minute || f == Field::Lst0Hundredths) {
        // A row typed anew holds the almanac's value for the date the clock shows.
        m_day.rowSet(platform::dayNumber(now()));
        parts |= Input;
    } else {
        // A place typed by hand is no longer the linked object's.
        endLinkQuietly(parts);
    }
    changed(parts);
}

void ObservationModel::setDecMinus(bool minus)
{
    if (decMinus() == minus)
        return;
    newEvent();
    m_state.object.rows.decMinus = minus;
    changed(Input);
}

void ObservationModel::signChosen()
{
    newEvent();
    unsigned parts = 0;
    endLinkQuietly(parts);
    changed(parts);
}

void ObservationModel::setOption(Option o, bool on)
{
    newEvent();
    unsigned parts = Options | Input;
    core::Options &options = m_state.options;
    core::ObjectRows &rows = m_state.object.rows;
    switch (o) {
    case Option::RaInSeconds:
        if (rows.raInSeconds == on)
            return;
        rows.raInSeconds = on;
        rows.ra.third = on ? core::hundredthsToSeconds(rows.ra.third) : core::secondsToHundredths(rows.ra.third);
        parts |= Rows;
        break;
    case Option::AutoStep:
        if (options.lst0AutoStep == on)
            return;
        options.lst0AutoStep = on;
        break;
    case Option::FromDate:
        // Applied even when it stays as it was: the row belongs to today either way.
        options.lst0FromDate = on;
        if (on) {
            showLst0OfDay(platform::dayNumber(now()));
            parts |= Rows;
        } else {
            m_day.rowSet(platform::dayNumber(now()));
        }
        break;
    case Option::J2000:
        if (options.j2000 == on)
            return;
        options.j2000 = on;
        break;
    case Option::Refraction:
        if (options.refraction == on)
            return;
        options.refraction = on;
        break;
    case Option::RealTime:
        if (m_state.realTime == on)
            return;
        m_state.realTime = on;
        // Nothing computed changes.
        parts = Options;
        break;
    }
    changed(parts);
}

int ObservationModel::setPoint(double longitude, double latitude)
{
    newEvent();
    const core::CheckedPoint p = core::checkPoint(longitude, latitude);
    m_state.site = {p.longitude, p.latitude};
    changed(Point | Input);
    return p.beeps;
}

void ObservationModel::setMemo(const QString &t)
{
    newEvent();
    m_state.object.memo = str(t);
    // The chart's legend names the object by its memo.
    changed(Memo | Input);
}

void ObservationModel::setHaLimit(int minutes)
{
    minutes = std::clamp(minutes, core::haLimitMin, core::haLimitMax);
    if (m_state.haLimitMinutes == minutes)
        return;
    newEvent();
    m_state.haLimitMinutes = minutes;
    // The list and the chart show the limit.
    changed(Options | Input);
}

void ObservationModel::setAtLimit(core::LimitAction action)
{
    if (m_state.atLimit == action)
        return;
    newEvent();
    m_state.atLimit = action;
    // The list's column of the time to the limit names the action.
    changed(Options | Input);
}

void ObservationModel::setObject(const core::ObjectEntry &o)
{
    newEvent();
    m_state.object = o;
    m_state.object.linkedName.clear();
    m_linked.reset();
    m_pendingLink.clear();
    if (const std::optional<core::LinkedObject> body = linkNamed(qstr(o.linkedName), false))
        m_linked = body;
    else
        m_pendingLink = qstr(o.linkedName);
    changed(Rows | Options | Memo | Link | Input);
}

// ---------------------------------------------------------------------------
// The object from the catalogue

QString ObservationModel::linkedName() const
{
    return m_linked ? qstr(m_linked->name) : m_pendingLink;
}

void ObservationModel::linkObject(const core::CatalogObject &object)
{
    newEvent();
    m_pendingLink.clear();
    m_linked = linkInto(m_state, object);
    m_state.object.linkedName.clear();
    changed(Rows | Options | Memo | Link | Input);
}

void ObservationModel::takePlace(const QString &name, const core::CatalogPlace &place)
{
    newEvent();
    m_linked.reset();
    m_pendingLink.clear();
    model::takePlace(m_state, place, str(name));
    changed(Rows | Options | Memo | Link | Input);
}

void ObservationModel::endLinkQuietly(unsigned &parts)
{
    if (!isLinked())
        return;
    m_linked.reset();
    m_pendingLink.clear();
    parts |= Link | Input;
}

void ObservationModel::endLink()
{
    newEvent();
    unsigned parts = 0;
    endLinkQuietly(parts);
    changed(parts);
}

// ---------------------------------------------------------------------------
// The observer's own horizon

QString ObservationModel::horizonFile() const
{
    return qstr(m_state.horizonFile);
}

QString ObservationModel::openHorizon(const QString &path)
{
    const storage::HorizonRead read = storage::readHorizonFile(path);
    if (!read.ok())
        return storage::horizonProblemText(read, path);
    newEvent();
    m_horizon = read.profile;
    m_state.horizonFile = str(path);
    changed(Horizon | Input);
    return {};
}

void ObservationModel::clearHorizon()
{
    if (!m_horizon && m_state.horizonFile.empty())
        return;
    newEvent();
    m_horizon.reset();
    m_state.horizonFile.clear();
    changed(Horizon | Input);
}

// ---------------------------------------------------------------------------
// The observer's day

void ObservationModel::setLst0Texts(const core::TimeRowText &row, unsigned &parts)
{
    if (m_state.lst0 == row)
        return;
    m_state.lst0 = row;
    parts |= Rows;
}

void ObservationModel::advanceLst0()
{
    newEvent();
    stepLst0();
}

void ObservationModel::stepLst0()
{
    // The row as the window reads it, a bad field counting as 0, moved on by one step.
    m_state.lst0 = core::stepRow(core::readLst0Row(m_state.lst0), 1).shown;
    changed(Rows | Input);
}

void ObservationModel::showLst0OfDay(std::int64_t day)
{
    // The LST(0) of the date the clock shows: the almanac formula counts UT from it.
    m_day.rowSet(day);
    m_state.lst0 = core::lst0FieldsForDay(day);
}

void ObservationModel::fillLst0FromDate()
{
    newEvent();
    showLst0OfDay(platform::dayNumber(now()));
    changed(Rows | Input);
}

void ObservationModel::reshowDate()
{
    newEvent();
    const platform::LocalReading at = now();
    m_day.reshow(platform::dayNumber(at));
    emit dateChanged(at, false);
}

// ---------------------------------------------------------------------------
// The clock

void ObservationModel::armTimer(const platform::LocalReading &now)
{
    m_timer->start(core::msToNextTick(now.msec));
}

void ObservationModel::start()
{
    armTimer(now());
}

void ObservationModel::tick()
{
    // The tick's one reading of the clock: its instant is every view's.
    m_now = platform::localNow();
    const platform::LocalReading r = *m_now;
    armTimer(r);
    const std::int64_t day = platform::dayNumber(r);
    const core::ObservingDay::Tick t = m_day.tick(day, m_state.options.lst0AutoStep, m_state.options.lst0FromDate);
    if (t.showDate || t.newDate)
        emit dateChanged(r, t.newDate);
    for (int i = 0; i < t.steps; ++i)
        stepLst0();
    if (t.refill) {
        showLst0OfDay(day);
        changed(Rows | Input);
    }
    emit ticked(r);
    if (m_state.realTime)
        calculateAt(r);
}

// ---------------------------------------------------------------------------
// The instant

void ObservationModel::newEvent()
{
    m_now.reset();
}

platform::LocalReading ObservationModel::now()
{
    if (!m_now)
        m_now = platform::localNow();
    return *m_now;
}

core::ObservationInput ObservationModel::inputNow()
{
    return inputAt(now());
}

// ---------------------------------------------------------------------------
// The calculation

core::ObservationInput ObservationModel::inputFrom(const core::RowsRead &rows, const platform::LocalReading &now)
{
    if (!m_pendingLink.isEmpty()) {
        // A file named a catalogue object: looked up now that it is needed. A name the
        // catalogue does not know is ignored, and the rows are used as they stand.
        m_linked = linkNamed(m_pendingLink, true);
        m_pendingLink.clear();
    }
    core::ObservationInput in = inputOf(m_state, rows, m_linked, now,
                                        m_day.lst0Day(platform::dayNumber(now), m_state.options.lst0AutoStep));
    // The places of the date keep their slow part from one tick to the next; the
    // described calculation does without.
    if (core::usesApparentPlace(in))
        in.sky = &m_sky;
    in.horizon = m_horizon;
    return in;
}

core::ObservationInput ObservationModel::inputAt(const platform::LocalReading &now)
{
    return inputFrom(core::readRows(m_state.lst0, m_state.object.rows, m_state.options.j2000), now);
}

void ObservationModel::setRowTexts(const core::ObjectRows &rows, unsigned &parts)
{
    core::ObjectRows &o = m_state.object.rows;
    // The unit stays the observation's.
    core::ObjectRows shown = rows;
    shown.raInSeconds = o.raInSeconds;
    if (o == shown)
        return;
    o = shown;
    parts |= Rows;
}

void ObservationModel::calculate()
{
    newEvent();
    calculateAt(now());
}

void ObservationModel::calculateAt(const platform::LocalReading &now)
{
    const core::RowsRead rows = core::readRows(m_state.lst0, m_state.object.rows, m_state.options.j2000);
    m_input = inputFrom(rows, now);
    m_observation = core::observe(m_input);
    m_placeOfDateShown = core::usesApparentPlace(m_input);
    const core::ObservationResult &r = m_observation;
    // The rows as the calculation read them: a field a reading clears, the row from
    // the date, a moving object's place. Only what changes is rewritten, so typing
    // goes on undisturbed; and the calculation means the same, so nothing else follows.
    unsigned parts = 0;
    core::ObjectRows shown = rows.shown;
    // J2000 coordinates are taken to the place of the date, which the declination
    // enters: its row is read by the calculation itself.
    if (!m_state.options.j2000) {
        shown.decDegrees = m_state.object.rows.decDegrees;
        shown.decMinutes = m_state.object.rows.decMinutes;
    }
    if (linksMovingObject())
        shown = core::rowTextsOf(r.place.ra, r.place.dec, m_state.object.rows.raInSeconds);
    setRowTexts(shown, parts);
    setLst0Texts(r.lst0Fields, parts);
    changed(parts);
    emit observed(m_observation);
}

void ObservationModel::showDeclinationRead()
{
    // A moving object's row shows its place already.
    if (linksMovingObject())
        return;
    core::ObjectRows &rows = m_state.object.rows;
    const core::DecReading dec = core::readDecRow(rows.decDegrees, rows.decMinutes);
    unsigned parts = 0;
    for (const auto &[t, clear] : {std::pair{&rows.decDegrees, dec.clearDegrees}, std::pair{&rows.decMinutes, dec.clearMinutes}})
        if (clear && !t->empty()) {
            t->clear();
            parts |= Rows;
        }
    changed(parts);
}

void ObservationModel::fixMovingRows()
{
    if (!linksMovingObject())
        return;
    newEvent();
    const core::ApparentPlace p =
        m_sky.body(*m_linked->body, now().utcMs, m_state.site.longitudeDeg, m_state.site.latitudeDeg);
    unsigned parts = 0;
    setRowTexts(core::rowTextsOf(p.ra, p.dec, m_state.object.rows.raInSeconds), parts);
    changed(parts);
}

} // namespace model
