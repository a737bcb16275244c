#pragma once
// Checks of a loaded story that no single field can make: pose names that
// no template of the character has.
#include <string>
#include <vector>

#include "content/GameProject.h"

namespace taleon {

class TaleonDataAsset;
struct StoryPlaces;

// One warning per character action whose pose name (when not empty) is not
// the name of a direct child of the character's template: the template of
// an enter action, or for a pose action every template that an enter action
// of the same character name uses. A pose action for a character that no
// enter action brings on is a warning too. The story plays anyway (an
// unknown pose hides every pose); `taleon check` lists these before a run.
// Each is at the place `places` gives its action; a pose close to one the
// template has is suggested.
void CheckPoses(const TaleonDataAsset& story, const StoryPlaces& places, std::vector<LoadProblem>& problems);

}  // namespace taleon
