// The saved game: the slot layout, save and load round trips, edited
// stories and tampered slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/SavedGame.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

const std::string US = "\x1F", RS = "\x1E";

std::string Wait(const std::string& opt, float seconds = 0) {
    return R"({ "type": "TA_Wait", "opt": ")" + opt + R"(", "waitTime": )" + std::to_string(seconds) + " }";
}
const auto SetVar = testing::SetVariable;
std::string SwitchOn(const std::string& name) {
    return R"({ "type": "TA_Switch", "varName": ")" + name + R"(", "opt": "On" })";
}
const std::string kMusic = R"({ "type": "TA_StartMusic", "clip": "sea.ogg", "fadeEasing": { "time": 0.5 } })";

// Scene 0: gold, hero, lamp, music, then waits; scene 1 waits too.
std::string StoryV1() {
    return Story({{"Shore", SetVar("gold", "10") + "," + SetVar("hero", "Ann") + "," + SwitchOn("lamp") + "," +
                                kMusic + "," + Wait("Seconds", 1) + "," + Console("after the first wait") + "," +
                                Wait("Forever")},
                  {"Tower", Console("in the tower") + "," + Wait("Forever")}});
}

// A test game with a music clip in its folder, on a store of its own.
struct SaveGame {
    PreferenceStore store;
    ScopedPreferenceStore use{store};
    TestGame g;
    explicit SaveGame(const std::string& story) : g(story) { Reload(story); }
    // Rewrites game.json (an edited story) and starts a fresh run on the same store.
    void Reload(const std::string& story) {
        const auto sea = g.dir.path() / "sea.ogg";
        if (!std::filesystem::exists(sea))
            std::filesystem::copy_file(std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures/audio/tone_500ms.ogg",
                                       sea);
        g.dir.Write("game.json", "{ \"story\": " + story + ", \"objects\": " + testing::kStandardObjects + " }");
        g.session.reset();
        g.log.reset();  // one capture at a time: the new one is made by Load
        g.Load();
        EXPECT_TRUE(g.loaded);
    }
    LoadSaveController& saves() const { return *LoadSaveController::Instance(); }
    std::string Value(int32_t slot, std::string_view suffix) {
        return saves().GetString(savedgame::Key(slot, suffix));
    }
    // The dump without what a load does not restore: the frame count, the
    // music's play position and fade volume, and the sounds.
    nlohmann::ordered_json Restorable() {
        nlohmann::ordered_json d = g.session->Dump();
        d.erase("frame");
        d.erase("sounds");
        for (auto& player : d["music"]) {
            player.erase("position");
            player.erase("volume");
        }
        return d;
    }
    // Every key of a slot but its date.
    std::map<std::string, std::string> Slot(int32_t slot) {
        std::map<std::string, std::string> out;
        for (std::string_view s : {".seendlg", ".vars", ".swch", ".backg", ".chars", ".music", ".pnls", ".objs",
                                   ".text", ".imgs", ".anims", ".move", ".story"})
            out[std::string(s)] = Value(slot, s);
        out[".scn"] = std::to_string(saves().GetInt(savedgame::Key(slot, ".scn"), -99));
        out[".act"] = std::to_string(saves().GetInt(savedgame::Key(slot, ".act"), -99));
        return out;
    }
};

TEST(SavedGame, TheSlotHoldsThePositionsTablesAndStage) {
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.saves().SaveToSlot(2);
    EXPECT_EQ(s.Value(2, ".vars"), "gold" + US + "10" + RS + "hero" + US + "Ann" + RS);
    EXPECT_EQ(s.Value(2, ".swch"), "lamp" + US + "1" + RS);
    EXPECT_EQ(s.saves().GetInt("2.scn", -99), 0);
    EXPECT_EQ(s.saves().GetInt("2.act", -99), 4);  // the first wait
    EXPECT_EQ(s.Value(2, ".backg"), "-1" + US + "-1");
    EXPECT_EQ(s.Value(2, ".music"), "0" + US + "3");
    EXPECT_EQ(s.Value(2, ".objs"), "0" + US + "0" + US);  // both hidden by the start of play
    for (const char* empty : {".seendlg", ".chars", ".text", ".imgs", ".anims", ".move"})
        EXPECT_EQ(s.Value(2, empty), "") << empty;
    EXPECT_FALSE(s.Value(2, ".story").empty());
    // The integers are the store's own integers, not texts.
    EXPECT_EQ(s.saves().GetString("2.scn", "text"), "text");
}

