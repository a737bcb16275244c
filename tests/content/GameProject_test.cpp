// Loading game projects: the whole model, references by path, and a clear
// message for every kind of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "content/detail/ComponentSource.h"
#include "engine/story/Actions.h"
#include "game/AdsStateDump.h"
#include "game/admobtest.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/tween/Ease.h"
#include "tests/support/ScopedKind.h"
#include "tests/support/TestGame.h"

#include "platform/ui/Text.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TempDir;
using testing::TestGame;

// Turns the load problems into text, in the order reported, so a test can compare file, place and
// message in one go and print them when a load fails.
std::vector<std::string> Problems(const TestGame& g) {
    std::vector<std::string> out;
    for (const auto& p : g.problems) out.push_back(p.ToString());
    return out;
}

// Each action is written to exercise one way of reading: by name, by number, nested, or left out
// altogether. The second argument of Story adds fields to the story object itself, beside its
// scenes.
TEST(GameProjectLoad, ReadsFieldsEnumerationsByNameOrNumberAndKeepsDefaults) {
    TestGame g(Story({{"One", R"(
        { "type": "TA_CharaEnter", "characterName": "Ann", "sortOrder": "Custom", "customSortOrder": 20,
          "sceneLocation": 3, "customLocation": [1.5, -2], "offset": { "isUsed": false, "value": [3, 4] },
          "moveEasing": { "time": 2, "ease": 30 } },
        { "type": "TA_Wait" },
        { "type": "TA_Hotspots", "overlayIdent": 4 },
        { "type": "TA_Buttons", "buttons": [ { "text": "Yes", "actions": [
            { "act": "Goto", "s_opt1": "Two", "goOpt": "Scene" }, { "act": 2, "s_opt1": "gold", "varOpt": "Add" } ] } ] },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "L", "conditions": [
            { "chectType": "Switch", "swOpt": "IsOff", "opt1": "door", "combine": "Or" } ] } ] })"}},
                     R"("designHeight": 1080, "clearOnSceneChange": false, "hotspotOverlays": [
                         { "name": "Beach", "ident": 4, "hotspots": [ { "position": [10, 20, 30, 40] } ] } ])"));
    // Stops here on failure, because what follows dereferences the controller's asset. The problem
    // list is streamed only when the assertion fails.
    ASSERT_TRUE(g.loaded) << ::testing::PrintToString(Problems(g));
    const TaleonDataAsset& a = *g.ctrl().asset();
    EXPECT_EQ(a.designHeight, 1080);
    // The project sets only the height, so the width must still be the model's own default of
    // 1024.
    EXPECT_EQ(a.designWidth, 1024);
    EXPECT_FALSE(a.clearOnSceneChange);
    EXPECT_TRUE(a.gameObjectsToo);
    ASSERT_EQ(a.hotspotOverlays.size(), 1u);
    // The array is read as x, y, width, height, so the 40 in fourth place is the height.
    EXPECT_EQ(a.hotspotOverlays[0].hotspots[0].position.height, 40);

    const TaleonScene& s = *a.scenes[0];
    ASSERT_EQ(s.actions.size(), 5u);
    // Loading also links the actions: firstAction, prev and next are plain pointers into the list
    // that owns the actions, and owner points back at the scene. The last action ends the chain
    // with null.
    EXPECT_EQ(s.firstAction, s.actions[0].get());
    EXPECT_EQ(s.actions[1]->prev, s.actions[0].get());
    EXPECT_EQ(s.actions[4]->next, nullptr);
    EXPECT_EQ(s.actions[2]->owner, &s);

    // A cast to a reference throws when the type is wrong, so a wrongly built action ends the test
    // here instead of being read as something else.
    const auto& enter = dynamic_cast<const TA_CharaEnter&>(*s.actions[0]);
    EXPECT_EQ(enter.sortOrder, TaleonSceneSortOrder::Custom);
    // The number 3 and the name Custom select the same enumerator; sortOrder above is given by
    // name, this one by number.
    EXPECT_EQ(enter.sceneLocation, TaleonSceneLocation::Custom);
    // A bare array such as [1.5, -2] switches the optional value on. The object form carries its
    // own isUsed, and its value is kept even when that is false, as offset shows with x = 3.
    EXPECT_TRUE(enter.customLocation.isUsed);
    EXPECT_EQ(enter.customLocation.value.y, -2);
    EXPECT_FALSE(enter.offset.isUsed);
    EXPECT_EQ(enter.offset.value.x, 3);
    EXPECT_EQ(enter.moveEasing->time, 2);
    // The curve is stored as the number from the file, here 30, and not as an enumerator.
    EXPECT_EQ(enter.moveEasing->ease, 30);
    EXPECT_EQ(enter.fadeEasing->time, 1);  // missing record: constructor defaults
    EXPECT_EQ(enter.fadeEasing->ease, 7);
    EXPECT_TRUE(enter.waitComplete);

    const auto& wait = dynamic_cast<const TA_Wait&>(*s.actions[1]);
    // The action gives nothing but its type, so these are the defaults: wait one second, and be
    // active.
    EXPECT_EQ(wait.opt, WaitOption::Seconds);
    EXPECT_EQ(wait.waitTime, 1);
    EXPECT_TRUE(wait.active);

    const auto& hs = dynamic_cast<const TA_Hotspots&>(*s.actions[2]);
    // The story does have an overlay with ident 4, named Beach, yet the cached name keeps its
    // default: loading does not fill it in.
    EXPECT_EQ(hs._cachedName, "-none-");
    EXPECT_TRUE(hs.wait);

    const auto& buttons = dynamic_cast<const TA_Buttons&>(*s.actions[3]);
    // Left out of the JSON, so -1 is the default.
    EXPECT_EQ(buttons.timeoutOpt, -1);
    ASSERT_EQ(buttons.buttons[0].actions.size(), 2u);
    // The two actions of the button give act once by name ("Goto") and once by number; 2 must come
    // out as Variable.
    EXPECT_EQ(buttons.buttons[0].actions[1].act, Action::Variable);
    EXPECT_EQ(buttons.buttons[0].actions[1].varOpt, TaleonVarOperation::Add);

    const auto& branch = dynamic_cast<const TA_Branch&>(*s.actions[4]);
    // The key in the JSON is spelled chectType like the member. Project files depend on that
    // spelling, so renaming the key would break them.
    EXPECT_EQ(branch.branches[0].conditions[0].chectType, TaleonConditionCheck::Switch);
    EXPECT_EQ(branch.branches[0].conditions[0].combine, TaleonConditionCombine::Or);
}

