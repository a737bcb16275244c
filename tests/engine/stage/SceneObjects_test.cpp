// Scene objects under the story: images, UI texts, animations, moves and the
// change lists that record them.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Text.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

// Cart, Mark and Dock carry positions because the move tests check coordinates: a move to Mark
// leads from (1, 2) to (4, -1), one to Dock ends at (-2, 0). Bare gets no component from the
// fixture, which is what the error cases for a missing Image, Text or Animator rely on.
const char* kObjects = R"([
  { "name": "_CustomScripts_" },
  { "name": "_GameObjects_", "children": [
    { "name": "Poster" }, { "name": "Sign" }, { "name": "Both" }, { "name": "Bare" },
    { "name": "Cart", "position": [1, 2] }, { "name": "Mark", "position": [4, -1] },
    { "name": "Dock", "position": [-2, 0] } ] }
])";

// Only the name is set, since the tests tell sprites apart by name and not by pixels.
SpriteRef NewSprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// A game whose scene objects carry the components the actions need. The
// story is scene "One" of `actions`; it starts with Run().
struct Scene : TestGame {
    // Components are added after the base class has loaded the world and before Run() starts the
    // story, so the actions find them when they execute. A test that needs a further component or
    // an action's sprite has to set it in that same gap.
    explicit Scene(const std::string& actions, const std::string& options = "")
        : TestGame(Story({{"One", actions}}, options), kObjects) {
        EXPECT_TRUE(loaded);
        poster().AddComponent<Image>().sprite = NewSprite("old");
        sign().AddComponent<Text>().text = "before";
        // The renderer is added before the Image, so a lookup that simply took the component added
        // first would pick the wrong one and fail the "Both" case.
        both().AddComponent<SpriteRenderer>().sprite = NewSprite("renderer's");
        both().AddComponent<Image>().sprite = NewSprite("image's");
        auto& animator = obj("Cart").AddComponent<Animator>();
        auto clip = std::make_shared<AnimationClip>();
        clip->frames = {NewSprite("roll")};
        // Idle has no clip and Roll has one frame. "Fly", used in the error cases, is in neither
        // entry and so counts as an unknown state.
        animator.states = {{"Idle", nullptr}, {"Roll", clip}};
    }
    // The search includes inactive objects because a new game hides them, and Run() needs to reach
    // them to show them again. The result is dereferenced unchecked, so the name has to be one
    // from kObjects.
    GameObject& obj(const std::string& name) const {
        return *world->FindIncludingInactive("_GameObjects_/" + name);
    }
    GameObject& poster() const { return obj("Poster"); }
    GameObject& sign() const { return obj("Sign"); }
    GameObject& both() const { return obj("Both"); }
    template <class T>
    T& action(int idx) const {
        // The index counts from 0 within scene "One", and waits and variable actions count too.
        // The cast is to a reference, so naming the wrong action type throws std::bad_cast instead
        // of yielding null.
        return dynamic_cast<T&>(*ctrl().GetAction(0, idx));
    }
    // Actions up to the first one that waits have run by the time this returns; tests therefore
    // check immediate effects right after it, without a frame in between.
    void Run() {
        ctrl().StartNewGame();
        // The new game hides the scene objects; these tests look at them.
        for (const char* n : {"Poster", "Sign", "Both", "Cart"}) obj(n).SetActive(true);
    }
    // Adding 0.5 before the cast rounds to the nearest whole frame. Without it, a quotient that
    // comes out as 29.9999 through float error would be cut to 29 frames and the test would run
    // one frame short.
    void Seconds(float s) { Frame(static_cast<int>(s / dt + 0.5f)); }
};

// Builds the JSON of one image action. It carries no sprite: a test that wants a new image assigns
// `sp` through action() before Run(), and one that doesn't gets the removal or the fade-out.
std::string SetImage(const std::string& target, float fade, bool wait = false) {
    return R"({ "type": "TA_SetImage", "target": ")" + target + R"(", "fadeEasing": { "time": )" +
           std::to_string(fade) + R"(, "ease": 1 }, "waitComplete": )" + (wait ? "true" : "false") + " }";
}

