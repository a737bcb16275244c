// Game sessions: several in one process, each with its own game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/loadsave/LoadSaveController.h"
#include "engine/story/TaleonSceneController.h"
#include "presenters/common/GameSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

// A story that rolls between waits and counts its rounds.
std::string DiceStory() {
    return testing::Story({{"Dice", R"({ "type": "TA_Label", "labelName": "Again" },)"
                                    R"({ "type": "TA_Variable", "varName": "roll", "opt": "Random", "value": "1", "value2": "1000000" },)"
                                    R"({ "type": "TA_Variable", "varName": "rounds", "opt": "Add", "value": "1" },)"
                                    R"({ "type": "TA_Wait", "opt": "Seconds", "waitTime": 0.25 },)"
                                    R"({ "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Again" })"}});
}

struct DiceGame {
    testing::TempDir dir;
    GameSession session;
    DiceGame(std::uint32_t seed, const std::filesystem::path& store) {
        dir.Write("game.json", "{ \"story\": " + DiceStory() + ", \"objects\": " + testing::kStandardObjects + " }");
        SessionOptions options;
        options.store = store;
        options.seed = seed;
        EXPECT_TRUE(session.Open(dir.path(), options));
        Call("StartNewGame");
    }
    void Call(std::string_view name, std::optional<std::string> argument = std::nullopt) {
        std::string error;
        EXPECT_TRUE(session.Call(name, argument, error)) << error;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session.Step(1.0f / 60.0f, {});
    }
};

// GIVEN two games open in one process, WHEN they are played a few frames
// each in turn, THEN each goes on as it goes on alone: its own rolls, its
// own countdown, its own variables; and a save in one writes to its own
// store only.
TEST(GameSession, TwoSessionsInOneProcessEachKeepTheirOwnGame) {
    testing::TempDir dir;
    PlayState aloneA, aloneB;
    {
        DiceGame a(1, dir.path() / "alone-a.sqlite");
        a.Frames(100);
        aloneA = *a.session.Capture();
    }
    {
        DiceGame b(2, dir.path() / "alone-b.sqlite");
        b.Frames(100);
        aloneB = *b.session.Capture();
    }
    ASSERT_NE(aloneA, aloneB);

    testing::TempDir stores;
    {
        DiceGame a(1, stores.path() / "a.sqlite");
        DiceGame b(2, stores.path() / "b.sqlite");
        for (int round = 0; round < 10; ++round) {
            a.Frames(7 + round % 3);
            b.Frames(10);
            a.Frames(3 - round % 3);
        }
        EXPECT_EQ(*a.session.Capture(), aloneA);
        EXPECT_EQ(*b.session.Capture(), aloneB);
        EXPECT_EQ(a.session.Dump()["variables"], nlohmann::ordered_json({{"roll", aloneA.variables[0].second},
                                                                          {"rounds", aloneA.variables[1].second}}));

        a.Call("SaveGameToSlot", "3");
    }
    std::string error;
    auto storeA = PreferenceStore::Open(stores.path() / "a.sqlite", error);
    ASSERT_NE(storeA, nullptr) << error;
    EXPECT_TRUE(storeA->HasKey("3.scn"));
    auto storeB = PreferenceStore::Open(stores.path() / "b.sqlite", error);
    ASSERT_NE(storeB, nullptr) << error;
    EXPECT_FALSE(storeB->HasKey("3.scn"));
}

// A state dump section is a function of the world in the header of the
// subsystem whose state it dumps ("...StateDump(World& world);"), and the
// session adds each once: one written and not added is not in the dump.
TEST(GameSession, EveryDumpSectionIsInTheDump) {
    const std::filesystem::path root = TALEON_SOURCE_DIR;
    auto text = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };
    const std::regex section(R"(\n\s*nlohmann::(?:ordered_)?json (\w+StateDump)\(World& world\);)");
    std::set<std::string> sections;
    for (const char* folder : {"common", "engine", "game", "platform", "presenters"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".h") continue;
            const std::string header = text(entry.path());
            for (auto it = std::sregex_iterator(header.begin(), header.end(), section); it != std::sregex_iterator(); ++it)
                sections.insert((*it)[1]);
        }
    ASSERT_FALSE(sections.empty());
    const std::string session = text(root / "presenters/common/GameSession.cpp");
    for (const std::string& name : sections)
        EXPECT_TRUE(session.find("&" + name + ")") != std::string::npos ||
                    session.find(name + "(world)") != std::string::npos)
            << name << " is not added in the GameSession constructor";
}

}  // namespace
}  // namespace taleon
