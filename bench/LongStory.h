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
// The same story as a story script (docs/story-scripts.md): its speakers
// declared as characters, one statement a line. About 60 bytes a line.
std::string LongStoryScript(int lines);

// How a long story's game is written: its story in game.json, or in
// story/story.tale beside a game.json without one.
enum class StoryForm { Json, Script };

// Writes `folder`/game.json (and the script; the folder is created); false
// when it cannot.
bool WriteLongStory(const std::filesystem::path& folder, int lines, StoryForm form = StoryForm::Json);

// A temporary game folder with a long story, removed with the object.
class LongStoryFolder {
public:
    explicit LongStoryFolder(int lines, StoryForm form = StoryForm::Json);
    ~LongStoryFolder();
    LongStoryFolder(const LongStoryFolder&) = delete;
    LongStoryFolder& operator=(const LongStoryFolder&) = delete;
    const std::filesystem::path& folder() const { return dir_; }
    // The file that holds the story.
    std::filesystem::path file() const { return form_ == StoryForm::Json ? dir_ / "game.json" : dir_ / "story/story.tale"; }

private:
    std::filesystem::path dir_;
    StoryForm form_;
};

}  // namespace taleon::bench
