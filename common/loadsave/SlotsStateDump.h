#pragma once
// The save slots' part of the state dump.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

// The slots that hold a save on disk in the store in use, in ascending order:
// those with a date key ("3.savedate") that a flush wrote. A save whose flush
// failed is not listed.
nlohmann::json SlotsStateDump(World& world);

}  // namespace taleon
