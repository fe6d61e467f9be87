#pragma once
// Names as the search folds them, so that an observer finds an object however its
// name is written: in any case, with or without spaces, in full-width letters, in
// hiragana, katakana or half-width katakana, a Greek letter as a symbol, a Latin name
// or katakana.
#include <array>
#include <string>
#include <string_view>

namespace core {

// The star list's abbreviations of the Greek letters, from alpha (U+03B1) to omega
// (U+03C9); final sigma (U+03C2) is sigma.
inline constexpr std::array<std::string_view, 25> greekLetters = {
    "al", "be", "ga", "de", "ep", "ze", "et", "th", "io", "ka", "la", "mu", "nu",
    "xi", "omi", "pi", "rh", "si", "si", "ta", "up", "ph", "ch", "ps", "ome"};

// A name as the search compares it: case, spaces, "-", "." and "'" do not count, nor
// do leading zeros of a number after letters ("NGC 0224" is "ngc224"); full-width
// letters and digits are the ASCII ones; Greek letters and their Latin names are the
// star list's abbreviations ("α Lyr", "alpha Lyr" and "alLyr" are all "allyr"). A
// Latin name is a Greek letter only as a word of its own, and "tau" only as the first
// word, since "Tau" is also Taurus. Hiragana are katakana, half-width katakana the
// full-width ones (with their voicing marks joined), and the long-vowel mark does not
// count, so "すばる", "ｽﾊﾞﾙ" and "スバル" are one, as are "ベテルギウス" and
// "ベテルギウース". After "座" a Greek letter written in katakana is that letter, and
// "星" after a letter does not count: "こと座アルファ星" is "コト座al".
std::string searchKey(std::string_view text);

} // namespace core
