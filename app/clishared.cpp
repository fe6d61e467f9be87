// What the command line's actions share.
#include <cmath>

#include <QFileInfo>

#include "app/cli.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/hourangle.h"
#include "core/point.h"
#include "core/timevalue.h"
#include "platform/paths.h"
#include "storage/catalogdata.h"
#include "storage/objectfile.h"

namespace cli {

bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream)
               == static_cast<size_t>(bytes.size())
           && std::fflush(stream) == 0;
}

void complain(const QString &message)
{
    write(stderr, QStringLiteral("ryx: ") + message + QLatin1Char('\n'));
}

int output(const QString &text)
{
    if (write(stdout, text))
        return 0;
    complain(QStringLiteral("出力を書き込めません"));
    return 1;
}

QString printable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text;
}

QString qstr(const std::string &s)
{
    return QString::fromStdString(s);
}

double hoursOfDay(double days)
{
    const double h = (days - std::floor(days)) * 24.0;
    return h < 24.0 ? h : 0.0;
}

QString isoLocal(const platform::LocalReading &t)
{
    const int east = t.utcOffsetEast;
    const int a = east < 0 ? -east : east;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                             t.second, east < 0 ? '-' : '+', a / 3600, a / 60 % 60);
}

QString isoUtc(std::int64_t utcMs)
{
    std::int64_t secs = utcMs / 1000;
    if (utcMs % 1000 < 0)
        --secs;
    const std::int64_t days = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    const std::int64_t inDay = secs - days * 86400;
    int y = 0, m = 0, d = 0;
    core::civilFromDays(days, y, m, d);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, int(inDay / 3600), int(inDay / 60 % 60),
                             int(inDay % 60));
}

QString lst0SourceName(Lst0Source source)
{
    switch (source) {
    case Lst0Source::Typed:
        break;
    case Lst0Source::Stepped:
        return QStringLiteral("stepped");
    case Lst0Source::Date:
        return QStringLiteral("date");
    }
    return QStringLiteral("typed");
}

namespace {

// The typed LST(0) row belongs to today. For another date the window, with the
// automatic step, would have stepped it once a date, backwards too; without it the
// row is used as typed, which is a day's 3 min 57 s off for each date between.
Lst0Source lst0ForDate(const storage::SettingsRecord &s, const platform::LocalReading &reading,
                       core::ObservationInput &in)
{
    if (s.lst0FromDate)
        return Lst0Source::Date;
    const std::int64_t days = platform::dayNumber(reading) - platform::dayNumber(platform::localNow());
    if (days == 0)
        return Lst0Source::Typed;
    if (!s.lst0Auto) {
        complain(QStringLiteral("注意: LST(0) は入力された値のままです（%1 日分ずれます）。"
                                "その日付の値は「LST(0)を日付から計算」で求まります")
                     .arg(days));
        return Lst0Source::Typed;
    }
    for (std::int64_t i = 0; i != days; i += days > 0 ? 1 : -1) {
        const core::TimeRowReading row = core::readTimeRow(in.lst0, false);
        const core::Lst0Fields f = days > 0 ? core::advanceLst0(row) : core::retreatLst0(row);
        in.lst0 = {f.hour, f.minute, f.hundredths};
    }
    return Lst0Source::Stepped;
}

// A catalogue object in place of the rows, as the window links it on choosing it.
void link(const core::CatalogObject &o, Session &s)
{
    if (o.body) {
        s.input.linked = core::LinkedObject{o.name, {}, o.body};
        s.object.memo = qstr(o.name);
    } else {
        const core::RowTexts rows = core::rowTextsOf(o.place.ra, o.place.dec, s.object.sec);
        s.input.ra = rows.ra;
        s.input.decMinus = rows.decMinus;
        s.input.decDegrees = rows.decDegrees;
        s.input.decMinutes = rows.decMinutes;
        s.input.linked = core::LinkedObject{o.name, o.place, std::nullopt};
        s.input.j2000 = true;
        s.object.memo = qstr(o.label);
    }
    s.object.linkedName = qstr(o.name);
}

} // namespace

int openSession(const Request &request, Session &s)
{
    s.settings = storage::readSettings(storage::settingsFilePath(platform::programDir(), false));
    s.settings.j2000 = s.settings.j2000 || request.j2000;
    s.settings.refraction = s.settings.refraction || request.refraction;
    s.object = s.settings.object;
    if (!request.file.isEmpty()) {
        const storage::ObjectFileRead o = storage::loadObjectFile(QFileInfo(request.file).absoluteFilePath());
        if (!o.record) {
            complain(storage::problemText(o.problem, request.file));
            return 1;
        }
        s.object = *o.record;
    }
    s.reading = request.at ? platform::readingAt(*request.at) : platform::localNow();

    core::ObservationInput &in = s.input;
    in.lst0 = {s.settings.lst0Hour.toStdString(), s.settings.lst0Min1.toStdString(),
               s.settings.lst0Min2.toStdString()};
    in.ra = {s.object.raHour.toStdString(), s.object.raMin1.toStdString(), s.object.raMin2.toStdString()};
    in.raInSeconds = s.object.sec;
    in.decDegrees = s.object.decDeg.toStdString();
    in.decMinutes = s.object.decMin.toStdString();
    in.decMinus = !s.object.mark;
    // The window replaces a stored coordinate out of range by its default.
    const core::CheckedPoint point = core::checkPoint(s.settings.longitude, s.settings.latitude);
    in.longitude = point.longitude;
    in.latitude = point.latitude;
    in.utcMs = s.reading.utcMs;
    // The zone offset is a standard-time one, so the clock is read in standard time.
    in.clock = platform::standardTimeValue(s.reading);
    in.zoneOffset = s.reading.zoneOffset;
    in.lst0FromDate = s.settings.lst0FromDate;
    in.j2000 = s.settings.j2000;
    in.refraction = s.settings.refraction;

    if (!request.objectName.isEmpty()) {
        // A name the catalogue has, or the start of one object's name alone: a script
        // must never compute for an object it did not mean.
        const core::Catalog::NameMatch m = storage::builtInCatalog().match(request.objectName.toStdString());
        if (!m.object) {
            QString message = QStringLiteral("天体が見つかりません: %1").arg(request.objectName);
            if (!m.near.empty())
                message += QStringLiteral("\n候補:");
            for (const core::CatalogObject *o : m.near)
                message += QStringLiteral("\n  ") + printable(qstr(core::listName(*o)));
            complain(message);
            return 1;
        }
        link(*m.object, s);
        s.objectLabel = qstr(m.object->label);
    } else if (!s.object.linkedName.isEmpty()) {
        // The object the window had linked: a moving one always, a fixed one when the
        // catalogue knows it (else the rows as they stand).
        const std::string name = s.object.linkedName.toStdString();
        if (const std::optional<core::Body> body = core::bodyNamed(name))
            in.linked = core::LinkedObject{name, {}, body};
        else if (const core::CatalogObject *o = storage::builtInCatalog().byName(name); o && !o->body)
            in.linked = core::LinkedObject{o->name, o->place, std::nullopt};
    }
    s.lst0Source = lst0ForDate(s.settings, s.reading, in);
    if (!in.lst0FromDate)
        in.lst0Day = platform::dayNumber(s.reading);
    return 0;
}

} // namespace cli
