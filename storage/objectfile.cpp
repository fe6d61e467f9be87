#include "storage/objectfile.h"

#include "storage/filetext.h"

namespace storage {

core::ObjectEntry entryOf(const ObjectRecord &r)
{
    core::ObjectEntry e;
    e.rows.ra = {r.raHour.toStdString(), r.raMin1.toStdString(), r.raMin2.toStdString()};
    e.rows.raInSeconds = r.sec;
    e.rows.decMinus = !r.mark;
    e.rows.decDegrees = r.decDeg.toStdString();
    e.rows.decMinutes = r.decMin.toStdString();
    e.memo = r.memo.toStdString();
    e.linkedName = r.linkedName.toStdString();
    return e;
}

ObjectRecord recordOf(const core::ObjectEntry &e)
{
    ObjectRecord r;
    r.raHour = QString::fromStdString(e.rows.ra.hour);
    r.raMin1 = QString::fromStdString(e.rows.ra.minute);
    r.raMin2 = QString::fromStdString(e.rows.ra.third);
    r.sec = e.rows.raInSeconds;
    r.mark = !e.rows.decMinus;
    r.decDeg = QString::fromStdString(e.rows.decDegrees);
    r.decMin = QString::fromStdString(e.rows.decMinutes);
    r.memo = QString::fromStdString(e.memo);
    r.linkedName = QString::fromStdString(e.linkedName);
    return r;
}

bool holdsObject(const platform::IniFile &ini)
{
    // "Dec" is looked at only when "RA" passes.
    return ini.sectionHasKeys(keys::ra) && ini.sectionHasKeys(keys::dec);
}

ObjectRecord readObjectEntries(const platform::IniFile &ini)
{
    const ObjectRecord d;
    ObjectRecord r;
    r.raHour = ini.readString(keys::ra, keys::hour, d.raHour);
    r.raMin1 = ini.readString(keys::ra, keys::min1, d.raMin1);
    r.raMin2 = ini.readString(keys::ra, keys::min2, d.raMin2);
    r.sec = ini.readBool(keys::ra, keys::sec, d.sec);
    r.mark = ini.readBool(keys::dec, keys::mark, d.mark);
    r.decDeg = ini.readString(keys::dec, keys::deg, d.decDeg);
    r.decMin = ini.readString(keys::dec, keys::min, d.decMin);
    r.memo = ini.readString(keys::data, keys::memo, d.memo);
    r.linkedName = ini.readString(keys::object, keys::name, d.linkedName);
    return r;
}

void writeLinkedName(platform::IniFile &ini, const ObjectRecord &r)
{
    if (!r.linkedName.isEmpty() || ini.readRaw(keys::object, keys::name))
        ini.writeString(keys::object, keys::name, r.linkedName);
}

void writeRaDecEntries(platform::IniFile &ini, const ObjectRecord &r)
{
    ini.writeString(keys::ra, keys::hour, r.raHour);
    ini.writeString(keys::ra, keys::min1, r.raMin1);
    ini.writeString(keys::ra, keys::min2, r.raMin2);
    ini.writeBool(keys::ra, keys::sec, r.sec);
    ini.writeBool(keys::dec, keys::mark, r.mark);
    ini.writeString(keys::dec, keys::deg, r.decDeg);
    ini.writeString(keys::dec, keys::min, r.decMin);
}

ObjectFileRead loadObjectFile(const QString &path)
{
    QByteArray bytes;
    ObjectFileRead r;
    r.status = platform::readSmallRegularFile(path, platform::maxIniFileBytes, bytes);
    if (r.status != platform::FileReadStatus::Ok)
        return r;
    const platform::IniFile ini(path, bytes);
    if (holdsObject(ini))
        r.record = readObjectEntries(ini);
    else
        r.notAnObject = true;
    return r;
}

QString problemText(const ObjectFileRead &read, const QString &path)
{
    if (read.notAnObject)
        return QStringLiteral("天体位置ファイルとして読めません（[RA] と [Dec] にキーがありません）: %1").arg(path);
    return readStatusText(read.status, path, QStringLiteral("天体位置ファイル"), platform::maxIniFileBytes);
}

std::optional<ObjectRecord> readObjectFile(const QString &path)
{
    return loadObjectFile(path).record;
}

void writeObjectFile(const QString &path, const ObjectRecord &r)
{
    platform::IniFile ini(path);
    ini.beginBatch();
    writeRaDecEntries(ini, r);
    ini.writeString(keys::data, keys::memo, r.memo);
    writeLinkedName(ini, r);
    ini.commitBatch();
}

} // namespace storage