// Every listed type loads by its name, with the fields every action has.
TEST(GameProjectLoad, EveryActionTypeLoadsByItsNameWithTheBaseFields) {
    // Holds the JSON of one scene with one action per type. The types vector is filled in the same
    // pass, so index i means the same type in both.
    std::string actions;
    std::vector<std::string_view> types;
    // The lambda is called once for each type in the list, with the type as its template argument.
    // A type added to ActionTypes is therefore covered without touching this test.
    ActionTypes::ForEach([&]<class T>() {
        // The comma goes in front of each entry but the first, as JSON allows none after the last.
        // Each value is chosen to be told apart from a field that was not read.
        actions += std::string(actions.empty() ? "" : ", ") + R"({ "type": ")" + std::string(T::kTypeName) +
                   R"(", "name": "n", "id": 7, "active": false, "_expanded": false })";
        types.push_back(T::kTypeName);
    });
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    TempDir dir;
    dir.Write("game.json", R"({ "story": )" + Story({{"All", actions}}) + " }");
    // LoadStory hands the story back through its last argument, so the test can look at it without
    // a controller. A project with a story and no objects is enough for it.
    LoadOptions options;
    // With this on, a field that a type does not read becomes a problem, which the loop at the end
    // of the test turns into a failure.
    options.reportUnknownFields = true;
    ASSERT_TRUE(GameProject::LoadStory(dir.path(), world, problems, story, options));
    ASSERT_TRUE(story);
    const auto& loaded = story->scenes.at(0)->actions;
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(loaded.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const TaleonAction& a = *loaded[i];
        EXPECT_EQ(a.TypeName(), types[i]);
        EXPECT_EQ(a.name, "n") << types[i];
        EXPECT_EQ(a.id, 7) << types[i];
        EXPECT_FALSE(a.active) << types[i];
        EXPECT_FALSE(a._expanded) << types[i];
    }
    // A load can succeed and still leave problems behind, as warnings do, so the list is checked
    // apart from the result.
    for (const auto& p : problems) ADD_FAILURE() << p.ToString();
}

