#pragma once
// The one way a calculation's input is formed from the observation's values, shared
// by the window and the command line: the rows read once, the options and the point,
// the linked object, and one reading of the clock. And the one rule for taking a
// catalogue object in place of the rows.
#include <cstdint>
#include <optional>

#include <QString>

#include "core/observation.h"
#include "platform/clock.h"

namespace core {
struct CatalogObject;
class Catalog;
} // namespace core

namespace model {

// The input of a calculation at one reading of the clock: the rows as read, the
// linked object in their place (a moving one always, a fixed one while J2000 is in
// force). lst0Day: the day the typed LST(0) row belongs to, for the automatic step
// (unset: the reading's date). A stored point out of range is taken as its default,
// as the window replaces it.
core::ObservationInput inputOf(const core::Observation &o, const core::RowsRead &rows,
                               const std::optional<core::LinkedObject> &linked, const platform::LocalReading &reading,
                               std::optional<std::int64_t> lst0Day);
// The same with the observation's rows read here.
core::ObservationInput inputOf(const core::Observation &o, const std::optional<core::LinkedObject> &linked,
                               const platform::LocalReading &reading, std::optional<std::int64_t> lst0Day);

// A J2000 place in place of the rows: the rows filled with it at their precision, J2000
// turned on and the memo given `label`.
void takePlace(core::Observation &o, const core::CatalogPlace &place, const std::string &label);

// A catalogue object in place of the rows. A star or deep-sky object fills the rows
// with its J2000 place as takePlace does, with its label as the memo; calculations
// then take the catalogue's own place, with its motion. The Moon or a planet moves:
// it has no rows of its own, and the memo becomes its name. The observation names the
// object as its link.
core::LinkedObject linkInto(core::Observation &o, const core::CatalogObject &object);

// The object a settings or object file names by its catalogue name: a body of the
// solar system at once; a fixed object when the built-in catalogue may be looked up
// (it loads on first use) and knows it. Anything else is no link: the rows are used
// as they stand.
std::optional<core::LinkedObject> linkNamed(const QString &name, bool lookUpCatalog);

} // namespace model
