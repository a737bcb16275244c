// Converting a game between its story's two forms loses nothing: every
// example and stories made at random from every action type and field read
// back as the same story after a trip to scripts and back, and the
// examples' recorded runs play the same from either form.
#include "content/Convert.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "content/GameProject.h"
#include "content/StoryWriter.h"
#include "content/detail/JsonEdit.h"
#include "engine/story/Actions.h"
#include "engine/story/SavedGame.h"
#include "platform/tween/Ease.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// Set by the build to the root of the source tree. The tests read the example games and their
// images and sounds from here, and write into temporary folders instead.
const fs::path kSource = TALEON_SOURCE_DIR;

// The story of a game as its JSON text and fingerprint, written while the
// world it was loaded into is the current one.
struct StoryPrint {
    // Empty when the load failed, so two failed loads would compare equal; a test has to look at
    // problems for at least one of the prints it compares.
    std::string json;
    uint64_t structure = 0, content = 0;
    // Errors only: a warning is dropped, so a game that loads with warnings still has an empty
    // list here.
    std::vector<std::string> problems;
};
StoryPrint PrintOf(const fs::path& game) {
    StoryPrint print;
    // Declared before the story so that it is destroyed after it. Nothing that points into either
    // may leave this function, which is why the print holds only text and numbers.
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.createHost = false;
    std::unique_ptr<TaleonDataAsset> story;
    // Load hands the story's ownership to the pointer above, which keeps it alive until the print
    // is filled.
    options.storyOut = &story;
    const bool ok = GameProject::Load(game, world, problems, options);
    // Collected before the result is checked, so a failed load reports its own errors first and
    // then "not loaded".
    for (const auto& p : problems)
        if (!p.warning) print.problems.push_back(p.ToString());
    if (!ok || !story) {
        print.problems.push_back("not loaded");
        return print;
    }
    print.json = WriteStoryJson(*story);
    const auto f = savedgame::FingerprintOf(*story);
    print.structure = f.structure;
    print.content = f.content;
    return print;
}

// The game at `game` converted to `format` in `out`, with what went wrong.
std::string Convert(const fs::path& game, StoryFormat format, const fs::path& out) {
    // Success is the empty string, so a test can write ASSERT_EQ(Convert(...), "") and have the
    // problems printed when it fails. Force is passed as false, so `out` has to be a new or empty
    // folder. The result's details are dropped here.
    ConvertResult result;
    std::vector<std::string> problems;
    if (ConvertGame(game, format, out, false, result, problems)) return {};
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    // A refusal that gives no reason must not come back as the empty string, which would read as
    // success.
    return all.empty() ? "failed without a problem" : all;
}

// A game counts as being in script form when it has a story folder; the form is not read from
// game.json.
bool HasScripts(const fs::path& game) { return fs::exists(game / "story"); }

