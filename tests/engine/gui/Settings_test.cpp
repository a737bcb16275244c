// The settings screen of the default GUI: filling its widgets, stepping
// through resolutions and quality levels, and applying them into a real
// store that the next start reads back.
#include <gtest/gtest.h>

#include "common/languages/Languages.h"
#include "content/GameProject.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// One start of a game on the store file in `dir`: the store opened, the
// world made with the given screen size, the game loaded, the first frame
// run; the store is saved when the start ends (as a run does).
struct Start {
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<ScopedPreferenceStore> scope;
    std::unique_ptr<World> world;
    LogCapture log;
    Start(const testing::TempDir& dir, const std::string& options, std::pair<int, int> screen = {1024, 768}) {
        std::string error;
        store = PreferenceStore::Open(dir.path() / "prefs.sqlite", error);
        EXPECT_TRUE(store) << error;
        scope = std::make_unique<ScopedPreferenceStore>(*store);
        dir.Write("game/game.json", "{ \"story\": { " + options +
                                        (options.empty() ? "" : ", ") +
                                        "\"scenes\": [] }, \"objects\": [ { \"name\": \"_CustomScripts_\" }, "
                                        "{ \"name\": \"_GameObjects_\" } ] }");
        world = std::make_unique<World>();
        world->screen().width = screen.first;
        world->screen().height = screen.second;
        std::vector<LoadProblem> problems;
        EXPECT_TRUE(GameProject::Load(dir.path() / "game", *world, problems));
        for (const auto& p : problems) ADD_FAILURE() << p.ToString();
        world->Step(1.0f / 60);
    }
    ~Start() {
        store->Save();
        world.reset();
        scope.reset();
    }
    TaleonGUI& gui() const { return *TaleonGUI::Instance; }
    std::string Resolution() const { return gui().resolutionLabel->text; }
    std::string Quality() const { return gui().qualityLabel->text; }
};

TEST(SettingsScreen, AFirstStartShowsTheCurrentScreenAndFullVolumes) {
    testing::TempDir dir;
    Start s(dir, "");
    EXPECT_EQ(s.Resolution(), "1024x768");
    EXPECT_EQ(s.gui().currRes, 1);
    EXPECT_EQ(s.Quality(), "High");
    EXPECT_FALSE(s.gui().fullscreenToggle->isOn());
    EXPECT_FLOAT_EQ(s.gui().mainVolumeSlider->value(), 1);
    EXPECT_FLOAT_EQ(s.gui().musicVolumeSlider->value(), 1);
    EXPECT_FALSE(s.store->HasKey("Quality"));  // nothing is stored before an apply
}

TEST(SettingsScreen, SteppingStopsAtTheEndsOfTheLists) {
    testing::TempDir dir;
    Start s(dir, "");
    struct Step {
        void (TaleonGUI::*op)();
        const char* resolution;
        const char* quality;
    } steps[] = {
        {&TaleonGUI::DecreaseResolution, "800x600", "High"},
        {&TaleonGUI::DecreaseResolution, "800x600", "High"},  // index 0 stays
        {&TaleonGUI::IncreaseQuality, "800x600", "High"},     // the last level stays
        {&TaleonGUI::DecreaseQuality, "800x600", "Medium"},
        {&TaleonGUI::DecreaseQuality, "800x600", "Low"},
        {&TaleonGUI::DecreaseQuality, "800x600", "Low"},
    };
    for (const auto& step : steps) {
        (s.gui().*step.op)();
        EXPECT_EQ(s.Resolution(), step.resolution);
        EXPECT_EQ(s.Quality(), step.quality);
    }
    for (int i = 0; i < 10; ++i) s.gui().IncreaseResolution();
    EXPECT_EQ(s.Resolution(), "1920x1080");
    EXPECT_EQ(s.gui().currRes, 5);
    // Stepping selects only; the screen changes on apply.
    EXPECT_EQ(s.world->screen().width, 1024);
    EXPECT_EQ(s.world->screen().qualityLevel, 2);
}