// The curve may be a name or a number in the file, but the action holds an int32_t either way, so
// the expected enumerators are cast before comparing.
TEST(GameProjectLoad, EaseCurvesReadByMemberNameOrNumber) {
    TestGame g(Story({{"One", R"(
        { "type": "TA_StopMusic", "fadeEasing": { "time": 2, "ease": "Linear" } },
        { "type": "TA_StopMusic", "fadeEasing": { "ease": "InOutFlash" } },
        { "type": "TA_StopMusic", "fadeEasing": { "ease": 30 } })"}}));
    ASSERT_TRUE(g.loaded) << ::testing::PrintToString(Problems(g));
    const TaleonScene& s = *g.ctrl().asset()->scenes[0];
    // The third entry goes through EaseFromId, so the test does not have to know which curve the
    // number 30 is.
    const std::vector<Ease> expected{Ease::Linear, Ease::InOutFlash, EaseFromId(30)};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dynamic_cast<const TA_StopMusic&>(*s.actions[i]).fadeEasing->ease, static_cast<int32_t>(expected[i]))
            << i;
}

// A kind that only this test registers, with its reader.
struct Marker final : Component {
    // Starts empty, so the "north" seen by the test can only come from the reader.
    std::string label;
};
// The reader adds the component to the object first and then fills it field by field. The callback
// answers true for a key it knows and false for one it does not; the result of the walk is passed
// on to the caller.
bool ReadMarker(ComponentSource& source, GameObject& object) {
    auto& marker = object.AddComponent<Marker>();
    return source.r.ForEachField(source.e, source.at, [&](std::string_view key, auto value, auto* at) {
        // The type has already served to choose this reader, so it is accepted and otherwise
        // ignored.
        if (key == "type") return true;
        // Read records the problem itself when the value has the wrong type. The "|| true" keeps
        // the key counted as known in that case, so a label of 3 gives one problem and not a
        // second one about the field.
        if (key == "label") return source.r.Read(value, at, marker.label) || true;
        return false;
    });
}

// The same project is loaded while the kind is registered and again afterwards, so the difference
// between the two results is due to the registration alone.
TEST(GameProjectLoad, AKindRegisteredWithItsReaderIsLoadedWithItsFieldsAndProblems) {
    const std::string story = Story({{"One", R"({ "type": "TA_Label" })"}});
    const std::string post = R"([ { "name": "Post", "components": [ { "type": "Marker", "label": "north" } ] } ])";
    {
        // The registration lasts until the end of this block. Both games are declared after it and
        // so are destroyed before it, which means no Marker outlives its kind. Keep that order
        // when adding games here.
        const testing::ScopedKind<Marker> marker("Marker", "", std::string(kGameModule), &ReadMarker);
        TestGame good(story, post);
        ASSERT_TRUE(good.loaded) << ::testing::PrintToString(Problems(good));
        // Compares the value through the world, which shows that the component was attached to the
        // object named in the JSON.
        EXPECT_EQ(good.world->Find("Post")->GetComponent<Marker>()->label, "north");

        TestGame bad(story, R"([ { "name": "Post", "components": [ { "type": "Marker", "label": 3 } ] } ])");
        EXPECT_FALSE(bad.loaded);
        // The place names the object in brackets and then the index among its components, so the
        // field is found even in a project with many objects.
        EXPECT_EQ(Problems(bad),
                  (std::vector<std::string>{"game.json: components (Post)[0].label: expected a string but found "
                                            "an integer"}));
    }
    // Once unregistered, the kind is gone for the games that follow.
    TestGame after(story, post);
    // The JSON is the very text that loaded inside the block; now its type is unknown and the load
    // fails.
    EXPECT_FALSE(after.loaded);
    EXPECT_EQ(Problems(after), (std::vector<std::string>{"game.json: components (Post)[0].type: unknown component "
                                                         "type \"Marker\""}));
}

// Goes through the kinds of reference a project can make by path or name: audio, image, scene
// object and template. The story stands before the objects and templates in the file, so its
// references must resolve to things written after it.
TEST(GameProjectLoad, ResolvesObjectsTemplatesImagesAndClips) {
    TempDir dir;
    const std::filesystem::path fixtures = std::filesystem::path(TALEON_SOURCE_DIR) / "tests/fixtures";
    // The folders must exist first, because copy_file does not create the parents of its target.
    std::filesystem::create_directories(dir.path() / "images");
    std::filesystem::create_directories(dir.path() / "audio");
    std::filesystem::copy_file(fixtures / "images/tile_32x16.png", dir.path() / "images/tile.png");
    std::filesystem::copy_file(fixtures / "audio/tone_260ms.wav", dir.path() / "audio/tone.wav");
    // The image is given here as an object with its own pixelsPerUnit, while the sprite of the
    // template is a plain path. Both forms are accepted.
    dir.Write("game.json", R"({
      "story": { "menuMusic": "audio/tone.wav", "scenes": [ { "name": "One", "actions": [
        { "type": "TA_ChangeBackground", "image": { "path": "images/tile.png", "pixelsPerUnit": 16 } },
        { "type": "TA_PlaySound", "clip": "audio/tone.wav" },
        { "type": "TA_GameObject", "target": "_GameObjects_/Door/Knob" },
        { "type": "TA_CharaEnter", "characterFab": "Ann" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" },
                   { "name": "_GameObjects_", "children": [ { "name": "Door", "position": [1, 2],
                       "children": [ { "name": "Knob", "active": false } ] } ] } ],
      "templates": [ { "name": "Ann", "components": [ { "type": "SpriteRenderer", "sprite": "images/tile.png",
                                                        "sortingOrder": 3 } ] } ]
    })");
    LogCapture log;
    World world;
    std::vector<LoadProblem> problems;
    // The message is evaluated only when the load fails; on success problems may be empty and
    // at(0) would throw.
    ASSERT_TRUE(GameProject::Load(dir.path(), world, problems)) << problems.at(0).ToString();
    // Load starts the game, so the story is reached through the global instance and not through an
    // argument as with LoadStory.
    const TaleonDataAsset& a = *TaleonGameGlobal::Instance->asset();
    ASSERT_TRUE(a.menuMusic);
    // The fixture lasts 260 ms; the tolerance allows ten milliseconds either way.
    EXPECT_NEAR(a.menuMusic->duration, 0.26, 0.01);
    const auto& s = *a.scenes[0];
    const auto& bg = dynamic_cast<const TA_ChangeBackground&>(*s.actions[0]);
    ASSERT_TRUE(bg.image);
    // The width comes from the picture itself and the 16 from the project file.
    EXPECT_EQ(bg.image->pixelWidth, 32);
    EXPECT_EQ(bg.image->pixelsPerUnit, 16);
    // The description uses the file name without folder and extension: images/tile.png becomes
    // "tile".
    EXPECT_EQ(bg.ToString(), "Show: tile");
    EXPECT_EQ(dynamic_cast<const TA_PlaySound&>(*s.actions[1]).ToString(), "Play sound: tone");
    const auto& go = dynamic_cast<const TA_GameObject&>(*s.actions[2]);
    ASSERT_TRUE(go.target);
    // Knob is inactive in the project, so this also shows that a reference finds objects that are
    // switched off.
    EXPECT_EQ(go.target->Path(), "_GameObjects_/Door/Knob");
    // The parent is Door, whose position is [1, 2].
    EXPECT_EQ(go.target->parent()->transform.localPosition.x, 1);
    const auto& enter = dynamic_cast<const TA_CharaEnter&>(*s.actions[3]);
    ASSERT_TRUE(enter.characterFab);
    // "Ann" is looked up among the templates, and the result is still marked as one, with its
    // components already read.
    EXPECT_TRUE(enter.characterFab->isTemplate());
    EXPECT_EQ(enter.characterFab->GetComponent<SpriteRenderer>()->sortingOrder, 3);
}

TEST(GameProjectLoad, BadInputIsReportedWithFileAndPlaceAndNothingStarts) {
    struct Case {
        // Streamed with each check, since the table runs in one loop and a failure would otherwise
        // not say which entry it belongs to.
        std::string name;
        std::string json;
        // The complete list in order: one problem too many, too few or out of turn fails the case.
        std::vector<std::string> problems;
    };
    // Continues a project whose story is finished but whose outer brace is still open: it starts
    // with a comma and ends with the closing brace. A text put in front of it must not close the
    // project itself.
    const std::string objects = R"(, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
    const std::vector<Case> cases = {
        {"malformed JSON", "{\n  \"story\": {\n    \"scenes\": [ , ]\n  }\n}",
         {"game.json:3:17: malformed JSON: expected a value (an object, array, string, number, true, false or null)"}},
        {"unterminated", "{ \"story\": { \"scenes\": [",
         {"game.json:1:25: malformed JSON: the text ends where a value was expected"}},
        // Valid JSON to some readers, not to the loader: each with its place.
        {"byte order mark", "\xEF\xBB\xBF{ }",
         {"game.json:1:1: malformed JSON: the file starts with a byte order mark; save it as UTF-8 without one"}},
        {"integer beyond 64 bits", "{ \"story\": {\n \"designHeight\": 18446744073709551616 } }",
         {"game.json:2:18: malformed JSON: the number 18446744073709551616 is beyond the range of a 64-bit integer"}},
        {"number beyond a double", "{ \"story\": { \"scenes\": [ { \"actions\": [ { \"waitTime\": 1e400 } ] } ] } }",
         {"game.json:1:55: malformed JSON: the number 1e400 is beyond the range of a double"}},
        // The story is read on demand and skips what it does not take, yet
        // text that is not JSON anywhere in it is found, at its place, and
        // is the one problem even after others.
        {"not JSON in an ignored field",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_CharaEnter", "_spriteCache": [ { "size": 01 } ] } ] } ] })" +
             objects,
         {"game.json:1:109: malformed JSON: a number with a leading zero"}},
        {"not JSON in an unknown field",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Label", "note": { "seen": tru } } ] } ] })" + objects,
         {"game.json:1:94: malformed JSON: expected a value (an object, array, string, number, true, false or null)"}},
        {"not JSON in a value of the wrong type",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Dialogue", "text": [ "a" "b" ] } ] } ] })" + objects,
         {"game.json:1:93: malformed JSON: expected ',' or ']' after an array element"}},
        {"not JSON in an action without a type",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "message": { "x": nul } } ] } ] })" + objects,
         {"game.json:1:74: malformed JSON: expected a value (an object, array, string, number, true, false or null)"}},
        {"a bad escape in a text",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Label", "labelName": "a\qb" } ] } ] })" + objects,
         {"game.json:1:91: malformed JSON: unknown escape \\q in a string"}},
        {"not JSON in the story after a problem of the objects",
         R"({ "objects": [ { "name": "X", "components": [ { "type": "Teleporter" } ] } ], "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Dance", "x": [1 2] } ] } ] } })",
         {"game.json:1:160: malformed JSON: expected ',' or ']' after an array element"}},
        {"a second top-level object", R"({ "story": { "scenes": [] } } { "story": {} })",
         {"game.json:1:31: malformed JSON: more text after the end of the JSON value"}},
        {"duplicate keys",
         R"({ "objects": [], "story": { "scenes": [ { "name": "A", "name": "B", "actions": [] } ] })" + objects,
         {"game.json: story.scenes[0].name: the key \"name\" appears more than once in this object",
          "game.json: objects: the key \"objects\" appears more than once in this object"}},
        // A key three times is one problem, in a small object and in one of
        // many keys alike.
        {"a key three times",
         R"({ "story": { "designWidth": 1, "scenes": [], "designWidth": 2, "designWidth": 3,
              "hotspotOverlays": [ { "k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "k9": 9,
                "k10": 10, "k11": 11, "k12": 12, "k13": 13, "k14": 14, "k15": 15, "k16": 16, "k2": 0, "k17": 17,
                "k2": 0, "k16": 0 } ] })" +
             objects,
         {"game.json: story.designWidth: the key \"designWidth\" appears more than once in this object",
          "game.json: story.hotspotOverlays[0].k2: the key \"k2\" appears more than once in this object",
          "game.json: story.hotspotOverlays[0].k16: the key \"k16\" appears more than once in this object"}},
        {"unknown action type",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Label" }, { "type": "TA_Dance" } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[1].type: unknown action type \"TA_Dance\""}},
        {"missing type", R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "message": "x" } ] } ] })" + objects,
         {"game.json: story.scenes[0].actions[0]: an action needs a \"type\" (for example \"TA_Dialogue\")"}},
        {"wrong field type",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Wait", "waitTime": "long" } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_Wait).waitTime: expected a number but found a string"}},
        {"integer expected",
         R"({ "story": { "designHeight": 7.5, "scenes": [] })" + objects,
         {"game.json: story.designHeight: expected an integer but found a number"}},
        {"a stage with no size or scale",
         R"({ "story": { "designWidth": 0, "designHeight": -768, "pixelsPerUnit": 0, "scenes": [] })" + objects,
         {"game.json: story.designWidth: must be greater than 0", "game.json: story.designHeight: must be greater than 0",
          "game.json: story.pixelsPerUnit: must be greater than 0"}},
        {"a sort order the stage cannot multiply",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_CharaEnter", "customSortOrder": 2147483647 },
              { "type": "TA_CharaEnter", "customSortOrder": -100000001 } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_CharaEnter).customSortOrder: must be from -100000000 to 100000000",
          "game.json: story.scenes[0].actions[1] (TA_CharaEnter).customSortOrder: must be from -100000000 to 100000000"}},
        {"unknown enumeration name",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Wait", "opt": "Click" } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_Wait).opt: unknown WaitOption value \"Click\" (expected one of "
          "Seconds, MouseClick, AnyButton, Forever)"}},
        {"unknown ease curve",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_StopMusic", "fadeEasing": { "ease": "Fast" } } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_StopMusic).fadeEasing.ease: unknown ease curve \"Fast\" "
          "(expected one of Unset, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, "
          "InOutCubic, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, "
          "OutCirc, InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack, InBounce, OutBounce, "
          "InOutBounce, Flash, InFlash, OutFlash, InOutFlash)"}},
        {"missing object",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_GameObject", "target": "_GameObjects_/Door" } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_GameObject).target: no scene object at the path "
          "\"_GameObjects_/Door\""}},
        {"missing file",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Dialogue", "portrait": "img/ann.png" } ] } ] })" +
             objects,
         {"game.json: story.scenes[0].actions[0] (TA_Dialogue).portrait: the image file 'img/ann.png' was not found "
          "in the game folder"}},
        {"a path out of the game folder is a missing file",
         R"({ "story": { "menuMusic": "../../etc/passwd", "scenes": [] })" + objects,
         {"game.json: story.menuMusic: the audio file '../../etc/passwd' was not found in the game folder"}},
        {"every problem is listed",
         R"({ "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Wait", "opt": true },
              { "type": "TA_Goto", "gotoOpt": "Somewhere" } ] } ] }, "objects": [ { "name": 5 } ] })",
         {"game.json: objects[0].name: expected a string but found an integer",
          "game.json: story.scenes[0].actions[0] (TA_Wait).opt: expected a name of WaitOption or its number but "
          "found a boolean",
          "game.json: story.scenes[0].actions[1] (TA_Goto).gotoOpt: unknown TaleonGotoOption value \"Somewhere\" "
          "(expected one of Label, Scene, SceneTop, SceneEnd)"}},
        {"unknown component", R"({ "objects": [ { "name": "X", "components": [ { "type": "Teleporter" } ] } ] })",
         {"game.json: components (X)[0].type: unknown component type \"Teleporter\""}},
        {"not an object", "[1, 2]",
         {"game.json: (top level): expected an object with \"story\", \"objects\" and \"templates\" but found an "
          "array"}},
    };
    // A fresh folder, world and problem list for each case keeps one case from affecting the next.
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("game.json", c.json);
        // Must stand before the load to catch what it logs.
        LogCapture log;
        World world;
        std::vector<LoadProblem> problems;
        // An expectation and not an assertion, so that one failing case does not hide the rest of
        // the table.
        EXPECT_FALSE(GameProject::Load(dir.path(), world, problems)) << c.name;
        std::vector<std::string> got;
        for (const auto& p : problems) got.push_back(p.ToString());
        EXPECT_EQ(got, c.problems) << c.name;
        // This also relies on games loaded earlier in the same process having cleared the instance
        // when they went.
        EXPECT_EQ(TaleonGameGlobal::Instance, nullptr) << c.name;  // nothing started
        // The problems are handed to the caller only; the loader does not write them to the log as
        // well.
        EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
}