// Converts each example to the form it does not have, then converts that copy back, and compares
// all three by their loaded stories. The recorded runs are then played on the converted copy,
// which shows that the game behaves the same and not only that its text matches.
TEST(StoryConvert, EveryExampleGoesToTheOtherFormAndBackAndPlaysAsRecorded) {
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(kSource / "examples")) {
        const fs::path game = entry.path();
        // Entries without a game.json are not games, and they do not count towards the minimum
        // checked at the end.
        if (!fs::exists(game / "game.json")) continue;
        ++examples;
        SCOPED_TRACE(game.filename().string());
        testing::TempDir dir;
        // For a game with a story folder, other is Json and same is Script; for one without, it is
        // the reverse. The second conversion therefore returns to the form the example started in.
        const StoryFormat other = HasScripts(game) ? StoryFormat::Json : StoryFormat::Script;
        const StoryFormat same = other == StoryFormat::Json ? StoryFormat::Script : StoryFormat::Json;
        ASSERT_EQ(Convert(game, other, dir / "other"), "");
        ASSERT_EQ(Convert(dir / "other", same, dir / "back"), "");
        // Shows that the form really changed. A conversion that merely copied the game would pass
        // the comparisons below.
        EXPECT_EQ(HasScripts(dir / "other"), other == StoryFormat::Script);
        // Each print loads its game into a World of its own, which is gone before the next one is
        // made.
        const StoryPrint original = PrintOf(game), converted = PrintOf(dir / "other"), back = PrintOf(dir / "back");
        EXPECT_TRUE(original.problems.empty() && converted.problems.empty() && back.problems.empty());
        EXPECT_EQ(converted.json, original.json);
        EXPECT_EQ(back.json, original.json);
        // The fingerprints are compared for the round trip; the copy in the middle is held to the
        // JSON text alone.
        EXPECT_EQ(back.structure, original.structure);
        EXPECT_EQ(back.content, original.content);
        // Each run script, in the converted game; a load runs on the store its save wrote.
        std::vector<std::string> scripts;
        for (const auto& f : fs::directory_iterator(game))
            if (f.path().extension() == ".script") scripts.push_back(f.path().stem().string());
        // A directory is listed in no set order, so sorting keeps the order of runs the same on
        // every machine.
        std::sort(scripts.begin(), scripts.end());
        for (const std::string& name : scripts) {
            // A load needs what a save stored, so it is run only as the second step of "save"
            // below. An example with a save.script must therefore have a load.script and a
            // load.expected too.
            if (name == "load") continue;
            // One store for each name: save and load share it, while other runs start without
            // anything left by an earlier one.
            testing::TempDir store;
            for (const std::string& run : name == "save" ? std::vector<std::string>{"save", "load"}
                                                         : std::vector<std::string>{name}) {
                SCOPED_TRACE(run);
                // The run script comes from the converted folder, so this also checks that
                // conversion carried the game's other files along. The expected output comes from
                // the source example.
                const auto r = testing::RunTaleon("run " + (dir / "other").string() + " --script " +
                                                  (dir / "other" / (run + ".script")).string() + " --store " +
                                                  (store / "store.sqlite").string());
                EXPECT_EQ(r.output, ReadFile(game / (run + ".expected")));
            }
        }
    }
    // Without a minimum the test would pass with nothing checked if the examples were moved or the
    // loop skipped them all.
    EXPECT_GE(examples, 6);
}

// Stories made at random: every action type, each field given a value
// other than its default half the time, with the values a hand or a tool
// may write (quotes, '#', blanks, dots, markup, id markers, names of
// statements), in a game with objects, templates, images and sounds to name.
class StoryGenerator {
public:
    // The seed fixes the sequence of draws, so the seed named in a failure makes the same story
    // again with the same build. Adding or removing a draw anywhere shifts every value after it,
    // and a known failing seed may then stop failing.
    explicit StoryGenerator(uint32_t seed) : random_(seed) {}

