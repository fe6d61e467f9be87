#include "storage/listfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include <QStringList>

#include "core/angles.h"
#include "core/angletext.h"
#include "core/observinglist.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storage/catalogdata.h"
#include "storage/filetext.h"
#include "storage/settings.h"

namespace storage {

namespace {

using platform::qstr;

QByteArray trimmed(QByteArray text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(begin, end - begin);
}

// The text as UTF-8, or nothing when it is not valid UTF-8.
std::optional<QString> utf8(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// The one object each folded name belongs to (a name, other name or Japanese name, as
// the search folds them; none where two objects share it), made on the first line
// that is not a catalogue name exactly. A lookup is then as quick for a list of many
// thousand lines that are no names as for one of names.
class FoldedNames {
public:
    explicit FoldedNames(const core::Catalog &catalog) : m_catalog(catalog) {}

    const core::CatalogObject *object(std::string_view text)
    {
        if (!m_made) {
            for (const core::CatalogObject &o : m_catalog.objects())
                for (const std::string_view key : m_catalog.keys(o)) {
                    const auto [at, added] = m_objects.emplace(std::string(key), &o);
                    if (!added && at->second != &o)
                        at->second = nullptr;
                }
            m_made = true;
        }
        const auto found = m_objects.find(core::searchKey(text));
        return found != m_objects.end() ? found->second : nullptr;
    }

private:
    const core::Catalog &m_catalog;
    std::unordered_map<std::string, const core::CatalogObject *> m_objects;
    bool m_made = false;
};

// The item a line holds (its comment cut off), if it holds one.
std::optional<ListItem> itemOf(const QByteArray &content, const core::Catalog &catalog, FoldedNames &folded)
{
    const std::optional<QString> text = utf8(content);
    if (!text)
        return std::nullopt;
    if (content.contains('\t')) {
        // Several tabs in a row count as one, so columns may be lined up.
        const QStringList parts = text->split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return std::nullopt;
        const std::optional<double> ra = parseListRa(parts[1].trimmed().toStdString());
        const std::optional<double> dec = parseListDec(parts[2].trimmed().toStdString());
        if (!ra || !dec)
            return std::nullopt;
        core::CatalogPlace place;
        place.ra = *ra;
        place.dec = *dec;
        return typedItem(parts[0], place);
    }
    const std::string name = text->toStdString();
    const core::CatalogObject *o = catalog.byName(name);
    if (!o)
        o = folded.object(name);
    if (!o)
        return std::nullopt;
    return catalogItem(*o);
}

} // namespace

std::string listRaText(double raRad)
{
    constexpr std::int64_t tenthsPerDay = 864'000;
    std::int64_t tenths = std::llround(raRad / core::twoPi * static_cast<double>(tenthsPerDay)) % tenthsPerDay;
    if (tenths < 0)
        tenths += tenthsPerDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %02d %02d.%d", int(tenths / 36000), int(tenths / 600 % 60),
                  int(tenths / 10 % 60), int(tenths % 10));
    return buf;
}

std::string listDecText(double decRad)
{
    const long seconds = std::min(324'000L, std::lround(std::fabs(decRad) * core::degreesPerRadian * 3600.0));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02ld %02ld %02ld", decRad < 0 && seconds > 0 ? '-' : '+', seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return buf;
}

namespace {

// Up to three fields separated by blanks or ":", each digits, the last one with a
// fraction if it likes; the first at most `firstAtMost`, the others below 60. Their
// sum in units of the first field.
std::optional<double> sexagesimal(std::string_view text, double firstAtMost)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ':'))
            ++i;
        const std::size_t begin = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ':')
            ++i;
        if (i > begin)
            fields.push_back(text.substr(begin, i - begin));
    }
    if (fields.empty() || fields.size() > 3)
        return std::nullopt;
    double total = 0.0, unit = 1.0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::string_view field = fields[f];
        double value = 0.0, fraction = 0.1;
        bool point = false, digits = false;
        for (const char c : field) {
            if (c >= '0' && c <= '9') {
                digits = true;
                if (point) {
                    value += (c - '0') * fraction;
                    fraction /= 10.0;
                } else {
                    value = value * 10.0 + (c - '0');
                }
            } else if (c == '.' && !point && f + 1 == fields.size()) {
                point = true;
            } else {
                return std::nullopt;
            }
        }
        if (!digits || (f == 0 ? value > firstAtMost : value >= 60.0))
            return std::nullopt;
        total += value * unit;
        unit /= 60.0;
    }
    return total;
}

} // namespace

std::optional<double> parseListRa(std::string_view text)
{
    const std::optional<double> hours = sexagesimal(text, 24.0);
    if (!hours || *hours >= 24.0)
        return std::nullopt;
    return *hours / 24.0 * core::twoPi;
}

