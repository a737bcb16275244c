#pragma once
// The story's parts of the state dump: where the story is and its tables.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

// The index of the running scene, -1 when none.
nlohmann::ordered_json SceneStateDump(World& world);
// The running scene's name; null when no scene runs.
nlohmann::ordered_json SceneNameStateDump(World& world);
// {"index", "label"} of the running action; null when none runs.
nlohmann::ordered_json ActionStateDump(World& world);
// Every variable as a text, and every switch, in table order (the order a
// saved game writes them in).
nlohmann::ordered_json VariablesStateDump(World& world);
nlohmann::ordered_json SwitchesStateDump(World& world);
// The call stack, innermost call last: {"scene", "action", "label"} of the
// action that made each call. Left out of the dump (a discarded value,
// see StateDump) while the stack is empty.
nlohmann::ordered_json CallsStateDump(World& world);

// Appends `key` with `value` at the end of the ordered object `object`, the
// caller knowing that `key` is not in it yet (the names of one table):
// ordered_json's own insert looks the key up by a walk over the object, which
// makes an object of n keys n * n / 2 comparisons.
void AppendNewKey(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value);

}  // namespace taleon
