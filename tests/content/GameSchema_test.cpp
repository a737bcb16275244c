// The schema of game.json is made from the classes: the checked-in copy
// editors use must be the one the build makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/GameSchema.h"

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

}  // namespace
}  // namespace taleon
