// The JSON Schema of a widget call, added to the schema of game.json (the
// UI components describe themselves through their readers).
#include "content/GuiSchema.h"

#include "content/detail/ComponentFields.h"
#include "engine/gui/TaleonGUI.h"

namespace taleon {

namespace {
using Json = nlohmann::ordered_json;
using detail::Ref;
}  // namespace

void AddGuiSchema(nlohmann::ordered_json& defs) {
    Json calls = Json::array();
    for (const auto& e : TaleonGUI::EntryPoints()) calls.push_back(std::string(e.name));
    defs["uiCall"] = {
        {"type", "object"},
        {"required", Json::array({"call"})},
        {"additionalProperties", false},
        {"properties",
         {{"call", {{"type", "string"}, {"description", "a GUI operation, or with a target an operation of its scripts"},
                    {"anyOf", Json::array({{{"enum", calls}}, detail::TypeSchema("string")})}}},
          {"arg", {{"type", Json::array({"integer", "string"})}, {"description", "slot number, panel or language name"}}},
          {"target", Ref("objectPath")}}}};
}

}  // namespace taleon
