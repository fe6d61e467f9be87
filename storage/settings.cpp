#include "storage/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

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

QString recentKey(int slot)
{
    return QStringLiteral("Recent") + QString::number(slot);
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
    s.dataPath = ini.readString(keys::data, kPath, d.dataPath);
    s.dragDrop = ini.readBool(keys::data, kDandD, d.dragDrop);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        s.recent[static_cast<std::size_t>(i)] = ini.readString(keys::data, recentKey(i), QString());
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
    ini.writeString(keys::data, kPath, s.dataPath);
    ini.writeBool(keys::data, kDandD, s.dragDrop);
    ini.writeString(keys::data, keys::memo, s.object.memo);
    for (int i = 0; i < static_cast<int>(s.recent.size()); ++i)
        ini.writeString(keys::data, recentKey(i), s.recent[static_cast<std::size_t>(i)]);
    ini.commitBatch();
}

QString settingsFilePath(const QString &programDir)
{
    // Creating the replacement file needs write and search permission on the folder.
    const QByteArray dir = QFile::encodeName(programDir.isEmpty() ? QStringLiteral(".") : programDir);
    if (::access(dir.constData(), W_OK | X_OK) == 0)
        return programDir + QStringLiteral("ryx.ini");

    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configDir);
    return configDir + QStringLiteral("/ryx.ini");
}

} // namespace storage
