// CPU time of the built-in catalogue: the first use (reading the resource and parsing
// it), parsing alone, and one search per keystroke as a find dialog would run it.
//
//   catalog_bench              prints a table; exits 0
//   catalog_bench --loop TEXT COUNT   (for a profiler: one search, COUNT times)
//
// Targets: parsing the whole catalogue under 100 ms of CPU, a search under 10 ms.
#include <sys/resource.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/observation.h"
#include "core/skycache.h"
#include "storage/catalogdata.h"

namespace {

using bench::median;
using bench::vmHwmKb;

double cpuMs()
{
    return bench::clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double wallMs()
{
    return bench::clockMs(CLOCK_MONOTONIC);
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU milliseconds of one run of `op`: the median of `runs`, each of `repeat` calls.
double perCall(const std::function<void()> &op, int runs, int repeat)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double c0 = cpuMs();
        for (int i = 0; i < repeat; ++i)
            op();
        times.push_back((cpuMs() - c0) / repeat);
    }
    return median(times);
}

QByteArray resource(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// What an observer types, one keystroke at a time: each prefix is one search.
const char *const typed[] = {"vega", "M42", "ngc 7000", "alpha lyr", "α UMi", "orion nebula", "andromeda",
                             "木星", "polaris australis", "e", "IC 1", "ベガ", "すばる", "こと座α", "ｵﾘｵﾝ大星雲",
                             "はくちょう座"};

const char *verdict(bool ok)
{
    return ok ? "ok" : "MISS";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--loop") {
        const core::Catalog &catalog = storage::builtInCatalog();
        std::size_t found = 0;
        for (long i = 0; i < std::atol(argv[3]); ++i)
            found += catalog.search(argv[2], 50).size();
        return found > 0 ? 0 : 1;
    }

    // The first use, as the program meets it: the resource read and parsed.
    const long hwm0 = vmHwmKb(), faults0 = minorFaults();
    const double c0 = cpuMs(), w0 = wallMs();
    const core::Catalog &catalog = storage::builtInCatalog();
    const double firstCpu = cpuMs() - c0, firstWall = wallMs() - w0;
    const long hwm1 = vmHwmKb(), faults1 = minorFaults();
    std::printf("catalogue: %zu objects\n", catalog.size());
    std::printf("%-44s %9s %9s  %s\n", "operation", "CPU ms", "wall ms", "target");
    std::printf("%-44s %9.2f %9.2f  %s (peak memory %+ld KiB, %ld page faults)\n",
                "first use (read the resource, parse)", firstCpu, firstWall, verdict(firstCpu < 100), hwm1 - hwm0,
                faults1 - faults0);

    const QByteArray stars = resource(":/catalog/stars.txt"), deepSky = resource(":/catalog/ngc.txt");
    const QByteArray japanese = resource(":/catalog/japanese.txt");
    const double read = perCall(
        [] {
            (void)resource(":/catalog/stars.txt");
            (void)resource(":/catalog/ngc.txt");
            (void)resource(":/catalog/japanese.txt");
        },
        7, 5);
    std::printf("%-44s %9.2f %9s  (%lld + %lld + %lld bytes)\n", "read the resource alone", read, "",
                static_cast<long long>(stars.size()), static_cast<long long>(deepSky.size()),
                static_cast<long long>(japanese.size()));
    const long faults2 = minorFaults();
    const double parse = perCall([&] { core::Catalog c(view(stars), view(deepSky), view(japanese)); }, 7, 3);
    const long parseFaults = (minorFaults() - faults2) / 21;
    std::printf("%-44s %9.2f %9s  %s (%ld page faults each)\n", "parse again (median of 7)", parse, "",
                verdict(parse < 100), parseFaults);

    // One search per keystroke, 50 results (a list's worth) each.
    std::vector<double> keystrokes;
    std::string slowest;
    double worst = 0;
    for (const char *word : typed) {
        const std::string w(word);
        for (std::size_t n = 1; n <= w.size(); ++n) {
            if ((static_cast<unsigned char>(w[n - 1]) & 0xC0) == 0x80 && n < w.size())
                continue; // inside a UTF-8 character
            const std::string prefix = w.substr(0, n);
            const double t = perCall([&] { (void)catalog.search(prefix, 50); }, 5, 20);
            keystrokes.push_back(t);
            if (t > worst) {
                worst = t;
                slowest = prefix;
            }
        }
    }
    const double empty = perCall([&] { (void)catalog.search("", 50); }, 5, 200);
    std::printf("%-44s %9.3f %9s  %s\n", "search, median keystroke", median(keystrokes), "", verdict(median(keystrokes) < 10));
    std::printf("%-44s %9.3f %9s  %s ('%s')\n", "search, slowest keystroke", worst, "", verdict(worst < 10),
                slowest.c_str());
    std::printf("%-44s %9.3f %9s  %s\n", "search, empty text (Moon, planets, Messier)", empty, "", verdict(empty < 10));
    std::printf("  (%zu keystrokes of %zu words, each the median of 5 batches of 20 searches)\n", keystrokes.size(),
                std::size(typed));

    // What the find dialog does on a keystroke: the search for up to 200 rows, and
    // each row's altitude and hour angle now through the one calculation, with one
    // cache of the places of the date for the dialog's life.
    core::SkyCache sky;
    core::ObservationInput base;
    base.utcMs = 1'797'422'400'000; // 2026-12-16 12:00 UTC
    base.zoneOffset = -32400;
    base.options.lst0FromDate = true;
    base.sky = &sky;
    auto rows = [&](const std::string &text) {
        for (const core::CatalogObject *o : catalog.search(text, 200)) {
            core::ObservationInput in = base;
            in.target = core::targetOf(core::LinkedObject{o->name, o->place, o->body});
            const core::ObservationResult r = core::observe(in);
            (void)core::raText(o->place.ra);
            (void)core::decText(o->place.dec);
            (void)r.altitudeText;
        }
    };
    std::vector<double> dialog;
    double dialogWorst = 0;
    for (const char *word : {"m", "ngc 1", "vega", "e", "", "こと座", "おとめ座", "ベ"}) {
        const double t = perCall([&] { rows(word); }, 5, 3);
        dialog.push_back(t);
        dialogWorst = std::max(dialogWorst, t);
    }
    std::printf("%-44s %9.3f %9s  %s\n", "keystroke in the find dialog, 200 rows", median(dialog), "",
                verdict(dialogWorst < 10));
    std::printf("  (search and each row through the calculation; the slowest of 8 texts %.3f ms; no widgets)\n",
                dialogWorst);
    return 0;
}
