// CPU time of tonight's altitude chart:
//   (a) one night computed (core::computeNight): 721 samples at 2-minute steps of the
//       object through the one calculation, the Sun and the Moon, and every event found
//       by root-finding; for a J2000 object with the LST from the date, a linked moving
//       object (the Moon, a planet) and typed rows with a typed LST(0). Target: < 50 ms.
//   (b) one redraw of the chart widget (dialogs/nightchart.cpp) at its usual size and
//       at full screen, rendered into an image as the window's backing store would
//       get it: with a new night (everything drawn), and of the same night (the
//       minute's step, an expose). Target: < 16 ms (one frame at 60 Hz).
//   (c) tonight's observing list of 1,000 objects (core/observinglist.cpp): its file
//       read and each name looked up in the catalogue (storage/listfile.cpp), every
//       row's night and its values now through one cache, the order by transit: what
//       opening the list costs. Target: < 1,000 ms. Then the minute's step, each
//       row's values now in its night already computed. Target: < 100 ms.
//   (d) the observer's own horizon, a profile of 3,600 points (one each tenth of a
//       degree, a tree line with a house): a night's spans above it from the night's
//       samples, each end found on the calculation to the second (target: < 20 ms);
//       the night computed with them (< 50 ms, as (a)); the list of 1,000 opened over
//       it (< 1,000 ms, as (c)).
// CPU time of this process (its threads included: Qt's raster engine hands parts of
// large fills to a thread pool) and wall time, the median of 21 runs.
//
//   night_bench                 prints the table; exits 0
//   night_bench --redraw COUNT  draws a new night at 1900 x 1000 COUNT times (for perf)
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>

#include "core/horizon.h"
#include "core/night.h"
#include "core/observinglist.h"
#include "core/skycache.h"
#include "core/sidereal.h"
#include "core/timevalue.h"
#include "dialogs/nightchart.h"
#include "measure.h"
#include "storage/catalogdata.h"
#include "storage/listfile.h"

