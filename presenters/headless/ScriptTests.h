#pragma once
// Story tests: run scripts of a game played headless, each output compared
// with the one recorded beside its script (NAME.expected), as `taleon test`
// runs them.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace taleon {

// One script to run and its place in a group: the scripts of a group play
// one after the other on one store (the first on a new one), so a save made
// by one is there for the next. A script joins the group of another with a
// comment line "# test: after NAME.script" (the rest of the line is free):
// it then plays right after that script.
struct ScriptTest {
    std::filesystem::path script;
    std::filesystem::path expected;  // the script's path with ".expected"
};

// The scripts of `game`: every *.script of its tests/ folder, else those
// beside its game.json, or the `named` ones (paths as given, else in that
// folder); in groups, each in name order, a script after the one it names.
// False with `error` when a named script is not there, a script names one
// that is not among them, or the names go round in a circle.
bool CollectScriptTests(const std::filesystem::path& game, const std::vector<std::string>& named,
                        std::vector<std::vector<ScriptTest>>& groups, std::string& error);

// What one run of a script gave: its exit status and everything it printed.
struct ScriptRunResult {
    int status = -1;
    std::string output;
};

// Plays `script` of the game on the store file `store` (made when missing).
using ScriptRunner = std::function<ScriptRunResult(const std::filesystem::path& script,
                                                   const std::filesystem::path& store)>;

// Runs every group on a store of its own in a temporary folder (removed
// after) and prints one line per test ("pass NAME", "FAIL NAME: why" with
// the first lines that differ, or "updated NAME" with `update`, which
// writes each output as the script's .expected), then "N passed, N failed".
// A test passes when its run exits with 0 and prints exactly the recorded
// output. Returns 0 when every test passed (or was updated), 1 otherwise.
int RunScriptTests(const std::vector<std::vector<ScriptTest>>& groups, const ScriptRunner& run, bool update,
                   std::ostream& out);

}  // namespace taleon
