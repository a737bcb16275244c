// The schema of game.json is made from the classes: the checked-in copy
// editors use must be the one the build makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "content/GameProject.h"
#include "content/GameSchema.h"
#include "engine/story/Actions.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

TEST(GameSchema, TheCheckedInSchemaIsTheGeneratedOne) {
    std::ifstream in(std::filesystem::path(TALEON_SOURCE_DIR) / "docs/game.schema.json", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), GameSchemaText()) << "regenerate it: taleon schema -o docs/game.schema.json";
}

// The enumerations are those the field lists use, each defined once with
// its member names: every reference in the schema has its definition, and
// every enumeration defined is referred to.
TEST(GameSchema, EveryReferenceHasItsDefinition) {
    const auto schema = GameSchema();
    std::set<std::string> referred;
    std::function<void(const nlohmann::ordered_json&)> walk = [&](const nlohmann::ordered_json& j) {
        if (j.is_object()) {
            if (auto it = j.find("$ref"); it != j.end() && it->is_string()) {
                const std::string ref = it->get<std::string>();
                EXPECT_EQ(ref.rfind("#/$defs/", 0), 0u) << ref;
                referred.insert(ref.substr(8));
            }
            for (const auto& [key, value] : j.items()) walk(value);
        } else if (j.is_array()) {
            for (const auto& item : j) walk(item);
        }
    };
    walk(schema);
    for (const std::string& name : referred) EXPECT_TRUE(schema["$defs"].contains(name)) << name << " is not defined";
    for (const auto& [name, def] : schema["$defs"].items()) {
        if (def.value("description", "").ends_with(": a member name, or its number")) {
            EXPECT_TRUE(referred.count(name)) << "the enumeration " << name << " is defined but not used";
        }
    }
}

TEST(GameSchema, DefaultsAndNamesComeFromTheClasses) {
    const auto schema = GameSchema();
    const auto& defs = schema["$defs"];
    struct Case {
        const char* action;
        const char* field;
        nlohmann::ordered_json expected;
    };
    const Case cases[] = {
        {"TA_SetImage", "fadeEasing", {{"time", 0}, {"ease", "InOutQuad"}}},  // its own fade, not the shared one
        {"TA_Wait", "waitTime", 1},
        {"TA_Hotspots", "refScale", "Background"},
        {"TA_Hotspots", "_cachedName", "-none-"},
        {"TA_CharaEnter", "waitComplete", true},
        {"TA_Buttons", "timeoutOpt", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defs[c.action]["properties"][c.field]["default"], c.expected) << c.action << "." << c.field;
    EXPECT_FALSE(defs["TA_StopMusic"]["properties"]["fadeEasing"].contains("default"));  // the shared record
    const auto& curves = defs["zelEasing"]["properties"]["ease"]["oneOf"][0]["enum"];
    ASSERT_EQ(curves.size(), 36u);
    EXPECT_EQ(curves[1], "Linear");
    EXPECT_EQ(curves[35], "InOutFlash");
}

// The actions of the schema are those of the list, in its order, each with
// the fields every action has beside its own.
TEST(GameSchema, TheActionsAreTheListedTypesWithTheBaseFields) {
    const auto schema = GameSchema();
    const auto& defs = schema["$defs"];
    std::vector<std::string> listed, described;
    ActionTypes::ForEach([&]<class T>() { listed.emplace_back(T::kTypeName); });
    for (const auto& choice : defs["action"]["oneOf"]) {
        const std::string ref = choice["$ref"];
        described.push_back(ref.substr(ref.rfind('/') + 1));
    }
    EXPECT_EQ(described, listed);
    for (const std::string& type : listed)
        ForEachField(TaleonAction::BaseFields(), [&](const auto& field) {
            EXPECT_TRUE(defs[type]["properties"].contains(std::string(field.name))) << type << "." << field.name;
        });
}

// Where loading `game` (checked, nothing started) finds unknown fields.
std::vector<std::string> UnknownFields(const nlohmann::json& game) {
    testing::TempDir dir;
    dir.Write("game.json", game.dump());
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = true;
    options.createHost = false;
    GameProject::Load(dir.path(), world, problems, options);
    std::vector<std::string> unknown;
    for (const auto& p : problems)
        if (p.message == "unknown field") unknown.push_back(p.location.ToString());
    return unknown;
}

// The schema of the components is what their readers take: each kind once,
// each field it lists known to the reader, any other reported as unknown.
TEST(GameSchema, EveryComponentKindOnceWithTheFieldsItsReaderTakes) {
    const auto schema = GameSchema();
    std::set<std::string> kinds;
    for (const auto& choice : schema["$defs"]["component"]["oneOf"]) {
        const std::string kind = choice["properties"]["type"]["const"];
        EXPECT_TRUE(kinds.insert(kind).second) << kind << " is described twice";
        // Every field it lists (null: a wrong value, but a known field) and one it does not.
        nlohmann::json component = {{"type", kind}, {"bogus", 1}};
        for (const auto& [key, value] : choice["properties"].items())
            if (key != "type") component[key] = nullptr;
        EXPECT_EQ(UnknownFields({{"objects", {{{"name", "O"}, {"components", {component}}}}}}),
                  std::vector<std::string>{"components (O)[0].bogus"})
            << kind;
    }
    for (const char* kind : {"SpriteRenderer", "Text", "Button", "Animator", "TaleonGUI", "ScriptTable", "UITextUpdater"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
}

// The story's records in the schema come from their field lists; the story
// reader takes each listed field, and reports any other as unknown.
TEST(GameSchema, TheStoryReaderTakesEveryFieldOfTheListedRecords) {
    const auto schema = GameSchema();
    const auto& defs = schema["$defs"];
    // A record with every field null but its lists of records, which hold
    // one such record each, and one field no record has.
    std::function<nlohmann::json(const std::string&)> fill = [&](const std::string& def) {
        nlohmann::json out = {{"bogus", 1}};
        for (const auto& [key, value] : defs[def]["properties"].items()) {
            const std::string ref = value.contains("items") ? value["items"].value("$ref", "") : "";
            const std::string item = ref.substr(ref.rfind('/') + 1);
            out[key] = defs.contains(item) && item != "scene" && item != "TaleonActionOptDef" ? nlohmann::json{fill(item)}
                                                                                            : nlohmann::json(nullptr);
        }
        return out;
    };
    nlohmann::json option = fill("TaleonActionOptDef");
    option["act"] = "Variable";
    nlohmann::json button = fill("TaleonButtonDef"), hotspot = fill("TaleonHotspot");
    button["actions"] = hotspot["actions"] = {option};
    nlohmann::json story = fill("story");
    story["hotspotOverlays"][0]["hotspots"] = {hotspot};
    story["scenes"] = {{{"name", "S"},
                        {"bogus", 1},
                        {"actions",
                         {{{"type", "TA_Buttons"}, {"buttons", {button}}},
                          {{"type", "TA_Branch"}, {"branches", {fill("TaleonBranchDef")}}}}}}};
    const std::vector<std::string> unknown = UnknownFields({{"story", story}});
    // story, scene, overlay, hotspot, its option, button, its option, branch, condition, a text style, a
    // speaker's styles
    EXPECT_EQ(unknown.size(), 11u);
    for (const auto& where : unknown) EXPECT_NE(where.find("bogus"), std::string::npos) << where;
}

}  // namespace
}  // namespace taleon