    nlohmann::ordered_json Story() {
        nlohmann::ordered_json story = nlohmann::ordered_json::object();
        // Walks the story's own field table, so a new top-level field of a type handled by Value
        // is covered without a change here. The lists of scenes, overlays and text styles are left
        // out because they are built by hand below.
        ForEachField(TaleonDataAsset::Fields(), [&](const auto& f) {
            using M = std::remove_cvref_t<decltype(TaleonDataAsset{}.*f.member)>;
            if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
                // Gives 1, 101, 201 and so on up to 601: a draw of 3 gives 301. Zero and negative
                // numbers do not occur.
                if (Chance()) story[std::string(f.name)] = 1 + static_cast<int>(Pick(7)) * 100;
            } else if constexpr (!std::is_same_v<M, std::vector<std::unique_ptr<TaleonScene>>> &&
                                 !std::is_same_v<M, std::vector<TaleonHotspotsOverlay>> &&
                                 !std::is_same_v<M, std::vector<TaleonTextStyle>> &&
                                 !std::is_same_v<M, std::vector<TaleonSpeakerStyle>>) {
                if (Chance()) story[std::string(f.name)] = Value<M>(f.name, f.form);
            }
        });
        // Text styles, each part given half the time, with names a hand may
        // write (a speaker's styles go with a character: the examples have them).
        nlohmann::ordered_json styles = nlohmann::ordered_json::array();
        const char* styleNames[] = {"title", "ann name", "x-1"};
        // Counts down from at most 3, the length of styleNames, and uses each name once: a draw of
        // 2 gives "ann name" and then "title".
        for (size_t s = Pick(4); s > 0; --s) {
            nlohmann::ordered_json style = {{"name", styleNames[s - 1]}};
            if (Chance()) style["size"] = 10 + static_cast<int>(Pick(30));
            if (Chance()) style["color"] = Chance() ? "#ffcc00" : "white";
            if (Chance()) {
                // From 0.5 to 2 in steps of 0.5, so never zero. The colour is drawn only inside
                // this branch, so an outline colour does not appear without an outline; the shadow
                // below follows the same rule.
                style["outline"] = 0.5 * static_cast<double>(1 + Pick(4));
                if (Chance()) style["outlineColor"] = "#000000aa";
            }
            if (Chance()) {
                style["shadowX"] = static_cast<int>(Pick(4));
                // From -1 to -3. The x offset may be 0, so this one keeps the shadow's offset from
                // being zero in both directions.
                style["shadowY"] = -1 - static_cast<int>(Pick(3));
                if (Chance()) style["shadowColor"] = "#0008";
            }
            styles.push_back(style);
        }
        if (!styles.empty()) story["styles"] = styles;
        nlohmann::ordered_json overlays = nlohmann::ordered_json::array();
        for (size_t o = Pick(3); o > 0; --o) {
            nlohmann::ordered_json hotspots = nlohmann::ordered_json::array();
            for (size_t h = Pick(3); h > 0; --h) {
                nlohmann::ordered_json entries = nlohmann::ordered_json::array();
                for (size_t e = Pick(3); e > 0; --e) entries.push_back(WritableEntry());
                // The last two numbers are 1 to 99, so they are never 0, while the first two may
                // be.
                nlohmann::ordered_json spot = {{"position", {Pick(500), Pick(500), 1 + Pick(99), 1 + Pick(99)}},
                                               {"actions", entries}};
                if (Chance()) spot["hoverSprite"] = "images/a.png";
                hotspots.push_back(spot);
            }
            // The countdown also gives each overlay its own ident: two overlays get 2 and then 1.
            overlays.push_back({{"name", Text()}, {"ident", static_cast<int>(o)}, {"hotspots", hotspots}});
        }
        story["hotspotOverlays"] = overlays;
        const std::vector<std::string> names{"Shore", "Keeper's room", "dot.ted", "scene"};
        nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
        // The bound is drawn again before each pass. Passes 0 and 1 run whatever the draw, pass 2
        // runs when the draw is 1, and pass 3 cannot run, so a story has two or three scenes.
        for (size_t s = 0; s < 2 + Pick(2); ++s) {
            std::vector<nlohmann::ordered_json> actions;
            ActionTypes::ForEach([&]<class T>() {
                // Three records of each type in each scene: a field left at its default half the
                // time is missing from all three in only one case of eight.
                for (int n = 0; n < 3; ++n) actions.push_back(Record<T>(true));
            });
            // A plain pose of a speaker just before a line of theirs.
            actions.push_back({{"type", "TA_CharaPose"}, {"characterName", "Eli"}, {"poseName", "smile"}});
            actions.push_back({{"type", "TA_Dialogue"}, {"characterName", "Eli"}, {"text", Text()}});
            // Uses the same generator, so the order follows from the seed too. How many draws a
            // shuffle takes is up to the standard library, so a seed may give another story on
            // another platform.
            std::shuffle(actions.begin(), actions.end(), random_);
            scenes.push_back({{"name", names[s]}, {"actions", actions}});
        }
        story["scenes"] = scenes;
        return story;
    }