namespace {

constexpr int runs = 21;
using core::msPerHour;

// Median CPU and wall time of one run of work, milliseconds.
struct Times {
    double cpu = 0, wall = 0;
};

Times timed(const std::function<void()> &work)
{
    std::vector<double> cpu, wall;
    for (int i = 0; i < runs; ++i) {
        const double c = bench::clockMs(CLOCK_PROCESS_CPUTIME_ID), w = bench::clockMs(CLOCK_MONOTONIC);
        work();
        cpu.push_back(bench::clockMs(CLOCK_PROCESS_CPUTIME_ID) - c);
        wall.push_back(bench::clockMs(CLOCK_MONOTONIC) - w);
    }
    return {bench::median(cpu), bench::median(wall)};
}

// Tokyo, the night of 2026-12-16 (noon to noon, JST).
const std::int64_t noon = core::daysFromCivil(2026, 12, 16) * core::msPerDay + 3 * msPerHour;

core::ObservationInput tokyo()
{
    core::ObservationInput in;
    in.site = {139.77, 35.68};
    in.zoneOffset = -9 * 3600;
    return core::inputAt(in, noon + 9 * msPerHour);
}

// M42's rows as typed.
core::ObjectRows m42Rows()
{
    core::ObjectRows rows;
    rows.ra = {"05", "35", "17"};
    rows.raInSeconds = true;
    rows.decDegrees = "05";
    rows.decMinutes = "23";
    rows.decMinus = true;
    return rows;
}

core::ObservationInput m42()
{
    core::ObservationInput in = tokyo();
    const core::RowsRead read = core::readRows({"00", "00", "00"}, m42Rows(), true);
    in.lst0 = read.lst0;
    in.target = read.target;
    in.options.j2000 = true;
    in.options.refraction = true;
    in.options.lst0FromDate = true;
    return in;
}

core::ObservationInput moon()
{
    core::ObservationInput in = m42();
    in.target = core::Target::of(core::Body::Moon);
    return in;
}

core::ObservationInput planet()
{
    core::ObservationInput in = m42();
    in.target = core::Target::of(core::Body::Jupiter);
    return in;
}

core::ObservationInput typed()
{
    core::ObservationInput in = m42();
    const core::RowsRead read =
        core::readRows(core::lst0FieldsForDay(core::daysFromCivil(2026, 12, 16)), m42Rows(), false);
    in.lst0 = read.lst0;
    in.target = read.target;
    in.options.j2000 = false;
    in.options.lst0FromDate = false;
    in.options.lst0AutoStep = true;
    in.lst0Day = core::daysFromCivil(2026, 12, 16);
    return in;
}

volatile std::size_t sink;

// A list file of 1,000 objects of the built-in catalogue, by name: the Moon and the
// planets, then stars and deep-sky objects taken evenly through it.
QByteArray thousandObjects()
{
    const std::vector<core::CatalogObject> &all = storage::builtInCatalog().objects();
    QByteArray text = "# 1,000 objects\n";
    constexpr std::size_t count = 1000;
    for (std::size_t i = 0; i < count; ++i)
        text += QByteArray::fromStdString(all[i < 8 ? i : 8 + (i - 8) * (all.size() - 8) / (count - 8)].name) + '\n';
    return text;
}

// The list opened: read, each row's night and now, in transit order.
std::vector<core::ListRow> openList(const QByteArray &file, const core::ObservationInput &now)
{
    const storage::ListRead read = storage::parseList(file, storage::builtInCatalog());
    core::SkyCache sky;
    core::ObservationInput in = now;
    in.sky = &sky;
    std::vector<core::ListRow> rows;
    std::vector<core::Tonight> nights;
    for (const storage::ListLine &line : read.lines)
        if (line.item) {
            rows.push_back(core::listRow(in, line.item->object(), noon, noon + 24 * msPerHour, 60));
            nights.push_back(rows.back().tonight);
        }
    sink = core::transitOrder(nights).size();
    return rows;
}

// A tree line round the garden at every tenth of a degree, with a house's walls
// south-west: 3,600 points.
std::shared_ptr<const core::HorizonProfile> treeLine()
{
    std::vector<core::HorizonPoint> points;
    for (int i = 0; i < 3600; ++i) {
        const double az = i / 10.0;
        double alt = 6 + 4 * std::sin(az * 3 / 57.29578) + 1.5 * std::sin(az * 37 / 57.29578);
        if (az >= 200 && az < 240)
            alt = 22;
        points.push_back({az, alt});
    }
    return std::make_shared<const core::HorizonProfile>(std::move(points));
}

void row(const char *what, Times t, double target)
{
    std::printf("%-62s %8.2f %8.2f   < %.0f ms: %s\n", what, t.cpu, t.wall, target, t.cpu < target ? "ok" : "MISS");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    const Times nightM42 = timed([] { sink = core::computeNight(m42(), noon, noon + 24 * msPerHour).samples.size(); });
    const Times nightMoon = timed([] { sink = core::computeNight(moon(), noon, noon + 24 * msPerHour).samples.size(); });
    const Times nightPlanet =
        timed([] { sink = core::computeNight(planet(), noon, noon + 24 * msPerHour).samples.size(); });
    const Times nightTyped =
        timed([] { sink = core::computeNight(typed(), noon, noon + 24 * msPerHour).samples.size(); });

    // The catalogue's first use is catalog_bench's: here it is loaded already.
    const QByteArray list = thousandObjects();
    const Times listOpened = timed([&list] { sink = openList(list, m42()).size(); });
    const std::vector<core::ListRow> rows = openList(list, m42());
    const Times listMinute = timed([&list, &rows] {
        const storage::ListRead read = storage::parseList(list, storage::builtInCatalog());
        core::SkyCache sky;
        core::ObservationInput now = core::inputAt(m42(), noon + 9 * msPerHour + 60'000);
        now.sky = &sky;
        std::size_t i = 0;
        for (const storage::ListLine &line : read.lines)
            if (line.item) {
                const core::ObservationInput in = core::listInput(now, line.item->object());
                sink = core::listRowAt(in, rows[i++].tonight, 60).limitSeconds.has_value();
            }
    });
    const Times listRead = timed([&list] { sink = storage::parseList(list, storage::builtInCatalog()).lines.size(); });

    // The observer's horizon: the spans alone, from the night's samples, as the night
    // finds them; then the night and the list with it.
    const std::shared_ptr<const core::HorizonProfile> profile = treeLine();
    const core::Night m42Night = core::computeNight(m42(), noon, noon + 24 * msPerHour);
    std::vector<core::SkyPoint> path;
    for (const core::NightSample &s : m42Night.samples)
        path.push_back({s.utcMs, s.geometricAltitude, s.azimuthDeg});
    std::size_t spanCount = 0;
    const Times spans = timed([&] {
        core::SkyCache sky;
        core::ObservationInput in = m42();
        in.sky = &sky;
        spanCount = core::visibleSpans(*profile, path, [&in](std::int64_t t) {
                        const core::AltAzResult p = core::observe(core::inputAt(in, t)).altAz;
                        return core::SkyPoint{t, p.altitude, core::northAzimuth(p.azimuth)};
                    }).size();
    });
    core::ObservationInput m42Garden = m42();
    m42Garden.horizon = profile;
    const Times nightGarden = timed([&] { sink = core::computeNight(m42Garden, noon, noon + 24 * msPerHour).visible.size(); });
    const Times listGarden = timed([&] { sink = openList(list, m42Garden).size(); });

    NightChart chart;
    ChartNight c;
    c.night = core::computeNight(m42(), noon, noon + 24 * msPerHour);
    c.objectName = QStringLiteral("M42 オリオン大星雲");
    for (std::int64_t t = noon; t <= noon + 24 * msPerHour; t += msPerHour)
        c.hours.emplace_back(t, int((12 + (t - noon) / msPerHour) % 24));
    c.clockText = [](std::int64_t t) { return QString::number(t); };
    chart.setNight(std::move(c));
    chart.setNow(noon + 9 * msPerHour);
    // A new night draws everything; any other repaint (the present moment's step each
    // minute, an expose) copies the picture kept of the rest and draws the one line.
    const ChartNight data = chart.night();
    auto redraw = [&chart, &data](QSize size, bool newNight) {
        chart.resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        chart.render(&image); // once outside the timing: fonts and glyphs loaded
        return timed([&] {
            if (newNight)
                chart.setNight(data);
            chart.render(&image);
        });
    };
    if (argc == 3 && QByteArray(argv[1]) == "--redraw") {
        chart.resize(1900, 1000);
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = QByteArray(argv[2]).toInt(); i > 0; --i) {
            chart.setNight(data);
            chart.render(&image);
        }
        return 0;
    }
    const Times usual = redraw(QSize(760, 420), true);
    const Times full = redraw(QSize(1900, 1000), true);
    const Times usualRepaint = redraw(QSize(760, 420), false);
    const Times fullRepaint = redraw(QSize(1900, 1000), false);

    std::printf("CPU and wall time, ms, median of %d runs; the target is on the CPU time\n", runs);
    std::printf("%-62s %8s %8s   %s\n", "", "CPU", "wall", "target");
    row("(a) a night, 721 samples: M42 (J2000, refraction, LST from date)", nightM42, 50);
    row("    the Moon as the object (linked, moving)", nightMoon, 50);
    row("    Jupiter as the object (linked, moving)", nightPlanet, 50);
    row("    typed rows and a typed LST(0)", nightTyped, 50);
    row("(b) a redraw with a new night, 760 x 420", usual, 16);
    row("    the same at 1900 x 1000", full, 16);
    row("    a repaint of the same night (the minute's step), 760 x 420", usualRepaint, 16);
    row("    the same at 1900 x 1000", fullRepaint, 16);
    row("(c) a list of 1,000 opened: read, each night and now, ordered", listOpened, 1000);
    row("    of which the file read and its names looked up", listRead, 1000);
    row("    the minute's step: each row now, in its night", listMinute, 100);
    row("(d) a night's spans over a 3,600-point horizon", spans, 20);
    std::printf("      (%zu spans of M42, from the night's %zu samples)\n", spanCount, path.size());
    row("    the night computed with them", nightGarden, 50);
    row("    the list of 1,000 opened over the same horizon", listGarden, 1000);
    return 0;
}
