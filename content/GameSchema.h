#pragma once
// The JSON Schema of game.json, for editors: completion and checking.
#include <string>

#include <nlohmann/json.hpp>

namespace taleon {

// The schema document, made from the enumerations' member names and the
// actions' field lists (defaults from a new action of each class).
nlohmann::ordered_json GameSchema();
// As docs/game.schema.json holds it: one-space indents, a final new line.
std::string GameSchemaText();

}  // namespace taleon
