#pragma once
// The bodies of the solar system that the program follows: the Sun (for twilight),
// the Moon and the planets.
#include <array>
#include <optional>
#include <string_view>

namespace core {

enum class Body { Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

// The bodies an observer can choose, with the names they answer to: the name the
// lists show and the settings keep, the type the lists show, the English name and
// the reading. The Sun is not among them: nobody should point a telescope there.
struct BodyNames {
    Body body;
    std::string_view name;
    std::string_view type;
    std::string_view english;
    std::string_view reading;
};
inline constexpr std::array<BodyNames, 8> choosableBodies = {{
    {Body::Moon, "月", "月", "Moon", "つき"},
    {Body::Mercury, "水星", "惑星", "Mercury", "すいせい"},
    {Body::Venus, "金星", "惑星", "Venus", "きんせい"},
    {Body::Mars, "火星", "惑星", "Mars", "かせい"},
    {Body::Jupiter, "木星", "惑星", "Jupiter", "もくせい"},
    {Body::Saturn, "土星", "惑星", "Saturn", "どせい"},
    {Body::Uranus, "天王星", "惑星", "Uranus", "てんのうせい"},
    {Body::Neptune, "海王星", "惑星", "Neptune", "かいおうせい"},
}};

// The body a settings or object file names (its Japanese name), if any.
inline std::optional<Body> bodyNamed(std::string_view name)
{
    for (const BodyNames &b : choosableBodies)
        if (b.name == name)
            return b.body;
    return std::nullopt;
}

} // namespace core
