#pragma once
// The schema of a widget call (see GameSchema.h).
#include <nlohmann/json.hpp>

namespace taleon {

// Adds the definition of a widget call ("uiCall").
void AddGuiSchema(nlohmann::ordered_json& defs);

}  // namespace taleon
