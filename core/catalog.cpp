#include "core/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace core {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double masToRadians = degree / 3600.0 / 1000.0;

// The star list's abbreviations of the Greek letters, from alpha (U+03B1) to omega
// (U+03C9); final sigma (U+03C2) is sigma.
constexpr std::array<std::string_view, 25> greekLetters = {
    "al", "be", "ga", "de", "ep", "ze", "et", "th", "io", "ka", "la", "mu", "nu",
    "xi", "omi", "pi", "rh", "si", "si", "ta", "up", "ph", "ch", "ps", "ome"};

struct GreekName {
    std::string_view name;
    std::string_view abbreviation;
};
constexpr std::array<GreekName, 24> greekNames = {{
    {"alpha", "al"}, {"beta", "be"}, {"gamma", "ga"}, {"delta", "de"}, {"epsilon", "ep"},
    {"zeta", "ze"}, {"eta", "et"}, {"theta", "th"}, {"iota", "io"}, {"kappa", "ka"},
    {"lambda", "la"}, {"mu", "mu"}, {"nu", "nu"}, {"xi", "xi"}, {"omicron", "omi"},
    {"pi", "pi"}, {"rho", "rh"}, {"sigma", "si"}, {"tau", "ta"}, {"upsilon", "up"},
    {"phi", "ph"}, {"chi", "ch"}, {"psi", "ps"}, {"omega", "ome"},
}};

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

// One code point of UTF-8 at `i`, which moves past it; a byte that starts no valid
// sequence stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || i + length > s.size()) {
        ++i;
        return b;
    }
    char32_t cp = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

// Full-width ASCII is ASCII, the ideographic space a space, superscript digits digits.
char32_t narrow(char32_t cp)
{
    if (cp >= 0xFF01 && cp <= 0xFF5E)
        return cp - 0xFEE0;
    switch (cp) {
    case 0x3000: return U' ';
    case 0x00B9: return U'1';
    case 0x00B2: return U'2';
    case 0x00B3: return U'3';
    default: return cp;
    }
}

// The star list's abbreviation of a Greek letter (either case), or empty.
std::string_view greekLetter(char32_t cp)
{
    if (cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2)
        cp += 0x20;
    if (cp >= 0x03B1 && cp <= 0x03C9)
        return greekLetters[cp - 0x03B1];
    if (cp == 0x03D1)
        return "th"; // theta symbol
    if (cp == 0x03D5)
        return "ph"; // phi symbol
    return {};
}

bool isSeparator(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == U'-' || cp == U'.' || cp == U'\'' || cp == U'_' || cp == 0x2019;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Builds a search key token by token: runs of letters (a Latin name of a Greek letter
// becomes its abbreviation), runs of digits (without leading zeros after letters) and
// single other characters.
class KeyBuilder {
public:
    void letter(char c)
    {
        flushDigits();
        word_ += c;
    }
    void digit(char c)
    {
        flushWord();
        digits_ += c;
    }
    void greek(std::string_view abbreviation)
    {
        flush();
        out_ += abbreviation;
        lastWasLetters_ = true;
    }
    void other(char32_t cp)
    {
        flush();
        appendUtf8(out_, cp);
        lastWasLetters_ = false;
    }
    void flush()
    {
        flushWord();
        flushDigits();
    }
    std::string take()
    {
        flush();
        return std::move(out_);
    }

private:
    void flushWord()
    {
        if (word_.empty())
            return;
        std::string_view token = word_;
        for (const GreekName &g : greekNames)
            if (token == g.name && (token != "tau" || out_.empty()))
                token = g.abbreviation;
        out_ += token;
        lastWasLetters_ = true;
        word_.clear();
    }
    void flushDigits()
    {
        if (digits_.empty())
            return;
        std::string_view token = digits_;
        if (lastWasLetters_)
            while (token.size() > 1 && token.front() == '0')
                token.remove_prefix(1);
        out_ += token;
        lastWasLetters_ = false;
        digits_.clear();
    }

    std::string out_, word_, digits_;
    bool lastWasLetters_ = false;
};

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

} // namespace

std::string searchKey(std::string_view text)
{
    KeyBuilder key;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = narrow(nextCodePoint(text, i));
        if (cp >= U'A' && cp <= U'Z')
            key.letter(static_cast<char>(cp - U'A' + U'a'));
        else if (cp >= U'a' && cp <= U'z')
            key.letter(static_cast<char>(cp));
        else if (cp >= U'0' && cp <= U'9')
            key.digit(static_cast<char>(cp));
        else if (isSeparator(cp))
            key.flush();
        else if (const std::string_view g = greekLetter(cp); !g.empty())
            key.greek(g);
        else
            key.other(cp);
    }
    return key.take();
}

Catalog::Catalog(std::string_view stars, std::string_view deepSky)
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
                            std::numeric_limits<double>::quiet_NaN(), {}, b.body});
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

void Catalog::addObject(std::string_view line)
{
    const std::vector<std::string_view> f = split(line, '|');
    if (f.size() != 11 || f[0].empty())
        return;
    const auto index = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back({std::string(f[0]), std::string(f[1].empty() ? f[0] : f[1]), std::string(typeName(f[2])),
                        number(f[3], std::numeric_limits<double>::quiet_NaN()), place(f), std::nullopt});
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
    keys_.push_back({static_cast<std::uint32_t>(keyText_.size()), static_cast<std::uint32_t>(key.size()), object});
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
    // 2 a key contains it, 3 not at all.
    constexpr std::uint8_t none = 3;
    std::vector<std::uint8_t> rank(objects_.size(), none);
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