// Each case gets a fresh game, so no fade or change list carries over. The three checks fall right
// after Run(), at 0.5 s and at 1.1 s, which is before, halfway through and just past a fade of 1
// s.
TEST(SceneObjects, SetImageAtOnceOrFadedOnAUIImageBeforeASpriteRenderer) {
    struct Case {
        std::string name;
        std::string target;
        bool newImage;
        float fade;
        float alphaBefore;
        std::string shownAtOnce;  // "" for none
        float alphaAtOnce, alphaAfter;
    };
    const std::vector<Case> cases = {
        {"new image at once", "Poster", true, 0, 0.5f, "new", 1, 1},
        {"no image at once removes it, opaque", "Poster", false, 0, 0.5f, "", 1, 1},
        {"no image faded out keeps it", "Poster", false, 1, 1, "old", 1, 0},
        {"new image faded in from transparent", "Poster", true, 1, 1, "new", 0, 1},
        {"a UI image comes before a sprite renderer", "Both", true, 0, 1, "new", 1, 1},
    };
    for (const auto& c : cases) {
        Scene g(SetImage("_GameObjects_/" + c.target, c.fade));
        if (c.newImage) g.action<TA_SetImage>(0).sp = NewSprite("new");
        Image& image = *g.obj(c.target).GetComponent<Image>();
        // The colour is set before Run() because the action reads and changes it there. A starting
        // alpha of 0.5 in the instant cases shows that the action sets alpha to 1 itself and
        // doesn't just leave it alone.
        image.color = {0.2f, 0.4f, 0.6f, c.alphaBefore};
        g.Run();
        EXPECT_EQ(image.sprite ? image.sprite->name : "", c.shownAtOnce) << c.name;
        EXPECT_FLOAT_EQ(image.color.a, c.alphaAtOnce) << c.name;
        g.Seconds(0.5f);
        // The tolerance of 0.02 allows for the fade advancing in whole frames. Instant cases skip
        // this check, as they have no halfway point.
        if (c.fade > 0) {
            EXPECT_NEAR(image.color.a, 0.5f, 0.02f) << c.name;  // linear curve
        }
        g.Seconds(0.6f);
        EXPECT_FLOAT_EQ(image.color.a, c.alphaAfter) << c.name;
        EXPECT_EQ(image.color.r, 0.2f) << c.name;  // the tint stays
        // One entry is recorded whether the image was set, removed or faded.
        EXPECT_EQ(g.ctrl().imageActionChanges.size(), 1u) << c.name;
        if (c.target == "Both") {
            EXPECT_EQ(g.both().GetComponent<SpriteRenderer>()->sprite->name, "renderer's");
        }
    }
}

// Cart has no Image, so the action falls to the SpriteRenderer added here. SetImage is called
// directly, without Run() or any frame: alpha 1 at that point shows that loading skips the 1 s
// fade, which would otherwise begin at alpha 0.
TEST(SceneObjects, SetImageOnASpriteRendererAndWhileLoading) {
    Scene g(SetImage("_GameObjects_/Cart", 1));
    auto& sr = g.obj("Cart").AddComponent<SpriteRenderer>();
    g.action<TA_SetImage>(0).sp = NewSprite("new");
    g.ctrl().loading = true;  // a restore applies the end state at once
    g.ctrl().simSceneIdx = 4;
    g.ctrl().simActionIdx = 9;
    g.ctrl().SetImage(g.action<TA_SetImage>(0));
    EXPECT_EQ(sr.sprite->name, "new");
    EXPECT_EQ(sr.color.a, 1);
    ASSERT_EQ(g.ctrl().imageActionChanges.size(), 1u);
    // While loading, the entry takes its place from simSceneIdx and simActionIdx. The action
    // itself sits at scene 0, action 0, so 4 and 9 can't have come from there.
    EXPECT_EQ(g.ctrl().imageActionChanges[0].sceneIdx, 4);
    EXPECT_EQ(g.ctrl().imageActionChanges[0].actionIdx, 9);
}

TEST(SceneObjects, AWaitedFadeHoldsTheStoryForItsTimeAndFinishesOnce) {
    Scene g(SetImage("_GameObjects_/Poster", 1, true) + "," + testing::Console("after"));
    g.Run();
    g.Seconds(0.9f);
    EXPECT_TRUE(g.Lines().empty());
    g.Seconds(0.2f);
    EXPECT_EQ(g.Lines(), (Lines{"log: after", "log: Reached end of game."}));
    g.Seconds(2);
    EXPECT_EQ(g.Lines().size(), 2u);
}

