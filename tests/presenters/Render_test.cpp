// taleon render: pictures of the stage written as PNG files, checked at
// sample pixels, against the recorded pictures of the examples, and its
// errors.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "platform/store/PreferenceStore.h"
#include "tests/support/Image.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

using testing::Distance;
using testing::Image;
using testing::LoadImage;
using testing::Rgba;
using testing::RunTaleon;

const std::filesystem::path kSource = TALEON_SOURCE_DIR;
const std::filesystem::path kStage = kSource / "tests/fixtures/render";

testing::CommandResult Render(const std::filesystem::path& game, const std::filesystem::path& script,
                              const testing::TempDir& dir) {
    return RunTaleon("render " + game.string() + " --script " + script.string() + " --out " +
                     (dir.path() / "out").string() + " --store " + (dir.path() / "store.sqlite").string());
}

// The fixture stage: a sky behind two figures (the right one mirrored and
// tinted to half brightness), green blocks in front of, behind and on a
// lower layer than the left figure, a half-transparent block with a negative
// scale in the sky, and an inactive block and a template in the middle.
// A pixel of a frame and the colour it must have (within a small distance).
struct Sample {
    const char* what;
    int x, y;
    Rgba expected;
};

template <size_t N>
void ExpectColours(const Image& png, const Sample (&samples)[N]) {
    for (const Sample& s : samples)
        EXPECT_LE(Distance(png.At(s.x, s.y), s.expected), 12)
            << s.what << " at " << s.x << "," << s.y << ": " << png.At(s.x, s.y).r << "," << png.At(s.x, s.y).g
            << "," << png.At(s.x, s.y).b;
}

