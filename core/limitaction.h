#pragma once
// The user's choice of what RYX does when the mount reaches its hour-angle limit, as
// [Telescope] AtLimit keeps it (0, 1, 2): warn, flip it to the other side of the pier,
// or stop its tracking.

namespace core {

enum class LimitAction { Warn = 0, Flip = 1, Stop = 2 };
inline constexpr int limitActionMin = 0;
inline constexpr int limitActionMax = 2;

} // namespace core