// Keys are what they read once unescaped, at the top level too: the story
// under a key written with an escape is the story.
TEST(GameProjectLoad, AKeyWrittenWithEscapesIsTheKeyItReads) {
    TempDir dir;
    dir.Write("game.json", R"({ "st\u006fry": { "scenes": [ { "name": "A", "actions": [ { "typ\u0065": "TA_Label",
        "label\u004eame": "Start" } ] } ] }, "\u006fbjects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    // Succeeding already shows that "type" was recognised, since an action without one is an
    // error.
    ASSERT_TRUE(GameProject::LoadStory(dir.path(), world, problems, story)) << problems.front().ToString();
    ASSERT_TRUE(story);
    ASSERT_EQ(story->scenes.size(), 1u);
    // Both sizes are asserted because the next line indexes straight into the lists.
    ASSERT_EQ(story->scenes[0]->actions.size(), 1u);
    // An unchecked cast, valid because the JSON makes this action a TA_Label.
    EXPECT_EQ(static_cast<const TA_Label&>(*story->scenes[0]->actions[0]).labelName, "Start");
    // The object is found only if the escaped "objects" key was read as such.
    EXPECT_NE(world.FindIncludingInactive("_GameObjects_"), nullptr);
}

TEST(GameProjectLoad, AGuiTextTakesTheStoryStyleItNamesAndAnUnknownNameIsSaidWithTheClosest) {
    // GIVEN story styles and GUI texts that name them, one with a slip
    const std::string objects = R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
      { "name": "Captions", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Title", "components": [ { "type": "Text", "text": "T", "fontSize": 12, "style": "title" } ] },
        { "name": "Sub", "active": false, "components": [ { "type": "Text", "text": "S", "style": "titel" } ] } ] } ])";
    // The style sets values that differ from what the text asks for itself, so it is clear which
    // of the two wins.
    TestGame g(R"({ "styles": [ { "name": "title", "size": 40, "color": "yellow", "outline": 2, "outlineColor": "#102030",
                                  "shadowX": 3, "shadowY": 4, "shadowColor": "#00000080" } ], "scenes": [] })",
               objects);
    // The misspelled style is only a warning, so the game loads all the same.
    ASSERT_TRUE(g.loaded);
    // THEN the text has the style's look, and the slip is a warning at its object
    const Text* title = g.world->FindIncludingInactive("Captions/Title")->GetComponent<Text>();
    // The style's 40 replaces the component's own fontSize of 12.
    EXPECT_EQ(title->fontSize, 40);
    EXPECT_EQ(title->color, (Color{1, 1, 0, 1}));
    EXPECT_EQ(title->outlineWidth, 2);
    // Two hex digits make a channel, divided by 255: 10 is 16, 20 is 32 and 30 is 48. With no
    // fourth pair the alpha is 1.
    EXPECT_EQ(title->outlineColor, (Color{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
    // shadowX and shadowY are two keys in the style but one vector on the text.
    EXPECT_EQ(title->shadowOffset, (Vector2{3, 4}));
    // The fourth pair is the alpha: 80 in hex is 128, about half opaque.
    EXPECT_EQ(title->shadowColor, (Color{0, 0, 0, 128 / 255.0f}));
    // Sub is inactive, so texts that are hidden at the start are checked too.
    EXPECT_EQ(Problems(g), (std::vector<std::string>{
                               "game.json: components (Captions/Sub).style: the text names no text style of the story: "
                               "\"titel\" (did you mean \"title\"?)"}));

    // A style's font is the game's file; one that is not there is an error at its path.
    {
        // Hides the outer objects inside this block; this project has a single text, in the style
        // with the font.
        const std::string objects = R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
          { "name": "C", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "T", "components": [ { "type": "Text", "text": "T", "style": "serif" } ] } ] } ])";
        // The game's folder belongs to the TestGame, so the font can be written only after the
        // constructor has made its first attempt at loading.
        TestGame serif(R"({ "styles": [ { "name": "serif", "font": "fonts/serif.ttf" } ], "scenes": [] })", objects,
                       "");
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
        // The test borrows a font from the system and stops with a clear message on a machine that
        // does not have it.
        ASSERT_TRUE(in) << "the test's font is not installed";
        serif.dir.Write("fonts/serif.ttf", std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_FALSE(serif.loaded);  // loaded before the font was there
        // Compares only the first 38 characters: the place and the start of the message, leaving
        // the rest of the wording free.
        EXPECT_EQ(Problems(serif).at(0).substr(0, 38), "game.json: story.styles[0].font: the f");
        // Loads the same folder again, now with the font in it. The text is looked up afterwards,
        // so that it belongs to this load and not to the failed one.
        serif.Load();
        ASSERT_TRUE(serif.loaded) << Problems(serif).at(0);
        const Text* t = serif.world->Find("C/T")->GetComponent<Text>();
        ASSERT_TRUE(t->font);
        // The name is read from inside the font; the file is called serif.ttf, so it cannot come
        // from the path.
        EXPECT_EQ(t->font->families.at(0).regular->familyName(), "DejaVu Serif");
    }

    // A style's colour that is no colour, and a speaker's unknown style, are errors at their paths.
    TestGame bad(R"({ "styles": [ { "name": "a", "color": "reddish" } ],
                      "speakerStyles": [ { "speaker": "Ann", "textStyle": "heading" } ], "scenes": [] })");
    // Unlike the unknown style on a GUI text, which is a warning, these two stop the load. Both
    // are found in one pass.
    EXPECT_FALSE(bad.loaded);
    EXPECT_EQ(Problems(bad),
              (std::vector<std::string>{"game.json: story.styles[0].color: \"reddish\" is not a colour (#rrggbb, "
                                        "#rrggbbaa or a name such as white)",
                                        "game.json: story.speakerStyles[0].textStyle: no text style \"heading\" is defined"}));
}

