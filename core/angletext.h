#pragma once
// Places as text: right ascension and declination in the forms the windows, the
// catalogue list and the command line show, and as the window's entry rows hold
// them.
#include <string>

#include "core/entry.h"

namespace core {

// "05h 36m 38.8s": hours, minutes and seconds to a tenth, rounded.
std::string raText(double raRad);
// "−05°22′23″" (U+2212 for a minus, "+" otherwise): degrees, minutes and seconds of
// arc, rounded to the second.
std::string decText(double decRad);

// A place as the entry rows hold it, rounded to their precision: right ascension in
// hours, minutes and hundredths of a minute (or whole seconds), declination as a
// sign, degrees and whole minutes of arc.
ObjectRows rowTextsOf(double raRad, double decRad, bool raInSeconds);

} // namespace core
