#pragma once
// The circle's constants, in one place for every angle the program turns.
namespace core {

inline constexpr double pi = 3.141592653589793238462643;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr double degreesPerRadian = 180.0 / pi;

} // namespace core
