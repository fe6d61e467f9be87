#include "storage/settings.h"

#include "platform/cp932.h"
#include "platform/paths.h"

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

QString recentKey(int slot)
{
    return QStringLiteral("Recent") + QString::number(slot);
}

// Folder and file paths. A path that CP932 holds is written in CP932, byte for byte
// what the Windows program writes and reads. One that CP932 cannot hold (accented
// letters, Hangul, emoji) would come back with "?" in it and name nothing, so the
// folder or recent file would be lost at the next start; it is written as its UTF-8
// bytes instead. The file stays plain INI text, and the Windows program merely finds
// no such path, as it would with the "?". Nothing marks the UTF-8 form: a read takes
// the CP932 reading first, as always, and the UTF-8 reading only when the CP932 one
// names nothing of the expected kind and the UTF-8 one does. A value is thus never
// read otherwise than before unless that finds the folder or file it was written for.
void writePath(platform::IniFile &ini, const QString &key, const QString &path)
{
    ini.writeRaw(keys::data, key, platform::cp932HoldsExactly(path) ? platform::toCp932(path) : path.toUtf8());
}

QString readPath(const platform::IniFile &ini, const QString &key, bool (*exists)(const QString &))
{
    const auto raw = ini.readRaw(keys::data, key);
    if (!raw)
        return QString();
    const QString cp932 = platform::fromCp932(*raw);
    const QString utf8 = QString::fromUtf8(*raw);
    // ASCII reads the same either way; bytes that are no valid UTF-8 do not come back
    // from the decoded text. Either way there is only the CP932 reading.
    if (utf8 == cp932 || utf8.toUtf8() != *raw || exists(cp932))
        return cp932;
    return exists(utf8) ? utf8 : cp932;
}

} // namespace

SettingsRecord readSettings(const QString &iniPath)
{
    const platform::IniFile ini(iniPath);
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
    s.dataPath = readPath(ini, kPath, platform::folderExists);
    s.dragDrop = ini.readBool(keys::data, kDandD, d.dragDrop);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        s.recent[static_cast<std::size_t>(i)] = readPath(ini, recentKey(i), platform::isExistingFile);
    s.lst0FromDate = ini.readBool(kOption, kLst0FromDate, d.lst0FromDate);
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
    if (s.lst0FromDate || ini.readRaw(kOption, kLst0FromDate))
        ini.writeBool(kOption, kLst0FromDate, s.lst0FromDate);
    ini.commitBatch();
}

QString settingsFilePath(const QString &programDir, bool create)
{
    if (platform::isWritableFolder(programDir))
        return programDir + QStringLiteral("ryx.ini");
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (create)
        QDir().mkpath(configDir);
    return configDir + QStringLiteral("/ryx.ini");
}

} // namespace storage
