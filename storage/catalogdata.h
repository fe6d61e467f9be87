#pragma once
// The catalogue built into the executable (resources/catalog): the stars of the Swiss
// Ephemeris star list and the NGC and IC objects of OpenNGC, and the table of the
// Japanese names of objects and constellations. Qt Core only, so that the command
// line links it without the windows.
#include "core/catalog.h"

namespace storage {

// The built-in catalogue, read and parsed on the first call (some tens of
// milliseconds), never at start-up. Safe to call from any thread.
const core::Catalog &builtInCatalog();

} // namespace storage
