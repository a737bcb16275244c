/*
 * Exercises how a variable table turns authored definitions into live cells. The first listing,
 * lookup or write copies storedVars into cells, and later calls work on those cells, so the order
 * of calls within a test matters. InitRuntime makes the same copy on demand, and whether a World
 * exists then decides if the definitions survive it. Tests that need definitions start from one
 * helper table holding gold (10) and name ("Ann").
 */
#include "common/values/zelVariables.h"

#include <gtest/gtest.h>

#include "common/values/Errors.h"

namespace taleon {
namespace {

zelVariables WithDefinitions() {
    zelVariables vars;
    vars.storedVars->push_back(zelVar("gold", 10));
    vars.storedVars->push_back(zelVar("name", "Ann"));
    return vars;
}

TEST(zelVariables, TheFirstOperationCopiesTheDefinitionsInOrder) {
    zelVariables vars = WithDefinitions();
    EXPECT_EQ(vars.VariableNames(), (std::vector<std::string>{"gold", "name"}));
    // No InitRuntime call was made: listing the names was enough to trigger the copy.
    EXPECT_TRUE(vars.didInitRuntime);
    // The cells in use are copies: changing one leaves its definition.
    vars.SetVariableValue("gold", 99);
    EXPECT_EQ(*(*vars.storedVars)[0].GetValue().As<std::int32_t>(), 10);
    EXPECT_EQ(*vars.GetVariableValue("gold").As<std::int32_t>(), 99);
    // Definitions added after the first operation are not picked up.
    vars.storedVars->push_back(zelVar("late", 1));
    EXPECT_FALSE(vars.HasVariable("late"));
}

TEST(zelVariables, InitRuntimeDropsDefinitionsOnlyWhileTheGameRuns) {
    zelVariables editing = WithDefinitions();
    editing.InitRuntime();
    // The flag alone drops nothing; without a World the definitions are still there.
    EXPECT_TRUE(editing.canClearDefs);
    ASSERT_TRUE(editing.storedVars.has_value());
    // A second InitRuntime with the definitions still kept resets the
    // defined cells instead of adding their names twice.
    editing.SetVariableValue("gold", 5);
    editing.SetVariableValue("extra", true);
    editing.InitRuntime();
    EXPECT_EQ(editing.VariableNames(), (std::vector<std::string>{"gold", "name", "extra"}));
    EXPECT_EQ(*editing.GetVariableValue("gold").As<std::int32_t>(), 10);

    // The World must exist before InitRuntime runs, since its presence is what makes the
    // definitions go.
    World world;  // running as a game
    zelVariables playing = WithDefinitions();
    playing.InitRuntime();
    // Only the definitions are gone; the two cells copied from them remain usable.
    EXPECT_FALSE(playing.storedVars.has_value());
    EXPECT_EQ(playing.Variables().size(), 2u);
    EXPECT_EQ(playing.Variables()[1]->ToString(), "Ann");
}

TEST(zelVariables, ARepeatedDefinitionNameKeepsTheLastOne) {
    zelVariables vars = WithDefinitions();
    vars.storedVars->push_back(zelVar("gold", 20));
    // The repeated gold keeps its first place in the order but takes the later value, 20.
    EXPECT_EQ(vars.VariableNames(), (std::vector<std::string>{"gold", "name"}));
    EXPECT_EQ(*vars.GetVariableValue("gold").As<std::int32_t>(), 20);
}

TEST(zelVariables, Lookups) {
    zelVariables vars = WithDefinitions();
    EXPECT_EQ(vars.GetVariable("missing"), nullptr);
    EXPECT_TRUE(vars.GetVariableValue("missing").IsNone());
    EXPECT_TRUE(vars.GetVariableValue("missing", zelVarAsType::Integer).IsNone());

    // Passing true creates the missing cell, untyped but already named; the plain lookup above
    // returned null.
    zelVar* made = vars.GetVariable("made", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), zelVar::VarType::Undefined);
    EXPECT_EQ(made->name, "made");
    EXPECT_EQ(vars.GetVariable("made"), made);

    zelVar& set = vars.SetVariableValue("fresh", 2.5f);
    EXPECT_EQ(set.name, "fresh");
    EXPECT_EQ(&set, vars.GetVariable("fresh"));
    // Cells stay where they are while the table grows.
    for (int i = 0; i < 100; ++i) vars.SetVariableValue("v" + std::to_string(i), i);
    EXPECT_EQ(vars.GetVariable("made"), made);

    EXPECT_EQ(*vars.GetVariableValue("name", zelVarAsType::String).As<std::string>(), "Ann");
    // A wrong type throws for an existing cell, whereas a missing name gave None for the same
    // request.
    EXPECT_THROW(vars.GetVariableValue("name", zelVarAsType::Integer), ValueError);
}

TEST(zelVariables, WithoutDefinitionsTheCacheCheckDoesNothing) {
    zelVariables vars;
    vars.storedVars.reset();
    EXPECT_FALSE(vars.HasVariable("x"));
    EXPECT_FALSE(vars.didInitRuntime);
    vars.SetVariableValue("x", 1);
    EXPECT_TRUE(vars.HasVariable("x"));
}

}  // namespace
}  // namespace taleon
