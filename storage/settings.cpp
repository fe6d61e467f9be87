#include "storage/settings.h"

#include "platform/cp932.h"
#include "platform/paths.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace storage {

namespace {

const QString kLst0 = QStringLiteral("LST(0)");
const QString kHa = QStringLiteral("HA");
const QString kPoint = QStringLiteral("Point");
const QString kAuto = QStringLiteral("Auto");
const QString kRealTime = QStringLiteral("RealTime");
const QString kLongitude = QStringLiteral("Longitude");
const QString kLatitude = QStringLiteral("Latitude");
const QString kPath = QStringLiteral("Path");
const QString kDandD = QStringLiteral("DandD");
const QString kOption = QStringLiteral("Option");
const QString kLst0FromDate = QStringLiteral("Lst0FromDate");
const QString kUtf8 = QStringLiteral("Utf8");
const QString kJ2000 = QStringLiteral("J2000");
const QString kRefraction = QStringLiteral("Refraction");
const QString kPolar = QStringLiteral("Polar");
const QString kView = QStringLiteral("View");
const QString kTelescope = QStringLiteral("Telescope");
const QString kHost = QStringLiteral("Host");
const QString kPort = QStringLiteral("Port");
const QString kDevice = QStringLiteral("Device");
const QString kSendSite = QStringLiteral("SendSite");
const QString kHaLimit = QStringLiteral("HaLimit");
const QString kAtLimit = QStringLiteral("AtLimit");
const QString kNightMode = QStringLiteral("NightMode");
const QString kHorizon = QStringLiteral("Horizon");
const QString kFile = QStringLiteral("File");
// The horizon file's mark under [Utf8], whose other keys are those of [Data].
const QString kHorizonFileMark = QStringLiteral("HorizonFile");

// A whole number within its range, else the default.
int readWhole(const platform::IniFile &ini, const QString &section, const QString &key, int def, int low, int high)
{
    const double v = ini.readFloat(section, key, def);
    return v >= low && v <= high && v == static_cast<int>(v) ? static_cast<int>(v) : def;
}

QString recentKey(int slot)
{
    return QStringLiteral("Recent") + QString::number(slot);
}

// Folder and file paths. A path that CP932 holds is written in CP932, byte for byte
// what the Windows program writes and reads. One that CP932 cannot hold (accented
// letters, Hangul, emoji) would come back with "?" in it and name nothing, so the
// folder or recent file would be lost at the next start; it is written as its UTF-8
// bytes instead, and its key is marked in a section of its own, [Utf8], after the
// entries the Windows program knows. The mark, not a guess, decides how a value is
// read: CP932 text can be valid UTF-8 as well (the half-width kana "ﾃｩ" are the bytes
// of "é"), and a guess could take one file for another.
bool needsUtf8(const QString &path)
{
    return !platform::cp932HoldsExactly(path);
}

void writePath(platform::IniFile &ini, const QString &key, const QString &path, const QString &section = keys::data)
{
    ini.writeRaw(section, key, needsUtf8(path) ? path.toUtf8() : platform::toCp932(path));
}

// The marks after everything else: set for a UTF-8 value, cleared where a mark was
// left from before. A file with no such path gets no [Utf8] section at all.
void writeUtf8Mark(platform::IniFile &ini, const QString &key, const QString &path)
{
    if (needsUtf8(path) || ini.readRaw(kUtf8, key))
        ini.writeBool(kUtf8, key, needsUtf8(path));
}

QString readPath(const platform::IniFile &ini, const QString &key, const QString &section = keys::data,
                 const QString &mark = QString())
{
    const auto raw = ini.readRaw(section, key);
    if (!raw)
        return QString();
    return ini.readBool(kUtf8, mark.isEmpty() ? key : mark, false) ? QString::fromUtf8(*raw) : platform::fromCp932(*raw);
}

} // namespace

core::Observation observationOf(const SettingsRecord &s)
{
    core::Observation o;
    o.lst0 = {s.lst0Hour.toStdString(), s.lst0Min1.toStdString(), s.lst0Min2.toStdString()};
    o.object = entryOf(s.object);
    o.site = {s.longitude, s.latitude};
    o.options = {s.lst0FromDate, s.lst0Auto, s.j2000, s.refraction};
    o.realTime = s.realTime;
    o.haLimitMinutes = s.haLimit;
    o.atLimit = s.atLimit;
    o.horizonFile = s.horizonFile.toStdString();
    return o;
}

