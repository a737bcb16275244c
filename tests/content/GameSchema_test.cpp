// The schema of game.json is made from the classes: the checked-in copy
// editors use must be the one the build makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/GameProject.h"
#include "content/GameSchema.h"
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
    EXPECT_EQ(defs["action"]["oneOf"].size(), 25u);
}

// The schema of the components is what their readers take: each kind once,
// each field it lists known to the reader, any other reported as unknown.
TEST(GameSchema, EveryComponentKindOnceWithTheFieldsItsReaderTakes) {
    const auto schema = GameSchema();
    nlohmann::json objects = nlohmann::json::array();
    std::set<std::string> kinds;
    for (const auto& choice : schema["$defs"]["component"]["oneOf"]) {
        const std::string kind = choice["properties"]["type"]["const"];
        EXPECT_TRUE(kinds.insert(kind).second) << kind << " is described twice";
        nlohmann::json component = {{"type", kind}, {"bogus", 1}};
        for (const auto& [key, value] : choice["properties"].items())
            if (key != "type") component[key] = nullptr;
        objects.push_back({{"name", "O" + std::to_string(objects.size())}, {"components", {component}}});
    }
    for (const char* kind : {"SpriteRenderer", "Text", "Button", "Animator", "TaleonGUI", "ScriptTable", "UITextUpdater"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    testing::TempDir dir;
    dir.Write("game.json", nlohmann::json{{"objects", objects}}.dump());
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = true;
    options.createHost = false;
    GameProject::Load(dir.path(), world, problems, options);
    std::vector<std::string> unknown;
    for (const auto& p : problems)
        if (p.message == "unknown field") unknown.push_back(p.location);
    ASSERT_EQ(unknown.size(), kinds.size());  // "bogus", and nothing else
    for (const auto& where : unknown) EXPECT_NE(where.find(".bogus"), std::string::npos) << where;
}

}  // namespace
}  // namespace taleon