private:
    // Returns 0 to n - 1. Zero is answered without a draw, which avoids a division by zero, but
    // OneOf still needs a list with at least one item because it indexes with the result.
    size_t Pick(size_t n) { return n == 0 ? 0 : random_() % n; }
    bool Chance() { return Pick(2) == 0; }
    template <class T>
    const T& OneOf(const std::vector<T>& items) { return items[Pick(items.size())]; }

    std::string Text() {
        // The literal for "über" is split in two because a hex escape takes every hex digit that
        // follows, and "be" would be read as part of it.
        static const std::vector<std::string> kTexts{
            "Plain words.", "", "two words", "say \"hi\"", "back\\slash", "#", "a # b", "room #4", "line\nbreak",
            "tab\there", "ends with:", "{#3}", "x{#12}", "->", "none", "and", "not", "random", "scene", "@var",
            "Scene.Label", "\xC3\xBC" "ber", " spaced ", "comma,here", "a=b", "<b>bold</b> {Name} _gold_",
            "<color=#e8c070>Eli</color>", "Eli", "Narrator", "\"quoted\"", "x:", "Mara smile:"};
        return OneOf(kTexts);
    }
    double Number(bool ranged) {
        // Values such as 0.001 and 123.456 have no exact binary form, so a writer that gave too
        // few digits would show up in the comparison. The second list stays within -1 to 1 for
        // fields that have a range.
        static const std::vector<double> kAny{0, 1, -0.5, 0.25, 2.5, 0.001, 123.456, 1e7, -3};
        static const std::vector<double> kUnit{0, 1, -1, -0.5, 0.25, 0.6};
        return ranged ? OneOf(kUnit) : OneOf(kAny);
    }
    nlohmann::ordered_json Ease() {
        const int id = static_cast<int>(Pick(kEaseCount));
        // An ease may be written as its number or as its name; both spellings are generated, and
        // both have to end up as the same story.
        if (Chance()) return id;
        return std::string(EaseName(EaseFromId(id)));
    }
    // An entry a hotspot's line can hold (a hotspot has no generic form).
    nlohmann::ordered_json WritableEntry() {
        switch (Pick(3)) {
            case 0: return {{"act", "Goto"}, {"goOpt", "Label"}, {"s_opt2", "Chart"}};
            case 1: return {{"act", "Variable"}, {"s_opt1", "found"}, {"s_opt2", Text()}, {"varOpt", "Add"}};
            default: return {{"act", "Switch"}, {"s_opt1", "lamp"}, {"swOpt", "Toggle"}};
        }
    }

    template <class M>
    nlohmann::ordered_json Value(std::string_view field, FieldForm form, bool ranged = false) {
        // The branch is chosen at compile time from the field's C++ type. The form matters only
        // for object handles, and ranged only for floats. Integers run from -3 to 36; the draw is
        // cast to int before the 3 is taken off, since an unsigned value would wrap.
        if constexpr (std::is_same_v<M, std::string>) return Text();
        else if constexpr (std::is_same_v<M, bool>) return Chance();
        else if constexpr (std::is_enum_v<M>) return std::string(EnumNames<M>::kNames[Pick(EnumCount<M>())]);
        else if constexpr (std::is_same_v<M, int32_t>) return static_cast<int>(Pick(40)) - 3;
        else if constexpr (std::is_same_v<M, float>) return Number(ranged);
        else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
            // The names here and in the next line must exist in the game that MakeGeneratedGame
            // writes. OneOf returns a reference into the temporary list, which is fine only
            // because the return copies the item before the list is destroyed.
            if (form == FieldForm::Template) return OneOf<nlohmann::ordered_json>({"T1", "T two", nullptr});
            return OneOf<nlohmann::ordered_json>({"_GameObjects_/A", "_GameObjects_/A/B c", nullptr});
        } else if constexpr (std::is_same_v<M, std::vector<std::string>> ||
                             std::is_same_v<M, std::optional<std::vector<std::string>>>) {
            // Zero to two items, so an empty list can be written out, which is a different case
            // from Record leaving the key out.
            nlohmann::ordered_json items = nlohmann::ordered_json::array();
            for (size_t n = Pick(3); n > 0; --n) items.push_back(Text());
            return items;
        } else if constexpr (std::is_same_v<M, zelEasingRef>) {
            return {{"time", Number(false)}, {"ease", Ease()}};
        } else if constexpr (std::is_same_v<M, Vector2Optional> || std::is_same_v<M, Vector2>) {
            // The elements are not pairs of a name and a value, so the JSON library makes an array
            // of this list, where the easing above becomes an object.
            return {Number(false), Number(false)};
        } else if constexpr (std::is_same_v<M, Rect>) {
            return {Number(false), Number(false), Number(false), Number(false)};
        } else if constexpr (std::is_same_v<M, SpriteRef>) {
            // A sprite can be a bare path, an object with settings of its own, or null, and each
            // of the three is drawn equally often.
            switch (Pick(3)) {
                case 0: return "images/a.png";
                case 1: return {{"path", "images/b c.png"}, {"pixelsPerUnit", 130}, {"pivot", {0.5, 0}}};
                default: return nullptr;
            }
        } else if constexpr (std::is_same_v<M, AudioClipRef>) {
            return OneOf<nlohmann::ordered_json>({"audio/a.ogg", nullptr});
        } else if constexpr (requires { M::value_type::Fields(); }) {
            nlohmann::ordered_json items = nlohmann::ordered_json::array();
            // Calls back into Record for each nested item, so lists inside records are filled to
            // whatever depth the types have.
            for (size_t n = Pick(3); n > 0; --n) items.push_back(Record<typename M::value_type>(false));
            return items;
        } else {
            (void)field;
            // A type with no branch above is written as null. A new kind of field needs a branch
            // of its own here, or the test will give it no real value.
            return nullptr;
        }
    }

    template <class R>
    nlohmann::ordered_json Record(bool action) {
        // Builds an object from a type's field table. A field not chosen is left out altogether,
        // so the loader has to supply its default.
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        const auto fill = [&](const auto& f) {
            using M = std::remove_cvref_t<decltype(std::declval<R&>().*f.member)>;
            if constexpr (!std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
                // Ignored is tested first, so such a field takes no draw. Any other field is given
                // half the time.
                if (f.form == FieldForm::Ignored || !Chance()) return;
                if constexpr (std::is_same_v<M, int32_t>) {
                    if (f.hasRange) {
                        // An integer with a range gets -100 to 99: a draw of 0 gives -100 and a
                        // draw of 199 gives 99. The early return keeps Value from writing over it.
                        j[std::string(f.name)] = static_cast<int>(Pick(200)) - 100;
                        return;
                    }
                }
                j[std::string(f.name)] = Value<M>(f.name, f.form, f.hasRange);
            }
        };
        if constexpr (std::is_base_of_v<TaleonAction, R>) {
            j["type"] = std::string(R::kTypeName);
            // Most actions keep the fields every action has at their
            // defaults, as authors leave them, so that the short statements
            // are written as often as the generic one.
            if (action && Pick(4) == 0) ForEachField(TaleonAction::BaseFields(), fill);
        }
        // The type's own fields come after the shared ones and go through the same fill.
        ForEachField(R::Fields(), fill);
        return j;
    }

    // The generator's only state; every helper that draws moves it on, so the order of calls is
    // part of what a seed means.
    std::mt19937 random_;
};