TEST(SavedGame, ALoadIntoAFreshRunRestoresTheStateAndSavingAgainGivesTheSameSlot) {
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.g.Frame(70);  // past the first wait: the second one runs
    s.g.ctrl().PerformOperationOnVariable("gold", "5", "", TaleonVarOperation::Add);
    s.saves().SaveToSlot(1);
    const auto atSave = s.Restorable();
    const auto slot = s.Slot(1);

    s.Reload(StoryV1());
    s.g.ctrl().StartNewGame();  // another game is running when the load comes
    s.saves().LoadFromSlot(1);
    EXPECT_EQ(s.Restorable(), atSave);
    EXPECT_EQ(s.g.ActiveLabel(), "Wait Forever");
    s.saves().SaveToSlot(3);
    EXPECT_EQ(s.Slot(3), slot);
}

TEST(SavedGame, ALoadStopsEverythingTheRunningGameHadGoing) {
    // The running game waits in the tower with a timer of its own going (as
    // a timed choice has); the slot was taken in the first wait. After the
    // load the old timer never fires and only the loaded wait counts down.
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.saves().SaveToSlot(1);
    s.g.ctrl().RunScene(1, -1, false);
    s.g.host().CreateTimer(0.5f, Callback::FromClosure([] { Log::Info("the old game's timer fired"); }));
    s.g.log->Clear();
    s.saves().LoadFromSlot(1);
    s.g.Frame(200);
    EXPECT_EQ(s.g.Lines(), (Lines{"log: after the first wait"}));
    EXPECT_EQ(s.g.ctrl().activeSceneIdx, 0);
}

