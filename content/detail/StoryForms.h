#pragma once
// The forms a game's story may be written in, each with its reader, and the
// choice among them by the game's files. Every reader builds the same story
// model (TaleonDataAsset) through the same lists: the action types
// (ActionTypes), each type's Fields() and TaleonAction::BaseFields(); what
// the names in its form stand for it asks the Resolver, and it reports its
// problems as LoadProblem with a ProblemPlace of its form (a JSON path, a
// line and column). A new form is one reader and one row of StoryForms().
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "content/StoryPlaces.h"
#include "content/detail/Reader.h"
#include "engine/story/TaleonAction.h"

namespace taleon::detail {

// What a story reader reads from and reports to.
struct StorySource {
    std::filesystem::path folder;  // the game folder
    // The reading of the game's project: where problems go (Report), the
    // resolver, whether unknown fields are reported. Objects and templates
    // exist, with their components, when the story is read.
    const Reader& project;
    // game.json's top-level object, parsed once for the whole project, but
    // for its "story": that member is there as {}, and read on demand from
    // `document`.
    Object gameJson;
    // Where a reader whose places are not game.json's paths puts the place
    // of each action and overlay it reads; may be null.
    StoryPlaces* places = nullptr;
    // game.json read on demand, whose "story" the JSON form reads; the file
    // lives while the story is read.
    simdjson::ondemand::document* document = nullptr;
};

struct StoryForm {
    std::string_view where;  // where this form's story is, for messages
    // Whether the game's files hold a story in this form.
    bool (*finds)(const StorySource& source);
    // Reads that story into `asset`; a problem is reported to the project
    // and the field it concerns left at its default.
    void (*read)(const StorySource& source, TaleonDataAsset& asset);
};

// The forms in the order they are asked.
std::span<const StoryForm* const> StoryForms();

// The story of the game, read by the one form its files hold it in; none
// when no form finds one (the host then says it has no story asset). A
// story found in two forms is a problem, and none is read.
std::unique_ptr<TaleonDataAsset> ReadGameStory(const StorySource& source);

// The story in game.json, under "story".
extern const StoryForm kJsonStoryForm;
// The story in script files (docs/story-scripts.md).
extern const StoryForm kScriptStoryForm;

}  // namespace taleon::detail
