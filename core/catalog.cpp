#include "core/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

namespace core {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double masToRadians = degree / 3600.0 / 1000.0;

// The file's type codes and the words the list shows.
struct TypeName {
    std::string_view code;
    std::string_view japanese;
};
constexpr std::array<TypeName, 11> typeNames = {{
    {"*", "恒星"}, {"**", "二重星"}, {"OC", "散開星団"}, {"GC", "球状星団"},
    {"Neb", "散光星雲"}, {"PN", "惑星状星雲"}, {"SNR", "超新星残骸"}, {"G", "銀河"},
    {"GG", "銀河群"}, {"Ast", "星群"}, {"?", "その他"},
}};
constexpr std::string_view otherType = "その他";

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

double number(std::string_view text, double empty)
{
    double value = empty;
    if (!text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{})
        return empty;
    return value;
}

std::string_view typeName(std::string_view code)
{
    for (const TypeName &t : typeNames)
        if (t.code == code)
            return t.japanese;
    return otherType;
}

// The Messier number of a name such as "M42", or 0.
int messierNumber(std::string_view name)
{
    int n = 0;
    if (name.size() < 2 || name.front() != 'M')
        return 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    return ec == std::errc{} && end == name.data() + name.size() ? n : 0;
}

// The place of a file's line: degrees and mas a year to ERFA's radians, with the
// right ascension's motion no longer multiplied by cos dec.
CatalogPlace place(const std::vector<std::string_view> &f)
{
    CatalogPlace p;
    p.ra = number(f[4], 0.0) * degree;
    p.dec = number(f[5], 0.0) * degree;
    const double cosDec = std::cos(p.dec);
    p.pmRa = cosDec > 1e-12 ? number(f[6], 0.0) * masToRadians / cosDec : 0.0;
    p.pmDec = number(f[7], 0.0) * masToRadians;
    p.parallax = number(f[8], 0.0) / 1000.0;
    p.rv = number(f[9], 0.0);
    return p;
}

double rankMagnitude(const CatalogObject &o)
{
    return std::isnan(o.magnitude) ? std::numeric_limits<double>::infinity() : o.magnitude;
}

bool isStar(const CatalogObject &o)
{
    return o.type == "恒星" || o.type == "二重星";
}

// The Sun's names, folded: it is in no list, and a name of it names nothing.
constexpr std::array<std::string_view, 4> sunKeys = {"sun", "sol", "太陽", "タイヨウ"};

// Whether a folded key is a designation by a Greek letter or a number ("allyr",
// "be1cyg", "61cyg") in the constellation whose folded abbreviation is `con`; then
// `letter` is the part before it ("al", "be1", "61").
bool designationIn(std::string_view key, std::string_view con, std::string_view &letter)
{
    if (key.size() <= con.size() || !key.ends_with(con))
        return false;
    letter = key.substr(0, key.size() - con.size());
    std::string_view rest = letter;
    for (std::string_view g : greekLetters)
        if (rest.starts_with(g) && (rest.size() == g.size() || std::isdigit(static_cast<unsigned char>(rest[g.size()])))) {
            rest.remove_prefix(g.size());
            break;
        }
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })
           && (rest.size() < letter.size() || !rest.empty());
}

// The edit distance of two folded texts, given up past `most`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t most)
{
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
            best = std::min(best, row[j]);
        }
        if (best > most)
            return most + 1;
    }
    return row[b.size()];
}

} // namespace

std::string listName(const CatalogObject &object)
{
    return object.nameJa.empty() ? object.label : object.nameJa + "  " + object.label;
}

std::string shortName(const CatalogObject &object)
{
    return object.nameJa.empty() ? object.name : object.nameJa;
}

