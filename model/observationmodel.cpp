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

QString &ObservationModel::text(Field f)
{
    storage::ObjectRecord &o = m_s.object;
    switch (f) {
    case Field::Lst0Hour:
        return m_s.lst0Hour;
    case Field::Lst0Min1:
        return m_s.lst0Min1;
    case Field::Lst0Min2:
        return m_s.lst0Min2;
    case Field::RaHour:
        return o.raHour;
    case Field::RaMin1:
        return o.raMin1;
    case Field::RaMin2:
        return o.raMin2;
    case Field::DecDegrees:
        return o.decDeg;
    case Field::DecMinutes:
        break;
    }
    return o.decMin;
}

QString ObservationModel::field(Field f) const
{
    return const_cast<ObservationModel *>(this)->text(f);
}

bool ObservationModel::option(Option o) const
{
    switch (o) {
    case Option::RaInSeconds:
        return m_s.object.sec;
    case Option::AutoStep:
        return m_s.lst0Auto;
    case Option::FromDate:
        return m_s.lst0FromDate;
    case Option::J2000:
        return m_s.j2000;
    case Option::Refraction:
        return m_s.refraction;
    case Option::RealTime:
        break;
    }
    return m_s.realTime;
}

storage::ObjectRecord ObservationModel::object() const
{
    storage::ObjectRecord o = m_s.object;
    o.linkedName = linkedName();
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
    QString &current = text(f);
    if (current == t)
        return;
    current = t;
    // The window shows the text already.
    changed(Input);
}

