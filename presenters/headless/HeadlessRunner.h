#pragma once
// The headless runner: loads a game, plays it frame by frame under a script
// of input commands and prints the log and state dumps. Deterministic: every
// frame has the same fixed step.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "presenters/common/GameSession.h"

namespace taleon {

struct RunScriptCommand;

// One line of a run script, with its arguments read by its command.
struct ScriptCommand {
    const RunScriptCommand* command = nullptr;
    int line = 0;           // 1-based line in the script
    double number = 0;      // frames, seconds
    Vector2 point;          // pointer, click
    bool hasPoint = false;  // click X Y
    std::string text;       // key name, path, operation, shot name
    std::optional<std::string> argument;  // call OPERATION ARG
    std::string_view name() const;
};

// What a command runs against while the script plays.
struct ScriptRun {
    GameSession& session;
    std::ostream& out;
    float dt;  // seconds per frame
    // The input the next frame sees; what lasts one frame is cleared after it.
    InputState input;
    // What `shot NAME` does with the frame (see RunOptions::shot).
    std::function<void(World& world, const std::string& name)> shot;
    // The process ends with the run (see SessionOptions::endsProcess).
    bool endsProcess = false;
    // Runs `frames` frames, fewer when the game quits.
    void Frames(std::int64_t frames);
    // Presses and releases the primary button at `point` for the next frame.
    void ClickAt(Vector2 point);
    // Why the script cannot go on (a click on an object that is not there,
    // an expectation that does not hold); empty while it can. A command sets
    // it with Fail, and the run ends after that command with status 2.
    std::string failure{};
    void Fail(std::string why) { failure = std::move(why); }
};

// A run-script command: its name, the reading of its arguments and what it
// does. Add a row to the table in HeadlessRunner.cpp to add a command.
struct RunScriptCommand {
    std::string_view name;
    // Reads the arguments (the words after the name) into `c`; returns the
    // problem, or an empty text when they are right.
    std::string (*parse)(const std::vector<std::string>& args, ScriptCommand& c);
    void (*run)(ScriptRun& run, const ScriptCommand& c);
};
std::span<const RunScriptCommand> RunScriptCommands();

// The longest a command may run: `frames` takes at most 10 million frames
// (46 hours at 60 frames a second), `seconds` at most a million seconds and
// no more frames than that at the run's step. A count past them is a slip
// (or a hostile script), not a run anyone waits for.
constexpr std::int64_t kMaxScriptFrames = 10'000'000;
constexpr std::int64_t kMaxScriptSeconds = 1'000'000;

// Parses a run script; on a malformed line returns false with `error`
// naming the line and the problem.
bool ParseRunScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                    std::string& error);
// What the step of the run decides: false with `error` ("file:line: ...")
// when a `seconds` command would run more than kMaxScriptFrames frames at
// `dt` seconds a frame.
bool CheckRunScript(const std::vector<ScriptCommand>& commands, const std::string& fileName, float dt,
                    std::string& error);

struct RunOptions {
    float dt = 1.0f / 60.0f;  // seconds per frame
    // The preference store file; the game's file in the user's data folder
    // when none is given.
    std::optional<std::filesystem::path> store;
    std::uint32_t seed = 0;  // of the random source: the same seed, the same picks
    // Called at each `shot NAME` with the world as the last frame left it;
    // without one a shot does nothing (`taleon run` passes over shots).
    std::function<void(World& world, const std::string& name)> shot;
    // Called once the game has opened, before the script's first command:
    // a presenter that draws sets up what it keeps for the run (the frame
    // pictures of the saves).
    std::function<void(World& world)> opened;
    // The process ends with the run (see SessionOptions::endsProcess).
    bool endsProcess = false;
    // Any error or warning the game logs fails the run (status 1), once the
    // script has run to its end.
    bool strict = false;
    // The run script's name, in the message of a command that fails.
    std::string scriptName = "the run script";

    // The store, seed and first frame of a game session playing with these.
    SessionOptions ForSession() const {
        SessionOptions s;
        s.store = store;
        s.seed = seed;
        s.firstFrameDt = dt;
        s.endsProcess = endsProcess;
        return s;
    }
};

class HeadlessRunner {
public:
    // Prints log lines and dumps to `out`, load problems to `err`.
    HeadlessRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Loads the game and plays the script. Returns the exit status: 0 when
    // it ran, 1 when the game did not load (or its store did not open, or,
    // with RunOptions::strict, the game logged an error or a warning), 2
    // when a command of the script failed (the run stops there, and
    // "error: SCRIPT:LINE: why" goes to `err`), 3 when it ran but a save or
    // a setting did not reach the store file.
    int Run(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands, const RunOptions& options);

private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace taleon