TEST(SavedGame, EditedStories) {
    const std::string inserted = Story(
        {{"Shore", Console("a new first line") + "," + SetVar("gold", "10") + "," + SetVar("hero", "Ann") + "," +
                       SwitchOn("lamp") + "," + kMusic + "," + Wait("Seconds", 1) + "," +
                       Console("after the first wait") + "," + Wait("Forever")},
         {"Tower", Console("in the tower") + "," + Wait("Forever")}});
    const std::string appended = Story(
        {{"Shore", SetVar("gold", "10") + "," + SetVar("hero", "Ann") + "," + SwitchOn("lamp") + "," + kMusic + "," +
                       Wait("Seconds", 1) + "," + Console("after the first wait") + "," + Wait("Forever") + "," +
                       Console("an ending added later")},
         {"Tower", Console("in the tower") + "," + Wait("Forever")}});
    const std::string textChanged = Story(
        {{"Shore", SetVar("gold", "10") + "," + SetVar("hero", "Ann") + "," + SwitchOn("lamp") + "," + kMusic + "," +
                       Wait("Seconds", 1) + "," + Console("after the first wait, rewritten") + "," + Wait("Forever")},
         {"Tower", Console("in the tower") + "," + Wait("Forever")}});
    const std::string sceneRemoved = Story({{"Tower", Console("in the tower") + "," + Wait("Forever")}});
    struct Case {
        std::string name, story;
        bool loads;
        std::string line;  // the error or warning
        std::string label; // the action that runs after the load
    };
    const std::vector<Case> cases = {
        {"an action inserted before the saved one", inserted, false,
         "error: Slot 4 cannot be loaded: it was saved with another version of the story, and scene 0, action 4 is "
         "no longer a TA_Wait.",
         ""},
        {"a scene removed", sceneRemoved, false,
         "error: Slot 4 cannot be loaded: it was saved with another version of the story, and scene 0, action 4 is "
         "no longer a TA_Wait.",
         ""},
        {"an action appended after the saved positions", appended, true,
         "warning: Slot 4 was saved with another version of the story: actions have moved since, but every saved "
         "position still holds the same kind of action.",
         "Wait for 1 second(s)"},
        {"a text changed", textChanged, true,
         "warning: Slot 4 was saved with another version of the story: texts have changed since, positions are the "
         "same.",
         "Wait for 1 second(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGame s(StoryV1());
        s.g.ctrl().StartNewGame();
        s.saves().SaveToSlot(4);
        s.Reload(c.story);
        s.g.ctrl().StartNewGame();
        const auto before = s.Restorable();
        s.g.log->Clear();
        s.saves().LoadFromSlot(4);
        ASSERT_FALSE(s.g.Lines().empty());
        EXPECT_EQ(s.g.Lines()[0], c.line);
        if (c.loads) {
            EXPECT_EQ(s.g.ActiveLabel(), c.label);
            EXPECT_EQ(s.g.ctrl().variables.Find("hero") ? *s.g.ctrl().variables.Find("hero") : "", "Ann");
        } else {
            EXPECT_EQ(s.Restorable(), before);
        }
    }
}

TEST(SavedGame, TamperedSlotsAreRefusedWholeOrRestoredSoundly) {
    struct Case {
        std::string name;
        std::string suffix;  // the key changed, or ".scn"/".act" for integers
        std::string value;
        bool refused;
        Lines errors;  // error lines the load writes
    };
    const std::string huge(100u << 20, '7');
    const std::vector<Case> cases = {
        {"a huge value", ".vars", huge, true,
         {"error: Slot 5 cannot be loaded: its value 5.vars is too large to be a saved game."}},
        {"a scene outside the story", ".scn", "9", true,
         {"error: Slot 5 cannot be loaded: it resumes at scene 9, action 4, which the story does not have."}},
        {"a negative scene", ".scn", "-3", true,
         {"error: Slot 5 cannot be loaded: it resumes at scene -3, action 4, which the story does not have."}},
        {"an action outside the scene", ".act", "70000", true,
         {"error: Slot 5 cannot be loaded: it resumes at scene 0, action 70000, which the story does not have."}},
        {"an action below -1", ".act", "-2", true,
         {"error: Slot 5 cannot be loaded: it resumes at scene 0, action -2, which the story does not have."}},
        {"separators inside variable values", ".vars",
         "gold" + US + "1" + US + "2" + RS + "hero" + US + "Ann" + RS + RS + US + RS + "x" + RS, false, {}},
        {"non-numbers and odd fields in the background", ".backg", "one" + US + "two" + US + "three", false, {}},
        {"negative and huge seen lines", ".seendlg", "-5" + US + "-9" + RS + "99999999999" + US + "1" + RS, false, {}},
        {"a change record pointing to another kind", ".text", "0" + US + "4" + RS + "x" + US + "y" + RS, false,
         {"error: Error while restoring Text actions. You need to clean the saved data before testing again."}},
        {"a broken fingerprint", ".story", "1" + US + "zz" + US + RS, false, {}},
        {"music pointing to no action", ".music", "0" + US + "-1", false, {}},
        {"too few scene-object states", ".objs", "1" + US, false,
         {"error: The saved GameObjects entries does not match. You need to clean the saved data before testing "
          "again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGame s(StoryV1());
        s.g.ctrl().StartNewGame();
        s.saves().SaveToSlot(5);
        if (c.suffix == ".scn" || c.suffix == ".act") s.saves().SetInt("5" + c.suffix, std::stoi(c.value));
        else s.saves().SetString("5" + c.suffix, c.value);
        s.g.ctrl().RunScene(1, -1, false);
        s.g.ctrl().PerformOperationOnVariable("gold", "3", "", TaleonVarOperation::Set);
        const auto before = s.Restorable();
        s.g.log->Clear();
        s.saves().LoadFromSlot(5);
        Lines errors;
        for (const std::string& l : s.g.Lines())
            if (l.rfind("error: ", 0) == 0) errors.push_back(l);
        EXPECT_EQ(errors, c.errors);
        if (c.refused) {
            EXPECT_EQ(s.Restorable(), before);
        } else {
            EXPECT_EQ(s.g.ctrl().activeSceneIdx, 0);
            EXPECT_EQ(s.g.ActiveLabel(), "Wait for 1 second(s)");
            s.g.Frame(3);
        }
    }
}

TEST(SavedGame, TheFirstOccurrenceOfANameWinsAndLinksHearTheLoadedValues) {
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.saves().SaveToSlot(6);
    s.saves().SetString("6.vars", "gold" + US + "1" + RS + "gold" + US + "2" + RS + US + "nameless" + RS);
    std::vector<std::string> heard;
    s.g.ctrl().LinkToVariable("gold", Delegate<const std::string&>::FromClosure(
                                          [&heard](const std::string& v) { heard.push_back(v); }));
    heard.clear();
    s.saves().LoadFromSlot(6);
    EXPECT_EQ(s.g.ctrl().variables.Keys(), (std::vector<std::string>{"gold"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"1"}));
}

TEST(SavedGame, ASaveWithNoGameInProgressIsReportedAndItsSlotRefused) {
    SaveGame s(StoryV1());
    s.saves().SaveToSlot(7);  // the menu is up, no scene runs
    s.g.ctrl().StartNewGame();
    const auto before = s.Restorable();
    s.saves().LoadFromSlot(7);
    EXPECT_EQ(s.Restorable(), before);
    const Lines lines = s.g.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "error: There is no game in progress: slot 7 holds no action to resume."),
              lines.end());
    EXPECT_EQ(lines.back(),
              "error: Slot 7 cannot be loaded: it resumes at scene -1, action -1, which the story does not have.");
}

TEST(SavedGame, ASlotWithoutItsKeysResumesTheFirstSceneFromTheTop) {
    // A slot written before slots carried a fingerprint, or with keys lost:
    // what is missing is skipped.
    SaveGame s(StoryV1());
    s.saves().SetString(LoadSaveController::SlotDateKey(8), "12/01/2026 10:00:00");
    s.saves().LoadFromSlot(8);
    EXPECT_EQ(s.g.ctrl().activeSceneIdx, 0);
    EXPECT_EQ(s.g.ActiveLabel(), "Wait for 1 second(s)");  // the first actions ran again
    EXPECT_EQ(*s.g.ctrl().variables.Find("gold"), "10");
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// One example game on a store of its own, as a player runs it.
struct ExampleRun {
    std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    explicit ExampleRun(const std::filesystem::path& game) {
        SessionOptions options;
        options.keepInstalledStore = true;
        options.seed = 7;
        EXPECT_TRUE(session->Open(game, options));
    }
    void Step(bool click) {
        InputState input;
        input.primaryPressed = input.primaryReleased = click;
        input.keysReleased = click ? std::set<std::string>{"space"} : std::set<std::string>{};
        input.keysHeld = click ? std::set<std::string>{"space"} : std::set<std::string>{};
        session->Step(1.0f / 60.0f, input);
    }
    void Call(std::string_view name, std::optional<std::string> argument = std::nullopt) {
        std::string error;
        ASSERT_TRUE(session->Call(name, argument, error)) << error;
    }
    // The dump without what a load does not restore: the frame, sounds,
    // the music's position and fade volume and which of the two players
    // holds it (only what plays counts), and panels the story shows that
    // the GUI does not remember.
    nlohmann::ordered_json Restorable() {
        nlohmann::ordered_json d = session->Dump();
        for (const char* key : {"frame", "sounds", "slots"}) d.erase(key);
        std::vector<std::string> playing;
        for (auto& player : d["music"])
            if (player["playing"].get<bool>())
                playing.push_back(player["clip"].dump() + (player["looping"].get<bool>() ? " looping" : ""));
        std::sort(playing.begin(), playing.end());
        d["music"] = playing;
        // A character caught entering or leaving comes back where it ends up,
        // and one caught in a pose cross-fade comes back in full.
        for (auto& chara : d["characters"]) {
            if (chara["state"] != "standing")
                for (const char* key : {"x", "y", "state"}) chara.erase(key);
            chara.erase("alpha");
        }
        // A background caught fading comes back as the picture it fades to.
        const auto& back = d["background"];
        d["background"] = back["fading"].get<bool>() ? back["incoming"]["sprite"] : back["current"]["sprite"];
        // The line on screen is cut into pages late in the frame, after the
        // load; the action that shows it is compared above.
        for (const char* key : {"page", "pages", "speaker", "text"}) d["dialogue"].erase(key);
        if (TaleonGUI* gui = TaleonGUI::Instance)
            for (auto it = d["panels"]["visible"].begin(); it != d["panels"]["visible"].end();) {
                const Handle<GameObject>* found = gui->panels.Find(it.key());
                const GameObject* panel = found != nullptr ? found->Get() : nullptr;
                if (panel != nullptr && panel->GetComponent<AutoPanelVisibility>() == nullptr)
                    it = d["panels"]["visible"].erase(it);
                else ++it;
            }
        return d;
    }
};

// A character that made room for another comes back standing in its place
// as the load ends, not sliding there from the middle of the stage.
TEST(SavedGameRoundTrip, ACharacterThatMadeRoomIsBackInItsPlaceAtOnce) {
    const auto game = std::filesystem::path(TALEON_SOURCE_DIR) / "examples/stage";
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    nlohmann::json atSave;
    {
        ExampleRun run(game);
        run.Call("StartNewGame");
        for (int i = 0; i < 150; ++i) run.Step(false);  // Theo has entered; Mira stepped aside
        atSave = run.session->Dump()["characters"];
        ASSERT_EQ(atSave[0]["name"], "Mira");
        ASSERT_EQ(atSave[0]["state"], "standing");
        ASSERT_NE(atSave[0]["x"], 0.0);
        run.Call("SaveGameToSlot", "1");
    }
    ExampleRun fresh(game);
    fresh.Call("LoadGameFromSlot", "1");
    const nlohmann::json loaded = fresh.session->Dump()["characters"];
    ASSERT_EQ(loaded.size(), atSave.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i]["name"], atSave[i]["name"]);
        EXPECT_EQ(loaded[i]["x"], atSave[i]["x"]) << loaded[i]["name"];
        EXPECT_EQ(loaded[i]["state"], "standing") << loaded[i]["name"];
    }
}

