// Animators, box colliders and clickable objects read from game.json.
#include <gtest/gtest.h>

#include "engine/stage/Hotspots.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider2D.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Story;
using testing::TestGame;

// Turning the problems into text lets a failed comparison print the messages themselves.
std::vector<std::string> Problems(const TestGame& g) {
    std::vector<std::string> out;
    for (const auto& p : g.problems) out.push_back(p.ToString());
    return out;
}

// `components` becomes the whole list on Lamp, so several entries are separated by commas, and the
// first one is [0] in the messages.
std::string Objects(const std::string& components) {
    return R"([ { "name": "_CustomScripts_" }, { "name": "_GameObjects_", "children": [
        { "name": "Lamp", "components": [ )" +
           components + " ] } ] } ]";
}

TEST(StageComponents, AreReadWithTheirFields) {
    TestGame g(Story({{"One", ""}}), Objects(R"(
        { "type": "Animator", "defaultState": "Glow", "states": [
            { "name": "Off" },
            { "name": "Glow", "frameRate": 4, "loop": false } ] },
        { "type": "BoxCollider2D", "size": [2, 0.5], "offset": [0.25, 0], "enabled": false },
        { "type": "TaleonClickObj", "actions": [ { "act": "Variable", "s_opt1": "n", "s_opt2": "1", "varOpt": "Add" },
                                                 { "act": "Goto", "goOpt": "Scene", "s_opt1": "One" } ] })"));
    // All problems are printed on failure, since each test object holds several components that
    // could be at fault.
    ASSERT_TRUE(g.loaded) << ::testing::PrintToString(Problems(g));
    const GameObject& lamp = *g.world->FindIncludingInactive("_GameObjects_/Lamp");
    const auto* animator = lamp.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->states.size(), 2u);
    // States keep the order of the file, so [1] is Glow with its own frameRate and [0] is Off,
    // which sets none.
    EXPECT_EQ(animator->states[1].clip->frameRate, 4);
    EXPECT_FALSE(animator->states[1].clip->loop);
    EXPECT_EQ(animator->states[0].clip->frameRate, 12);  // the default
    // Off is listed first, so being in Glow shows that defaultState was followed.
    EXPECT_EQ(animator->currentState(), "Glow");         // the first frame ran
    const auto* box = lamp.GetComponent<BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    // 0.5 and 0.25 have exact binary values, so the vectors can be compared for equality.
    EXPECT_EQ(box->size, Vector2(2, 0.5f));
    EXPECT_EQ(box->offset, Vector2(0.25f, 0));
    EXPECT_FALSE(box->enabled());
    const auto* clickable = lamp.GetComponent<TaleonClickObj>();
    ASSERT_NE(clickable, nullptr);
    ASSERT_EQ(clickable->actions.size(), 2u);
    EXPECT_EQ(clickable->actions[1].act, Action::Goto);
    EXPECT_EQ(clickable->actions[1].goOpt, TaleonGotoOption::Scene);
}

TEST(StageComponents, BadAnimatorStatesAreReportedWithTheirPlace) {
    struct Case {
        std::string components;
        std::string problem;
    };
    // This place fits the faults in the second state; a duplicate name is reported at the later of
    // the two. The last two cases spell out their own place, because a wrong defaultState concerns
    // the whole list and a bad size belongs to the collider.
    const std::string at = "game.json: components (_GameObjects_/Lamp)[0].states[1]: ";
    const std::vector<Case> cases = {
        {R"({ "type": "Animator", "states": [ { "name": "A" }, { "frameRate": 2 } ] })",
         at + "an Animator state needs a \"name\""},
        {R"({ "type": "Animator", "states": [ { "name": "A" }, { "name": "A" } ] })",
         at + "the state \"A\" is already defined"},
        {R"({ "type": "Animator", "states": [ { "name": "A" }, { "name": "B", "frameRate": 0 } ] })",
         at + "a frameRate above 0 is needed (frames per second)"},
        {R"({ "type": "Animator", "defaultState": "C", "states": [ { "name": "A" } ] })",
         "game.json: components (_GameObjects_/Lamp)[0].states: the defaultState \"C\" is not one of the states"},
        {R"({ "type": "BoxCollider2D", "size": "big" })",
         "game.json: components (_GameObjects_/Lamp)[0].size: expected a vector ([x, y] or {\"x\": .., \"y\": ..}) "
         "but found a string"},
    };
    for (const auto& c : cases) {
        TestGame g(Story({{"One", ""}}), Objects(c.components));
        EXPECT_FALSE(g.loaded) << c.components;
        // The whole list is compared, so a fault must give exactly one problem, with no further
        // ones following from it.
        EXPECT_EQ(Problems(g), std::vector<std::string>{c.problem}) << c.components;
    }
}

}  // namespace
}  // namespace taleon
