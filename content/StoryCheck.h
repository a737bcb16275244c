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

// The names the story uses, resolved as playing would resolve them, each
// problem located at the place `places` gives the action (a script's line,
// or the JSON path of the action, overlay entry or object that names it in
// game.json) and told with the scene, label and index of the action:
// - errors: a jump of any kind (a goto, a branch, an entry of a button, a
//   hotspot or a clickable object) to a scene or label that is not there, a
//   jump to the next scene from the last one; each with the closest
//   existing name when one is close (the story would stop there);
// - warnings: a panel the GUI does not have (with the closest name); a
//   variable or switch that is read (branch conditions, references in
//   shown texts, names through a variable, widget bindings) and set by no
//   action, entry or two-way binding; two GUI panels of one name; a choice with more definitions than the GUI has buttons; a
//   default button past the definitions; a last scene without actions (the
//   player is left with only the menu);
// - notes (info): each jump whose name a variable holds (not followed), and
//   each label that no jump names.
// `world` holds the game's objects (its GUI, bindings and clickables).
void CheckStoryNames(const TaleonDataAsset& story, const World& world, const StoryPlaces& places,
                     std::vector<LoadProblem>& problems);

}  // namespace taleon