// For each example game, walk the story (frames and clicks) and, at each
// new position it reaches, save; a fresh run that loads the slot through the
// GUI has the state of the save, and saving it again gives the same slot.
TEST(SavedGameRoundTrip, EveryPositionOfTheExampleGamesComesBackInAFreshRun) {
    int positions = 0;
    for (const char* name : {"demo", "branching", "menus"}) {
        SCOPED_TRACE(name);
        const auto game = std::filesystem::path(TALEON_SOURCE_DIR) / "examples" / name;
        PreferenceStore store;
        ScopedPreferenceStore use(store);
        std::set<std::pair<int32_t, int32_t>> seen;
        std::vector<std::pair<int32_t, nlohmann::ordered_json>> saved;
        {
            ExampleRun run(game);
            run.Call("StartNewGame");
            for (int step = 0; step < 400 && saved.size() < 12; ++step) {
                const TaleonSceneController& c = *TaleonSceneController::Instance;
                if (!c.GameInProgress()) break;
                const TaleonDataAsset& a = *c.asset();
                const std::pair at{c.activeSceneIdx, a.scenes[static_cast<size_t>(c.activeSceneIdx)]->GetActiveActionIdx()};
                if (seen.insert(at).second) {
                    const int32_t slot = static_cast<int32_t>(saved.size()) + 1;
                    run.Call("SaveGameToSlot", std::to_string(slot));
                    saved.emplace_back(slot, run.Restorable());
                }
                run.Step(step % 7 == 6);
            }
        }
        ASSERT_FALSE(saved.empty());
        for (const auto& [slot, atSave] : saved) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            std::map<std::string, std::string> first;
            for (const std::string& key : PreferenceStore::Current().Keys())
                if (key.rfind(std::to_string(slot) + ".", 0) == 0 && !key.ends_with(".savedate"))
                    first[key.substr(key.find('.'))] = PreferenceStore::Current().GetString(key, "#int") +
                                                       std::to_string(PreferenceStore::Current().GetInt(key, 0));
            ExampleRun fresh(game);
            fresh.Call("LoadGameFromSlot", std::to_string(slot));
            nlohmann::ordered_json loaded = fresh.Restorable();
            // Where a character caught moving ends up is not in the save's
            // dump: its place is not compared.
            for (const auto& chara : atSave["characters"])
                if (!chara.contains("x"))
                    for (auto& other : loaded["characters"])
                        if (other["name"] == chara["name"])
                            for (const char* key : {"x", "y", "state"}) other.erase(key);
            EXPECT_EQ(loaded, atSave);
            fresh.Call("SaveGameToSlot", "99");
            std::map<std::string, std::string> again;
            for (const std::string& key : PreferenceStore::Current().Keys())
                if (key.rfind("99.", 0) == 0 && !key.ends_with(".savedate"))
                    again[key.substr(key.find('.'))] = PreferenceStore::Current().GetString(key, "#int") +
                                                       std::to_string(PreferenceStore::Current().GetInt(key, 0));
            EXPECT_EQ(again, first);
            ++positions;
        }
    }
    EXPECT_GE(positions, 6);
}

}  // namespace
}  // namespace taleon
