#pragma once
// Game projects: a folder with game.json and its asset files. The loader
// builds the first engine scene (objects and templates) and the host object
// carrying the story asset.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"

namespace taleon {

// Where in a file a problem is: the path of a value, as game.json is read
// ("story.scenes[0].actions[2].waitTime"), or a line and a column (a JSON
// syntax error, a line of a text file); neither for the file as a whole.
// Every reader of a game's files gives its places in this one form.
struct ProblemPlace {
    std::string path;
    int32_t line = 0;  // from 1; 0 when the place is `path`
    int32_t column = 0;

    ProblemPlace() = default;
    // A path is the place most problems have: written as a text, it is one.
    ProblemPlace(std::string path_) : path(std::move(path_)) {}  // NOLINT(google-explicit-constructor)
    ProblemPlace(const char* path_) : path(path_) {}             // NOLINT(google-explicit-constructor)
    static ProblemPlace LineColumn(int32_t line, int32_t column) {
        ProblemPlace p;
        p.line = line;
        p.column = column;
        return p;
    }
    bool empty() const { return line == 0 && path.empty(); }
    // "12:5", the path, or "" for the whole file.
    std::string ToString() const;
};

// One problem found while loading, with where it is.
struct LoadProblem {
    std::string file;       // e.g. "game.json"
    ProblemPlace location;  // e.g. 12:5 or "story.scenes[0].actions[2].waitTime"
    std::string message;
    bool warning = false;  // warnings do not stop the load
    // A closing "and N more problems" line: the errors and warnings it
    // stands for (it is no problem of its own).
    size_t moreErrors = 0, moreWarnings = 0;
    // A note rather than a problem (a label no jump names): it is also a
    // warning, and fails no check, not even a strict one.
    bool info = false;
    // The line of the place and a caret under its column, on two lines
    // (a script's problems); empty when there is none to show.
    std::string excerpt{};
    // "game.json:12:5: message", "game.json: story.scenes[0]: message" or
    // "game.json: message"; then the excerpt on the lines after it.
    std::string ToString() const;
};

struct LoadOptions {
    // Report unknown fields as warnings (taleon check).
    bool reportUnknownFields = false;
    // Create the host object at the end (off for a check that runs nothing).
    bool createHost = true;
    // Add the built-in default GUI when the project has no GUI root (an
    // object with a TaleonGUI component) of its own.
    bool defaultGui = true;
    // Give every action its identity (StoryIdentity.h), which saves and
    // translations find actions by. Off only where nothing asks for them
    // (the load benchmark weighs them against a load without).
    bool identities = true;
    // Where the load's asset store goes instead of becoming the game's
    // (GameProject::Assets): a trial read of a game that leaves the running
    // game's assets as they are (the live reload reads the files first).
    std::unique_ptr<class AssetStore>* assetsOut = nullptr;
    // Without a host: where the story asset goes (tools that read the story).
    std::unique_ptr<class TaleonDataAsset>* storyOut = nullptr;
    // Where the places each action of the story was written at go (the
    // checks report at them); null when nobody asks.
    struct StoryPlaces* placesOut = nullptr;
    // Where the name a window shows goes after a good read: the game's
    // "title", or its identifier (as GameId gives it) when it has no title
    // that is a string that is not empty.
    std::string* titleOut = nullptr;
    // Called with the game's identifier (as GameId gives it) once the file
    // has been read without an error and before anything of the game starts
    // (no object has woken yet), so that what the start needs (the game's
    // store) can be opened without a second read of a long file. Returning
    // false ends the load as failed, with no problem of its own: the caller
    // says why.
    std::function<bool(const std::string& gameId)> beforeStart;
};

class GameProject {
public:
    // Loads `folder`/game.json into `world`. On success the host object has
    // been created (its creation steps ran) and the game is ready for its
    // first frame. On failure `problems` lists every problem found, nothing
    // has started and the world must be discarded.
    static bool Load(const std::filesystem::path& folder, World& world, std::vector<LoadProblem>& problems,
                     const LoadOptions& options = {});
    // The load of the tools that read the story and start nothing (check,
    // the text check, the strings export): Load without a host, the story
    // into `story` (none when the game has no story). `options` gives the
    // rest (createHost and storyOut are set here). The same result as Load.
    static bool LoadStory(const std::filesystem::path& folder, World& world, std::vector<LoadProblem>& problems,
                          std::unique_ptr<TaleonDataAsset>& story, LoadOptions options = {});

    // The game's identifier (the "id" key, else the folder name): names the
    // game's data folder. Reads the file for it; a load gives the same
    // identifier to `LoadOptions::beforeStart` from the text it parsed.
    static std::string GameId(const std::filesystem::path& folder);

    // The asset store of the last loaded game (sprites and clips stay
    // referenced by the story).
    static AssetStore* Assets();
};

}  // namespace taleon