TEST(SceneObjects, ErrorsNameTheProblemAndRecordNothing) {
    // The string stops inside the open quote of aniName, and each case closes it. Appending only
    // the quote and brace gives an empty name, while appending Fly first gives an unknown state.
    const std::string anim = R"({ "type": "TA_Animation", "targetObj": "_GameObjects_/Cart", "aniName": ")";
    struct Case {
        std::string name;
        std::string action;
        std::string error;
    };
    // `error` holds the text after the "error: " prefix. In the last case, positions count from 1:
    // in "scale 2 tehn" the word scale takes 1 to 5, the 2 is at 7 and tehn starts at 9.
    const std::vector<Case> cases = {
        {"image without target", R"({ "type": "TA_SetImage" })", "[SetImage] Target object not set."},
        {"image on a bare object", SetImage("_GameObjects_/Bare", 0),
         "[SetImage] The target object does not have an Image or SpriteRenderer component on it: Bare"},
        {"text without target", R"({ "type": "TA_UIText", "text": "x" })", "[SetUIText] Target object is not set."},
        {"text on a bare object", R"({ "type": "TA_UIText", "target": "_GameObjects_/Bare", "text": "x" })",
         "The target object does not have a Text component on it: Bare"},
        {"animation without a name", anim + R"(" })", "[PlayAnimation] The Animation/ State name is not set."},
        {"animation without object", R"({ "type": "TA_Animation", "aniName": "Roll" })",
         "[PlayAnimation] The target object is not set."},
        {"animation of a missing character",
         R"({ "type": "TA_Animation", "opt": "Character", "targetChara": "Ann", "aniName": "Roll" })",
         "[PlayAnimation] The character is not present in the scene: Ann"},
        {"animation without an animator",
         R"({ "type": "TA_Animation", "targetObj": "_GameObjects_/Bare", "aniName": "Roll" })",
         "[PlayAnimation] The target object or character does not have an Animator component on it."},
        {"animation of an unknown state", anim + R"(Fly" })",
         "[PlayAnimation] The Animator of Cart has no state named: Fly"},
        {"move without object", R"({ "type": "TA_MoveObj", "targetTr": "_GameObjects_/Mark" })",
         "[MoveObject] No object specified."},
        {"move without destination", R"({ "type": "TA_MoveObj", "targetObj": "_GameObjects_/Cart" })",
         "[MoveObject] No target position specified."},
        {"transform without object", R"({ "type": "TA_Transform", "opt": "Object", "steps": "shake" })",
         "[Transform] The target object is not set."},
        {"transform of a missing character", R"({ "type": "TA_Transform", "targetChara": "Ann", "steps": "shake" })",
         "[Transform] The character is not present in the scene: Ann"},
        {"transform of steps that do not read",
         R"({ "type": "TA_Transform", "opt": "Object", "targetObj": "_GameObjects_/Cart", "steps": "scale 2 tehn", "waitComplete": true })",
         "[Transform] The steps do not read, at character 9: an unknown word \"tehn\" in the steps (to, by, scale, "
         "rotate, alpha, flip, ease, seconds, then, or a preset: bounce, shake, zoom, float); did you mean \"then\"?: "
         "scale 2 tehn"},
    };
    for (const auto& c : cases) {
        Scene g(c.action + "," + testing::Console("went on"));
        g.Run();
        // The whole log is compared, so a second error line would fail too. The story has to go on
        // after each error, even in the last case, where the broken action asks to be waited for.
        EXPECT_EQ(g.Lines(), (Lines{"error: " + c.error, "log: went on", "log: Reached end of game."})) << c.name;
        for (const auto* list : {&g.ctrl().imageActionChanges, &g.ctrl().textActionChanges,
                                 &g.ctrl().animActionChanges, &g.ctrl().moveActionChanges})
            EXPECT_TRUE(list->empty()) << c.name;
        // Transforms are recorded in `motions` and not in one of the four change lists, hence the
        // separate check.
        EXPECT_TRUE(g.ctrl().motions.empty()) << c.name;
    }
}

// The steps go into the JSON unescaped, so they must not contain quotes or backslashes. A repeat
// of 1 plays them once, and 0 repeats without end.
std::string Transform(const std::string& target, const std::string& steps, int repeat, bool wait) {
    return R"({ "type": "TA_Transform", "opt": "Object", "targetObj": "_GameObjects_/)" + target + R"(", "steps": ")" +
           steps + R"(", "repeat": )" + std::to_string(repeat) + R"(, "waitComplete": )" + (wait ? "true" : "false") + " }";
}

