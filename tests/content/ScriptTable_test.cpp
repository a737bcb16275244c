// Script tables whose operations send to each other in a cycle: stopped at
// the send depth with the cycle named, and found by the check beforehand.
#include "content/ScriptTable.h"

#include <gtest/gtest.h>

#include "tests/support/TestGame.h"

namespace taleon {
namespace {
using testing::Story;
using testing::TestGame;

// Ping sends to Pong twice: without unwinding the whole chain at the depth
// limit, every level would try again and the run would never end.
const char* kPingPong = R"([ { "name": "_CustomScripts_", "components": [ { "type": "ScriptTable", "operations": {
      "Ping": [ { "send": { "object": "Echo", "operation": "Pong" } },
                { "send": { "object": "Echo", "operation": "Pong" } }, { "log": "ping returns" } ],
      "Start": [ { "log": "start" }, { "send": { "object": "_CustomScripts_", "operation": "Ping" } } ],
      "Fine": [ { "send": { "object": "Echo", "operation": "Leaf" } } ] } } ] },
    { "name": "Echo", "components": [ { "type": "ScriptTable", "operations": {
      "Pong": [ { "send": { "object": "_CustomScripts_", "operation": "Ping" } } ],
      "Leaf": [ { "log": "leaf" } ] } } ] },
    { "name": "_GameObjects_" } ])";

TEST(ScriptTableSends, ACycleStopsAtTheDepthLimitAndTheStoryGoesOn) {
    TestGame g(Story({{"One", R"({ "type": "TA_Script", "functionName": "Start" },
                                 { "type": "TA_Script", "functionName": "Fine" })"}}),
               kPingPong);
    ASSERT_TRUE(g.loaded);
    g.ctrl().StartNewGame();
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{
                             "log: start",
                             "error: Script operations send to each other without end: _CustomScripts_/Ping -> "
                             "Echo/Pong -> _CustomScripts_/Ping; stopped after 64 nested sends.",
                             "log: leaf",  // the next call starts afresh
                             "log: Reached end of game."}));
}

TEST(ScriptTableSends, TheCheckNamesEachCycleOnce) {
    TestGame g(Story({{"One", ""}}), kPingPong);
    ASSERT_TRUE(g.loaded);
    EXPECT_EQ(FindSendCycles(*g.world),
              (std::vector<std::string>{"_CustomScripts_/Ping -> Echo/Pong -> _CustomScripts_/Ping"}));
}

}  // namespace
}  // namespace taleon
