#pragma once
// The headless runner: loads a game, plays it frame by frame under a script
// of input commands and prints the log and state dumps. Deterministic: every
// frame has the same fixed step.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace taleon {

// One line of a run script.
struct ScriptCommand {
    enum class Kind { Frames, Seconds, Pointer, Click, ClickOn, Key, Hold, Release, Call, Dump, Shot, Quit };
    Kind kind = Kind::Frames;
    int line = 0;           // 1-based line in the script
    double number = 0;      // frames, seconds
    Vector2 point;          // pointer, click
    bool hasPoint = false;  // click X Y
    std::string text;       // key name, path, operation, shot name
    std::optional<std::string> argument;  // call OPERATION ARG
};

// Parses a run script; on a malformed line returns false with `error`
// naming the line and the problem.
bool ParseRunScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                    std::string& error);

struct RunOptions {
    float dt = 1.0f / 60.0f;  // seconds per frame
    // The preference store file; the game's file in the user's data folder
    // when none is given.
    std::optional<std::filesystem::path> store;
    std::uint32_t seed = 0;  // of the random source: the same seed, the same picks
    // Called at each `shot NAME` with the world as the last frame left it;
    // without one a shot does nothing (`taleon run` ignores shots).
    std::function<void(World& world, const std::string& name)> shot;
};

class HeadlessRunner {
public:
    // Prints log lines and dumps to `out`, load problems to `err`.
    HeadlessRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Loads the game and plays the script. Returns the exit status: 0 when
    // it ran, 1 when the game did not load, 2 when the script was malformed.
    int Run(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands, const RunOptions& options);

    // The state of the running game as one JSON object: sorted keys, with
    // `variables` and `switches` as objects in table order.
    nlohmann::ordered_json StateDump(World& world) const;

private:
    void Step(World& world, float dt);
    bool Call(World& world, const ScriptCommand& command);
    std::ostream& out_;
    std::ostream& err_;
    // The language last chosen with `call SetLanguage` (none: the default).
    std::optional<std::string> language_;
};

}  // namespace taleon
