// Variables, switches and branching: operations per second, branch
// evaluations, substitution of references in a large text, and a counting
// loop of story actions (add, branch, goto) run through the scene runner;
// expressions worked out alone, and the counting loop written with them
// (compare its rate with the loop of the operations in the same run).
//
// Figures of the two counting loops, 100,000 rounds (RelWithDebInfo, both in
// one run on the shared machine, interleaved, medians):
//   before expressions remembered where their variables stand (3 runs),
//   `uptime` 11:54, load average 11.05, 15.06, 13.80:
//     operations 6.51 ms, expressions 7.45 ms (x1.14)
//   after (8 runs), `uptime` 12:08, load average 8.61, 7.61, 9.66:
//     operations 6.93 ms, expressions 6.78 ms (x0.98)
//   after (10 runs), `uptime` 12:09, load average 11.25, 8.68, 9.83:
//     operations 7.01 ms, expressions 6.97 ms (x0.99)
// A round of either costs about 70 ns; writing the count as text (the store
// holds texts) is the largest single part of both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "content/GameProject.h"
#include "engine/story/Expression.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

constexpr int kLoopRounds = 100000;

// A game loaded from a temporary folder, its first frame run; the log is
// silenced while it lives.
class BenchGame {
public:
    explicit BenchGame(const std::string& story) {
        dir_ = fs::temp_directory_path() / ("taleon-bench-vars-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "game.json")
            << R"({ "story": )" << story << R"(, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
        previous_ = Log::SetSink([](LogLevel, std::string_view) {});
        std::vector<LoadProblem> problems;
        if (!GameProject::Load(dir_, world_, problems)) throw std::runtime_error("the bench game did not load");
        world_.Step(1.0f / 60.0f);
        world_.input().EndFrame();
    }
    ~BenchGame() {
        Log::SetSink(std::move(previous_));
        fs::remove_all(dir_);
    }
    TaleonSceneController& ctrl() { return *TaleonSceneController::Instance; }
    // One frame more: the story's budget of actions is a frame's.
    void Frame() {
        world_.Step(1.0f / 60.0f);
        world_.input().EndFrame();
    }

private:
    fs::path dir_;
    World world_;
    Log::Sink previous_;
};

const char* kIdleStory = R"({ "clearOnSceneChange": false, "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Wait", "opt": "Forever" } ] } ] })";

void BM_VariableAdd(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["n"] = "41";
    for (auto _ : state) {
        ctrl.PerformOperationOnVariable("n", "1", "", TaleonVarOperation::Add);
        ctrl.PerformOperationOnVariable("n", "-1", "", TaleonVarOperation::Add);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_VariableAdd);

void BM_VariableAddDecimal(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["n"] = "0.5";
    for (auto _ : state) {
        ctrl.PerformOperationOnVariable("n", "0.25", "", TaleonVarOperation::Add);
        ctrl.PerformOperationOnVariable("n", "-0.25", "", TaleonVarOperation::Add);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_VariableAddDecimal);

void BM_VariableSet(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    for (auto _ : state) ctrl.PerformOperationOnVariable("name", "Johanna", "", TaleonVarOperation::Set);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariableSet);

void BM_VariableAppend(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    int64_t n = 0;
    for (auto _ : state) {
        // Kept short so the figure is the operation, not the copy of a
        // text that grows without bound.
        if (++n % 32 == 0) *ctrl.variables.Find("log") = "";
        ctrl.PerformOperationOnVariable("log", "ab", "", TaleonVarOperation::Append);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariableAppend);

void BM_BranchEvaluation(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["n"] = "5";
    ctrl.switches["lamp"] = true;
    // Two conditions that do not hold: every evaluation runs both and takes
    // no branch.
    TaleonBranchDef branch;
    branch.labelName = "Nowhere";
    branch.conditions.resize(2);
    branch.conditions[0].opt1 = "n";
    branch.conditions[0].varOpt = TaleonVarCondition::SmallerThan;
    branch.conditions[0].opt2 = "3";
    branch.conditions[1].chectType = TaleonConditionCheck::Switch;
    branch.conditions[1].opt1 = "lamp";
    branch.conditions[1].swOpt = TaleonSwitchCondition::IsOff;
    const std::vector<TaleonBranchDef> branches{branch};
    for (auto _ : state) benchmark::DoNotOptimize(ctrl.DoBranch(branches));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BranchEvaluation);

void BM_Substitution(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["hp"] = "42";
    // 1,000,000 bytes holding 100,000 references.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "wxyz _hp_ ";
    for (auto _ : state) benchmark::DoNotOptimize(ctrl.ParseTextForVariables(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["references"] = 100000;
}
BENCHMARK(BM_Substitution)->Unit(benchmark::kMillisecond);

void BM_StoryCountingLoop(benchmark::State& state) {
    // Per round: the label, the add, the branch (not taken) and the goto back.
    BenchGame game(R"({ "clearOnSceneChange": false, "scenes": [ { "name": "Loop", "actions": [
        { "type": "TA_Variable", "varName": "n", "opt": "Set", "value": "0" },
        { "type": "TA_Label", "labelName": "Top" },
        { "type": "TA_Variable", "varName": "n", "opt": "Add", "value": "1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "End", "conditions": [
            { "opt1": "n", "varOpt": "BiggerThanOrEqual", "opt2": ")" +
                   std::to_string(kLoopRounds) + R"(" } ] } ] },
        { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Top" },
        { "type": "TA_Label", "labelName": "End" },
        { "type": "TA_Wait", "opt": "Forever" } ] } ] })");
    auto& ctrl = game.ctrl();
    for (auto _ : state) {
        ctrl.RunScene(0, -1, true);
        state.PauseTiming();
        game.Frame();
        state.ResumeTiming();
    }
    if (*ctrl.variables.Find("n") != std::to_string(kLoopRounds)) state.SkipWithError("the loop did not count");
    // The set, 4 actions a round less the last goto, the end label, the wait.
    state.SetItemsProcessed(state.iterations() * (4 * int64_t{kLoopRounds} + 2));
}
BENCHMARK(BM_StoryCountingLoop)->Unit(benchmark::kMillisecond);