TEST(SettingsScreen, AppliedSettingsAreStoredAndComeBackAtTheNextStart) {
    testing::TempDir dir;
    {
        Start s(dir, "");
        s.gui().DecreaseQuality();
        s.gui().IncreaseResolution();  // 1280x720
        s.gui().fullscreenToggle->SetIsOn(true);
        s.gui().mainVolumeSlider->SetValue(0.5f);
        s.gui().sfxVolumeSlider->SetValue(0.25f);
        s.gui().musicVolumeSlider->SetValue(0);
        s.gui().ApplySettings();
        EXPECT_EQ(s.world->screen().qualityLevel, 1);
        EXPECT_EQ(s.world->screen().width, 1280);
        EXPECT_TRUE(s.world->screen().fullScreen);
        EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_sfxVolume, 0.25f);
    }
    Start again(dir, "");
    EXPECT_EQ(again.store->GetInt("Quality", -1), 1);
    EXPECT_EQ(again.store->GetInt("ScreenWidth", -1), 1280);
    EXPECT_EQ(again.store->GetInt("Fullscreen", -1), 1);
    EXPECT_EQ(again.world->screen().qualityLevel, 1);
    EXPECT_EQ(again.world->screen().height, 720);
    EXPECT_EQ(again.Quality(), "Medium");
    EXPECT_EQ(again.Resolution(), "1280x720");
    EXPECT_TRUE(again.gui().fullscreenToggle->isOn());
    EXPECT_FLOAT_EQ(again.gui().mainVolumeSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(again.gui().musicVolumeSlider->value(), 0);
}

// The reading settings on the default GUI's screen: the game's own pace
// and the story's auto speed at a first start, then what was applied
// (stored under TextSpeed, AutoForwardDelay and SkipAll) at the next; a
// stored value that is no speed (0, negative) is the game's own again.
TEST(SettingsScreen, TheReadingSettingsAreStoredAndComeBackAtTheNextStart) {
    testing::TempDir dir;
    {
        Start s(dir, "\"autoDialogueSpeed\": 4");
        EXPECT_FLOAT_EQ(s.gui().textSpeedSlider->value(), TaleonGameGlobal::kDefaultTextSpeed);
        EXPECT_FLOAT_EQ(s.gui().autoForwardSlider->value(), 4);
        EXPECT_FALSE(s.gui().skipAllToggle->isOn());
        s.gui().textSpeedSlider->SetValue(80);
        s.gui().autoForwardSlider->SetValue(1.5f);
        s.gui().skipAllToggle->SetIsOn(true);
        EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_textSpeed, 0);  // not yet applied: the game's own
        s.gui().ApplySettings();
        EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_textSpeed, 80);
    }
    {
        Start again(dir, "\"autoDialogueSpeed\": 4");
        EXPECT_FLOAT_EQ(again.store->GetFloat("TextSpeed", -1), 80);
        EXPECT_FLOAT_EQ(again.store->GetFloat("AutoForwardDelay", -1), 1.5f);
        EXPECT_EQ(again.store->GetInt("SkipAll", -1), 1);
        EXPECT_FLOAT_EQ(again.gui().textSpeedSlider->value(), 80);
        EXPECT_FLOAT_EQ(again.gui().autoForwardSlider->value(), 1.5f);
        EXPECT_TRUE(again.gui().skipAllToggle->isOn());
        again.store->SetFloat("TextSpeed", 0);
        again.store->SetFloat("AutoForwardDelay", -2);
    }
    Start damaged(dir, "\"autoDialogueSpeed\": 4");
    EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_textSpeed, 0);
    EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_autoForwardDelay, 0);
    EXPECT_FLOAT_EQ(damaged.gui().textSpeedSlider->value(), TaleonGameGlobal::kDefaultTextSpeed);
    EXPECT_FLOAT_EQ(damaged.gui().autoForwardSlider->value(), 4);
}

TEST(SettingsScreen, WithoutResolutionSettingsTheScreenIsNeverTouched) {
    testing::TempDir dir;
    Start s(dir, "\"resolutionSettingsActive\": false");
    s.gui().IncreaseResolution();
    EXPECT_EQ(s.gui().currRes, 0);
    EXPECT_EQ(s.Resolution(), "");  // not filled either
    s.gui().fullscreenToggle->SetIsOn(true);
    s.gui().DecreaseQuality();
    s.gui().ApplySettings();
    EXPECT_TRUE(s.store->HasKey("Quality"));
    EXPECT_FALSE(s.store->HasKey("Fullscreen"));
    EXPECT_FALSE(s.store->HasKey("ScreenWidth"));
    EXPECT_FALSE(s.world->screen().fullScreen);
    EXPECT_EQ(s.world->screen().width, 1024);
    EXPECT_EQ(s.world->screen().qualityLevel, 1);
}

TEST(SettingsScreen, AnUnmanagedGameKeepsTheVolumesInMemoryOnly) {
    testing::TempDir dir;
    Start s(dir, "\"manageGameSettings\": false");
    s.gui().DecreaseQuality();
    s.gui().sfxVolumeSlider->SetValue(0.3f);
    s.gui().ApplySettings();
    EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_sfxVolume, 0.3f);
    EXPECT_FALSE(s.store->HasKey("SFXVolume"));
    EXPECT_FALSE(s.store->HasKey("Quality"));
    EXPECT_EQ(s.world->screen().qualityLevel, 2);
}

