#pragma once
// Converting a game between the two forms of its story: story scripts
// (story/*.tale, docs/story-scripts.md) and game.json's "story".
#include <filesystem>
#include <string>
#include <vector>

namespace taleon {

enum class StoryFormat { Script, Json };

struct ConvertResult {
    std::vector<std::string> storyFiles;  // the story's files written ("game.json" or "story/shore.tale", ...)
    size_t filesCopied = 0;               // the game's other files (assets, translations, run scripts)
};

// Writes the game at `game` into the folder `out` with its story in
// `format`: the game's files are copied (the story files of the other form
// left out), game.json is copied with its story member changed (for
// scripts, without "story" and, when there are several scripts, with
// "storyScripts" naming them in the order of the scenes; for JSON, with "story" and without
// "storyScripts"), every other byte of it as written, and the story is
// written by the writers of StoryWriter.h. The written game is then loaded
// and its story compared with the game's, field by field.
// Refused, with nothing written: a game that does not load (`problems`
// lists its problems), an `out` that is the game's folder or inside it, an
// `out` that is not empty unless `force` (whose files of the same names are
// then replaced), a story that a script cannot hold. False with
// `problems` saying what, when a file cannot be written or the written
// story differs from the game's (the files written stay, for a look).
bool ConvertGame(const std::filesystem::path& game, StoryFormat format, const std::filesystem::path& out, bool force,
                 ConvertResult& result, std::vector<std::string>& problems);

}  // namespace taleon