Catalog::Catalog(std::string_view stars, std::string_view deepSky, std::string_view japanese)
{
    // One object a line: room for all at once spares the copies of a growing vector.
    const auto lines = static_cast<std::size_t>(std::count(stars.begin(), stars.end(), '\n') +
                                                std::count(deepSky.begin(), deepSky.end(), '\n'));
    objects_.reserve(choosableBodies.size() + lines);
    keys_.reserve(3 * lines);
    addBodies();
    std::vector<ExtraKeys> extra;
    parse(stars, extra);
    parse(deepSky, extra);

    byName_.resize(objects_.size());
    for (std::uint32_t i = 0; i < byName_.size(); ++i)
        byName_[i] = i;
    std::sort(byName_.begin(), byName_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return objects_[a].name < objects_[b].name; });

    // The other file's names for an object come last, so that its own go first.
    for (const ExtraKeys &e : extra)
        if (const CatalogObject *o = byName(e.name))
            addKeys(static_cast<std::uint32_t>(o - objects_.data()), e.keys);
    parseJapanese(japanese);
    addConstellationKeys();
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key &a, const Key &b) { return a.object < b.object; });

    // After the Moon and the planets, an empty text lists the Messier objects by number.
    std::vector<std::pair<int, std::uint32_t>> messier;
    for (std::uint32_t i = 0; i < objects_.size(); ++i)
        if (const int m = messierNumber(objects_[i].name); m > 0 && !objects_[i].body)
            messier.emplace_back(m, i);
    std::sort(messier.begin(), messier.end());
    for (const auto &m : messier)
        empty_.push_back(m.second);
}

void Catalog::addBodies()
{
    for (const BodyNames &b : choosableBodies) {
        const auto index = static_cast<std::uint32_t>(objects_.size());
        objects_.push_back({std::string(b.name), std::string(b.name), std::string(b.type),
                            std::numeric_limits<double>::quiet_NaN(), {}, b.body, {}, {}});
        addKey(index, b.name);
        addKey(index, b.english);
        addKey(index, b.reading);
        empty_.push_back(index);
    }
}

void Catalog::parse(std::string_view text, std::vector<ExtraKeys> &extra)
{
    for (std::string_view line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '+') {
            const std::size_t bar = line.find('|');
            if (bar != std::string_view::npos)
                extra.push_back({line.substr(1, bar - 1), line.substr(bar + 1)});
            continue;
        }
        addObject(line);
    }
}

void Catalog::parseJapanese(std::string_view text)
{
    enum class Part { None, Constellations, Objects } part = Part::None;
    for (std::string_view line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line == "[constellations]") {
            part = Part::Constellations;
            continue;
        }
        if (line == "[objects]") {
            part = Part::Objects;
            continue;
        }
        const std::vector<std::string_view> f = split(line, '|');
        if (f.size() != 3 || f[0].empty() || f[1].empty())
            continue;
        if (part == Part::Constellations) {
            const auto index = static_cast<std::uint32_t>(constellations_.size());
            constellations_.push_back({std::string(f[0]), std::string(f[1]), std::string(f[2])});
            for (std::string_view name : {f[0], f[1], f[2]})
                if (std::string key = searchKey(name); !key.empty())
                    constellationKeys_.emplace_back(std::move(key), index);
        } else if (part == Part::Objects) {
            const CatalogObject *o = byName(f[0]);
            if (!o || !o->nameJa.empty())
                continue;
            const auto index = static_cast<std::uint32_t>(o - objects_.data());
            objects_[index].nameJa = std::string(f[1]);
            addKey(index, f[1]);
            addKeys(index, f[2]);
        }
    }
    std::sort(constellationKeys_.begin(), constellationKeys_.end());
}

