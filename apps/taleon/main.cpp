// The taleon command: run a game headless under a script, check a game
// project.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "content/GameProject.h"
#include "presenters/headless/HeadlessRunner.h"

namespace {

int RunCommand(const std::string& game, const std::string& scriptPath, float dt) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        std::cerr << "error: " << scriptPath << ": cannot read the run script\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<taleon::ScriptCommand> commands;
    std::string error;
    if (!taleon::ParseRunScript(text.str(), scriptPath, commands, error)) {
        std::cerr << "error: " << error << '\n';
        return 2;
    }
    taleon::RunOptions options;
    options.dt = dt;
    taleon::HeadlessRunner runner(std::cout, std::cerr);
    return runner.Run(game, commands, options);
}

int CheckCommand(const std::string& game) {
    taleon::World world;
    std::vector<taleon::LoadProblem> problems;
    taleon::LoadOptions options;
    options.reportUnknownFields = true;
    options.createHost = false;
    const bool ok = taleon::GameProject::Load(game, world, problems, options);
    size_t errors = 0, warnings = 0;
    for (const auto& p : problems) {
        (p.warning ? warnings : errors) += 1;
        std::cout << (p.warning ? "warning: " : "error: ") << p.ToString() << '\n';
    }
    if (ok) std::cout << game << ": ok (" << warnings << " warning" << (warnings == 1 ? "" : "s") << ")\n";
    else std::cout << game << ": " << errors << " error" << (errors == 1 ? "" : "s") << '\n';
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"taleon: plays visual-novel games made of story data"};
    app.require_subcommand(1);

    std::string game, script;
    float dt = 1.0f / 60.0f;
    CLI::App* run = app.add_subcommand("run", "Play a game headless under a script of input commands");
    run->add_option("game", game, "Game folder (holding game.json)")->required()->check(CLI::ExistingDirectory);
    run->add_option("--script", script, "Run script: one command a line (frames, seconds, click, call, dump, ...)")
        ->required();
    run->add_option("--dt", dt, "Seconds per frame")->check(CLI::PositiveNumber)->capture_default_str();

    std::string checkGame;
    CLI::App* check = app.add_subcommand("check", "Load and validate a game project without running it");
    check->add_option("game", checkGame, "Game folder (holding game.json)")->required()->check(CLI::ExistingDirectory);

    CLI11_PARSE(app, argc, argv);
    if (*run) return RunCommand(game, script, dt);
    if (*check) return CheckCommand(checkGame);
    return 1;
}
