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

// Appends one error per problem found, located by the JSON path of the
// action ("story.scenes[0].actions[3]") or of the overlay, in `file`.
void CheckStory(const TaleonDataAsset& story, const std::string& file, std::vector<LoadProblem>& problems);

}  // namespace taleon