// A star of a Greek letter or a number is found by its constellation's Japanese
// name too: "こと座α" as "α Lyr", "はくちょう座61" as "61 Cyg".
void Catalog::addConstellationKeys()
{
    // The constellations' folded abbreviations and names, by abbreviation.
    std::vector<std::tuple<std::string_view, std::string, std::string>> folded;
    for (const Constellation &c : constellations_)
        folded.emplace_back(c.abbreviation, searchKey(c.abbreviation), searchKey(c.japanese));
    std::sort(folded.begin(), folded.end());
    std::vector<std::pair<std::uint32_t, std::string>> more;
    for (const Key &k : keys_) {
        const std::string &abbreviation = objects_[k.object].constellation;
        const auto c = std::lower_bound(folded.begin(), folded.end(), abbreviation,
                                        [](const auto &f, const std::string &a) { return std::get<0>(f) < a; });
        if (abbreviation.empty() || c == folded.end() || std::get<0>(*c) != abbreviation)
            continue;
        std::string_view letter;
        if (designationIn(keyText(k), std::get<1>(*c), letter))
            more.emplace_back(k.object, std::get<2>(*c) + std::string(letter));
    }
    for (const auto &[object, key] : more) {
        keys_.push_back({static_cast<std::uint32_t>(keyText_.size()), static_cast<std::uint32_t>(key.size()), object,
                         true});
        keyText_ += key;
    }
}

const Constellation *Catalog::constellation(std::string_view abbreviation) const
{
    if (abbreviation.empty())
        return nullptr;
    for (const Constellation &c : constellations_)
        if (c.abbreviation == abbreviation)
            return &c;
    return nullptr;
}

const std::vector<Constellation> &Catalog::constellations() const
{
    return constellations_;
}

const Constellation *Catalog::constellationOfKey(std::string_view wanted) const
{
    const auto it = std::lower_bound(constellationKeys_.begin(), constellationKeys_.end(), wanted,
                                     [](const auto &k, std::string_view w) { return k.first < w; });
    return it != constellationKeys_.end() && it->first == wanted ? &constellations_[it->second] : nullptr;
}

void Catalog::addObject(std::string_view line)
{
    const std::vector<std::string_view> f = split(line, '|');
    if ((f.size() != 11 && f.size() != 12) || f[0].empty())
        return;
    const auto index = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back({std::string(f[0]), std::string(f[1].empty() ? f[0] : f[1]), std::string(typeName(f[2])),
                        number(f[3], std::numeric_limits<double>::quiet_NaN()), place(f), std::nullopt, {},
                        f.size() == 12 ? std::string(f[11]) : std::string()});
    addKey(index, f[0]);
    addKeys(index, f[10]);
}

void Catalog::addKeys(std::uint32_t object, std::string_view keys)
{
    if (keys.empty())
        return;
    for (std::string_view k : split(keys, ';'))
        addKey(object, k);
}

void Catalog::addKey(std::uint32_t object, std::string_view text)
{
    const std::string key = searchKey(text);
    if (key.empty())
        return;
    keys_.push_back({static_cast<std::uint32_t>(keyText_.size()), static_cast<std::uint32_t>(key.size()), object,
                     false});
    keyText_ += key;
}

std::string_view Catalog::keyText(const Key &key) const
{
    return std::string_view(keyText_).substr(key.offset, key.length);
}

std::size_t Catalog::size() const
{
    return objects_.size();
}

const std::vector<CatalogObject> &Catalog::objects() const
{
    return objects_;
}