void apply(SettingsRecord &s, const core::Observation &o)
{
    s.lst0Hour = QString::fromStdString(o.lst0.hour);
    s.lst0Min1 = QString::fromStdString(o.lst0.minute);
    s.lst0Min2 = QString::fromStdString(o.lst0.third);
    s.object = recordOf(o.object);
    s.longitude = o.site.longitudeDeg;
    s.latitude = o.site.latitudeDeg;
    s.lst0FromDate = o.options.lst0FromDate;
    s.lst0Auto = o.options.lst0AutoStep;
    s.j2000 = o.options.j2000;
    s.refraction = o.options.refraction;
    s.realTime = o.realTime;
    s.haLimit = o.haLimitMinutes;
    s.atLimit = o.atLimit;
    s.horizonFile = QString::fromStdString(o.horizonFile);
}

SettingsRecord readSettings(const QString &iniPath)
{
    return readSettings(platform::IniFile(iniPath));
}

SettingsRecord readSettings(const platform::IniFile &ini)
{
    const SettingsRecord d;
    SettingsRecord s;
    s.lst0Hour = ini.readString(kLst0, keys::hour, d.lst0Hour);
    s.lst0Min1 = ini.readString(kLst0, keys::min1, d.lst0Min1);
    s.lst0Min2 = ini.readString(kLst0, keys::min2, d.lst0Min2);
    s.lst0Auto = ini.readBool(kLst0, kAuto, d.lst0Auto);
    s.object = readObjectEntries(ini);
    s.realTime = ini.readBool(kHa, kRealTime, d.realTime);
    s.longitude = ini.readFloat(kPoint, kLongitude, d.longitude);
    s.latitude = ini.readFloat(kPoint, kLatitude, d.latitude);
    s.dataPath = readPath(ini, kPath);
    s.dragDrop = ini.readBool(keys::data, kDandD, d.dragDrop);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        s.recent[static_cast<std::size_t>(i)] = readPath(ini, recentKey(i));
    s.lst0FromDate = ini.readBool(kOption, kLst0FromDate, d.lst0FromDate);
    s.j2000 = ini.readBool(kOption, kJ2000, d.j2000);
    s.refraction = ini.readBool(kOption, kRefraction, d.refraction);
    s.polarView = ini.readBool(kPolar, kView, d.polarView != 0) ? 1 : 0;
    s.scopeHost = ini.readString(kTelescope, kHost, d.scopeHost).trimmed();
    if (s.scopeHost.isEmpty())
        s.scopeHost = d.scopeHost;
    s.scopePort = readWhole(ini, kTelescope, kPort, d.scopePort, 1, 65535);
    s.scopeDevice = ini.readString(kTelescope, kDevice, d.scopeDevice);
    const auto sendSite = ini.readRaw(kTelescope, kSendSite);
    s.scopeSendSite = sendSite && (*sendSite == "0" || *sendSite == "1") ? *sendSite == "1" : d.scopeSendSite;
    s.haLimit = readWhole(ini, kTelescope, kHaLimit, d.haLimit, -60, 240);
    s.atLimit = static_cast<core::LimitAction>(readWhole(ini, kTelescope, kAtLimit, static_cast<int>(d.atLimit),
                                                         core::limitActionMin, core::limitActionMax));
    s.nightMode = ini.readBool(kOption, kNightMode, d.nightMode);
    s.horizonFile = readPath(ini, kFile, kHorizon, kHorizonFileMark);
    // An entry there that did not give its value is told, and kept as it is.
    const auto bad = [&](const QString &key, bool taken) {
        const auto raw = ini.readRaw(kTelescope, key);
        if (raw && !taken)
            s.scopeBad.append({key, platform::fromCp932(*raw)});
    };
    const auto gave = [&](const QString &key, int value) {
        return ini.readFloat(kTelescope, key, std::nan("")) == value;
    };
    bad(kPort, gave(kPort, s.scopePort));
    bad(kSendSite, sendSite && (*sendSite == "0" || *sendSite == "1"));
    bad(kHaLimit, gave(kHaLimit, s.haLimit));
    bad(kAtLimit, gave(kAtLimit, static_cast<int>(s.atLimit)));
    return s;
}