void ObservationModel::fieldTyped(Field f)
{
    unsigned parts = 0;
    if (f == Field::Lst0Hour || f == Field::Lst0Min1 || f == Field::Lst0Min2) {
        // A row typed anew holds the almanac's value for the date the clock shows.
        m_day.rowSet(platform::dayNumber(platform::localNow()));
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
    m_s.object.mark = !minus;
    changed(Input);
}

void ObservationModel::signChosen()
{
    unsigned parts = 0;
    endLinkQuietly(parts);
    changed(parts);
}

void ObservationModel::setOption(Option o, bool on)
{
    unsigned parts = Options | Input;
    switch (o) {
    case Option::RaInSeconds:
        if (m_s.object.sec == on)
            return;
        m_s.object.sec = on;
        m_s.object.raMin2 = qstr(on ? core::hundredthsToSeconds(str(m_s.object.raMin2))
                                    : core::secondsToHundredths(str(m_s.object.raMin2)));
        parts |= Rows;
        break;
    case Option::AutoStep:
        if (m_s.lst0Auto == on)
            return;
        m_s.lst0Auto = on;
        break;
    case Option::FromDate:
        // Applied even when it stays as it was: the row belongs to today either way.
        m_s.lst0FromDate = on;
        if (on) {
            showLst0OfDay(platform::dayNumber(platform::localNow()));
            parts |= Rows;
        } else {
            m_day.rowSet(platform::dayNumber(platform::localNow()));
        }
        break;
    case Option::J2000:
        if (m_s.j2000 == on)
            return;
        m_s.j2000 = on;
        break;
    case Option::Refraction:
        if (m_s.refraction == on)
            return;
        m_s.refraction = on;
        break;
    case Option::RealTime:
        if (m_s.realTime == on)
            return;
        m_s.realTime = on;
        // Nothing computed changes.
        parts = Options;
        break;
    }
    changed(parts);
}

int ObservationModel::setPoint(double longitude, double latitude)
{
    const core::CheckedPoint p = core::checkPoint(longitude, latitude);
    m_s.longitude = p.longitude;
    m_s.latitude = p.latitude;
    changed(Point | Input);
    return p.beeps;
}

void ObservationModel::setMemo(const QString &t)
{
    m_s.object.memo = t;
    // The chart's legend names the object by its memo.
    changed(Memo | Input);
}

void ObservationModel::setHaLimit(int minutes)
{
    minutes = std::clamp(minutes, core::haLimitMin, core::haLimitMax);
    if (m_s.haLimit == minutes)
        return;
    m_s.haLimit = minutes;
    // The list and the chart show the limit.
    changed(Options | Input);
}

void ObservationModel::setObject(const storage::ObjectRecord &o)
{
    const QString name = o.linkedName;
    m_s.object = o;
    m_s.object.linkedName.clear();
    m_linked.reset();
    m_pendingLink.clear();
    if (const std::optional<core::LinkedObject> body = linkNamed(name, false))
        m_linked = body;
    else
        m_pendingLink = name;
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
    m_pendingLink.clear();
    m_linked = linkInto(m_s, object);
    m_s.object.linkedName.clear();
    changed(Rows | Options | Memo | Link | Input);
}

void ObservationModel::linkByName(const QString &name)
{
    m_linked.reset();
    m_pendingLink.clear();
    if (const std::optional<core::LinkedObject> body = linkNamed(name, false))
        m_linked = body;
    else
        m_pendingLink = name;
    changed(Link | Input);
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
    unsigned parts = 0;
    endLinkQuietly(parts);
    changed(parts);
}

// ---------------------------------------------------------------------------
// The observer's own horizon

QString ObservationModel::openHorizon(const QString &path)
{
    const storage::HorizonRead read = storage::readHorizonFile(path);
    if (!read.ok())
        return storage::horizonProblemText(read, path);
    m_horizon = read.profile;
    m_s.horizonFile = path;
    changed(Horizon | Input);
    return {};
}

void ObservationModel::clearHorizon()
{
    if (!m_horizon && m_s.horizonFile.isEmpty())
        return;
    m_horizon.reset();
    m_s.horizonFile.clear();
    changed(Horizon | Input);
}

// ---------------------------------------------------------------------------
// The observer's day

void ObservationModel::advanceLst0()
{
    const core::TimeRowReading row = core::readTimeRow({str(m_s.lst0Hour), str(m_s.lst0Min1), str(m_s.lst0Min2)}, false);
    const core::Lst0Fields f = core::advanceLst0(row);
    m_s.lst0Hour = qstr(f.hour);
    m_s.lst0Min1 = qstr(f.minute);
    m_s.lst0Min2 = qstr(f.hundredths);
    changed(Rows | Input);
}

void ObservationModel::showLst0OfDay(std::int64_t day)
{
    // The LST(0) of the date the clock shows: the almanac formula counts UT from it.
    m_day.rowSet(day);
    const core::Lst0Fields f = core::lst0FieldsForDay(day);
    m_s.lst0Hour = qstr(f.hour);
    m_s.lst0Min1 = qstr(f.minute);
    m_s.lst0Min2 = qstr(f.hundredths);
}

void ObservationModel::fillLst0FromDate()
{
    showLst0OfDay(platform::dayNumber(platform::localNow()));
    changed(Rows | Input);
}

void ObservationModel::reshowDate()
{
    const platform::LocalReading now = platform::localNow();
    m_day.reshow(platform::dayNumber(now));
    emit dateChanged(now, false);
}

// ---------------------------------------------------------------------------
// The clock

void ObservationModel::armTimer(const platform::LocalReading &now)
{
    m_timer->start(core::msToNextTick(now.msec));
}

void ObservationModel::start()
{
    armTimer(platform::localNow());
}

void ObservationModel::tick()
{
    const platform::LocalReading r = platform::localNow();
    armTimer(r);
    const std::int64_t day = platform::dayNumber(r);
    const core::ObservingDay::Tick t = m_day.tick(day, m_s.lst0Auto, m_s.lst0FromDate);
    if (t.showDate || t.newDate)
        emit dateChanged(r, t.newDate);
    for (int i = 0; i < t.steps; ++i)
        advanceLst0();
    if (t.refill) {
        showLst0OfDay(day);
        changed(Rows | Input);
    }
    emit ticked(r);
    if (m_s.realTime)
        calculateAt(r);
}

// ---------------------------------------------------------------------------
// The calculation

core::ObservationInput ObservationModel::inputAt(const platform::LocalReading &now)
{
    if (!m_pendingLink.isEmpty()) {
        // A file named a catalogue object: looked up now that it is needed. A name the
        // catalogue does not know is ignored, and the rows are used as they stand.
        m_linked = linkNamed(m_pendingLink, true);
        m_pendingLink.clear();
    }
    core::ObservationInput in = inputOf(m_s, m_linked, now, m_day.lst0Day(platform::dayNumber(now), m_s.lst0Auto));
    // The places of the date keep their slow part from one tick to the next; the
    // described calculation does without.
    if (core::usesApparentPlace(in))
        in.sky = &m_sky;
    in.horizon = m_horizon;
    return in;
}

void ObservationModel::setRowTexts(const core::RowTexts &rows, unsigned &parts)
{
    auto set = [&parts](QString &t, const std::string &v) {
        const QString q = qstr(v);
        if (t != q) {
            t = q;
            parts |= Rows;
        }
    };
    storage::ObjectRecord &o = m_s.object;
    set(o.raHour, rows.ra.hour);
    set(o.raMin1, rows.ra.minute);
    set(o.raMin2, rows.ra.third);
    if (o.mark == rows.decMinus) {
        o.mark = !rows.decMinus;
        parts |= Rows;
    }
    set(o.decDeg, rows.decDegrees);
    set(o.decMin, rows.decMinutes);
}

void ObservationModel::calculate()
{
    calculateAt(platform::localNow());
}

void ObservationModel::calculateAt(const platform::LocalReading &now)
{
    m_input = inputAt(now);
    const core::ObservationInput &in = m_input;
    m_observation = core::observe(in);
    m_placeOfDateShown = core::usesApparentPlace(in);
    const core::ObservationResult &r = m_observation;
    // The rows as the calculation read them: a field a reading clears, the row from
    // the date, a moving object's place. Only what changes is rewritten, so typing
    // goes on undisturbed; and the calculation means the same, so nothing else follows.
    unsigned parts = 0;
    core::RowTexts rows;
    rows.ra = r.raFields;
    rows.decMinus = decMinus();
    // J2000 coordinates are taken to the place of the date, which the declination
    // enters: its row is read by the calculation itself.
    rows.decDegrees = in.j2000 ? r.decDegreesField : str(m_s.object.decDeg);
    rows.decMinutes = in.j2000 ? r.decMinutesField : str(m_s.object.decMin);
    setRowTexts(r.movingRows ? *r.movingRows : rows, parts);
    for (const auto &[t, v] : {std::pair{&m_s.lst0Hour, &r.lst0Fields.hour}, std::pair{&m_s.lst0Min1, &r.lst0Fields.minute},
                               std::pair{&m_s.lst0Min2, &r.lst0Fields.hundredths}})
        if (*t != qstr(*v)) {
            *t = qstr(*v);
            parts |= Rows;
        }
    changed(parts);
    emit observed(m_observation);
}

void ObservationModel::showDeclinationRead()
{
    // A moving object's row shows its place already.
    if (m_observation.movingRows)
        return;
    unsigned parts = 0;
    for (const auto &[t, v] : {std::pair{&m_s.object.decDeg, &m_observation.decDegreesField},
                               std::pair{&m_s.object.decMin, &m_observation.decMinutesField}})
        if (*t != qstr(*v)) {
            *t = qstr(*v);
            parts |= Rows;
        }
    changed(parts);
}

void ObservationModel::fixMovingRows()
{
    if (!linksMovingObject())
        return;
    const platform::LocalReading now = platform::localNow();
    const core::ApparentPlace p = m_sky.body(*m_linked->body, now.utcMs, m_s.longitude, m_s.latitude);
    unsigned parts = 0;
    setRowTexts(core::rowTextsOf(p.ra, p.dec, m_s.object.sec), parts);
    changed(parts);
}

} // namespace model