std::vector<const CatalogObject *> Catalog::search(std::string_view text, std::size_t limit) const
{
    const std::string wanted = searchKey(text);
    std::vector<const CatalogObject *> found;
    if (wanted.empty()) {
        for (std::size_t i = 0; i < empty_.size() && found.size() < limit; ++i)
            found.push_back(&objects_[empty_[i]]);
        return found;
    }

    // The best way each object answers: 0 a key is the text, 1 a key starts with it,
    // 2 a key contains it, none not at all.
    constexpr std::uint8_t none = 255;
    std::vector<std::uint8_t> rank(objects_.size(), none);
    std::vector<bool> namePrefix(objects_.size()); // a name, not a designation, starts with the text
    std::vector<std::uint32_t> hits;
    for (const Key &k : keys_) {
        if (k.length < wanted.size())
            continue;
        const std::string_view key = keyText(k);
        const std::size_t at = key.find(wanted);
        if (at == std::string_view::npos)
            continue;
        const std::uint8_t r = at > 0 ? 2 : key.size() == wanted.size() ? 0 : 1;
        if (rank[k.object] == none)
            hits.push_back(k.object);
        rank[k.object] = std::min(rank[k.object], r);
        if (r == 1 && !k.designation)
            namePrefix[k.object] = true;
    }

    // A constellation's name lists, after the names that are or start with it, its
    // stars and then its other objects; the rest follow.
    if (const Constellation *c = constellationOfKey(wanted)) {
        constexpr std::uint8_t member = 254;
        for (std::uint32_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].constellation == c->abbreviation && rank[i] == none) {
                hits.push_back(i);
                rank[i] = member;
            }
        for (const std::uint32_t i : hits) {
            if (rank[i] == 0)
                continue;
            if (namePrefix[i])
                rank[i] = 1;
            else if (objects_[i].constellation == c->abbreviation)
                rank[i] = isStar(objects_[i]) ? 2 : 3;
            else
                rank[i] = static_cast<std::uint8_t>(rank[i] + 3);
        }
    }

    const auto better = [&](std::uint32_t a, std::uint32_t b) {
        if (rank[a] != rank[b])
            return rank[a] < rank[b];
        const double ma = rankMagnitude(objects_[a]), mb = rankMagnitude(objects_[b]);
        return ma != mb ? ma < mb : a < b;
    };
    const auto end = hits.begin() + static_cast<std::ptrdiff_t>(std::min(limit, hits.size()));
    std::partial_sort(hits.begin(), end, hits.end(), better);
    for (auto it = hits.begin(); it != end; ++it)
        found.push_back(&objects_[*it]);
    return found;
}

Catalog::NameMatch Catalog::match(std::string_view text, std::size_t nearCount) const
{
    NameMatch m;
    const std::string wanted = searchKey(text);
    if (wanted.empty())
        return m;
    const bool sun = std::find(sunKeys.begin(), sunKeys.end(), wanted) != sunKeys.end();
    std::vector<std::uint32_t> exact, starting;
    const auto once = [](std::vector<std::uint32_t> &list, std::uint32_t object) {
        if (list.empty() || list.back() != object)
            list.push_back(object);
    };
    for (const Key &k : keys_) {
        const std::string_view key = keyText(k);
        if (!key.starts_with(wanted))
            continue;
        once(starting, k.object);
        if (key.size() == wanted.size())
            once(exact, k.object);
    }
    // keys_ is in object order, so each list holds an object once.
    const std::vector<std::uint32_t> &chosen = !exact.empty() ? exact : starting;
    if (chosen.size() == 1 && !sun) {
        m.object = &objects_[chosen.front()];
        return m;
    }
    m.near = search(text, nearCount);
    if (m.near.size() < nearCount) {
        // Names a letter or two away, for a slip of the keyboard.
        const std::size_t most = std::max<std::size_t>(1, wanted.size() / 4);
        std::vector<std::pair<std::size_t, std::uint32_t>> close;
        for (const Key &k : keys_)
            if (const std::size_t d = editDistance(wanted, keyText(k), most); d <= most)
                close.emplace_back(d, k.object);
        std::stable_sort(close.begin(), close.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[distance, object] : close) {
            const CatalogObject *o = &objects_[object];
            if (m.near.size() < nearCount && std::find(m.near.begin(), m.near.end(), o) == m.near.end())
                m.near.push_back(o);
        }
    }
    return m;
}

const CatalogObject *Catalog::byName(std::string_view name) const
{
    const auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                                     [this](std::uint32_t i, std::string_view n) { return objects_[i].name < n; });
    return it != byName_.end() && objects_[*it].name == name ? &objects_[*it] : nullptr;
}

std::vector<std::string_view> Catalog::keys(const CatalogObject &object) const
{
    std::vector<std::string_view> found;
    if (objects_.empty() || &object < objects_.data() || &object >= objects_.data() + objects_.size())
        return found;
    const auto index = static_cast<std::uint32_t>(&object - objects_.data());
    auto it = std::lower_bound(keys_.begin(), keys_.end(), index,
                               [](const Key &k, std::uint32_t i) { return k.object < i; });
    for (; it != keys_.end() && it->object == index; ++it)
        found.push_back(keyText(*it));
    return found;
}

} // namespace core