// A waited transform holds the story for its time; a repeat without end
// goes on; a second transform of the same object takes over from where the
// first left it, keeping what the first set.
TEST(SceneObjects, ATransformTweensItsObjectAndTheNextOneTakesOverWhereItStands) {
    // The first transform moves and scales together over 1 s and is waited for; the second turns
    // without end and is not, so the story reaches its end while the cart still turns.
    Scene g(Transform("Cart", "to 3,2 scale 2 1 linear", 1, true) + "," + testing::Console("moved") + "," +
            Transform("Cart", "rotate by 90 1 linear", 0, false) + "," + testing::Console("turning"));
    g.Run();
    GameObject& cart = g.obj("Cart");
    g.Seconds(0.5f);
    EXPECT_NEAR(cart.WorldPosition().x, 2, 1e-3);  // from (1, 2) halfway to (3, 2)
    EXPECT_NEAR(cart.transform.localScale.x, 1.5f, 1e-3);
    EXPECT_TRUE(g.Lines().empty());
    g.Seconds(0.55f);
    EXPECT_EQ(g.Lines(), (Lines{"log: moved", "log: turning", "log: Reached end of game."}));
    EXPECT_FLOAT_EQ(cart.WorldPosition().x, 3);
    g.Seconds(2.5f);
    // By now 0.5 + 0.55 + 2.5 = 3.55 s have passed, of which the turn had about 2.55 s, or some
    // 229 degrees; the tolerance of 5 covers the gap to 225. Each repeat adds to the angle the
    // previous one reached, otherwise the value would stay within 90.
    EXPECT_NEAR(cart.transform.localRotation, 90 * 2.5f, 5);  // about 2.5 turns of 90 since it started
    EXPECT_FLOAT_EQ(cart.transform.localScale.x, 2);          // the first's scale stays
    // Motions are looked up by the object's path. This one still runs because its repeat has no
    // end.
    const StageMotion* m = g.ctrl().motions.Find("_GameObjects_/Cart");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->running);
    EXPECT_EQ(g.ctrl().motions.size(), 1u);  // one record for the object
}

TEST(SceneObjects, UITextIsSubstitutedWhenItRunsAndEachTargetHasOneEntry) {
    Scene g(R"({ "type": "TA_Variable", "varName": "name", "value": "Ann" },
              { "type": "TA_UIText", "target": "_GameObjects_/Sign", "text": "Hi _name_ !" },
              { "type": "TA_Variable", "varName": "name", "value": "Bob" },
              { "type": "TA_UIText", "target": "_GameObjects_/Poster", "text": "x" },
              { "type": "TA_Wait", "opt": "MouseClick" },
              { "type": "TA_UIText", "target": "_GameObjects_/Sign", "text": "Bye _name_" })");
    // The fixture gives Poster only an Image. Without this Text the action on it would end in an
    // error, as it does for Bare.
    g.poster().AddComponent<Text>();
    g.Run();
    Text& sign = *g.sign().GetComponent<Text>();
    EXPECT_EQ(sign.text, "Hi Ann !");  // the later change of the variable does not reach it
    // A released click ends the MouseClick wait, and one frame is enough for the story to go on
    // and set the second text.
    g.world->input().primaryReleased = true;
    g.Frame();
    EXPECT_EQ(sign.text, "Bye Bob");
    const auto& list = g.ctrl().textActionChanges;
    // Three text actions leave two entries: the second one on the sign updates the sign's entry in
    // place, so it keeps its position ahead of the poster's while its actionIdx goes from 1 to 5.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].target.Get(), &g.sign());
    EXPECT_EQ(list[0].sceneIdx, 0);
    EXPECT_EQ(list[0].actionIdx, 5);  // the second action on the sign
    EXPECT_EQ(list[1].target.Get(), &g.poster());
    EXPECT_EQ(list[1].actionIdx, 3);
}

TEST(SceneObjects, PlayAnimationStartsTheNamedStateAndRecordsTheObject) {
    Scene g(R"({ "type": "TA_Animation", "targetObj": "_GameObjects_/Cart", "aniName": "Roll" })");
    g.Run();
    const Animator& animator = *g.obj("Cart").GetComponent<Animator>();
    EXPECT_EQ(animator.currentState(), "Roll");
    ASSERT_EQ(g.ctrl().animActionChanges.size(), 1u);
    EXPECT_EQ(g.ctrl().animActionChanges[0].target.Get(), &g.obj("Cart"));
    // An animation aimed at an object leaves the character name unset, which tells its entry from
    // one aimed at a character.
    EXPECT_FALSE(g.ctrl().animActionChanges[0].charaName.has_value());
}