// The project has 251 problems in all. The first 100 are kept, and one closing line stands for the
// other 151, made up of 150 errors and 1 warning.
TEST(GameProjectLoad, ProblemsPastTheFirstHundredAreCountedInOneLine) {
    testing::TempDir dir;
    dir.Write("game.json", testing::GameWithTooManyProblems());
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    // Adds unknown fields to what is reported, so that warnings can be counted beside the errors.
    options.reportUnknownFields = true;
    EXPECT_FALSE(GameProject::Load(dir.path(), world, problems, options));
    // 100 problems and the closing line; asserted because the checks below index up to 100.
    ASSERT_EQ(problems.size(), 101u);
    // Index 99 is the last problem kept in full, and it is the one of the action with the same
    // index.
    EXPECT_EQ(problems[99].ToString(), "game.json: story.scenes[0].actions[99].type: unknown action type \"TA_Dance\"");
    EXPECT_EQ(problems[100].ToString(), "game.json: and 151 more problems (150 errors, 1 warnings) after the first 100");
    // The closing line counts as an error itself here, where errors are among the problems it
    // stands for.
    EXPECT_FALSE(problems[100].warning);
}

TEST(GameProjectLoad, AMissingProjectFileIsReported) {
    TempDir dir;
    World world;
    std::vector<LoadProblem> problems;
    // The folder itself does not exist, which must give one problem and no exception.
    EXPECT_FALSE(GameProject::Load(dir.path() / "nothing", world, problems));
    ASSERT_EQ(problems.size(), 1u);
    // Only the fixed part of the message is looked for.
    EXPECT_NE(problems[0].ToString().find("cannot read the game project file"), std::string::npos);
}

