#pragma once
// The catalogue of stars and deep-sky objects that lets the observer type "M42" or
// "Vega" instead of copying coordinates from a book, and the search by name over it.
// The text it is made from (resources/catalog, tools/make-catalog.py) has one object
// a line:
//   name|label|type|magnitude|ra|dec|pmra|pmdec|parallax|rv|key;key;...
// with the place in degrees (ICRS), the motion in mas a year (pmra times cos dec),
// the parallax in mas and the radial velocity in km/s, and "+name|key;key" lines that
// give more keys to an object of the other file. The Moon and the planets are in it
// too, without a place.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/body.h"
#include "core/place.h"

namespace core {

struct CatalogObject {
    std::string name;   // as listed and as kept in settings: "M42", "Vega", "NGC 7000", "月", "木星"
    std::string label;  // what the memo becomes: "M42 Orion Nebula", "Vega (α Lyr)", "木星"
    std::string type;   // in Japanese, for the list: 恒星, 散開星団, 銀河, 惑星, 月, ...
    double magnitude;   // NaN when unknown
    CatalogPlace place; // J2000 (ICRS), with motion for stars; zero motion for deep-sky
    std::optional<Body> body; // the Moon and the planets: they have no fixed place
};

// A name as the search compares it: case, spaces, "-", "." and "'" do not count, nor
// do leading zeros of a number after letters ("NGC 0224" is "ngc224"); full-width
// letters and digits are the ASCII ones; Greek letters and their Latin names are the
// star list's abbreviations ("α Lyr", "alpha Lyr" and "alLyr" are all "allyr"). A
// Latin name is a Greek letter only as a word of its own, and "tau" only as the first
// word, since "Tau" is also Taurus.
std::string searchKey(std::string_view text);

class Catalog {
public:
    explicit Catalog(std::string_view stars, std::string_view deepSky); // the files' text
    std::size_t size() const;
    // Best first, at most `limit`: an exact name, then names that start with the text,
    // brighter first, then names that contain it, brighter first. An empty text lists
    // the Moon, the planets and the Messier objects.
    std::vector<const CatalogObject *> search(std::string_view text, std::size_t limit) const;
    // The object a settings or object file names (exactly its `name`), or null.
    const CatalogObject *byName(std::string_view name) const;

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
    };
    struct ExtraKeys {
        std::string_view name;
        std::string_view keys;
    };

    void addBodies();
    void parse(std::string_view text, std::vector<ExtraKeys> &extra);
    void addObject(std::string_view line);
    void addKeys(std::uint32_t object, std::string_view keys);
    void addKey(std::uint32_t object, std::string_view text);
    std::string_view keyText(const Key &key) const;

    std::vector<CatalogObject> objects_;
    std::string keyText_;                // every folded key, one after another
    std::vector<Key> keys_;              // ordered by object once built
    std::vector<std::uint32_t> byName_;  // indices of objects_ ordered by name
    std::vector<std::uint32_t> empty_;   // what an empty text lists, in order
};

} // namespace core