// Writes a game holding everything the generator may name: the objects, both templates, both
// images and the sound. A name added to the generator has to be added here as well, or the
// original may no longer load without errors.
void MakeGeneratedGame(const testing::TempDir& dir, uint32_t seed) {
    // The extra braces matter: a list of name and value pairs becomes an object, and one more pair
    // of braces around it makes an array holding that object.
    nlohmann::ordered_json game = {
        {"story", StoryGenerator(seed).Story()},
        {"objects", {{{"name", "_CustomScripts_"}},
                     {{"name", "_GameObjects_"}, {"children", {{{"name", "A"}, {"children", {{{"name", "B c"}}}}}}}}}},
        {"templates", {{{"name", "T1"}}, {{"name", "T two"}}}}};
    dir.Write("game/game.json", game.dump(2));
    for (const char* image : {"images/a.png", "images/b c.png"})
        dir.Write(std::string("game/") + image, ReadFile(kSource / "examples/stage/images/beach.png"));
    dir.Write("game/audio/a.ogg", ReadFile(kSource / "examples/demo/audio/gull.ogg"));
}

TEST(StoryConvert, GeneratedStoriesOfEveryActionAndFieldGoToScriptsAndBack) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testing::TempDir dir;
        MakeGeneratedGame(dir, seed);
        const StoryPrint original = PrintOf(dir / "game");
        // Checks the generator before the conversion: a story that does not load says nothing
        // about converting. front() is reached only when the check fails, and then the list has an
        // entry.
        ASSERT_TRUE(original.problems.empty()) << original.problems.front();
        ASSERT_EQ(Convert(dir / "game", StoryFormat::Script, dir / "scripts"), "");
        ASSERT_EQ(Convert(dir / "scripts", StoryFormat::Json, dir / "json"), "");
        // If either of these fails to load, its JSON is empty and the comparison with the original
        // fails.
        const StoryPrint scripts = PrintOf(dir / "scripts"), back = PrintOf(dir / "json");
        EXPECT_EQ(scripts.json, original.json);
        EXPECT_EQ(back.json, original.json);
        EXPECT_EQ(back.structure, original.structure);
        EXPECT_EQ(back.content, original.content);
    }
}