// The id names the game's data folder; without a usable one the folder's
// own name does.
TEST(GameProjectId, TheTopLevelIdElseTheFolderName) {
    struct Case {
        const char* name;
        std::string json;
        bool fromFile;  // else the folder name
        // Used only when fromFile is true; otherwise the expected value is the name of the
        // temporary folder.
        std::string id;
    };
    // The action has an id of its own, which must not be mistaken for the one at the top level.
    const std::string story = R"("story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Label", "id": 7 } ] } ] })";
    // The text must be well formed to its very end for the id to count: in "malformed" and "text
    // after the object" a good id has been read before the fault appears, and the folder name is
    // used all the same. With two ids the later one wins.
    const std::vector<Case> cases = {
        {"after the story", "{ " + story + R"(, "id": "lighthouse" })", true, "lighthouse"},
        {"escaped", R"({ "id": "light\u0068ouse" })", true, "lighthouse"},
        {"the last of two", R"({ "id": "first", "id": "second" })", true, "second"},
        {"an escaped key", R"({ "\u0069d": "lighthouse" })", true, "lighthouse"},
        {"after quotes and brackets in strings",
         R"({ "story": { "t": "a \"}\" ]{ \\", "n": [1, {"id": "inner"}] }, "title": "x", "id": "outer" })", true, "outer"},
        {"nothing but spaces after it", " {\n\t\"id\" :\"lighthouse\"\r\n}\n ", true, "lighthouse"},
        {"absent (an id inside the story does not count)", "{ " + story + " }", false, ""},
        {"empty", R"({ "id": "" })", false, ""},
        {"not a string", R"({ "id": 12 })", false, ""},
        {"not an object", R"(["id", "lighthouse"])", false, ""},
        {"malformed", R"({ "id": "lighthouse", )", false, ""},
        {"unterminated string", R"({ "title": "x, "id": "lighthouse" })", false, ""},
        {"text after the object", R"({ "id": "lighthouse" } {})", false, ""},
        {"an object never closed", R"({ "story": { "scenes": [ ], "id": "lighthouse" })", false, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("game.json", c.json);
        // The folder name differs from run to run, so it is taken from the path and not written in
        // the table.
        EXPECT_EQ(GameProject::GameId(dir.path()), c.fromFile ? c.id : dir.path().filename().string()) << c.name;
    }
    // Without a project file the same fallback applies, and no error is raised.
    TempDir empty;
    EXPECT_EQ(GameProject::GameId(empty.path()), empty.path().filename().string()) << "no game.json";
}

