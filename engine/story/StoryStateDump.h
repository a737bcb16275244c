#pragma once
// The story's parts of the state dump: where the story is and its tables.
#include <nlohmann/json.hpp>

namespace taleon {

// The index of the running scene, -1 when none.
nlohmann::ordered_json SceneStateDump();
// The running scene's name; null when no scene runs.
nlohmann::ordered_json SceneNameStateDump();
// {"index", "label"} of the running action; null when none runs.
nlohmann::ordered_json ActionStateDump();
// Every variable as a text, and every switch, in table order (the order a
// saved game writes them in).
nlohmann::ordered_json VariablesStateDump();
nlohmann::ordered_json SwitchesStateDump();

}  // namespace taleon