TEST(TaleonRender, PaintsSpritesByLayerAndOrderWithTheirColourAndFlip) {
    testing::TempDir dir;
    const auto r = Render(kStage, kStage / "stage.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("shot: " + (dir.path() / "out/stage.png").string()), std::string::npos) << r.output;
    const Image png = LoadImage(dir.path() / "out/stage.png");
    ASSERT_EQ(png.width, 1024);
    ASSERT_EQ(png.height, 768);

    const Rgba red{192, 48, 32}, yellow{255, 224, 0}, green{32, 192, 64}, halfYellow{128, 112, 0};
    const Rgba skyTop{48, 96, 160}, skyBottom{160, 192, 224};
    const Sample samples[] = {
        {"sky at the top (the background fills the screen)", 4, 2, skyTop},
        {"sky at the bottom", 4, 765, skyBottom},
        {"left figure's head", 312, 419, red},
        {"left figure's arm, on its left", 270, 470, yellow},
        {"mirrored figure's arm, on its right, at half brightness", 755, 470, halfYellow},
        {"block with a higher order in front of the figure", 312, 544, green},
        {"block with a lower order hidden by the figure", 312, 460, red},
        {"block on the Default layer hidden by the Character layer", 312, 500, red},
    };
    ExpectColours(png, samples);

    // Where an unmirrored figure would have its arm, the sky shows.
    const Rgba sky = png.At(640, 470);
    EXPECT_LE(Distance(png.At(668, 470), sky), 4);
    // The half-transparent block: half green, half the sky of its row.
    const Rgba skyRow = png.At(380, 184), glass = png.At(512, 184);
    const Rgba mix{(green.r + skyRow.r) / 2, (green.g + skyRow.g) / 2, (green.b + skyRow.b) / 2};
    EXPECT_LE(Distance(glass, mix), 6) << glass.r << "," << glass.g << "," << glass.b;
    // Neither the inactive block nor the template in the same place is drawn.
    EXPECT_LE(Distance(png.At(512, 384), png.At(450, 384)), 2);
    // A frame is opaque, the half-transparent block's pixels too.
    int leastAlpha = 255;
    for (size_t i = 3; i < png.rgba.size(); i += 4) leastAlpha = std::min<int>(leastAlpha, png.rgba[i]);
    EXPECT_EQ(leastAlpha, 255);
}

// A character the story copies from a template: its sprites are on the
// pose children only, it stands behind (a negative order), mirrored, away
// from the template's own place, and has switched pose at once.
TEST(TaleonRender, PaintsTheStorysCopyOfACharacterTemplate) {
    const auto game = kSource / "tests/fixtures/render-chara";
    testing::TempDir dir;
    const auto r = Render(game, game / "stage.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const Image png = LoadImage(dir.path() / "out/chara.png");
    ASSERT_EQ(png.width, 1024);
    ASSERT_EQ(png.height, 768);

    const Rgba red{192, 48, 32}, yellow{255, 224, 0};
    const Rgba empty = png.At(900, 600);
    const Sample samples[] = {
        {"the copy's head, where the story put it", 312, 419, red},
        {"its arm, mirrored to its right", 354, 470, yellow},
        {"no arm on its left", 270, 470, empty},
        {"the pose it left is hidden", 230, 420, empty},
        {"nothing at the template's own place", 812, 284, empty},
    };
    ExpectColours(png, samples);
}

// A UI over the stage: a half-transparent band, a white button with a
// caption in the texts' default dark grey, and a red square under a canvas
// group of alpha 0; the pointer then rests on the button.
TEST(TaleonRender, PaintsTheUiOverTheStage) {
    const auto game = kSource / "tests/fixtures/render-ui";
    testing::TempDir dir;
    const auto r = Render(game, game / "ui.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const Image idle = LoadImage(dir.path() / "out/idle.png"), hover = LoadImage(dir.path() / "out/hover.png");
    ASSERT_EQ(idle.width, 1024);
    ASSERT_EQ(hover.width, 1024);

    // The button (412..612 x 354..414 from the top): white, a shade darker
    // under the pointer.
    EXPECT_LE(Distance(idle.At(500, 405), {255, 255, 255}), 3);
    EXPECT_LE(Distance(hover.At(500, 405), {204, 204, 204}), 4);
    // Its caption: dark grey pixels in its upper-left corner only.
    size_t caption = 0, strayGrey = 0;
    for (int y = 354; y < 414; ++y)
        for (int x = 412; x < 612; ++x) {
            const bool grey = Distance(idle.At(x, y), {50, 50, 50}) <= 40;
            (y < 374 && x < 520 ? caption : strayGrey) += grey ? 1 : 0;
        }
    EXPECT_GT(caption, 60u);
    EXPECT_EQ(strayGrey, 0u);
    // The band: half navy over the sky.
    const Image sky = LoadImage(game / "images/sky.png");
    ASSERT_FALSE(sky.empty());
    const Rgba under = sky.At(32, 700 * sky.height / 768);
    EXPECT_LE(Distance(idle.At(500, 700), {under.r / 2, under.g / 2, under.b / 2 + 64}), 8);
    // The faded square does not show.
    EXPECT_GT(Distance(idle.At(60, 60), {255, 0, 0}), 100);
}

// A button under the pointer looks different enough to be seen, whatever
// its image: a plain white rectangle, and the demo's dark picture drawn
// untinted (which darkening could hardly change). The contrast is the mean
// change of luma over the button's rectangle between the two frames.
TEST(TaleonRender, AButtonUnderThePointerVisiblyChanges) {
    struct Case {
        const char* game;
        int x, y, width, height;  // the button, from the lower-left corner, as the dump gives it
    };
    const Case cases[] = {
        {"tests/fixtures/render-ui", 412, 354, 200, 60},
        {"examples/demo", 362, 424, 300, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        testing::TempDir dir;
        const auto script = dir.path() / "hover.script";
        std::ofstream(script) << "frames 2\nshot idle\npointer " << c.x + c.width / 2 << ' ' << c.y + c.height / 2
                              << "\nframes 2\nshot hover\n";
        const auto r = Render(kSource / c.game, script, dir);
        ASSERT_EQ(r.status, 0) << r.output;
        const Image idle = LoadImage(dir.path() / "out/idle.png"), hover = LoadImage(dir.path() / "out/hover.png");
        ASSERT_FALSE(idle.empty());
        ASSERT_FALSE(hover.empty());
        auto luma = [](Rgba p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; };
        double change = 0;
        const int top = idle.height - c.y - c.height;
        for (int y = top; y < top + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) change += std::abs(luma(hover.At(x, y)) - luma(idle.At(x, y)));
        change /= c.width * c.height;
        EXPECT_GE(change, 20.0) << "mean change of luma under the pointer";
    }
}

// Things drawn far larger than the screen, or far off it, one case a
// render: a 4 x 4 image (red, blue over green, yellow quarters) drawn
// 40000 pixels wide with its lower-right corner at 812,584, mirrored as the
// case says; a fill reaching 1e10 pixels past every edge; a text 2^32
// pixels to the right. Only what falls on the screen is drawn, in its place.
TEST(TaleonRender, WhatIsDrawnHugeOrFarAwayIsCutToTheScreen) {
    const auto fixture = kSource / "tests/fixtures/render-huge";
    const Rgba red{192, 48, 32}, blue{32, 64, 192}, green{32, 192, 64}, yellow{255, 224, 0}, black{0, 0, 0};
    const Rgba fill{0, 255, 0}, halfFill{0, 128, 0};
    struct Case {
        const char* what;
        const char* object;  // JSON pointer to the object shown
        nlohmann::json changes;
        std::vector<Sample> samples;
    };
    auto corner = [&](Rgba colour) {
        return std::vector<Sample>{{"inside, at its right edge", 811, 100, colour},
                                   {"inside, at its lower edge", 100, 583, colour},
                                   {"right of it", 813, 100, black},
                                   {"under it", 100, 585, black}};
    };
    const std::string sprite = "/objects/1/children/0", fillObject = "/objects/2/children/0/children/0";
    const std::vector<Case> cases = {
        {"a sprite drawn huge", sprite.c_str(), nlohmann::json::object(), corner(yellow)},
        {"mirrored across", sprite.c_str(), {{"/components/0/flipX", true}}, corner(green)},
        {"mirrored upside down", sprite.c_str(), {{"/components/0/flipY", true}}, corner(blue)},
        {"mirrored both ways", sprite.c_str(), {{"/components/0/flipX", true}, {"/components/0/flipY", true}},
         corner(red)},
        {"an opaque fill", fillObject.c_str(), nlohmann::json::object(),
         {{"upper left", 2, 2, fill}, {"lower right", 1021, 765, fill}}},
        {"a translucent fill", fillObject.c_str(), {{"/components/1/color/3", 0.5}},
         {{"upper left", 2, 2, halfFill}, {"lower right", 1021, 765, halfFill}}},
        {"a text far away", "/objects/2/children/0/children/1", nlohmann::json::object(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        std::filesystem::copy(fixture, dir.path() / "game", std::filesystem::copy_options::recursive);
        std::ifstream in(fixture / "game.json");
        nlohmann::json game = nlohmann::json::parse(in);
        nlohmann::json& object = game[nlohmann::json::json_pointer(c.object)];
        object["active"] = true;
        for (const auto& [path, value] : c.changes.items()) object[nlohmann::json::json_pointer(path)] = value;
        dir.Write("game/game.json", game.dump());
        const auto r = Render(dir.path() / "game", fixture / "huge.script", dir);
        ASSERT_EQ(r.status, 0) << r.output;
        const Image png = LoadImage(dir.path() / "out/huge.png");
        ASSERT_EQ(png.width, 1024);
        for (const Sample& sample : c.samples)
            EXPECT_LE(Distance(png.At(sample.x, sample.y), sample.expected), 12) << sample.what;
        if (c.samples.empty()) {
            size_t drawn = 0;
            for (int y = 0; y < png.height; ++y)
                for (int x = 0; x < png.width; ++x) drawn += Distance(png.At(x, y), black) > 0 ? 1 : 0;
            EXPECT_EQ(drawn, 0u) << "nothing of it is on the screen";
        }
    }
}

// Each example's shots are recorded next to it; a render must match them
// but for a few pixels (scaling and blending may round differently).
// TALEON_UPDATE_SHOTS=1 writes the recorded pictures anew.
TEST(TaleonRender, ExamplesLookAsRecorded) {
    const bool update = std::getenv("TALEON_UPDATE_SHOTS") != nullptr;
    for (const auto& [name, script] : {std::pair{"demo", "dawn"}, std::pair{"branching", "branching"},
                                       std::pair{"dialogue", "dialogue"}, std::pair{"menus", "menus"},
                                       std::pair{"room", "room"}, std::pair{"stage", "stage"},
                                       std::pair{"motion", "motion"}, std::pair{"textfx", "textfx"},
                                       std::pair{"transitions", "transitions"}, std::pair{"nvl", "nvl"}}) {
        SCOPED_TRACE(name);
        const auto game = kSource / "examples" / name;
        testing::TempDir dir;
        const auto r = Render(game, game / (std::string(script) + ".script"), dir);
        ASSERT_EQ(r.status, 0) << r.output;
        size_t shots = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
            ++shots;
            const auto recorded = game / "shots" / entry.path().filename();
            if (update) {
                std::filesystem::create_directories(recorded.parent_path());
                std::filesystem::copy_file(entry.path(), recorded, std::filesystem::copy_options::overwrite_existing);
                continue;
            }
            const Image expected = LoadImage(recorded);
            ASSERT_FALSE(expected.empty()) << "no recorded picture " << recorded;
            EXPECT_LE(testing::DifferingShare(LoadImage(entry.path()), expected, 8), 0.002) << entry.path();
        }
        EXPECT_GT(shots, 0u) << "the example's script takes no shot";
    }
}

// Halfway through each transition of the transitions example (its shots
// are taken there), each picture shows where its kind puts it: day (the
// beach) is light, night dark, a character purple.
TEST(TaleonRender, HalfwayThroughATransitionEachPictureShowsWhereItsKindPutsIt) {
    enum class Looks { Day, Night, Black, White, Figure };
    struct Spot {
        const char* shot;
        int x, y;
        Looks looks;
    };
    const Spot spots[] = {
        // A wipe left: the new night is uncovered from the right.
        {"wipe", 100, 400, Looks::Day}, {"wipe", 900, 400, Looks::Night},
        // A slide up: the day comes up from below over the night.
        {"slide", 500, 100, Looks::Night}, {"slide", 500, 600, Looks::Day},
        // A push right: the night comes in from the left, the day goes right.
        {"push", 100, 400, Looks::Night}, {"push", 900, 400, Looks::Day},
        // An iris out opens on the day; an iris in closes on the day.
        {"iris-out", 512, 384, Looks::Day}, {"iris-out", 20, 700, Looks::Night},
        {"iris-in", 512, 384, Looks::Day}, {"iris-in", 20, 700, Looks::Night},
        {"fade-black", 512, 384, Looks::Black}, {"fade-black", 100, 100, Looks::Black},
        // Mira comes out of white; she goes through an iris closing on her
        // middle, her feet already gone.
        {"enter-white", 512, 384, Looks::White}, {"enter-white", 100, 384, Looks::Day},
        {"exit-iris", 512, 300, Looks::Figure}, {"exit-iris", 512, 640, Looks::Day},
    };
    testing::TempDir dir;
    const auto game = kSource / "examples/transitions";
    const auto r = Render(game, game / "transitions.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const Spot& s : spots) {
        const Image png = LoadImage(dir.path() / "out" / (std::string(s.shot) + ".png"));
        ASSERT_FALSE(png.empty()) << s.shot;
        const Rgba p = png.At(s.x, s.y);
        const int luma = (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
        bool ok = false;
        switch (s.looks) {
            case Looks::Day: ok = luma > 130 && p.r > 120; break;
            case Looks::Night: ok = luma < 80 && p.b > p.r; break;
            case Looks::Black: ok = luma < 30; break;
            case Looks::White: ok = luma > 220; break;
            case Looks::Figure: ok = p.b > p.g + 40 && p.r > p.g + 20; break;
        }
        EXPECT_TRUE(ok) << s.shot << " at " << s.x << "," << s.y << ": " << p.r << "," << p.g << "," << p.b;
    }
    // The dissolve shows both pictures at once, in patches; the pixellation
    // shows the night's smooth sky in a few bands of blocks.
    const Image dissolve = LoadImage(dir.path() / "out/dissolve.png");
    const Image pixels = LoadImage(dir.path() / "out/pixellate.png");
    ASSERT_FALSE(dissolve.empty() || pixels.empty());
    int light = 0, dark = 0;
    std::set<std::tuple<int, int, int>> column;
    for (int y = 60; y < 700; y += 4) {
        for (int x = 10; x < 1000; x += 40) {
            const Rgba p = dissolve.At(x, y);
            (p.r + p.g + p.b > 3 * 110 ? light : dark) += 1;
        }
        const Rgba q = pixels.At(300, y);
        column.insert({q.r, q.g, q.b});
    }
    EXPECT_GT(light, 500);
    EXPECT_GT(dark, 500);
    EXPECT_LE(column.size(), 30u);
}

// A save made while pictures are drawn keeps one of the frame, drawn by the
// renderer at 160 pixels wide: the game under the save screen it was made
// from. The slot loads the same in a run that draws nothing, as the load
// run recorded after a save without a picture.
TEST(TaleonRender, ASaveKeepsAPictureOfTheFrameAndLoadsTheSameWithoutOne) {
    const auto demo = kSource / "examples/demo";
    testing::TempDir dir;
    const auto r = Render(demo, demo / "save.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto saves = RunTaleon("saves " + demo.string() + " --store " + (dir.path() / "store.sqlite").string());
    ASSERT_EQ(saves.status, 0) << saves.output;
    // The picture, read back from the store as the slot keeps it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "store.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = '2.thumbnail'", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    const std::string base64(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::string png;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i + 3 < base64.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = base64[i + static_cast<size_t>(k)];
            pad += c == '=';
            v = (v << 6) | (c == '=' ? 0u : static_cast<unsigned>(alphabet.find(c)));
        }
        for (int k = 0; k < 3 - pad; ++k) png += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
    }
    const auto file = dir.path() / "thumbnail.png";
    std::ofstream(file, std::ios::binary) << png;
    const Image picture = LoadImage(file);
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 120);
    // The keeper's room, not the save screen: the screen's dark panel
    // covers the middle of the frame (a mean luma of about 50 there), where
    // the room's wall is lit (about 100).
    double luma = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 40; x < 120; ++x) {
            const Rgba p = picture.At(x, y);
            luma += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        }
    luma /= 60 * 80;
    EXPECT_GT(luma, 80.0) << "mean luma of the middle of the picture";
    // Loadable both ways: the load run on this store is the recorded one.
    const auto loaded = RunTaleon("run " + demo.string() + " --script " + (demo / "load.script").string() +
                                  " --store " + (dir.path() / "store.sqlite").string());
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.output, testing::ReadFile(demo / "load.expected"));
}

// The built-in GUI's load screen shows a saved slot's picture at the left
// of its button, and none on an empty slot: there, the button's own colour.
TEST(TaleonRender, TheLoadScreenShowsEachSavedSlotsPicture) {
    const auto room = kSource / "examples/room";
    testing::TempDir dir;
    const auto script = dir.path() / "slots.script";
    std::ofstream(script) << "frames 2\nclick-on GUI/MainMenu/NewGame\nframes 60\ncall SaveGameToSlot 1\n"
                             "click-on GUI/InGameMenu/Load\nframes 2\nshot load\ndump GUI/Load/Slot1\n";
    const auto r = Render(room, script, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const Image load = LoadImage(dir.path() / "out/load.png");
    ASSERT_FALSE(load.empty());
    // The first two slots' left ends, from the dump's rectangle of Slot 1.
    const auto rect = nlohmann::json::parse(r.output.substr(r.output.find('{')))["rect"];
    const int x = static_cast<int>(rect[0].get<double>()) + 20;
    const int top = load.height - static_cast<int>(rect[1].get<double>() + rect[3].get<double>());
    const int height = static_cast<int>(rect[3].get<double>());
    auto spread = [&](int y0) {  // how much the colours of the area differ among them
        int lo = 255, hi = 0;
        for (int y = y0 + height / 4; y < y0 + 3 * height / 4; ++y)
            for (int dx = 0; dx < 30; ++dx) {
                const Rgba p = load.At(x + dx, y);
                lo = std::min(lo, p.r + p.g + p.b);
                hi = std::max(hi, p.r + p.g + p.b);
            }
        return hi - lo;
    };
    const int slotPitch = static_cast<int>(height * 1.17);  // the slots stand 70 canvas units apart, 60 high
    EXPECT_GT(spread(top), 60) << "a picture of the room on slot 1";
    EXPECT_LT(spread(top + slotPitch), 20) << "the plain button of slot 2";
}

// The demo at 640x480 shows the same page as at its design size, only
// smaller: the line is cut into the same pages, and its menu, its settings
// screen and the line each match the design-size frame scaled down but for
// the edges of glyphs, which are drawn at their own size.
TEST(TaleonRender, TheDemoAtASmallerWindowShowsTheSamePage) {
    const auto demo = kSource / "examples/demo";
    const auto script = kSource / "tests/fixtures/render/demo-pages.script";
    std::vector<Image> frames[2];
    nlohmann::json dialogue[2];
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{640, 480}}) {
        testing::TempDir dir;
        {
            std::string error;
            auto store = PreferenceStore::Open(dir.path() / "store.sqlite", error);
            ASSERT_TRUE(store) << error;
            store->SetInt("ScreenWidth", width);
            store->SetInt("ScreenHeight", height);
            ASSERT_TRUE(store->Save());
        }
        const auto r = Render(demo, script, dir);
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t state = r.output.rfind("state: ");
        ASSERT_NE(state, std::string::npos) << r.output;
        dialogue[width == 640] = nlohmann::json::parse(r.output.substr(state + 7, r.output.find('\n', state) - state - 7))["dialogue"];
        for (const char* shot : {"menu", "settings", "line"}) {
            frames[width == 640].push_back(LoadImage(dir.path() / "out" / (std::string(shot) + ".png")));
            ASSERT_EQ(frames[width == 640].back().width, width) << shot;
        }
    }
    EXPECT_EQ(dialogue[1], dialogue[0]);
    EXPECT_GT(dialogue[0]["pages"], 0);
    for (size_t i = 0; i < frames[0].size(); ++i) {
        SCOPED_TRACE(i);
        // The design-size frame scaled to 640x480, smoothly.
        const Image& big = frames[0][i];
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(big.rgba.data()), big.width,
                                                               big.height, 32, big.width * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0) << SDL_GetError();
        Image small{640, 480, {}};
        small.rgba.resize(640 * 480 * 4);
        for (int y = 0; y < 480; ++y)
            std::memcpy(small.rgba.data() + y * 640 * 4, static_cast<const std::uint8_t*>(to->pixels) + y * to->pitch, 640 * 4);
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        EXPECT_LE(testing::DifferingShare(frames[1][i], small, 40), 0.05);
    }
}