// A long story is read while the parsed document's strings are given back
// behind the reading: every text still arrives whole, and so do the strings
// read after the story from before it (the id) and the objects written
// after it that the story refers to.
TEST(GameProjectLoad, ALongStoryKeepsEveryTextWhileTheDocumentsStringsGo) {
    // Split evenly over four scenes of 5,000 lines each.
    const int lines = 20'000;  // a few megabytes of strings
    const auto text = [](int i) {
        return "Line " + std::to_string(i) + ": the lamp turns slowly and the sea answers it, " +
               std::string(static_cast<size_t>(i % 40), 'x');
    };
    std::string json = R"({ "id": "lamp-keeper", "title": "The Lamp", "story": { "scenes": [)";
    for (int scene = 0; scene < 4; ++scene) {
        json += std::string(scene == 0 ? "" : ",") + R"({ "name": "Part )" + std::to_string(scene) + R"(", "actions": [)";
        // Evaluated from left to right, so scene 1 runs from 1 * 20000 / 4 = 5000 up to 9999. The
        // numbering carries on through the scenes, which the check below depends on.
        for (int i = scene * lines / 4; i < (scene + 1) * lines / 4; ++i)
            json += std::string(i == scene * lines / 4 ? "" : ",") + R"({ "type": "TA_Dialogue", "characterName": "Keeper )" +
                    std::to_string(i % 7) + R"(", "text": ")" + text(i) + R"(" })";
        // Closes each scene with an action that refers to an object written after the story. The
        // leading comma is right because dialogue lines always precede it.
        json += R"(, { "type": "TA_GameObject", "target": "_GameObjects_/Door", "opt": "Disable" }] })";
    }
    // Closes the scenes and the story, then adds the objects. These must contain
    // _GameObjects_/Door, or the references above would fail the load.
    json += std::string(R"(] }, "objects": )") + testing::kStandardObjects + " }";
    TempDir dir;
    dir.Write("game.json", json);

    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    std::string id;
    LoadOptions options;
    // Receives the id from the project before the start; returning true lets the load go on. It
    // writes to a local by reference, so that local has to outlive the call.
    options.beforeStart = [&](const std::string& gameId) {
        id = gameId;
        return true;
    };
    ASSERT_TRUE(GameProject::LoadStory(dir.path(), world, problems, story, options)) << problems.front().ToString();
    EXPECT_EQ(id, "lamp-keeper");
    ASSERT_TRUE(story);
    ASSERT_EQ(story->scenes.size(), 4u);
    // Mismatches are counted and checked once at the end, so a fault that runs through the whole
    // story gives one number and not thousands of messages.
    int line = 0, wrong = 0;
    for (const auto& scene : story->scenes) {
        for (const auto& action : scene->actions) {
            // The pointer form of the cast gives null for another type, which is how the closing
            // TA_GameObject of each scene is told from the dialogue.
            if (const auto* d = dynamic_cast<const TA_Dialogue*>(action.get())) {
                // Adds one if the text or the speaker differs; a line wrong in both still counts
                // once.
                wrong += d->text != text(line) || d->characterName != "Keeper " + std::to_string(line % 7);
                ++line;
            } else {
                const auto* o = dynamic_cast<const TA_GameObject*>(action.get());
                ASSERT_NE(o, nullptr);
                EXPECT_EQ(o->target.Get(), world.FindIncludingInactive("_GameObjects_/Door"));
            }
        }
    }
    // Without this an empty story would pass, since it has no wrong lines either.
    EXPECT_EQ(line, lines);
    EXPECT_EQ(wrong, 0);
}