TEST(SettingsScreen, AStoredScreenSizeTheDisplayCannotShowLeavesTheScreenAsItIs) {
    // GIVEN stores edited or damaged to hold no screen size at all, or one
    // larger than any the display supports (up to 1920 x 1080 here)
    for (const auto& [width, height] :
         {std::pair{0, 0}, std::pair{-100, -50}, std::pair{1280, 0}, std::pair{16384, 16384},
          std::pair{INT32_MAX, INT32_MAX}, std::pair{1921, 1080}, std::pair{1280, 1081}}) {
        testing::TempDir dir;
        {
            Start first(dir, "");
            first.store->SetInt("ScreenWidth", width);
            first.store->SetInt("ScreenHeight", height);
            first.store->SetInt("Fullscreen", 1);
        }
        // WHEN the game starts and applies them
        Start s(dir, "");
        // THEN the screen keeps its size (the mode still follows the store)
        // and the settings screen shows that size
        EXPECT_EQ(s.world->screen().width, 1024) << width << "x" << height;
        EXPECT_EQ(s.world->screen().height, 768) << width << "x" << height;
        EXPECT_TRUE(s.world->screen().fullScreen);
        EXPECT_EQ(s.Resolution(), "1024x768");
        EXPECT_EQ(s.gui().currRes, 1);
    }
}

// An apply of the volumes alone leaves the screen as it is, whether its
// size is in the list or not, and whoever sized it; a step then selects
// from the list.
TEST(SettingsScreen, AnApplyWithoutAResolutionStepKeepsTheScreenSize) {
    struct Case {
        const char* what;
        std::pair<int, int> start;    // the screen when the game starts
        std::pair<int, int> resized;  // as the player resized the window after the first frame
        const char* afterAStep;       // what an apply after one step up gives
    } cases[] = {
        {"a size outside the list", {1000, 700}, {1000, 700}, "1024x768"},
        {"a window resized by hand", {1024, 768}, {1100, 700}, "1280x720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        Start s(dir, "", c.start);
        s.world->screen().width = c.resized.first;
        s.world->screen().height = c.resized.second;
        s.gui().sfxVolumeSlider->SetValue(0.5f);
        s.gui().ApplySettings();
        EXPECT_EQ(s.world->screen().width, c.resized.first);
        EXPECT_EQ(s.world->screen().height, c.resized.second);
        EXPECT_EQ(s.store->GetInt("ScreenWidth", -1), c.resized.first);
        EXPECT_FLOAT_EQ(TaleonGameGlobal::setting_sfxVolume, 0.5f);
        s.gui().IncreaseResolution();
        s.gui().ApplySettings();
        EXPECT_EQ(std::to_string(s.world->screen().width) + "x" + std::to_string(s.world->screen().height),
                  c.afterAStep);
        // The step is spent: resized by hand again, the screen stays so.
        s.world->screen().width = c.resized.first;
        s.world->screen().height = c.resized.second;
        s.gui().ApplySettings();
        EXPECT_EQ(s.world->screen().width, c.resized.first);
    }
}

// The language chosen in one run is the active one in the next, if the
// game still offers it.
TEST(SettingsScreen, TheChosenLanguageComesBackAtTheNextStart) {
    struct Case {
        const char* chosen;
        std::optional<std::string> afterARestart;
        const char* title;  // string 1 in the language active then
    } cases[] = {
        {"fr", "fr", "Phare"},
        {"default", std::nullopt, "Lighthouse"},
        {"de", std::nullopt, "Lighthouse"},  // the game offers no "de" (any more)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        testing::TempDir dir;
        dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"], "nextStringId": 2 })");
        dir.Write("game/Resources/Languages/strings.json", R"({ "strings": [ { "id": 1, "str": "Lighthouse" } ] })");
        dir.Write("game/Resources/Languages/fr/strings.json", R"({ "strings": [ { "id": 1, "str": "Phare" } ] })");
        {
            Start first(dir, "");
            first.gui().SetLanguage(c.chosen);
        }
        Start again(dir, "");
        EXPECT_EQ(again.gui().chosenLanguage, c.afterARestart);
        EXPECT_EQ(Languages::Instance().GetString(1, "Lighthouse"), c.title);
        EXPECT_TRUE(again.log.Lines().empty()) << again.log.Lines().front().message;
    }
}

}  // namespace
}  // namespace taleon
