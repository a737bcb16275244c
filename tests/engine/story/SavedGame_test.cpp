// The saved game: the slot layout, save and load round trips, edited
// stories and tampered slots.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/Actions.h"
#include "engine/story/SavedGame.h"
#include "engine/story/SlotCodec.h"
#include "platform/core/Random.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "presenters/common/UiInput.h"
#include "presenters/headless/HeadlessRunner.h"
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
    // Rewrites game.json (an edited story; with an "id" when `id` is given)
    // and starts a fresh run on the same store.
    void Reload(const std::string& story, const std::string& id = "") {
        const auto sea = g.dir.path() / "sea.ogg";
        if (!std::filesystem::exists(sea))
            std::filesystem::copy_file(std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures/audio/tone_500ms.ogg",
                                       sea);
        g.dir.Write("game.json", "{ \"story\": " + story + ", \"objects\": " + testing::kStandardObjects +
                                     (id.empty() ? "" : ", \"id\": \"" + id + "\"") + " }");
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
                                   ".text", ".imgs", ".anims", ".move", ".story", ".chpos", ".chsort", ".game"})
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

// A line of the seen-lines list, at that scene and action.
ObjectSaveData SeenLine(int32_t scene, int32_t action) {
    ObjectSaveData d;
    d.sceneIdx = scene;
    d.actionIdx = action;
    return d;
}

TEST(SavedGame, EachSaveWritesTheSeenLinesAsTheyAreThen) {
    // A save writes only the lines seen since the one before, unless the list
    // was replaced: then it starts again, whatever the new list's length.
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    SeenLines& seen = s.g.ctrl().dialogueSeen;
    const auto text = [](std::initializer_list<std::pair<int, int>> lines) {
        std::string out;
        for (auto [scene, action] : lines) out += std::to_string(scene) + US + std::to_string(action) + RS;
        return out;
    };
    seen = std::vector{SeenLine(0, 1), SeenLine(0, 2)};
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".seendlg"), text({{0, 1}, {0, 2}}));
    seen.push_back(SeenLine(1, 0));
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".seendlg"), text({{0, 1}, {0, 2}, {1, 0}}));
    s.saves().SaveToSlot(2);  // nothing new: the same text in another slot
    EXPECT_EQ(s.Value(2, ".seendlg"), text({{0, 1}, {0, 2}, {1, 0}}));
    seen = std::vector{SeenLine(0, 1), SeenLine(0, 2), SeenLine(1, 5), SeenLine(1, 6)};  // replaced, longer
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".seendlg"), text({{0, 1}, {0, 2}, {1, 5}, {1, 6}}));
    seen = std::vector{SeenLine(0, 7)};  // replaced, shorter
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".seendlg"), text({{0, 7}}));
    seen.clear();
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".seendlg"), "");
}

TEST(SavedGame, ALoadTakesTheSlotsLogAndAddsItsLinesToTheLinesSeen) {
    // GIVEN a slot saved with two lines seen
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    SeenLines& seen = s.g.ctrl().dialogueSeen;
    const std::string two = "0" + US + "1" + RS + "0" + US + "2" + RS;
    seen = std::vector{SeenLine(0, 1), SeenLine(0, 2)};
    s.saves().SaveToSlot(1);
    // WHEN the running game shows another line, then loads and saves the slot again and again
    seen.push_back(SeenLine(1, 0));
    for (int cycle = 0; cycle < 4; ++cycle) {
        s.saves().LoadFromSlot(1);
        s.saves().SaveToSlot(1);
    }
    // THEN the log and the slot hold the slot's two lines, once each, and
    // the line seen before the loads is still among the lines seen
    EXPECT_EQ(s.Value(1, ".seendlg"), two);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].actionIdx, 2);
    EXPECT_TRUE(seen.Seen(1, 0));
    EXPECT_TRUE(seen.Seen(0, 2));
    EXPECT_EQ(seen.SeenCount(), 3u);
}

TEST(SavedGame, CharactersComeBackInFrontOrBehindAsTheyStood) {
    // GIVEN Ann and Bo enter in front, Ann leaves and Cy enters in front of
    // Bo: Cy stands at 30, Bo at 20, and Cy holds Ann's old place in the table
    const std::string enter = R"({ "type": "TA_CharaEnter", "characterFab": "Figure", "characterName": ")";
    const std::string story = Story({{"Stage", enter + R"(Ann" },)" + enter + R"(Bo" },
        { "type": "TA_CharaExit", "characterName": "Ann" },)" + enter + R"(Cy" },)" + Wait("Forever")}});
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    const std::string templates = R"(, "templates": [ { "name": "Figure" } ])";
    const auto orders = [] {
        std::map<std::string, int32_t> out;
        TaleonSceneController::Instance->characters.ForEach(
            [&](const std::string& name, const CharacterInfo& c) { out[name] = c.sortOrder; });
        return out;
    };
    {
        TestGame g(story, testing::kStandardObjects, templates);
        g.ctrl().StartNewGame();
        g.Frame(600);  // the entries and the exit play their default fades
        ASSERT_EQ(orders(), (std::map<std::string, int32_t>{{"Bo", 20}, {"Cy", 30}}));
        LoadSaveController::Instance()->SaveToSlot(1);
    }
    // WHEN a fresh run loads the slot, THEN each stands as it did; a slot
    // without the orders (written before they were saved) or with orders
    // that are not ones a save writes keeps the orders its entries replay
    const struct {
        std::optional<std::string> stored;
        int32_t cy;
    } cases[] = {{std::nullopt, 30}, {"", 10}, {"35" + RS + "20" + RS, 10}, {"x" + RS + "20" + RS, 10},
                 {"30" + RS, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("as saved"));
        if (c.stored) PreferenceStore::Current().SetString("1.chsort", *c.stored);
        TestGame fresh(story, testing::kStandardObjects, templates);
        LoadSaveController::Instance()->LoadFromSlot(1);
        EXPECT_EQ(orders(), (std::map<std::string, int32_t>{{"Bo", 20}, {"Cy", c.cy}}));
    }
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
    // ... and a background of its own fading in (the slot has none).
    TA_ChangeBackground tower;
    tower.image = std::make_shared<Sprite>();
    tower.fadeEasing->time = 1;
    s.g.ctrl().SetBackground(tower);
    ASSERT_TRUE(s.g.ctrl().backgroundFadeTween.IsActive());
    s.g.log->Clear();
    s.saves().LoadFromSlot(1);
    EXPECT_FALSE(s.g.ctrl().backgroundFadeTween.IsActive());
    s.g.Frame(200);
    EXPECT_EQ(s.g.Lines(), (Lines{"log: after the first wait"}));
    EXPECT_EQ(s.g.ctrl().activeSceneIdx, 0);
    for (const auto& layer : s.g.ctrl().background) EXPECT_FALSE(layer.Get()->gameObject().activeSelf()) << "a bare stage";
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
    // A change that no action label shows: the music's fade time.
    std::string fadeChanged = StoryV1();
    fadeChanged.replace(fadeChanged.find("\"time\": 0.5"), 11, "\"time\": 2.5");
    // Each edit is loaded twice: from a slot as saved now, which records the
    // identity of each position, and from one written before slots did
    // (without ".ids"), which is judged by the kinds at its places.
    struct Case {
        std::string name, story;
        std::string line, oldLine;  // the error or warning of each slot
        std::string label;          // the action that runs after a load ("" for a refusal)
        std::string oldLabel;
    };
    const std::string older = "warning: Slot 4 was saved with another version of the story: ";
    const std::string moved = "actions have moved since, but every saved position still holds the same kind of action.";
    const std::string texts = "texts or settings of its actions have changed since, positions are the same.";
    const std::string refusedAt4 = "error: Slot 4 cannot be loaded: it was saved with another version of the story, "
                                   "and scene 0, action 4 is no longer a TA_Wait.";
    const std::vector<Case> cases = {
        {"an action inserted before the saved one", inserted,
         older + "found again by identity: the resume position (scene 0, action 4 -> action 5), the music (scene 0, "
                 "action 3 -> action 4).",
         refusedAt4, "Wait for 1 second(s)", ""},
        {"a scene removed", sceneRemoved,
         "error: Slot 4 cannot be loaded: it resumes at scene 0, action 4, which the story does not have.", refusedAt4,
         "", ""},
        {"an action appended after the saved positions", appended, older + moved, older + moved,
         "Wait for 1 second(s)", "Wait for 1 second(s)"},
        {"a text changed", textChanged, older + texts, older + texts, "Wait for 1 second(s)", "Wait for 1 second(s)"},
        {"a fade time changed", fadeChanged,
         older + "lost, loaded from their old place: the music (scene 0, action 3).", older + texts,
         "Wait for 1 second(s)", "Wait for 1 second(s)"},
    };
    for (const Case& c : cases)
        for (const bool withIds : {true, false}) {
            SCOPED_TRACE(c.name + (withIds ? "" : ", a slot without identities"));
            SaveGame s(StoryV1());
            s.g.ctrl().StartNewGame();
            s.saves().SaveToSlot(4);
            ASSERT_FALSE(s.Value(4, ".ids").empty());
            if (!withIds) {
                s.saves().provider().DeleteKey("4.ids");
                s.saves().provider().DeleteKey("4.seenids");
            }
            s.Reload(c.story);
            const std::string& label = withIds ? c.label : c.oldLabel;
            // The save and load screens show it after the slot's date.
            EXPECT_EQ(s.saves().SlotNote(4), label.empty() ? " (cannot be loaded)" : " (older version)");
            s.g.ctrl().StartNewGame();
            const auto before = s.Restorable();
            s.g.log->Clear();
            s.saves().LoadFromSlot(4);
            ASSERT_FALSE(s.g.Lines().empty());
            EXPECT_EQ(s.g.Lines()[0], withIds ? c.line : c.oldLine);
            if (!label.empty()) {
                EXPECT_EQ(s.g.ActiveLabel(), label);
                EXPECT_EQ(s.g.ctrl().variables.Find("hero") ? *s.g.ctrl().variables.Find("hero") : "", "Ann");
            } else {
                EXPECT_EQ(s.Restorable(), before);
            }
        }
}