TEST(SceneObjects, AMoveFinishesAtOnceWhileTheObjectTravelsAndARestorePlacesIt) {
    Scene g(R"({ "type": "TA_MoveObj", "targetObj": "_GameObjects_/Cart", "targetTr": "_GameObjects_/Mark",
                 "speed": 3 }, )" +
            testing::Console("went on"));
    g.Run();
    EXPECT_EQ(g.Lines(), (Lines{"log: went on", "log: Reached end of game."}));
    GameObject& cart = g.obj("Cart");
    g.Seconds(1.5f);
    EXPECT_GT(cart.WorldPosition().x, 1.1f);
    EXPECT_LT(cart.WorldPosition().x, 3.9f);
    g.Seconds(1.6f);
    EXPECT_EQ(cart.WorldPosition(), Vector3(4, -1, 0));
    ASSERT_EQ(g.ctrl().moveActionChanges.size(), 1u);

    // The cart goes back to its start so that the restore has something to do. With `loading` set,
    // MoveObject places it on the mark without a frame passing, and the object's existing entry is
    // reused, so the list stays at one.
    cart.SetWorldPosition({1, 2, 0});
    g.ctrl().loading = true;
    g.ctrl().MoveObject(g.action<TA_MoveObj>(0));
    EXPECT_EQ(cart.WorldPosition(), Vector3(4, -1, 0));
    EXPECT_EQ(g.ctrl().moveActionChanges.size(), 1u);
}

TEST(SceneObjects, ALaterChangeOfTheSameTargetStopsTheFadeOrMoveOfTheEarlierOne) {
    const std::string wait = R"({ "type": "TA_Wait", "opt": "Seconds", "waitTime": 0.5 })";
    auto move = [](const std::string& to, float speed) {
        return R"({ "type": "TA_MoveObj", "targetObj": "_GameObjects_/Cart", "targetTr": "_GameObjects_/)" + to +
               R"(", "speed": )" + std::to_string(speed) + " }";
    };
    // A slow fade-out, then a new image at once: the image stays opaque.
    Scene images(SetImage("_GameObjects_/Poster", 2) + "," + wait + "," + SetImage("_GameObjects_/Poster", 0));
    // Index 2, because the wait between the two image actions is number 1. The first action keeps
    // its empty sprite and so fades the old image out.
    images.action<TA_SetImage>(2).sp = NewSprite("new");
    images.Run();
    // 3 s lies past the 2 s at which the first fade would have ended; had it gone on, alpha would
    // now be 0.
    images.Seconds(3);
    Image& poster = *images.poster().GetComponent<Image>();
    EXPECT_EQ(poster.sprite->name, "new");
    EXPECT_FLOAT_EQ(poster.color.a, 1);

    // A slow move, then a quick one elsewhere: the cart ends where the last
    // move sent it; a restore places it there and nothing drags it away.
    Scene moves(move("Mark", 3) + "," + wait + "," + move("Dock", 1));
    moves.Run();
    // The second move starts at 0.5 s and ends at about 1.5 s. Running on to 3.5 s passes the 3 s
    // end of the first move, which would have left the cart at Mark had it not been stopped.
    moves.Seconds(3.5f);
    GameObject& cart = moves.obj("Cart");
    EXPECT_EQ(cart.WorldPosition(), Vector3(-2, 0, 0));
    // This starts the 3 s move to Mark again and lets it run for 1 s, so the restore to Dock
    // interrupts a move in progress. The last 3.5 s outlast the 2 s it had left.
    moves.ctrl().MoveObject(moves.action<TA_MoveObj>(0));
    moves.Seconds(1);
    moves.ctrl().loading = true;
    moves.ctrl().MoveObject(moves.action<TA_MoveObj>(2));
    moves.ctrl().loading = false;
    moves.Seconds(3.5f);
    EXPECT_EQ(cart.WorldPosition(), Vector3(-2, 0, 0));
}

TEST(SceneObjects, ChangeListsLastTheGameAndANewGameEmptiesThem) {
    Scene g(R"({ "type": "TA_UIText", "target": "_GameObjects_/Sign", "text": "x" })");
    g.Run();
    ASSERT_EQ(g.ctrl().textActionChanges.size(), 1u);
    g.ctrl().ClearScenes(true);
    EXPECT_EQ(g.ctrl().textActionChanges.size(), 1u);
    // Without this extra entry the final check would prove nothing: the new run would reuse the
    // sign's entry and the size would be 1 even if the list had not been emptied. With it, a list
    // that was kept would hold 2.
    g.ctrl().textActionChanges.push_back({});  // a stale entry from an earlier game
    g.Run();
    EXPECT_EQ(g.ctrl().textActionChanges.size(), 1u);
}

}  // namespace
}  // namespace taleon