TEST(StoryConvert, SharedOptionsGoOnDefaultsLinesAndWhatTheReaderFindsIsLeftOut) {
    // GIVEN enters that mostly share their move and fade, Tom's portrait
    // and template where the reader finds them, Ann without the portrait
    // a file of her name would give her, and a background in images/
    testing::TempDir dir;
    // Ends with a comma on purpose: each use below adds the remaining fields and the closing
    // brace.
    const std::string enter = R"({"type":"TA_CharaEnter","characterFab":"Tom","characterName":"Tom","poseName":"calm",)";
    const nlohmann::json game = nlohmann::json::parse(
        R"({"story":{"scenes":[{"name":"S","actions":[)" + enter +
        R"("moveEasing":{"time":0.8,"ease":"OutCubic"},"fadeEasing":{"time":0.5}},)" + enter +
        R"("moveEasing":{"time":0.8,"ease":"OutCubic"},"fadeEasing":{"time":0.5}},)" + enter +
        R"("fadeEasing":{"time":0.5}},)"
        R"({"type":"TA_Dialogue","characterName":"Tom","text":"Hi","portrait":"images/portraits/tom.png"},
            {"type":"TA_Dialogue","characterName":"Ann","text":"Ho"},
            {"type":"TA_ChangeBackground","image":"images/portraits/ann.png"}]}]},
          "objects":[{"name":"_CustomScripts_"},{"name":"_GameObjects_"}],"templates":[{"name":"Tom"}]})");
    dir.Write("game/game.json", game.dump(2));
    for (const char* image : {"images/portraits/tom.png", "images/portraits/ann.png"})
        dir.Write(std::string("game/") + image, ReadFile(kSource / "examples/stage/images/beach.png"));
    // WHEN it is written as scripts
    ASSERT_EQ(Convert(dir / "game", StoryFormat::Script, dir / "scripts"), "");
    const std::string script = ReadFile(dir / "scripts/story/story.tale");
    // THEN the shared options are said once, each line says what differs, and it reads back the same
    for (const char* line : {"\ndefaults enter move 0.8 out-cubic fade 0.5\n", "\ncharacter tom \"Tom\"\n",
                             "\ncharacter ann \"Ann\" portrait none\n", "\n  enter tom calm\n  enter tom calm\n",
                             "\n  enter tom calm move 1\n", "\n  background portraits/ann\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << " in\n" << script;
    const StoryPrint original = PrintOf(dir / "game"), scripts = PrintOf(dir / "scripts");
    EXPECT_TRUE(original.problems.empty() && scripts.problems.empty());
    EXPECT_EQ(scripts.json, original.json);
}

TEST(StoryConvert, RefusesWhatWouldOverwriteOrLose) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "One", "actions": [
        { "type": "TA_Dialogue", "text": "Hello." } ] } ] }, "objects": [ { "name": "_CustomScripts_" } ] })");
    // Kept to show later that neither the refused nor the accepted conversions touched the source
    // game.
    const std::string before = ReadFile(dir / "game/game.json");
    ConvertResult result;
    std::vector<std::string> problems;
    struct Case {
        const char* what;
        fs::path out;
        bool force, converts;
    };
    dir.Write("full/keep.txt", "mine");
    // The first two cases pass force and are still refused: force lets a conversion write into a
    // folder with files in it, but not into the game being converted.
    const Case cases[] = {
        {"into the game itself", dir / "game", true, false},
        {"into a folder of the game", dir / "game/converted", true, false},
        {"into a folder that is not empty", dir / "full", false, false},
        {"into it with --force", dir / "full", true, true},
        {"into a new folder", dir / "new/deep", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is shared by all cases, so an earlier refusal would otherwise count against a
        // later success.
        problems.clear();
        EXPECT_EQ(ConvertGame(dir / "game", StoryFormat::Script, c.out, c.force, result, problems), c.converts);
        // A refusal must say why, and a success must leave no problem behind.
        EXPECT_EQ(problems.empty(), c.converts);
    }
    EXPECT_EQ(ReadFile(dir / "game/game.json"), before);
    EXPECT_FALSE(fs::exists(dir / "game/converted"));
    EXPECT_FALSE(fs::exists(dir / "game/story"));
    // Force writes over files of the same name but does not empty the folder, so a file the
    // conversion does not write stays.
    EXPECT_EQ(ReadFile(dir / "full/keep.txt"), "mine");
    EXPECT_EQ(ReadFile(dir / "new/deep/story/story.tale"), "scene One\n  \"Hello.\"\n");
    // The story member goes together with its comma, and the rest of the text keeps its spacing.
    EXPECT_EQ(ReadFile(dir / "new/deep/game.json"), R"({ "objects": [ { "name": "_CustomScripts_" } ] })");

    // A text a script cannot hold: nothing is written, and the place is named.
    dir.Write("cr/game.json", R"({ "story": { "scenes": [ { "name": "One", "actions": [
        { "type": "TA_Console", "message": "a\rb" } ] } ] }, "objects": [ { "name": "_CustomScripts_" } ] })");
    problems.clear();
    EXPECT_FALSE(ConvertGame(dir / "cr", StoryFormat::Script, dir / "cr-out", false, result, problems));
    // Has to stop the test on failure, because the next check reads the first entry.
    ASSERT_EQ(problems.size(), 1u);
    // Scenes are named and actions counted from 1, so the message leads to the place in the story.
    EXPECT_NE(problems[0].find("scene \"One\", action 1 (TA_Console): the field message"), std::string::npos)
        << problems[0];
    EXPECT_FALSE(fs::exists(dir / "cr-out"));
}

