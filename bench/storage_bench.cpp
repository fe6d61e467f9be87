// Time per operation of the file work the user waits for: opening and saving an
// object position file, reading the settings file at start-up and writing it when
// the window closes. Each is timed in CPU time (user + system, of this process) and
// in wall time, as the median of seven batches. Then a 1 GiB sparse file that is no
// object file is opened, which must be refused quickly and without reading it; and
// files at the size cap are opened and saved, which must take bounded CPU time and
// memory.
//
//   storage_bench DIR [DIR...]
//   storage_bench --loop OPERATION COUNT DIR     (for a profiler: one operation only)
//   storage_bench --peak OPERATION FILE          (one operation in a fresh process:
//                                                 prints the growth of its peak memory)
//
// The files live in each DIR in turn (a disk folder and a tmpfs folder tell the cost
// of putting the data on disk apart from the rest). Prints a table; exits 0.
// OPERATION is one of open-object, save-object, read-settings, write-settings.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/measure.h"
#include "platform/inifile.h"
#include "storage/objectfile.h"
#include "storage/settings.h"

namespace {

using bench::clockMs;
using bench::median;
using bench::vmHwmKb;

double sysMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

struct Timing {
    double cpuUs = 0;  // per operation, median batch
    double sysUs = 0;  // the part of cpuUs spent in the kernel
    double wallUs = 0; // per operation, median batch
    long ops = 0;      // operations timed in all
};

// Seven batches, each long enough (about 60 ms of wall time) for the clocks to
// resolve it; the batch size is found from the median of three trials.
Timing measure(const std::function<void()> &op)
{
    for (int i = 0; i < 3; ++i)
        op();
    std::vector<double> trials;
    for (int i = 0; i < 3; ++i) {
        const double w = clockMs(CLOCK_MONOTONIC);
        op();
        trials.push_back(clockMs(CLOCK_MONOTONIC) - w);
    }
    const double one = std::max(median(trials), 1e-4);
    const long perBatch = std::clamp<long>(static_cast<long>(60.0 / one), 1, 200000);

    std::vector<double> cpu, sys, wall;
    Timing t;
    for (int b = 0; b < 7; ++b) {
        const double s0 = sysMs();
        const double c0 = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        const double w0 = clockMs(CLOCK_MONOTONIC);
        for (long i = 0; i < perBatch; ++i)
            op();
        wall.push_back((clockMs(CLOCK_MONOTONIC) - w0) * 1e3 / perBatch);
        cpu.push_back((clockMs(CLOCK_PROCESS_CPUTIME_ID) - c0) * 1e3 / perBatch);
        sys.push_back((sysMs() - s0) * 1e3 / perBatch);
        t.ops += perBatch;
    }
    t.cpuUs = median(cpu);
    t.wallUs = median(wall);
    t.sysUs = median(sys);
    return t;
}

// A settings file as a user's machine holds it after some months: an object with
// a memo, an observation point of its own, a data folder and five recent files.
storage::SettingsRecord typicalSettings()
{
    storage::SettingsRecord s;
    s.lst0Hour = QStringLiteral("06");
    s.lst0Min1 = QStringLiteral("41");
    s.lst0Min2 = QStringLiteral("23");
    s.lst0Auto = true;
    s.object.raHour = QStringLiteral("05");
    s.object.raMin1 = QStringLiteral("35");
    s.object.raMin2 = QStringLiteral("29");
    s.object.mark = false;
    s.object.decDeg = QStringLiteral("05");
    s.object.decMin = QStringLiteral("23");
    s.object.memo = QStringLiteral("M42 オリオン大星雲 (散光星雲)");
    s.realTime = true;
    s.longitude = 139.7447;
    s.latitude = 35.6581;
    s.dataPath = QStringLiteral("/home/observer/天体/");
    s.dragDrop = true;
    const char16_t *names[] = {u"M31", u"M42", u"M45", u"NGC7000", u"アルビレオ"};
    for (int i = 0; i < 5; ++i)
        s.recent[static_cast<std::size_t>(i)] =
            QStringLiteral("/home/observer/天体/") + QString::fromUtf16(names[i]) + QStringLiteral(".ini");
    return s;
}

storage::ObjectRecord typicalObject()
{
    storage::ObjectRecord o;
    o.raHour = QStringLiteral("19");
    o.raMin1 = QStringLiteral("30");
    o.raMin2 = QStringLiteral("73");
    o.mark = true;
    o.decDeg = QStringLiteral("27");
    o.decMin = QStringLiteral("57");
    o.memo = QStringLiteral("アルビレオ (はくちょう座β) 3.1等 + 5.1等");
    return o;
}

// Verdict on a per-operation CPU time: "well under a millisecond" is read as at
// most half of one.
const char *verdict(double cpuUs)
{
    return cpuUs <= 500 ? "ok" : "MISS";
}

long fileSize(const QString &path)
{
    return static_cast<long>(QFile(path).size());
}

// One operation over and over, for perf or callgrind to look at.
int loop(const std::string &operation, long count, const QString &dir)
{
    const storage::SettingsRecord settings = typicalSettings();
    const storage::ObjectRecord object = typicalObject();
    const QString iniPath = dir + QStringLiteral("/ryx.ini");
    const QString objPath = dir + QStringLiteral("/albireo.ini");
    storage::writeSettings(iniPath, settings);
    storage::writeObjectFile(objPath, object);
    for (long i = 0; i < count; ++i) {
        if (operation == "open-object")
            (void)storage::readObjectFile(objPath);
        else if (operation == "save-object")
            storage::writeObjectFile(objPath, object);
        else if (operation == "read-settings")
            (void)storage::readSettings(iniPath);
        else if (operation == "write-settings")
            storage::writeSettings(iniPath, settings);
        else {
            std::fprintf(stderr, "storage_bench: unknown operation %s\n", operation.c_str());
            return 2;
        }
    }
    return 0;
}

// The peak memory that one open or save of FILE adds, in KiB, measured in this fresh
// process so that no memory freed by earlier work hides any of it.
int peak(const std::string &operation, const QString &file)
{
    const storage::ObjectRecord object = typicalObject();
    // The peak so far may be a passing one of the start-up; from here it is the
    // present size, so that what the operation adds shows.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = vmHwmKb();
    if (operation == "open-object")
        (void)storage::readObjectFile(file);
    else if (operation == "save-object")
        storage::writeObjectFile(file, object);
    else
        return 2;
    std::printf("%ld\n", vmHwmKb() - before);
    return 0;
}

// Files just under the size cap: an object file padded with empty lines (one like
// it once took 17 s and 241 MB to open under a 4 MiB cap), and one packed with
// short distinct keys, the largest index a file of that size can need.
QByteArray fileAtCap(bool packed)
{
    QByteArray bytes("[RA]\r\nHour=19\r\nMin1=30\r\nMin2=73\r\nSec=0\r\n"
                     "[Dec]\r\nMark=1\r\nDeg=27\r\nMin=57\r\n[Data]\r\nMemo=\r\n");
    const qint64 room = platform::maxIniFileBytes - 256; // a save may lengthen the values
    if (!packed) {
        bytes += QByteArray("\r\n").repeated((room - bytes.size()) / 2);
        return bytes;
    }
    bytes += "[Packed]\r\n";
    for (long i = 0;; ++i) {
        const QByteArray line = QByteArray::number(static_cast<qlonglong>(i), 36) + "=\r\n";
        if (bytes.size() + line.size() > room)
            break;
        bytes += line;
    }
    return bytes;
}

void capRows(const QString &dir, const char *self)
{
    const storage::ObjectRecord object = typicalObject();
    std::printf("%-34s %10s %10s %10s %10s %8s  %s\n", "file at the cap (per call)", "CPU ms", "kernel ms", "wall ms",
                "peak KiB", "x size", "CPU < 100 ms, peak < 10x");
    for (const bool packed : {false, true}) {
        const QString path = dir + (packed ? QStringLiteral("/packed.ini") : QStringLiteral("/padded.ini"));
        const QByteArray bytes = fileAtCap(packed);
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "storage_bench: cannot write %s\n", qPrintable(path));
                return;
            }
        }
        struct Row {
            const char *name;
            const char *operation;
            std::function<void()> op;
        };
        const Row rows[] = {
            {"open", "open-object", [&] {
                 if (!storage::readObjectFile(path))
                     std::abort();
             }},
            {"save", "save-object", [&] { storage::writeObjectFile(path, object); }},
        };
        for (const Row &r : rows) {
            QProcess child;
            child.start(QString::fromLocal8Bit(self), {QStringLiteral("--peak"), QString::fromLatin1(r.operation), path});
            child.waitForFinished(60000);
            bool read = false;
            const long peakKb = child.readAllStandardOutput().trimmed().toLong(&read);
            const Timing t = measure(r.op);
            const double times = read ? peakKb * 1024.0 / static_cast<double>(bytes.size()) : -1;
            const std::string name = std::string(r.name) + (packed ? ", packed with keys" : ", padded with empty lines");
            std::printf("%-34s %10.2f %10.2f %10.2f %10ld %8.2f  %s\n", name.c_str(), t.cpuUs / 1e3, t.sysUs / 1e3,
                        t.wallUs / 1e3, read ? peakKb : -1L, times,
                        read && t.cpuUs < 100e3 && times < 10 ? "ok" : "MISS");
            std::fflush(stdout);
        }
        std::printf("  (%s: %ld bytes)\n", packed ? "packed" : "padded", static_cast<long>(bytes.size()));
        QFile::remove(path);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--loop")
        return loop(argv[2], std::atol(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return peak(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: storage_bench DIR [DIR...]\n");
        return 2;
    }

    // The sparse file first, while the process's peak is still that of a fresh
    // program, so that any buffer the open allocated would show in the peak.
    {
        const QString dir = QString::fromLocal8Bit(argv[1]);
        const QString path = dir + QStringLiteral("/sparse-1g.ini");
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0 || ::ftruncate(fd, 1LL << 30) != 0) {
            std::perror("storage_bench: sparse file");
            return 2;
        }
        ::close(fd);
        const long hwm0 = vmHwmKb();
        const double c0 = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        const double w0 = clockMs(CLOCK_MONOTONIC);
        const bool opened = storage::readObjectFile(path).has_value();
        const double wall = clockMs(CLOCK_MONOTONIC) - w0;
        const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID) - c0;
        const long hwm1 = vmHwmKb();
        QFile::remove(path);
        std::printf("sparse 1 GiB non-object file: %s in %.3f ms wall, %.3f ms CPU; VmHWM %+ld KiB  [%s]\n",
                    opened ? "OPENED (wrong)" : "refused", wall, cpu, hwm1 - hwm0,
                    !opened && wall < 1000 && hwm1 - hwm0 < 16 * 1024 ? "ok" : "MISS");

        // The largest file that is still read and looked into: just under the cap,
        // text without any section.
        const QString big = dir + QStringLiteral("/junk-at-cap.ini");
        {
            QFile f(big);
            if (!f.open(QIODevice::WriteOnly))
                return 2;
            QByteArray line(79, 'x');
            line += "\r\n";
            while (f.size() + line.size() <= platform::maxIniFileBytes)
                f.write(line);
        }
        const long hwm2 = vmHwmKb();
        const double c1 = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        const double w1 = clockMs(CLOCK_MONOTONIC);
        const bool opened2 = storage::readObjectFile(big).has_value();
        const double wall2 = clockMs(CLOCK_MONOTONIC) - w1;
        const double cpu2 = clockMs(CLOCK_PROCESS_CPUTIME_ID) - c1;
        const long hwm3 = vmHwmKb();
        std::printf("non-object file at the cap (%lld bytes, the largest read): %s in %.3f ms wall, %.3f ms CPU; "
                    "VmHWM %+ld KiB\n",
                    static_cast<long long>(QFileInfo(big).size()), opened2 ? "OPENED (wrong)" : "refused", wall2, cpu2,
                    hwm3 - hwm2);
        QFile::remove(big);
    }

    const storage::SettingsRecord settings = typicalSettings();
    const storage::ObjectRecord object = typicalObject();

    std::printf("\n%-34s %10s %10s %10s %8s  %s\n", "operation (per call)", "CPU us", "kernel us", "wall us",
                "calls", "CPU <= 0.5 ms");
    for (int d = 1; d < argc; ++d) {
        const QString dir = QString::fromLocal8Bit(argv[d]);
        const QString iniPath = dir + QStringLiteral("/ryx.ini");
        const QString objPath = dir + QStringLiteral("/albireo.ini");
        QFile::remove(iniPath);
        QFile::remove(objPath);
        storage::writeSettings(iniPath, settings);
        storage::writeObjectFile(objPath, object);
        if (storage::readSettings(iniPath) != settings || storage::readObjectFile(objPath) != object) {
            std::fprintf(stderr, "storage_bench: the files do not read back as written\n");
            return 1;
        }
        std::printf("-- in %s (settings %ld bytes, object file %ld bytes)\n", argv[d], fileSize(iniPath),
                    fileSize(objPath));

        struct Row {
            const char *name;
            std::function<void()> op;
        };
        const Row rows[] = {
            {"open object file (readObjectFile)", [&] {
                 if (!storage::readObjectFile(objPath))
                     std::abort();
             }},
            {"save object file (writeObjectFile)", [&] { storage::writeObjectFile(objPath, object); }},
            {"read settings (readSettings)", [&] { (void)storage::readSettings(iniPath); }},
            {"write settings (writeSettings)", [&] { storage::writeSettings(iniPath, settings); }},
        };
        for (const Row &r : rows) {
            const Timing t = measure(r.op);
            std::printf("%-34s %10.1f %10.1f %10.1f %8ld  %s\n", r.name, t.cpuUs, t.sysUs, t.wallUs, t.ops,
                        verdict(t.cpuUs));
            std::fflush(stdout);
        }
        QFile::remove(iniPath);
        QFile::remove(objPath);
        capRows(dir, argv[0]);
    }
    return 0;
}
