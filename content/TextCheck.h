#pragma once
// The text check of a game project: every dialogue line and every button
// caption laid out, in every language the game ships, in the real text box
// of the game's GUI with its fonts.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/GameProject.h"
#include "engine/story/TaleonAction.h"

namespace taleon {

struct TextProblem {
    // PauseTags: a translation whose pauses (<w>, <w=S>, <nw>) are not
    // those of the authored line.
    enum class Kind { CaptionOverflow, MissingGlyph, TooManyPages, BadMarkup, PauseTags };
    Kind kind = Kind::CaptionOverflow;
    std::string scene;
    int32_t sceneIndex = -1;
    int32_t actionIndex = -1;
    std::string language;  // "default" for the authored texts
    int32_t stringId = 0;  // 0: the authored text (no string id)
    std::string message;

    // The problem kind as a word for editors: "caption-overflow",
    // "missing-glyph", "too-many-pages", "bad-markup", "pause-tags".
    static std::string_view KindName(Kind kind);
    // "scene "Hall" action 3, language fr, string 12: message".
    std::string ToString() const;
};

struct TextCheckOptions {
    // A line that needs more pages than this is reported; none: no limit.
    std::optional<int32_t> maxPages;
    // The threads the texts are checked on; 0: as many as the story is long
    // enough for (one for a short story), at most the usable processors and
    // 4. The result is the same on any number.
    size_t threads = 0;
};

struct TextCheckResult {
    std::vector<LoadProblem> loadProblems;  // the project did not load when loaded is false
    bool loaded = false;
    std::vector<TextProblem> problems;      // in story order, languages within an action
    size_t linesChecked = 0;                // dialogue lines and captions, over every language
};

// Checks the texts of a game loaded (without a host) from `folder` into
// `world`, its story asset `story`; the languages come from the folder.
std::vector<TextProblem> CheckTexts(const std::filesystem::path& folder, World& world, const TaleonDataAsset& story,
                                    const TextCheckOptions& options, size_t* linesChecked = nullptr);

// Loads the game at `folder` (without running it) and checks its texts.
TextCheckResult CheckGameTexts(const std::filesystem::path& folder, const TextCheckOptions& options);

}  // namespace taleon
