#include "storage/objectfile.h"

namespace storage {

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
    switch (platform::readSmallRegularFile(path, platform::maxIniFileBytes, bytes)) {
    case platform::FileReadStatus::Ok: {
        const platform::IniFile ini(path, bytes);
        if (holdsObject(ini))
            r.record = readObjectEntries(ini);
        else
            r.problem = FileProblem::NotAnObject;
        break;
    }
    case platform::FileReadStatus::Missing:
        r.problem = FileProblem::Missing;
        break;
    case platform::FileReadStatus::NotRegular:
        r.problem = FileProblem::NotAFile;
        break;
    case platform::FileReadStatus::TooLarge:
        r.problem = FileProblem::TooLarge;
        break;
    case platform::FileReadStatus::Unreadable:
        r.problem = FileProblem::Unreadable;
        break;
    }
    return r;
}

QString problemText(FileProblem problem, const QString &path)
{
    switch (problem) {
    case FileProblem::None:
        break;
    case FileProblem::Missing:
        return QStringLiteral("ファイルが見つかりません: %1").arg(path);
    case FileProblem::NotAFile:
        return QStringLiteral("通常のファイルではありません（フォルダーやデバイスなど）: %1").arg(path);
    case FileProblem::TooLarge:
        return QStringLiteral("ファイルが大きすぎます（天体位置ファイルは %1 KiB まで）: %2")
            .arg(platform::maxIniFileBytes / 1024)
            .arg(path);
    case FileProblem::Unreadable:
        return QStringLiteral("ファイルを読めません: %1").arg(path);
    case FileProblem::NotAnObject:
        return QStringLiteral("天体位置ファイルとして読めません（[RA] と [Dec] にキーがありません）: %1").arg(path);
    }
    return path;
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