// Of the fields every action has, the fingerprint hashes what playing
// reads: `active`, by value, in both forms. The older form is still worked
// out as the saves made before version 3 were fingerprinted (the value
// below is theirs), so that such a slot never reads as made with another
// story.
TEST(SavedGame, TheFingerprintHashesWhatPlayingReadsAsSavesMadeSoFar) {
    for (const int32_t version : {2, savedgame::kFingerprintVersion}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto print = [version](const std::function<void(TA_Wait&)>& edit) {
            TaleonDataAsset story;
            auto scene = std::make_unique<TaleonScene>();
            scene->name = "S";
            auto wait = std::make_unique<TA_Wait>();
            edit(*wait);
            scene->actions.push_back(std::move(wait));
            story.scenes.push_back(std::move(scene));
            return savedgame::FingerprintOf(story, version).content;
        };
        const uint64_t plain = print([](TA_Wait&) {});
        if (version == 2) {
            EXPECT_EQ(plain, 0xed5bded5e680cd73ull);
        }
        struct Case {
            const char* edit;
            std::function<void(TA_Wait&)> apply;
            bool changes;
        };
        const Case cases[] = {
            {"name", [](TA_Wait& a) { a.name = "renamed"; }, false},
            {"id", [](TA_Wait& a) { a.id = 5; }, false},
            {"_expanded", [](TA_Wait& a) { a._expanded = false; }, false},
            {"active", [](TA_Wait& a) { a.active = false; }, true},
            {"waitTime", [](TA_Wait& a) { a.waitTime = 2; }, true},
        };
        for (const Case& c : cases) EXPECT_EQ(print(c.apply) != plain, c.changes) << c.edit;
    }
}

// The seen lines go into a slot as runs of the lines a reader goes through
// one after the other, whatever actions stand between them, and come back
// as the same log. In an edited story a run whose lines moved is found
// again from its first line; one whose lines were edited is lost, and
// those of its places that still hold a line stay seen.
TEST(SavedGame, SeenLinesAreSavedAsRunsAndFoundAgainInAnEditedStory) {
    const auto say = [](const std::string& text) {
        return R"({ "type": "TA_Dialogue", "characterName": "Eli", "text": ")" + text + R"(" })";
    };
    const auto story = [&](const std::string& above, const std::string& third) {
        return Story({{"Shore", above + say("one") + "," + Console("between") + "," + say("two") + "," + say(third) +
                                    "," + Wait("Forever")},
                      {"Tower", say("up") + "," + say("down") + "," + Wait("Forever")}});
    };
    using Log = std::vector<StoryPosition>;
    const Log log = {{0, 0}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {0, 0}, {0, 3}};
    SaveGame s(story("", "three"));
    s.g.ctrl().StartNewGame();
    std::vector<ObjectSaveData> lines;
    for (const StoryPosition& at : log) {
        lines.emplace_back();
        lines.back().sceneIdx = at.sceneIdx;
        lines.back().actionIdx = at.actionIdx;
    }
    s.g.ctrl().dialogueSeen = lines;
    s.saves().SaveToSlot(4);
    // Three lines of the shore, both of the tower, then two that follow no
    // line before them.
    EXPECT_EQ(s.Value(4, ".seendlg"), "0" + US + "0" + US + "3" + RS + "1" + US + "0" + US + "2" + RS + "0" + US + "0" +
                                          RS + "0" + US + "3" + RS);
    const std::string ids = s.Value(4, ".seenids");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), RS[0]), 4);
    struct Case {
        const char* name;
        std::string above, third;
        Log loaded;        // then the line the game resumes at, shown again
        std::string seen;  // what the load's warning says of the seen lines ("" none)
    };
    const Case cases[] = {
        {"the same story", "", "three", {{0, 0}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {0, 0}, {0, 3}, {0, 0}}, ""},
        {"a line and a wait inserted above", say("new") + "," + Wait("Seconds", 0.5) + ",", "three",
         {{0, 2}, {0, 4}, {0, 5}, {1, 0}, {1, 1}, {0, 2}, {0, 5}, {0, 2}}, "seen lines: 5 found again, 0 lost"},
        {"the third line edited", "", "three!", {{0, 0}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {0, 0}, {0, 3}, {0, 0}},
         "seen lines: 0 found again, 4 lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Reload(story(c.above, c.third));
        s.g.log->Clear();
        s.saves().LoadFromSlot(4);
        EXPECT_EQ(s.g.ctrl().dialogueSeen.Positions(), c.loaded);
        const Lines said = s.g.Lines();
        const bool warned = std::any_of(said.begin(), said.end(), [&](const std::string& l) {
            return l.find("seen lines") != std::string::npos;
        });
        if (c.seen.empty()) {
            EXPECT_FALSE(warned) << ::testing::PrintToString(said);
        } else {
            EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                    [&](const std::string& l) { return l.find(c.seen) != std::string::npos; }))
                << ::testing::PrintToString(said);
        }
    }
}