void writeSettings(const QString &iniPath, const SettingsRecord &s)
{
    platform::IniFile ini(iniPath);
    ini.beginBatch();
    ini.writeString(kLst0, keys::hour, s.lst0Hour);
    ini.writeString(kLst0, keys::min1, s.lst0Min1);
    ini.writeString(kLst0, keys::min2, s.lst0Min2);
    writeRaDecEntries(ini, s.object);
    ini.writeBool(kLst0, kAuto, s.lst0Auto);
    ini.writeBool(kHa, kRealTime, s.realTime);
    ini.writeFloat(kPoint, kLongitude, s.longitude);
    ini.writeFloat(kPoint, kLatitude, s.latitude);
    writePath(ini, kPath, s.dataPath);
    ini.writeBool(keys::data, kDandD, s.dragDrop);
    ini.writeString(keys::data, keys::memo, s.object.memo);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        writePath(ini, recentKey(i), s.recent[static_cast<std::size_t>(i)]);
    // Options of RYX's own, after the described entries: written once used.
    const auto writeOption = [&ini](const QString &section, const QString &key, bool on) {
        if (on || ini.readRaw(section, key))
            ini.writeBool(section, key, on);
    };
    writeOption(kOption, kLst0FromDate, s.lst0FromDate);
    writeOption(kOption, kJ2000, s.j2000);
    writeOption(kOption, kRefraction, s.refraction);
    writeLinkedName(ini, s.object);
    writeOption(kPolar, kView, s.polarView != 0);
    // The telescope's entries, each once it is set to something else than its default.
    const SettingsRecord d;
    // One that was out of its range stays as the user wrote it: the default stood in
    // for it, and nothing the user did not set is written over it.
    const auto used = [&ini, &s](const QString &key, bool differs) {
        for (const SettingsRecord::BadEntry &b : s.scopeBad)
            if (b.key == key)
                return false;
        return differs || ini.readRaw(kTelescope, key).has_value();
    };
    if (used(kHost, s.scopeHost != d.scopeHost))
        ini.writeString(kTelescope, kHost, s.scopeHost);
    if (used(kPort, s.scopePort != d.scopePort))
        ini.writeString(kTelescope, kPort, QString::number(s.scopePort));
    if (used(kDevice, s.scopeDevice != d.scopeDevice))
        ini.writeString(kTelescope, kDevice, s.scopeDevice);
    if (used(kSendSite, s.scopeSendSite != d.scopeSendSite))
        ini.writeBool(kTelescope, kSendSite, s.scopeSendSite);
    if (used(kHaLimit, s.haLimit != d.haLimit))
        ini.writeString(kTelescope, kHaLimit, QString::number(s.haLimit));
    if (used(kAtLimit, s.atLimit != d.atLimit))
        ini.writeString(kTelescope, kAtLimit, QString::number(static_cast<int>(s.atLimit)));
    writeOption(kOption, kNightMode, s.nightMode);
    if (!s.horizonFile.isEmpty() || ini.readRaw(kHorizon, kFile))
        writePath(ini, kFile, s.horizonFile, kHorizon);
    writeUtf8Mark(ini, kPath, s.dataPath);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        writeUtf8Mark(ini, recentKey(i), s.recent[static_cast<std::size_t>(i)]);
    writeUtf8Mark(ini, kHorizonFileMark, s.horizonFile);
    ini.commitBatch();
}

QString badEntryText(const SettingsRecord &s, const SettingsRecord::BadEntry &entry)
{
    QString range, used;
    if (entry.key == kPort) {
        range = QStringLiteral("1～65535");
        used = QString::number(s.scopePort);
    } else if (entry.key == kSendSite) {
        range = QStringLiteral("0 か 1");
        used = s.scopeSendSite ? QStringLiteral("1") : QStringLiteral("0");
    } else if (entry.key == kAtLimit) {
        range = QStringLiteral("0、1、2 のどれか");
        used = QString::number(static_cast<int>(s.atLimit));
    } else {
        range = QStringLiteral("-60～240 の整数");
        used = QString::number(s.haLimit);
    }
    QString text = entry.text;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    constexpr int longest = 40;
    if (text.size() > longest)
        text = text.left(longest - 1) + QStringLiteral("…");
    return QStringLiteral("ryx.ini の [Telescope] %1=%2 は範囲外（%3）なので、%4 を使います")
        .arg(entry.key, text, range, used);
}

void entrySet(SettingsRecord &s, const QString &key)
{
    s.scopeBad.removeIf([&key](const SettingsRecord::BadEntry &b) { return b.key == key; });
}

QString settingsFilePath(const QString &programDir, bool create)
{
    if (platform::keepsFilesInProgramDir(programDir))
        return programDir + QStringLiteral("ryx.ini");
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (create)
        QDir().mkpath(configDir);
    return configDir + QStringLiteral("/ryx.ini");
}

} // namespace storage