TEST(GameProjectLoad, ScriptTablesOfferOperationsByName) {
    // The action names an operation and no object; the operation is defined in the ScriptTable on
    // _CustomScripts_. Open then calls Close by name through a send, so the test follows one
    // operation into another.
    TestGame g(Story({{"One", R"({ "type": "TA_Script", "functionName": "Open" })"}}),
               R"([ { "name": "_CustomScripts_", "components": [ { "type": "ScriptTable", "operations": {
                      "Open": [ { "log": "opening" }, { "activate": "_GameObjects_/Lamp" },
                                { "send": { "object": "_CustomScripts_", "operation": "Close" } } ],
                      "Close": [ { "warning": "closing" } ] } } ] },
                    { "name": "_GameObjects_", "children": [ { "name": "Lamp", "active": false } ] } ])");
    ASSERT_TRUE(g.loaded) << Problems(g).at(0);
    g.ctrl().StartNewGame();
    // The order shows that the sent operation runs before the game goes on to its end. Activating
    // the lamp writes no line, so it is checked separately.
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"log: opening", "warning: closing", "log: Reached end of game."}));
    // The new game's clear hid the lamp before the script showed it again.
    EXPECT_TRUE(g.world->FindIncludingInactive("_GameObjects_/Lamp")->activeSelf());
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// The scene has no actions, so whatever the ad does comes from the component and the frames run
// below.
TEST(GameProjectLoad, TheAdScriptTakesItsUnitAndTheSimulatedSdkItsDelay) {
    testing::TestGame g(testing::Story({{"One", ""}}),
                        R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
                             { "name": "Ads", "components": [ { "type": "admobtest", "adUnitId": "unit-7",
                                                                "simulatedLoadDelay": 0.5 } ] } ])");
    ASSERT_TRUE(g.loaded) << g.problems.at(0).ToString();
    auto* script = g.world->Find("Ads")->GetComponent<admobtest>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->adUnitId, "unit-7");
    // The delay is written on the component but must arrive at the installed simulated SDK, which
    // is where it is read back.
    auto* sdk = SimulatedAdsSdk::Installed();
    ASSERT_NE(sdk, nullptr);
    EXPECT_DOUBLE_EQ(sdk->loadBehaviour().delaySeconds, 0.5);
    // No frame has run yet, so the delay cannot have passed.
    EXPECT_FALSE(script->interstitial->IsLoaded());
    // Set before the frames are run: three of 0.25 s make 0.75 s, past the delay of 0.5 s.
    g.dt = 0.25f;
    g.Frame(3);
    EXPECT_TRUE(script->interstitial->IsLoaded());
    // The test itself never asks for the ad to be shown, so the count of 1 comes from the frames
    // just run.
    EXPECT_EQ(AdsStateDump(*g.world)["shown"], 1);
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// Damaged project files (bytes dropped, changed or repeated) either load or
// report problems; they never crash and never half-start a game.
TEST(GameProjectLoad, DamagedFilesAreReportedNeverCrash) {
    std::ifstream in(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo/game.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string original = s.str();
    // A fixed seed gives the same damage on each run. The values are reduced with % because,
    // unlike the generator, the standard distributions may differ between libraries. Editing the
    // demo's project file changes the damage too.
    std::mt19937 random(1234);
    // Punctuation, digits and letters that JSON itself uses, so that a changed byte often leaves
    // text that is nearly valid and gets further into the loader.
    const std::string alphabet = "{}[]\":,0123456789-.eE truefalsnl\\/@_TA";
    int failed = 0;
    // The demo's assets and story scripts once; each round writes its own
    // game.json beside them.
    testing::TempDir dir;
    // With the assets in place, a reference that survived the damage still finds its file, so a
    // failure comes from the edits.
    for (const char* assets : {"audio", "images", "Resources", "story"})
        std::filesystem::copy(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo" / assets, dir.path() / assets,
                              std::filesystem::copy_options::recursive);
    for (int round = 0; round < 300; ++round) {
        std::string text = original;
        // One to four edits a round.
        const int edits = 1 + static_cast<int>(random() % 4);
        // Erasing may use up the text, and the modulo below must not divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
                // Drops one to eight bytes; erase stops at the end of the text by itself.
                case 0: text.erase(at, 1 + random() % 8); break;
                // May pick the byte that is already there, which leaves the text as it was.
                case 1: text[at] = alphabet[random() % alphabet.size()]; break;
                // Repeats up to 12 bytes in place: at position 2, "abcdef" becomes "abcdefcdef".
                // Near the end there are fewer bytes to copy.
                default: text.insert(at, text.substr(at, std::min<size_t>(12, text.size() - at))); break;
            }
        }
        dir.Write("game.json", text);
        LogCapture log;
        // Gone at the end of each round, along with a game that did load. The check on the
        // instance in a later round depends on that.
        World world;
        std::vector<LoadProblem> problems;
        const bool ok = GameProject::Load(dir.path(), world, problems);
        // Either result is accepted. A failed load must explain itself with at least one problem,
        // each with a message, and must leave no game behind.
        if (!ok) {
            ++failed;
            EXPECT_FALSE(problems.empty()) << text;
            EXPECT_EQ(TaleonGameGlobal::Instance, nullptr);
            for (const auto& p : problems) EXPECT_FALSE(p.message.empty());
        }
    }
    // Guards the test itself: if the edits did nothing, or the loader took everything, the checks
    // in the loop would never run.
    EXPECT_GT(failed, 100);  // most damage is found
}

}  // namespace
}  // namespace taleon
