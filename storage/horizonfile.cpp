#include "storage/horizonfile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>

#include "platform/cp932.h"
#include "storage/filetext.h"

namespace storage {

namespace {

using Problem = HorizonRead::Problem;

bool inRange(const core::HorizonPoint &p)
{
    return p.azimuthDeg >= 0.0 && p.azimuthDeg <= 360.0 && p.altitudeDeg >= core::horizonLowestDeg
           && p.altitudeDeg <= core::horizonHighestDeg;
}

HorizonRead refused(Problem problem, int line, const QString &text = {}, bool json = false)
{
    HorizonRead r;
    r.problem = problem;
    r.line = line;
    r.lineText = text;
    r.json = json;
    return r;
}

HorizonRead accepted(std::vector<core::HorizonPoint> points, bool json)
{
    if (points.size() < core::horizonFewestPoints)
        return refused(Problem::TooFewPoints, 0, {}, json);
    HorizonRead r;
    r.json = json;
    r.profile = std::make_shared<const core::HorizonProfile>(std::move(points));
    return r;
}

// A number as the field's files write it: decimal, with a sign or an exponent if it
// likes; never "nan" or "inf".
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

HorizonRead parseText(const QByteArray &bytes)
{
    // UTF-8 when the bytes are, else CP932: only a comment or a bad line's text can
    // tell them apart, since the numbers are ASCII in both.
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        text = platform::fromCp932(bytes);
    static const QRegularExpression separators(QStringLiteral("[ \\t,;]+"));
    std::vector<core::HorizonPoint> points;
    int number_ = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QString line = text.mid(at, end - at);
        at = end;
        // CR LF is one line end; a lone CR or LF is one too.
        if (at < text.size() && text[at] == QLatin1Char('\r') && at + 1 < text.size()
            && text[at + 1] == QLatin1Char('\n'))
            ++at;
        if (at < text.size())
            ++at;
        ++number_;
        const qsizetype comment = line.indexOf(QLatin1Char('#'));
        const QStringList fields =
            (comment < 0 ? line : line.left(comment)).split(separators, Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        // Azimuth and altitude; a third number, an upper altitude, is not the horizon.
        const std::optional<double> az = number(fields.value(0)), alt = number(fields.value(1));
        if (fields.size() > 3 || !az || !alt || (fields.size() == 3 && !number(fields[2])))
            return refused(Problem::BadLine, number_, line);
        const core::HorizonPoint p{*az, *alt};
        if (!inRange(p))
            return refused(Problem::OutOfRange, number_, line);
        if (points.size() == core::horizonMostPoints)
            return refused(Problem::TooManyPoints, number_);
        points.push_back(p);
    }
    return accepted(std::move(points), false);
}

// The line a place in the text is on (from 1), and its text.
int lineAt(const QByteArray &bytes, qsizetype offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

QString lineTextAt(const QByteArray &bytes, qsizetype offset)
{
    const qsizetype begin = bytes.lastIndexOf('\n', std::max<qsizetype>(0, offset - 1)) + 1;
    qsizetype end = bytes.indexOf('\n', begin);
    if (end < 0)
        end = bytes.size();
    return QString::fromUtf8(bytes.mid(begin, end - begin)).trimmed();
}

// A value of the JSON as it is written.
QString jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

HorizonRead parseJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(Problem::BadLine, lineAt(bytes, error.offset), lineTextAt(bytes, error.offset));
    const QJsonArray pairs = doc.array();
    if (qsizetype(pairs.size()) > qsizetype(core::horizonMostPoints))
        return refused(Problem::TooManyPoints, int(core::horizonMostPoints) + 1, {}, true);
    std::vector<core::HorizonPoint> points;
    points.reserve(std::size_t(pairs.size()));
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QJsonArray pair = pairs[i].toArray();
        const QString shown = jsonText(pairs[i]);
        if (!pairs[i].isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return refused(Problem::BadLine, int(i) + 1, shown, true);
        // Altitude first, as MountWizzard4 writes them.
        const core::HorizonPoint p{pair[1].toDouble(), pair[0].toDouble()};
        if (!inRange(p))
            return refused(Problem::OutOfRange, int(i) + 1, shown, true);
        points.push_back(p);
    }
    return accepted(std::move(points), true);
}

} // namespace

HorizonRead parseHorizon(const QByteArray &bytes)
{
    QByteArray text = bytes;
    while (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QByteArray start = text.trimmed();
    return start.startsWith('[') ? parseJson(text) : parseText(text);
}

HorizonRead readHorizonFile(const QString &path)
{
    QByteArray bytes;
    const platform::FileReadStatus status = platform::readSmallRegularFile(path, maxHorizonFileBytes, bytes);
    if (status != platform::FileReadStatus::Ok) {
        HorizonRead r;
        r.status = status;
        return r;
    }
    return parseHorizon(bytes);
}

QString horizonProblemText(const HorizonRead &read, const QString &path)
{
    if (read.status != platform::FileReadStatus::Ok)
        return readStatusText(read.status, path, QStringLiteral("地平線ファイル"), maxHorizonFileBytes);
    const QString where = read.json ? QStringLiteral("%1 番目の点").arg(read.line) : QStringLiteral("%1 行目").arg(read.line);
    switch (read.problem) {
    case Problem::None:
        break;
    case Problem::BadLine:
        return QStringLiteral("地平線ファイル %1 の %2を読めません: %3").arg(path, where, shownLine(read.lineText));
    case Problem::OutOfRange:
        return QStringLiteral("地平線ファイル %1 の %2は範囲の外です（方位角 0〜360°、高度 −10〜90°）: %3")
            .arg(path, where, shownLine(read.lineText));
    case Problem::TooFewPoints:
        return QStringLiteral("地平線ファイル %1 の点が足りません（%2 点から）").arg(path).arg(core::horizonFewestPoints);
    case Problem::TooManyPoints:
        return QStringLiteral("地平線ファイル %1 の点が多すぎます（%2 点まで）")
            .arg(path)
            .arg(QLocale(QLocale::English).toString(qlonglong(core::horizonMostPoints)));
    }
    return path;
}

} // namespace storage