void BM_ExpressionCondition(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["a"] = "41";
    ctrl.variables["b"] = "40";
    ExpressionProblem problem;
    const auto e = Expression::Compile("a + 1 > b", problem);
    const ExpressionScope scope{&ctrl.variables, &game.ctrl().world().random()};
    std::string why;
    for (auto _ : state) {
        bool holds = false;
        if (!e->Test(scope, holds, why)) state.SkipWithError("the expression failed");
        benchmark::DoNotOptimize(holds);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionCondition);

void BM_ExpressionSet(benchmark::State& state) {
    BenchGame game(kIdleStory);
    auto& ctrl = game.ctrl();
    ctrl.variables["n"] = "41";
    std::shared_ptr<const Expression> plus, minus;
    for (auto _ : state) {
        ctrl.SetVariableFromExpression("n", "n + 1", plus, nullptr);
        ctrl.SetVariableFromExpression("n", "n - 1", minus, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ExpressionSet);

void BM_StoryCountingLoopOfExpressions(benchmark::State& state) {
    // BM_StoryCountingLoop with an expression for the add and for the condition.
    BenchGame game(R"({ "clearOnSceneChange": false, "scenes": [ { "name": "Loop", "actions": [
        { "type": "TA_Variable", "varName": "n", "opt": "Set", "value": "0" },
        { "type": "TA_Label", "labelName": "Top" },
        { "type": "TA_Variable", "varName": "n", "opt": "Expression", "value": "n + 1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "End", "conditions": [
            { "chectType": "Expression", "opt1": "n >= )" +
                   std::to_string(kLoopRounds) + R"(" } ] } ] },
        { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Top" },
        { "type": "TA_Label", "labelName": "End" },
        { "type": "TA_Wait", "opt": "Forever" } ] } ] })");
    auto& ctrl = game.ctrl();
    for (auto _ : state) {
        ctrl.RunScene(0, -1, true);
        state.PauseTiming();
        game.Frame();
        state.ResumeTiming();
    }
    if (*ctrl.variables.Find("n") != std::to_string(kLoopRounds)) state.SkipWithError("the loop did not count");
    state.SetItemsProcessed(state.iterations() * (4 * int64_t{kLoopRounds} + 2));
}
BENCHMARK(BM_StoryCountingLoopOfExpressions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
