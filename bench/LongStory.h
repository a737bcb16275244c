#pragma once
// Long stories for the load benchmarks: a game folder whose game.json holds
// `lines` lines of dialogue in chapters of 1,000, with a choice every 50
// lines (two buttons: a jump past a variable change, and a variable change),
// a branch on the variable every 500 lines and one action a line of text, as
// an authoring tool writes them. About 120 bytes of JSON a line.
#include <filesystem>
#include <string>

namespace taleon::bench {

// The text of such a game.json.
std::string LongStoryJson(int lines);

// Writes `folder`/game.json (the folder is created); false when it cannot.
bool WriteLongStory(const std::filesystem::path& folder, int lines);

// A temporary game folder with a long story, removed with the object.
class LongStoryFolder {
public:
    explicit LongStoryFolder(int lines);
    ~LongStoryFolder();
    LongStoryFolder(const LongStoryFolder&) = delete;
    LongStoryFolder& operator=(const LongStoryFolder&) = delete;
    const std::filesystem::path& folder() const { return dir_; }
    std::filesystem::path file() const { return dir_ / "game.json"; }

private:
    std::filesystem::path dir_;
};

}  // namespace taleon::bench