TEST(TaleonRender, BadShotNamesAndOutputFoldersAreRefused) {
    testing::TempDir dir;
    // Shot names become file names in the output folder: nothing that
    // names another folder or a hidden file.
    for (const char* bad : {"shot ../up", "shot a/b", "shot .hidden", "shot", "shot a b"}) {
        dir.Write("bad.script", std::string(bad) + "\n");
        const auto r = Render(kStage, dir.path() / "bad.script", dir);
        EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("bad.script:1: "), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "up.png"));

    // The output folder cannot be made: a file stands in its way.
    dir.Write("out", "not a folder");
    const auto blocked = Render(kStage, kStage / "stage.script", dir);
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("cannot make the output folder"), std::string::npos) << blocked.output;
}

// A link someone left at a picture's name in the output folder is replaced
// by the picture; the file it points at is never written.
TEST(TaleonRender, ALinkAtAPicturesNameIsReplacedNotWrittenThrough) {
    testing::TempDir dir;
    dir.Write("victim", "precious");
    std::filesystem::create_directories(dir.path() / "out");
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "out/stage.png");
    const auto r = Render(kStage, kStage / "stage.script", dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream victim(dir.path() / "victim", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "out/stage.png"));
    EXPECT_EQ(LoadImage(dir.path() / "out/stage.png").width, 1024);
}

TEST(TaleonRun, IgnoresShots) {
    testing::TempDir dir;
    dir.Write("with.script", "call StartNewGame\nshot one\nframes 2\ndump\n");
    dir.Write("without.script", "call StartNewGame\nframes 2\ndump\n");
    auto run = [&](const char* script) {
        return RunTaleon("run " + kStage.string() + " --script " + (dir.path() / script).string() + " --store " +
                         (dir.path() / "s.sqlite").string());
    };
    const auto with = run("with.script"), without = run("without.script");
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.output, without.output);
    EXPECT_FALSE(std::filesystem::exists("one.png"));
}

}  // namespace
}  // namespace taleon
