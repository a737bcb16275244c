#pragma once
// The schema of the UI components (see GameSchema.h).
#include <nlohmann/json.hpp>

namespace taleon {

// Adds the UI components to defs["component"] and the definition of a
// widget call ("uiCall").
void AddGuiSchema(nlohmann::ordered_json& defs);

}  // namespace taleon