TEST(SavedGame, ASlotOfAnotherGameIsRefusedAsSuch) {
    // GIVEN a slot saved by the game "keeper"
    const std::string appended = Story({{"Shore", SetVar("gold", "10") + "," + SetVar("hero", "Ann") + "," +
                                                      SwitchOn("lamp") + "," + kMusic + "," + Wait("Seconds", 1) + "," +
                                                      Console("after the first wait") + "," + Wait("Forever")},
                                         {"Tower", Console("in the tower") + "," + Wait("Forever")},
                                         {"Attic", Console("a scene added later")}});
    const struct {
        std::string name, id, story;
        Lines lines;
    } cases[] = {
        {"another game, another story", "lamplighter", appended,
         {"error: Slot 4 cannot be loaded: it was saved by another game, \"keeper\"."}},
        {"the same story under another name", "keeper-copy", StoryV1(), {}},
        {"the same game, edited", "keeper", appended,
         {"warning: Slot 4 was saved with another version of the story: actions have moved since, but every saved "
          "position still holds the same kind of action."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGame s(StoryV1());
        s.Reload(StoryV1(), "keeper");
        s.g.ctrl().StartNewGame();
        s.saves().SaveToSlot(4);
        // WHEN a game loads it
        s.Reload(c.story, c.id);
        s.g.log->Clear();
        s.saves().LoadFromSlot(4);
        // THEN it says what the slot is to it
        EXPECT_EQ(s.g.Lines(), c.lines);
    }
}

TEST(SavedGame, ASlotWithTheFirstFingerprintIsCheckedByItsPositions) {
    // The first fingerprint hashed fewer fields: its content hash is not
    // compared (no false warning), its structure hash and positions are.
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.saves().SaveToSlot(4);
    std::string print = s.Value(4, ".story");
    ASSERT_EQ(print.substr(0, 2), std::to_string(savedgame::kFingerprintVersion) + US);
    // Such a slot carries the structure hash of the texts' form.
    char structure[17];
    std::snprintf(structure, sizeof structure, "%016llx",
                  static_cast<unsigned long long>(savedgame::FingerprintOf(*s.g.ctrl().asset(), 1).structure));
    print = "1" + US + structure + US + "0123456789abcdef" + print.substr(print.find(US, print.find(US, 2) + 1));
    s.saves().SetString("4.story", print);
    s.saves().provider().DeleteKey("4.ids");  // slots of the first fingerprint recorded no identities
    s.g.log->Clear();
    s.saves().LoadFromSlot(4);
    EXPECT_EQ(s.g.Lines(), Lines{});
    std::string inserted = StoryV1();
    inserted.replace(inserted.find('[', inserted.find("actions")) + 1, 0, Console("a new first line") + ",");
    s.Reload(inserted);
    s.g.log->Clear();
    s.saves().LoadFromSlot(4);
    ASSERT_FALSE(s.g.Lines().empty());
    EXPECT_EQ(s.g.Lines()[0],
              "error: Slot 4 cannot be loaded: it was saved with another version of the story, and scene 0, action 4 "
              "is no longer a TA_Wait.");
}

TEST(SavedGame, TamperedSlotsAreRefusedWholeOrRestoredSoundly) {
    struct Case {
        std::string name;
        std::string suffix;  // the key changed, or ".scn"/".act" for integers (a value in quotes: as text)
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
        {"the scene as text", ".scn", "\"1\"", true,
         {"error: Slot 5 cannot be loaded: its value 5.scn is not a whole number."}},
        {"the action as text", ".act", "\"4\"", true,
         {"error: Slot 5 cannot be loaded: its value 5.act is not a whole number."}},
        {"separators inside variable values", ".vars",
         "gold" + US + "1" + US + "2" + RS + "hero" + US + "Ann" + RS + RS + US + RS + "x" + RS, false, {}},
        {"non-numbers and odd fields in the background", ".backg", "one" + US + "two" + US + "three", false, {}},
        {"negative and huge seen lines", ".seendlg", "-5" + US + "-9" + RS + "99999999999" + US + "1" + RS, false, {}},
        {"runs of seen lines from the last place, a negative one and of no count", ".seendlg",
         "0" + US + "2147483647" + US + "2147483647" + RS + "0" + US + "-7" + US + "3" + RS + "0" + US + "0" + US +
             "0" + RS + "0" + US + "0" + US + "2" + US + "9" + RS,
         false, {}},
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
        if (c.value.starts_with('"')) s.saves().SetString("5" + c.suffix, c.value.substr(1, c.value.size() - 2));
        else if (c.suffix == ".scn" || c.suffix == ".act") s.saves().SetInt("5" + c.suffix, std::stoi(c.value));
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

TEST(SavedGame, ASwitchTurnedOffIsSavedAndLoadedOff) {
    const std::string story = Story({{"Shore", SwitchOn("lamp") + "," +
                                                   R"({ "type": "TA_Switch", "varName": "door", "opt": "Off" },)" +
                                                   Wait("Forever")}});
    SaveGame s(story);
    s.g.ctrl().StartNewGame();
    s.saves().SaveToSlot(1);
    EXPECT_EQ(s.Value(1, ".swch"), "lamp" + US + "1" + RS + "door" + US + "0" + RS);
    s.Reload(story);
    s.saves().LoadFromSlot(1);
    EXPECT_EQ(s.g.session->Dump()["switches"], nlohmann::ordered_json::parse(R"({ "lamp": true, "door": false })"));
}

// A UI text restored by a load shows the variables as they were saved, not
// as the game running before the load had them.
TEST(SavedGame, AUITextRestoredByALoadShowsTheLoadedValues) {
    const std::string story = Story({{"Room", SetVar("found", "2") + "," +
                                                  R"({ "type": "TA_UIText", "target": "_GameObjects_/Door", "text": "_found_ / 3" },)" +
                                                  Wait("Forever")}});
    SaveGame s(story);
    const auto door = [&s]() -> Text& {
        GameObject* o = s.g.world->FindIncludingInactive("_GameObjects_/Door");
        Text* t = o->GetComponent<Text>();
        return t != nullptr ? *t : o->AddComponent<Text>();
    };
    door();
    s.g.ctrl().StartNewGame();
    ASSERT_EQ(door().text, "2 / 3");
    s.saves().SaveToSlot(1);
    s.Reload(story);
    door();
    s.g.ctrl().StartNewGame();
    s.g.ctrl().PerformOperationOnVariable("found", "7", "", TaleonVarOperation::Set);
    s.saves().LoadFromSlot(1);
    EXPECT_EQ(door().text, "2 / 3");
}

TEST(SavedGame, ASaveThatALoadWouldRefuseIsReportedAndLeavesTheSlotAsItWas) {
    // A save with no game in progress (the menu is up, no scene runs) would
    // hold no action to resume; one with a variable grown past what a load
    // takes would be refused as too large. Either leaves the slot as it
    // was: empty, or holding the earlier save, which still loads.
    struct Case {
        std::string name;
        bool earlierSave;
        std::function<void(SaveGame&)> before;
        std::string error;
    };
    const auto noGame = [](SaveGame& s) { s.g.ctrl().RunScene(99, -1, false); };  // past the story's end
    const auto hugeVariable = [](SaveGame& s) {
        s.g.ctrl().variables.Insert("letter", std::string(savedgame::kMaxValueBytes, 'x'));
    };
    const std::string tooLarge = "error: Slot 7 is not saved: its value 7.vars (" +
                                 std::to_string(savedgame::kMaxValueBytes + 25) +  // with gold, hero and separators
                                 " bytes) would be too large to be loaded.";
    const std::string noAction = "error: There is no game in progress: slot 7 is not saved (it would hold no action "
                                 "to resume).";
    const std::vector<Case> cases = {
        {"no game, an empty slot", false, noGame, noAction},
        {"no game, an earlier save", true, noGame, noAction},
        {"a huge variable, an empty slot", false, hugeVariable, tooLarge},
        {"a huge variable, an earlier save", true, hugeVariable, tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGame s(StoryV1());
        s.g.ctrl().StartNewGame();
        std::map<std::string, std::string> slot;
        std::string date;
        if (c.earlierSave) {
            ASSERT_TRUE(s.saves().SaveToSlot(7));
            slot = s.Slot(7);
            date = "12/01/2026 10:00:00";
            s.saves().SetString(LoadSaveController::SlotDateKey(7), date);
        }
        c.before(s);
        s.g.log->Clear();
        EXPECT_FALSE(s.saves().SaveToSlot(7));
        EXPECT_EQ(s.g.Lines(), Lines{c.error});
        EXPECT_EQ(s.saves().SlotHasData(7), c.earlierSave);
        EXPECT_EQ(s.saves().GetString(LoadSaveController::SlotDateKey(7)), date);
        if (c.earlierSave) EXPECT_EQ(s.Slot(7), slot);
        else EXPECT_EQ(s.Value(7, ".vars"), "");
    }
}

TEST(SavedGame, ALogTooLongToBeLoadedIsSavedWithItsNewestLines) {
    // GIVEN a log whose text would be longer than a load takes (24 bytes a
    // record), its newest line at scene 0, action 7
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    ObjectSaveData far;
    far.sceneIdx = far.actionIdx = -1000000000;
    std::vector<ObjectSaveData> log(savedgame::kMaxValueBytes / 24 + 10, far);
    log.back().sceneIdx = 0;
    log.back().actionIdx = 7;
    s.g.ctrl().dialogueSeen = std::move(log);
    // WHEN it is saved, THEN the slot keeps whole records up to the newest, within the limit
    ASSERT_TRUE(s.saves().SaveToSlot(1));
    const std::string text = s.Value(1, ".seendlg");
    const std::string newest = "0" + US + "7" + RS;
    EXPECT_LE(text.size(), savedgame::kMaxValueBytes);
    ASSERT_TRUE(text.ends_with(newest));
    EXPECT_EQ((text.size() - newest.size()) % 24, 0u);
    // AND it loads
    s.g.log->Clear();
    s.saves().LoadFromSlot(1);
    EXPECT_EQ(s.g.Lines(), Lines{});
    EXPECT_EQ(s.g.ctrl().dialogueSeen.size(), (text.size() - newest.size()) / 24 + 1);
    EXPECT_EQ(s.g.ctrl().dialogueSeen.back().actionIdx, 7);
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
    // One frame; a click (with the space key) at `at`, screen pixels.
    void Step(std::optional<Vector2> click) {
        InputState input;
        input.primaryPressed = input.primaryReleased = click.has_value();
        if (click) {
            input.pointer = *click;
            input.keysReleased = input.keysHeld = {"space"};
        }
        session->Step(1.0f / 60.0f, input);
    }
    // The centre of a widget or the screen point of a scene object.
    Vector2 PointOf(const std::string& path) {
        std::string error;
        const auto point = ClickPointOf(session->world(), path, error);
        EXPECT_TRUE(point.has_value()) << error;
        return point.value_or(Vector2{});
    }
    void Call(std::string_view name, std::optional<std::string> argument = std::nullopt) {
        std::string error;
        ASSERT_TRUE(session->Call(name, argument, error)) << error;
    }
    // The dump without what a load does not restore: the frame, sounds,
    // the music's position and fade volume and which of the two players
    // holds it (only what plays counts), and panels the story shows that
    // the GUI does not remember.
    // With `inWait` the line on screen and a choice's time left are kept.
    nlohmann::ordered_json Restorable(bool inWait = false) {
        nlohmann::ordered_json d = session->Dump();
        for (const char* key : {"frame", "sounds", "slots"}) d.erase(key);
        std::vector<std::string> playing;
        for (auto& player : d["music"])
            if (player["playing"].get<bool>())
                playing.push_back(player["clip"].dump() + (player["looping"].get<bool>() ? " looping" : ""));
        std::sort(playing.begin(), playing.end());
        d["music"] = playing;
        // A background caught fading in comes back as the image it fades to
        // (and the resumed action fades it in again).
        nlohmann::ordered_json& back = d["background"];
        if (back["fading"].get<bool>()) back["current"] = back["incoming"];
        back["current"].erase("alpha");
        back.erase("incoming");
        back.erase("fading");
        back.erase("transition");  // shown while the fade runs, as "fading"
        // The line on screen starts again from its first page (built late in
        // the next frame; the "action" key says which line), a timed choice
        // counts down again, and an image caught fading comes back at its end.
        if (!inWait) {
            for (const char* key : {"page", "pages", "shown", "speaker", "text"}) d["dialogue"].erase(key);
            d["buttons"].erase("timeLeft");
            d["buttons"].erase("scroll");  // a choice shows from its first button again
            // The NVL page has the lines ended on it; the running line's pages
            // come again as it pages.
            if (auto& dialogue = d["dialogue"]; dialogue.contains("nvl")) {
                auto& nvl = dialogue["nvl"];
                auto& page = nvl["page"];
                const size_t running = std::min(nvl["runningPages"].get<size_t>(), page.size());
                page.erase(page.end() - static_cast<std::ptrdiff_t>(running), page.end());
                nvl.erase("runningPages");
            }
        }
        // An animation plays again from its start; an object caught moving
        // comes back where its move ends.
        for (auto& object : d["objects"]) {
            object.erase("alpha");
            if (object.contains("animation")) object.erase("image");
            object.erase("animationTime");
            if (const auto* by = object["changedBy"].contains("move") ? &object["changedBy"]["move"] : nullptr) {
                auto* move = dynamic_cast<TA_MoveObj*>(
                    TaleonSceneController::Instance->GetAction((*by)[0].get<int32_t>(), (*by)[1].get<int32_t>()));
                EXPECT_NE(move, nullptr);
                if (move == nullptr) continue;
                const Vector3 end = move->targetTr->WorldPosition();
                object["position"] = {std::round(end.x * 1000) / 1000, std::round(end.y * 1000) / 1000};
            }
        }
        auto& charas = d["characters"];
        // One caught leaving is gone once its exit ends; a load does not bring it back.
        for (auto it = charas.begin(); it != charas.end();)
            it = (*it)["state"] == "leaving" ? charas.erase(it) : it + 1;
        // Fades and slides (entering, moving aside, a pose fading in) come
        // back at their end: the alpha and the object's place are left out,
        // and where a character stands is compared by its layout place,
        // which a slide is heading for (StandWhereTheyAreLaidOut checks that
        // the loaded objects stand there).
        for (auto& chara : charas)
            for (const char* key : {"x", "y", "alpha", "state", "transition"}) chara.erase(key);
        nlohmann::ordered_json places = nlohmann::ordered_json::array();
        TaleonSceneController::Instance->characters.ForEach([&](const std::string& name, const CharacterInfo& c) {
            places.push_back({name, c.pos.x, c.pos.y});
        });
        d["places"] = std::move(places);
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
    // Every character standing still is where the layout put it.
    static void StandWhereTheyAreLaidOut() {
        const TaleonSceneController& ctrl = *TaleonSceneController::Instance;
        ctrl.characters.ForEach([&](const std::string& name, const CharacterInfo& c) {
            if (c.moveTween.IsActive() || ctrl.MovedByTransform(name)) return;
            const Vector3 at = c.go->WorldPosition();
            EXPECT_FLOAT_EQ(at.x, c.pos.x) << name;
            EXPECT_FLOAT_EQ(at.y, c.pos.y) << name;
        });
    }
};

// Each walk plays an example game frame by frame with its clicks and saves
// whenever the story stands at another action than the frame before, and
// every 10 frames besides, never on the frame after a click (the pointer
// still hovers what it clicked, which is no part of the game's state). A
// fresh run that loads each slot through the GUI has the state of the save,
// and saving it again gives the same slot.
struct Walk {
    const char* game;
    int frames;
    // Frame -> where to click (a path of the game, or "" for the lower left
    // corner, which the dialogue examples take as a click on the page).
    std::map<int, std::string> clicks;
    int clickEvery = 0;  // besides: a click in the corner every N frames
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
        for (int i = 0; i < 150; ++i) run.Step(std::nullopt);  // Theo has entered; Mira stepped aside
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

TEST(SavedGameRoundTrip, EveryPositionOfTheExampleGamesComesBackInAFreshRun) {
    const Walk walks[] = {
        {"demo", 400, {}, 7},
        {"branching", 400, {}, 7},
        {"menus", 400, {}, 7},
        {"dialogue", 600, {}, 7},
        {"stage", 400, {}, 7},
        {"motion", 400, {}, 7},
        // The room: search the drawer (a hotspot: image, move, text), click
        // the lantern (a clickable object), leave by the door. (Searching
        // twice is left out: between the second click and the text action
        // after it, the replayed sign would already read the loaded count,
        // "Found: 2", a text being substituted when it is replayed.)
        {"room", 200, {{5, "@760,298"}, {50, "_GameObjects_/Room/Lantern"}, {150, "@200,400"}}, 0},
    };
    int positions = 0;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.game);
        const auto game = std::filesystem::path(TALEON_SOURCE_DIR) / "examples" / walk.game;
        PreferenceStore store;
        ScopedPreferenceStore use(store);
        std::vector<std::pair<int32_t, nlohmann::ordered_json>> saved;
        {
            ExampleRun run(game);
            run.Call("StartNewGame");
            std::pair<int32_t, int32_t> last{-2, -2};
            bool clicked = false;
            for (int step = 0; step < walk.frames && saved.size() < 30; ++step) {
                const TaleonSceneController& c = *TaleonSceneController::Instance;
                if (!c.GameInProgress()) break;
                const std::pair at{c.activeSceneIdx, c.RunningActionIdx()};
                if ((at != last || step % 10 == 0) && !clicked) {
                    const int32_t slot = static_cast<int32_t>(saved.size()) + 1;
                    run.Call("SaveGameToSlot", std::to_string(slot));
                    saved.emplace_back(slot, run.Restorable());
                }
                last = at;
                std::optional<Vector2> click;
                if (auto it = walk.clicks.find(step); it != walk.clicks.end()) {
                    if (it->second.starts_with('@')) {
                        const auto comma = it->second.find(',');
                        click = Vector2{std::stof(it->second.substr(1, comma - 1)), std::stof(it->second.substr(comma + 1))};
                    } else click = run.PointOf(it->second);
                } else if (walk.clickEvery > 0 && step % walk.clickEvery == walk.clickEvery - 1) click = Vector2{};
                clicked = click.has_value();
                run.Step(click);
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
            EXPECT_EQ(fresh.Restorable(), atSave);
            ExampleRun::StandWhereTheyAreLaidOut();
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
    EXPECT_GE(positions, 60);  // the walks reach the stories they play
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// The stage example waits at its last click with Mira alone, still where
// Theo's entry had pushed her (x = 2); her own entry alone puts her at 0.
// The saved place puts her back; a place that is not a finite number, or a
// list that does not pair with the characters, leaves the replayed row.
TEST(SavedGame, CharactersComeBackToTheirSavedPlacesOrTheReplayedOnes) {
    const auto game = std::filesystem::path(TALEON_SOURCE_DIR) / "examples/stage";
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    {
        ExampleRun run(game);
        run.Call("StartNewGame");
        for (int i = 0; i < 600 && TaleonSceneController::Instance->RunningActionIdx() != 9; ++i) run.Step({});  // the click wait
        ASSERT_EQ(TaleonSceneController::Instance->characters.Find("Mira")->pos.x, 2);
        run.Call("SaveGameToSlot", "1");
    }
    EXPECT_EQ(PreferenceStore::Current().GetString("1.chpos", ""), "2" + RS);
    const struct {
        std::string places;
        float x;
    } cases[] = {
        {"2" + RS, 2}, {"-1.5" + RS, -1.5f}, {"", 0}, {"nan" + RS, 0}, {"1e39" + RS, 0},
        {"abc" + RS, 0}, {"5" + RS + "6" + RS, 0}, {"5" + US + "6" + RS, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        PreferenceStore::Current().SetString("1.chpos", c.places);
        ExampleRun fresh(game);
        fresh.Call("LoadGameFromSlot", "1");
        const CharacterInfo* mira = TaleonSceneController::Instance->characters.Find("Mira");
        ASSERT_NE(mira, nullptr);
        EXPECT_EQ(mira->pos.x, c.x);
        EXPECT_EQ(mira->go->WorldPosition().x, c.x);
        for (const auto& line : fresh.log->Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.message;
    }
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// The restorable state without what the pointer's moves give (hover flags),
// which follows the input, not the game.
// The auto-advance toggle is a widget of the GUI: the state holds the
// dialogue's mode, the toggle shows what the player last clicked.
// With `inWait`, also where the running action stands in its wait, which
// a capture holds and a save does not.
nlohmann::ordered_json RestorableState(ExampleRun& run, bool inWait = false) {
    nlohmann::ordered_json d = run.Restorable(inWait);
    d["dialogue"].erase("auto");
    // The rollback history is the session's, which a restore does not take.
    d["reading"].erase("rollback");
    for (auto& overlay : d["hotspots"])
        for (auto& spot : overlay["hotspots"]) {
            spot.erase("hover");
            spot.erase("hoverImage");
        }
    return d;
}

// A game is in progress, no menu is open over it (the menus and panels the
// player opens, as the log, are the GUI's, not the game's: a panel open
// that the GUI does not remember, other than the running line's and the
// running choice's) and no music fades into other music (a restore, as a
// load, starts the new music at once).
bool InTheGame() {
    const TaleonGameGlobal* host = TaleonGameGlobal::Instance;
    const bool crossFading = host != nullptr && (host->musicTweener[0].IsActive() || host->musicTweener[1].IsActive());
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (!TaleonSceneController::Instance->GameInProgress() || gui == nullptr || gui->activePanel || crossFading)
        return false;
    for (const GameObject* panel : gui->gameObject().children())
        if (panel->activeSelf() && panel->GetComponent<AutoPanelVisibility>() == nullptr &&
            panel != gui->dialoguePanel.Get() && panel != gui->responseButtonsPanel.Get() &&
            panel != gui->nvlPanel.Get() && gui->panels.Find(panel->name))
            return false;
    return true;
}

// The values of a preference store, each of its kind, to fill another with.
struct StoreCopy {
    struct Entry {
        std::string key;
        int kind;  // 0 text, 1 whole number, 2 number
        std::string text;
        std::int32_t whole = 0;
        float number = 0;
    };
    std::vector<Entry> entries;
    StoreCopy() = default;
    explicit StoreCopy(const PreferenceStore& from) {
        for (const std::string& key : from.Keys()) {
            Entry e{key, 0, {}};
            const std::string none = "\x01none";
            if (std::string t = from.GetString(key, none); t != none) {
                e.text = std::move(t);
            } else if (from.GetInt(key, 1) == from.GetInt(key, 2)) {
                e.kind = 1;
                e.whole = from.GetInt(key);
            } else {
                e.kind = 2;
                e.number = from.GetFloat(key);
            }
            entries.push_back(std::move(e));
        }
    }
    void Into(PreferenceStore& to) const {
        for (const Entry& e : entries) {
            if (e.kind == 0) to.SetString(e.key, e.text);
            else if (e.kind == 1) to.SetInt(e.key, e.whole);
            else to.SetFloat(e.key, e.number);
        }
    }
};

// Each example's run script, captured before each of its commands while a
// game is in progress. A fresh session restored from the value has the state
// of the running game at that command (as a load restores it, see
// Restorable, and besides where the running action stands in its wait: the
// page on screen, how much of it is revealed, a choice's time left), its
// capture is the same value, and playing the rest of the script in it logs
// the same lines at the same commands and has the same state at the
// script's dumps and at its end as the run that was never restored: nothing
// of the game that ran before reaches the restored one, and nothing the
// value leaves out changes how the game goes on.
// Plays `script` on `game` and checks as told above; returns how many
// captures were checked.
int CheckRestoresAlong(const std::filesystem::path& game, const std::string& script, const std::string& name) {
    int checked = 0;
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(ParseRunScript(script, name, commands, error)) << error;
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    struct Capture {
        size_t command;
        PlayState state;
        InputState input;  // the pointer stays where the script left it
        nlohmann::ordered_json restorable;
        StoreCopy stored;  // the preference store at the capture
    };
    std::vector<Capture> captures;
    std::vector<std::vector<std::string>> logged;  // by command
    std::map<size_t, nlohmann::ordered_json> dumped;  // after each dump command and the last
    {
        ExampleRun run(game);
        std::ostringstream out;
        ScriptRun script{*run.session, out, 1.0f / 60.0f, {}, {}};
        // A line on screen as the language changes stays in the language it
        // was shown in, which the value does not hold (a restore shows it
        // in the language chosen): no capture until the next action.
        std::optional<StoryPosition> shownInOtherLanguage;
        for (size_t k = 0; k < commands.size() && !run.session->quitRequested(); ++k) {
            const StoryPosition at = TaleonSceneController::Instance->RunningPosition();
            if (shownInOtherLanguage && !(*shownInOtherLanguage == at)) shownInOtherLanguage.reset();
            if (InTheGame() && !shownInOtherLanguage)
                captures.push_back(
                    {k, *run.session->Capture(), script.input, RestorableState(run, true), StoreCopy(store)});
            if (commands[k].name() == "call" && commands[k].text == "SetLanguage") shownInOtherLanguage = at;
            run.log->Clear();
            commands[k].command->run(script, commands[k]);
            logged.push_back(run.log->Messages());
            if (commands[k].name() == "dump" || k + 1 == commands.size()) dumped[k] = RestorableState(run, true);
        }
    }
    for (const Capture& c : captures) {
        SCOPED_TRACE("restored before line " + std::to_string(commands[c.command].line));
        // The store as it was at the capture: the slots the running run
        // saved after it are not there (a save over one would ask first),
        // the settings applied before it are.
        PreferenceStore freshStore;
        c.stored.Into(freshStore);
        ScopedPreferenceStore useFresh(freshStore);
        ExampleRun fresh(game);
        // The language is the player's setting, not the game's.
        if (const auto& language = c.restorable["language"]; language.is_string())
            fresh.Call("SetLanguage", language.get<std::string>());
        EXPECT_TRUE(fresh.session->Restore(c.state));
        EXPECT_EQ(RestorableState(fresh, true), c.restorable);
        EXPECT_EQ(*fresh.session->Capture(), c.state);
        std::ostringstream out;
        ScriptRun script{*fresh.session, out, 1.0f / 60.0f, c.input, {}};
        for (size_t k = c.command; k < logged.size() && !fresh.session->quitRequested(); ++k) {
            fresh.log->Clear();
            commands[k].command->run(script, commands[k]);
            EXPECT_EQ(fresh.log->Messages(), logged[k]) << "line " << commands[k].line;
            if (auto it = dumped.find(k); it != dumped.end()) {
                EXPECT_EQ(RestorableState(fresh, true), it->second) << "line " << commands[k].line;
            }
        }
        ++checked;
        if (::testing::Test::HasFailure()) break;  // one restore that goes astray tells it
    }
    return checked;
}

// Every run script of the examples, in name order.
std::vector<std::filesystem::path> ExampleScripts() {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TALEON_SOURCE_DIR) / "examples"))
        for (const auto& file : std::filesystem::directory_iterator(entry.path()))
            // The demo played with keys moves between buttons and hotspots
            // by key, which the session keeps beside the play state and a
            // restore forgets: a restore in the middle of a move goes on
            // from another place.
            if (file.path().extension() == ".script" && !file.path().filename().string().starts_with("keys-"))
                scripts.push_back(file.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// One script of an example game (a test each, so that they run side by side).
class PlayStateRoundTrip : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(PlayStateRoundTrip, ARestoredRunHasTheSameStateAndGoesOnAsTheRunningOne) {
    std::ifstream in(GetParam());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int checked = CheckRestoresAlong(GetParam().parent_path(), text, GetParam().string());
    // The load script starts on the slots another run left; played alone it
    // reaches no game.
    if (GetParam().stem() != "load") {
        EXPECT_GT(checked, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, PlayStateRoundTrip, ::testing::ValuesIn(ExampleScripts()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info) {
                             return info.param.parent_path().filename().string() + "_" + info.param.stem().string();
                         });

// Generated stories that stand in a wait at most frames: a story that draws
// from the random source between waits of several lengths (what it logs
// after a restore depends on the source and the countdown coming back), and
// lines paged by the player between timed choices that run out by
// themselves (the page on screen and the choice's time left).
TEST(PlayStateRoundTripGenerated, ARestoredRunGoesOnAsTheRunningOne) {
    std::string dice = R"({ "type": "TA_Label", "labelName": "Again" })";
    for (int i = 0; i < 6; ++i)
        dice += R"(, { "type": "TA_Variable", "varName": "roll", "opt": "Random", "value": "1", "value2": "1000" })"
                R"(, { "type": "TA_Console", "message": "Rolled", "opt": "Variable", "varName": "roll" })"
                R"(, { "type": "TA_Wait", "opt": "Seconds", "waitTime": 0.)" + std::to_string(i + 1) + " }";
    dice += R"(, { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Again" })";
    std::string talk = R"({ "type": "TA_Label", "labelName": "Again" })";
    for (int i = 0; i < 3; ++i)
        talk += R"(, { "type": "TA_Dialogue", "characterName": "Ann", "text": "Line )" + std::to_string(i) +
                R"( of the talk, long enough to be read for a while before the player goes on." })"
                R"(, { "type": "TA_Buttons", "timeoutOpt": 1, "timeoutTime": 0.)" + std::to_string(5 + i) +
                R"(, "buttons": [ { "text": "Left", "actions": [] }, { "text": "Right", "actions": [] } ] })"
                R"(, { "type": "TA_Console", "message": "Chosen )" + std::to_string(i) + R"(" })";
    talk += R"(, { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Again" })";
    const struct {
        const char* name;
        std::string actions;
        std::string script;
    } stories[] = {
        {"dice", dice, [] {
             std::string script = "call StartNewGame\n";
             for (int i = 0; i < 40; ++i) script += "seconds 0.15\n";
             return script;
         }()},
        {"talk", talk, [] {
             std::string script = "call StartNewGame\n";
             for (int i = 0; i < 12; ++i) script += "seconds 0.2\nkey space\nframes 3\nseconds 0.25\n";
             return script;
         }()},
    };
    for (const auto& story : stories) {
        SCOPED_TRACE(story.name);
        testing::TempDir dir;
        dir.Write("game.json", "{ \"story\": " + Story({{story.name, story.actions}}) +
                                   ", \"objects\": " + testing::kStandardObjects + " }");
        EXPECT_GT(CheckRestoresAlong(dir.path(), story.script, std::string(story.name) + ".script"), 0);
    }
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// A captured state put back into the game it came from after the game went
// on: the log and the lines seen are the captured ones (a line seen after
// the capture is no longer seen), the variables and the random source are
// as they were, and capturing again gives an equal value with an equal
// hash. A state that differs in one part compares unequal.
TEST(PlayState, ARestoreReplacesTheLinesSeenAndGivesTheCapturedValueBack) {
    SaveGame s(StoryV1());
    s.g.ctrl().StartNewGame();
    s.g.Frame(2);
    SeenLines& seen = s.g.ctrl().dialogueSeen;
    ObjectSaveData line;
    line.sceneIdx = 0;
    line.actionIdx = 1;
    seen.push_back(line);
    const PlayState captured = *s.g.session->Capture();
    const int32_t nextPick = s.g.session->random().RangeInclusive(0, 1'000'000);

    line.sceneIdx = 1;
    line.actionIdx = 0;
    seen.push_back(line);
    s.g.ctrl().PerformOperationOnVariable("gold", "99", "", TaleonVarOperation::Set);
    ASSERT_TRUE(s.g.session->Restore(captured));

    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.Seen(0, 1));
    EXPECT_FALSE(seen.Seen(1, 0));
    std::string gold;
    EXPECT_TRUE(s.g.ctrl().TryGetVariableValue("gold", gold));
    EXPECT_EQ(gold, "10");
    const PlayState again = *s.g.session->Capture();
    EXPECT_EQ(again, captured);
    EXPECT_EQ(std::hash<PlayState>{}(again), std::hash<PlayState>{}(captured));
    EXPECT_EQ(s.g.session->random().RangeInclusive(0, 1'000'000), nextPick);

    const std::function<void(PlayState&)> changes[] = {
        [](PlayState& p) { p.variables[0].second = "11"; },
        [](PlayState& p) { p.seenLines.push_back({1, 0}); },
        [](PlayState& p) { p.seenElsewhere.push_back({1, 0}); },
        [](PlayState& p) { p.music = {}; },
        [](PlayState& p) { p.random->engine.discard(1); },
        [](PlayState& p) { p.moment->countdown = 0.5f; },
        [](PlayState& p) { p.moment->reveal = std::pair<size_t, float>{3, 0.1f}; },
    };
    for (const auto& change : changes) {
        PlayState other = captured;
        change(other);
        EXPECT_NE(other, captured);
        EXPECT_NE(std::hash<PlayState>{}(other), std::hash<PlayState>{}(captured));
    }
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// Slots saved by an earlier build must keep loading. Each example's run
// scripts are played, and at a few of their commands (while a game is in
// progress) the game is saved; the slot's keys, as the store held them, and
// the state of the game as it was saved are recorded in
// tests/fixtures/slots/<game>-<script>.json. A fresh session that finds
// those keys in its store loads each slot to the recorded state.
// TALEON_UPDATE_SLOTS=1 records them anew: only for a change meant to alter
// what a slot holds, since a slot of a player's disk is never recorded anew.
constexpr int kSlotsPerScript = 4;

std::filesystem::path SlotFixture(const std::filesystem::path& script) {
    return std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures/slots" /
           (script.parent_path().filename().string() + "-" + script.stem().string() + ".json");
}

// Every key of the current store (the slots and the player's settings),
// with its kind.
nlohmann::ordered_json StoreKeys() {
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    const PreferenceStore& store = PreferenceStore::Current();
    for (const std::string& key : store.Keys()) {
        const std::string none = "\x01";
        if (const std::string text = store.GetString(key, none); text != none) keys[key] = {{"text", text}};
        else if (store.GetInt(key, 0) == store.GetInt(key, 1)) keys[key] = {{"int", store.GetInt(key, 0)}};
        else keys[key] = {{"float", store.GetFloat(key, 0)}};
    }
    return keys;
}

nlohmann::ordered_json RecordSlots(const std::filesystem::path& game, const std::filesystem::path& scriptFile) {
    std::ifstream in(scriptFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(ParseRunScript(text, scriptFile.string(), commands, error)) << error;
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    nlohmann::ordered_json slots = nlohmann::ordered_json::array();
    ExampleRun run(game);
    std::ostringstream out;
    ScriptRun script{*run.session, out, 1.0f / 60.0f, {}, {}};
    for (size_t k = 0; k < commands.size() && !run.session->quitRequested(); ++k) {
        if (k % 5 == 4 && InTheGame() && slots.size() < kSlotsPerScript) {
            const int32_t slot = 90 + static_cast<int32_t>(slots.size());
            run.Call("SaveGameToSlot", std::to_string(slot));
            slots.push_back({{"slot", slot}, {"state", RestorableState(run)}});
        }
        commands[k].command->run(script, commands[k]);
    }
    return {{"store", StoreKeys()}, {"slots", slots}};
}


// `state` as far as `recorded` shows it: the members of its objects that
// `recorded` has, at every depth (a later build dumps more, such as a new
// setting or a new panel of the built-in GUI, which no old slot restores).
nlohmann::ordered_json AsRecorded(const nlohmann::ordered_json& state, const nlohmann::ordered_json& recorded) {
    if (!state.is_object() || !recorded.is_object()) return state;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : recorded.items())
        if (state.contains(key)) out[key] = AsRecorded(state[key], value);
    return out;
}

// The load takes each scene's part of the fingerprint as it reads the
// scene; after everything the load does to the story, the parts are still
// what a walk over the loaded story gives, in every example game.
TEST(SavedGame, TheFingerprintTheLoadTookIsTheLoadedStorys) {
    std::set<std::filesystem::path> games;
    for (const std::filesystem::path& script : ExampleScripts()) games.insert(script.parent_path());
    for (const std::filesystem::path& game : games) {
        SCOPED_TRACE(game.string());
        PreferenceStore store;
        ScopedPreferenceStore use(store);
        ExampleRun run(game);
        TaleonDataAsset& story = *TaleonSceneController::Instance->asset();
        ASSERT_FALSE(story.scenes.empty());
        for (const auto& scene : story.scenes) EXPECT_TRUE(scene->printTaken) << scene->name;
        const savedgame::StoryFingerprint taken = savedgame::FingerprintOf(story);
        for (auto& scene : story.scenes) scene->printTaken = false;
        const savedgame::StoryFingerprint walked = savedgame::FingerprintOf(story);
        EXPECT_EQ(taken.structure, walked.structure);
        EXPECT_EQ(taken.content, walked.content);
    }
}

// The bytes of a scene's fields go to the fingerprint's hash through a
// small buffer: the hash is that of every byte in one piece, for pieces of
// every short size, pieces longer than the buffer, runs of bytes many times
// its size, and a hash taken halfway with more bytes after.
TEST(SavedGame, TheFieldsHashIsThatOfAllTheirBytesInOnePiece) {
    for (const size_t total : {size_t{0}, size_t{90}, size_t{4090}, size_t{60'000}}) {
        SCOPED_TRACE(total);
        FieldBytes bytes;
        std::string whole;
        for (size_t piece = 0; whole.size() < total; ++piece) {
            std::string text(piece % 41 == 40 ? 5000 : piece % 150, '\0');
            for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(piece * 7 + i * 13);
            bytes.Add(text);
            for (int b = 0; b < 4; ++b) whole += static_cast<char>((text.size() >> (8 * b)) & 0xFF);
            whole += text;
            bytes.AddNumber(static_cast<uint8_t>(piece));
            whole += static_cast<char>(piece);
            if (piece == 30) {
                EXPECT_EQ(bytes.Hash(), XXH3_64bits(whole.data(), whole.size()));
            }
        }
        EXPECT_EQ(bytes.Hash(), XXH3_64bits(whole.data(), whole.size()));
    }
}

// The lines read in earlier runs are kept under the story's structure. A
// value written under the older form of the fingerprint still counts (that
// form is worked out for it), and is written again under the current one;
// one of another story counts none.
TEST(SavedGame, LinesReadUnderTheOlderFingerprintStillCount) {
    SaveGame s(StoryV1());
    const uint64_t older = savedgame::FingerprintOf(*s.g.ctrl().asset(), 2).structure;
    const char* key = TaleonSceneController::kReadLinesKey;
    for (const bool sameStory : {true, false}) {
        SCOPED_TRACE(sameStory ? "this story" : "another story");
        char head[40];
        std::snprintf(head, sizeof head, "1;%016llx;", static_cast<unsigned long long>(sameStory ? older : older + 1));
        std::string value = head;
        const StoryPosition read{1, 0};
        savedgame::EncodeSeenLines(value, std::span(&read, 1));
        s.store.SetString(key, value);
        s.Reload(StoryV1());
        EXPECT_EQ(s.g.ctrl().LineReadBefore(read), sameStory);
        EXPECT_FALSE(s.g.ctrl().LineReadBefore({0, 1}));
        s.g.ctrl().StoreReadLines();
        EXPECT_EQ(s.store.GetString(key).starts_with("2;"), sameStory);
    }
}

TEST(SavedGame, SlotsSavedByAnEarlierBuildLoadToTheStateTheyWereSavedFrom) {
    const bool update = std::getenv("TALEON_UPDATE_SLOTS") != nullptr;
    int loaded = 0;
    for (const std::filesystem::path& scriptFile : ExampleScripts()) {
        SCOPED_TRACE(scriptFile.string());
        const std::filesystem::path game = scriptFile.parent_path();
        const std::filesystem::path fixture = SlotFixture(scriptFile);
        if (update) {
            std::filesystem::create_directories(fixture.parent_path());
            std::ofstream(fixture) << RecordSlots(game, scriptFile).dump(1) << "\n";
        }
        std::ifstream in(fixture);
        ASSERT_TRUE(in) << "no recorded slots: " << fixture << " (TALEON_UPDATE_SLOTS=1 records them)";
        nlohmann::ordered_json recording = nlohmann::ordered_json::parse(in);
        in.close();
        // A change meant to change what a load shows (the question of a
        // choice shown again) records the states again, keeping the slots as
        // the earlier build saved them: TALEON_UPDATE_SLOT_STATES=1.
        const bool updateStates = std::getenv("TALEON_UPDATE_SLOT_STATES") != nullptr;
        for (auto& recorded : recording["slots"]) {
            const int32_t slot = recorded["slot"].get<int32_t>();
            SCOPED_TRACE("slot " + std::to_string(slot));
            PreferenceStore store;
            ScopedPreferenceStore use(store);
            for (const auto& [key, value] : recording["store"].items()) {
                if (value.contains("text")) store.SetString(key, value["text"].get<std::string>());
                else if (value.contains("int")) store.SetInt(key, value["int"].get<int32_t>());
                else store.SetFloat(key, value["float"].get<float>());
            }
            ExampleRun fresh(game);
            // The language is the player's setting, not the slot's.
            if (const auto& language = recorded["state"]["language"]; language.is_string())
                fresh.Call("SetLanguage", language.get<std::string>());
            // The story's fingerprint is still the one the slot was saved with.
            EXPECT_EQ(savedgame::CheckSlot(LoadSaveController::Instance()->provider(), slot,
                                           *TaleonSceneController::Instance->asset())
                          .verdict,
                      savedgame::SlotCheck::Verdict::Same);
            fresh.Call("LoadGameFromSlot", std::to_string(slot));
            if (updateStates) recorded["state"] = RestorableState(fresh);
            EXPECT_EQ(AsRecorded(RestorableState(fresh), recorded["state"]), recorded["state"]);
            ++loaded;
        }
        if (updateStates) std::ofstream(fixture) << recording.dump(1) << "\n";
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace taleon
