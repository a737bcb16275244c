#pragma once
// Static checks of a loaded story against the scene it plays in: problems
// the runtime would only log when the story reaches them (an overlay that is
// not in the story, a target without the component an action needs, an
// animation state its Animator does not have, a move with no object or no
// destination). `taleon check` lists them before a run.
#include <vector>

#include "content/GameProject.h"

namespace taleon {

class TaleonDataAsset;
struct StoryPlaces;

// Appends one error per problem found, located at the place `places` gives
// the action or the overlay (a script's line, or the JSON path
// "story.scenes[0].actions[3]" in game.json).
void CheckStory(const TaleonDataAsset& story, const StoryPlaces& places, std::vector<LoadProblem>& problems);

}  // namespace taleon