// Members leave the text with the comma that joined them, and nothing else.
TEST(JsonEdit, RemovesMembersWithTheirCommas) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;
        const char* expected;
    };
    // A member in the middle or at the end takes the comma before it, and a first member the one
    // after it. With "s" and "t" removed from between "a" and "b", one comma is left. An only
    // member leaves both blanks around it, and a key that is not there is no error.
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"story\": { \"x\": [1, 2] },\n  \"b\": 2\n}", {"story"}, "{\n  \"a\": 1,\n  \"b\": 2\n}"},
        {"{\n  \"story\": {},\n  \"b\": 2\n}", {"story"}, "{\n  \"b\": 2\n}"},
        {"{ \"a\": 1, \"story\": 3 }", {"story"}, "{ \"a\": 1 }"},
        {"{ \"story\": 3 }", {"story"}, "{  }"},
        {"{ \"a\": 1, \"s\": 2, \"t\": 3, \"b\": 4 }", {"s", "t"}, "{ \"a\": 1, \"b\": 4 }"},
        {"{ \"s\": 2, \"t\": 3, \"b\": 4 }", {"s", "t"}, "{ \"b\": 4 }"},
        {"{ \"a\": 1 }", {"story"}, "{ \"a\": 1 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text, error;
        std::vector<detail::JsonMemberRemove> removes;
        // The first part is left empty in every case, and the member is removed from the outermost
        // object.
        for (const auto& k : c.keys) removes.push_back({{}, k});
        ASSERT_TRUE(detail::EditJsonMembers(text, removes, {}, error)) << error;
        EXPECT_EQ(text, c.expected);
    }
    // A member set where the removed one was the last.
    std::string text = "{\n  \"a\": 1,\n  \"story\": 2\n}", error;
    // The new value is given as JSON text and is put in as it stands. The removal and the addition
    // happen in one call, so the comma after "a" has to be right for the final list of members.
    ASSERT_TRUE(detail::EditJsonMembers(text, {{{}, "story"}}, {{{}, "storyScripts", "[\"story/a.tale\"]"}}, error));
    EXPECT_EQ(text, "{\n  \"a\": 1,\n  \"storyScripts\": [\"story/a.tale\"]\n}");
}

TEST(ConvertCommand, SaysWhatItWroteAndRefusesABadForm) {
    testing::TempDir dir;
    const auto game = kSource / "examples/branching";
    auto r = testing::RunTaleon("convert " + game.string() + " --to script --out " + (dir / "out").string());
    EXPECT_EQ(r.status, 0) << r.output;
    // The whole message is compared, counts included, so adding a file to the branching example
    // means changing the 3 here.
    EXPECT_EQ(r.output, "wrote " + (dir / "out").string() +
                            ": the story as 1 story script (story/story.tale), and 3 other files of the game copied\n");
    // The same command again: it is refused only because the first run filled the folder, so the
    // order of these two runs matters.
    r = testing::RunTaleon("convert " + game.string() + " --to script --out " + (dir / "out").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("the folder is not empty (--force writes over the files it holds)"), std::string::npos);
    r = testing::RunTaleon("convert " + game.string() + " --to yaml --out " + (dir / "other").string());
    EXPECT_NE(r.status, 0);
    // A form that is not known must be refused before the output folder is made.
    EXPECT_FALSE(fs::exists(dir / "other"));
    // The help shows a story written as a script, and where the tutorial is.
    r = testing::RunTaleon("--help");
    EXPECT_NE(r.output.find("    eli: The light has been out for three nights.\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("docs/tutorial.md"), std::string::npos);
}

}  // namespace
}  // namespace taleon
