#pragma once
// The bodies of the solar system that the program follows: the Sun (for twilight),
// the Moon and the planets.

namespace core {

enum class Body { Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

} // namespace core
