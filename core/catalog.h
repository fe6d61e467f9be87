#pragma once
// The catalogue of stars and deep-sky objects that lets the observer type "M42" or
// "Vega" instead of copying coordinates from a book, and the search by name over it.
// The text it is made from (resources/catalog, tools/make-catalog.py) has one object
// a line:
//   name|label|type|magnitude|ra|dec|pmra|pmdec|parallax|rv|key;key;...
// with the place in degrees (ICRS), the motion in mas a year (pmra times cos dec),
// the parallax in mas and the radial velocity in km/s, and "+name|key;key" lines that
// give more keys to an object of the other file. The Moon and the planets are in it
// too, without a place. A last field, when there, is the IAU abbreviation of the
// object's constellation.
//
// A third text, the table of Japanese names, has two parts: under "[constellations]"
// lines "Lyr|こと座|Lyra" (abbreviation, Japanese name, Latin name), under "[objects]"
// lines "Vega|ベガ|織女星" (catalogue name, the Japanese name shown, more Japanese
// names to search by, separated by ";").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/body.h"
#include "core/namefold.h"
#include "core/place.h"

namespace core {

struct CatalogObject {
    std::string name;   // as listed and as kept in settings: "M42", "Vega", "NGC 7000", "月", "木星"
    std::string label;  // what the memo becomes: "M42 Orion Nebula", "Vega (α Lyr)", "木星"
    std::string type;   // in Japanese, for the list: 恒星, 散開星団, 銀河, 惑星, 月, ...
    double magnitude;   // NaN when unknown
    CatalogPlace place; // J2000 (ICRS), with motion for stars; zero motion for deep-sky
    std::optional<Body> body; // the Moon and the planets: they have no fixed place
    std::string nameJa;        // the Japanese name observers use: "ベガ", "オリオン大星雲"; empty when none
    std::string constellation; // IAU abbreviation: "Lyr"; empty for the Moon and the planets
};

struct Constellation {
    std::string abbreviation; // "Lyr"
    std::string japanese;     // "こと座"
    std::string latin;        // "Lyra"
};

// What the find list, `ryx --find` and a chosen object show: the Japanese name, two
// spaces and the catalogue's label ("ベガ  Vega (α Lyr)"), or the label alone.
std::string listName(const CatalogObject &object);
// The Japanese name where there is one, else the catalogue's name: for a legend.
std::string shortName(const CatalogObject &object);

class Catalog {
public:
    // The files' text, and the table of Japanese names.
    explicit Catalog(std::string_view stars, std::string_view deepSky, std::string_view japanese = {});
    std::size_t size() const;
    // Best first, at most `limit`: an exact name, then names that start with the text,
    // brighter first, then names that contain it, brighter first. A constellation's
    // name or abbreviation lists, after any exact name and the names that start with
    // it ("Andromeda Galaxy"), the constellation's stars and then its other objects,
    // brighter first. An empty text lists the Moon, the planets and the Messier
    // objects.
    std::vector<const CatalogObject *> search(std::string_view text, std::size_t limit) const;
    // The object a settings or object file names (exactly its `name`), or null.
    const CatalogObject *byName(std::string_view name) const;

    // The one object a typed name means: one whose name or other name is the text
    // (folded as the search folds it), else the only one with a name that starts
    // with it. No object when none or several are, or when the text names the Sun;
    // then `near` has up to `nearCount` objects the text may have meant, best first.
    struct NameMatch {
        const CatalogObject *object = nullptr;
        std::vector<const CatalogObject *> near;
    };
    NameMatch match(std::string_view text, std::size_t nearCount = 5) const;

    // The constellation of an abbreviation ("Lyr"), or null.
    const Constellation *constellation(std::string_view abbreviation) const;
    const std::vector<Constellation> &constellations() const;

    // Every object: the Moon and the planets first, then the files' objects in order.
    const std::vector<CatalogObject> &objects() const;
    // The search keys of an object of this catalogue, as searchKey() gives them; its
    // name's first.
    std::vector<std::string_view> keys(const CatalogObject &object) const;

private:
    struct Key {
        std::uint32_t offset; // into keyText_
        std::uint32_t length;
        std::uint32_t object;
        bool designation; // made from a star's designation and its constellation's Japanese name
    };
    struct ExtraKeys {
        std::string_view name;
        std::string_view keys;
    };

    void addBodies();
    void parse(std::string_view text, std::vector<ExtraKeys> &extra);
    void parseJapanese(std::string_view text);
    void addConstellationKeys();
    const Constellation *constellationOfKey(std::string_view wanted) const;
    void addObject(std::string_view line);
    void addKeys(std::uint32_t object, std::string_view keys);
    void addKey(std::uint32_t object, std::string_view text);
    std::string_view keyText(const Key &key) const;

    std::vector<CatalogObject> objects_;
    std::string keyText_;                // every folded key, one after another
    std::vector<Key> keys_;              // ordered by object once built
    std::vector<std::uint32_t> byName_;  // indices of objects_ ordered by name
    std::vector<std::uint32_t> empty_;   // what an empty text lists, in order
    std::vector<Constellation> constellations_;
    // Each constellation's folded abbreviation, Latin and Japanese names, by key.
    std::vector<std::pair<std::string, std::uint32_t>> constellationKeys_;
};

} // namespace core