std::optional<double> parseListDec(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double sign = 1.0;
    const std::string_view minusSign = "−"; // U+2212, as the program shows a minus
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.front() == '-' ? -1.0 : 1.0;
        text.remove_prefix(1);
    } else if (text.substr(0, minusSign.size()) == minusSign) {
        sign = -1.0;
        text.remove_prefix(minusSign.size());
    }
    const std::optional<double> degrees = sexagesimal(text, 90.0);
    if (!degrees || *degrees > 90.0)
        return std::nullopt;
    return sign * *degrees / core::degreesPerRadian;
}

core::LinkedObject ListItem::object() const
{
    if (catalog)
        return core::LinkedObject{catalog->name, catalog->place, catalog->body};
    return core::LinkedObject{name.toStdString(), place, std::nullopt};
}

QString ListItem::shownName() const
{
    return catalog ? qstr(core::listName(*catalog)) : name;
}

bool operator==(const ListItem &a, const ListItem &b)
{
    if (a.catalog || b.catalog)
        return a.catalog == b.catalog;
    return a.name == b.name && a.place.ra == b.place.ra && a.place.dec == b.place.dec;
}

ListItem catalogItem(const core::CatalogObject &object)
{
    return ListItem{qstr(object.name), &object, object.place};
}

ListItem typedItem(const QString &name, const core::CatalogPlace &place)
{
    ListItem item;
    item.name = name.simplified();
    if (item.name.isEmpty())
        item.name = qstr(core::raText(place.ra) + " " + core::decText(place.dec));
    item.place = place;
    return item;
}

ListRead parseList(const QByteArray &bytes, const core::Catalog &catalog)
{
    ListRead r;
    QByteArray text = bytes;
    // Every mark, should an editor have written one twice: the first line's text
    // never starts with one, so a list saved reads back the same.
    while (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    FoldedNames folded(catalog);
    qsizetype at = 0;
    int number = 0;
    std::size_t objects = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        ListLine line{text.mid(at, end - at), std::nullopt};
        at = end;
        // CR LF is one line end; a lone CR or LF is one too.
        if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        if (at < text.size())
            ++at;
        ++number;
        const qsizetype comment = line.text.indexOf('#');
        const QByteArray content = trimmed(comment < 0 ? line.text : line.text.left(comment));
        if (!content.isEmpty()) {
            line.item = itemOf(content, catalog, folded);
            if (!line.item)
                r.bad.push_back({number, line.text});
            else if (++objects > maxListObjects) {
                r.tooManyObjects = true;
                r.lines.clear();
                r.bad.clear();
                return r;
            }
        }
        r.lines.push_back(std::move(line));
    }
    return r;
}

ListRead readListFile(const QString &path)
{
    QByteArray bytes;
    ListRead r;
    r.status = platform::readSmallRegularFile(path, maxListFileBytes, bytes);
    if (r.status != platform::FileReadStatus::Ok)
        return r;
    r = parseList(bytes, builtInCatalog());
    return r;
}

ListLine lineOf(const ListItem &item)
{
    if (item.catalog)
        return {QByteArray::fromStdString(item.catalog->name), item};
    QString name = item.name;
    for (QChar &c : name)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    name.replace(QLatin1Char('#'), QStringLiteral("＃"));
    const std::string place = "\t" + listRaText(item.place.ra) + "\t" + listDecText(item.place.dec);
    return {name.simplified().toUtf8() + QByteArray::fromStdString(place), item};
}

QByteArray listBytes(const std::vector<ListLine> &lines)
{
    QByteArray bytes;
    for (const ListLine &line : lines)
        bytes += line.text + '\n';
    return bytes;
}

void writeListFile(const QString &path, const std::vector<ListLine> &lines)
{
    platform::replaceFile(path, listBytes(lines));
}

QString listProblemText(const ListRead &read, const QString &path)
{
    if (read.tooManyObjects)
        return QStringLiteral("天体が多すぎます（観測リストは %1 天体まで）: %2").arg(maxListObjects).arg(path);
    return readStatusText(read.status, path, QStringLiteral("観測リスト"), maxListFileBytes);
}

QString badLinesText(const QString &path, const std::vector<BadLine> &bad)
{
    if (bad.empty())
        return {};
    const BadLine &first = bad.front();
    if (bad.size() == 1)
        return QStringLiteral("観測リスト %1 の %2 行目を読めないので飛ばしました: %3")
            .arg(path)
            .arg(first.number)
            .arg(shownLine(QString::fromUtf8(first.text)));
    return QStringLiteral("観測リスト %1 の %2 行を読めないので飛ばしました。最初は %3 行目: %4")
        .arg(path)
        .arg(bad.size())
        .arg(first.number)
        .arg(shownLine(QString::fromUtf8(first.text)));
}

QString listFilePath(const QString &programDir, bool create)
{
    return platform::folderPart(settingsFilePath(programDir, create)) + QStringLiteral("ryxlist.txt");
}

} // namespace storage
