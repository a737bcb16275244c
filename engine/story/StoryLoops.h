#pragma once
// Finding, before a story runs, the loops that would spin without waiting.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/story/TaleonAction.h"

namespace taleon {

// A cycle of actions, each of which certainly hands over to the next one
// at once: started, it never waits and never ends (the hand-over stops it
// at its per-frame action budget).
struct StoryLoop {
    int32_t sceneIdx = -1;   // where the cycle is entered first in story order
    int32_t actionIdx = -1;
    std::string description;  // "Count[5] TA_Label 'Spin' -> Count[6] TA_Goto -> Count[5]"
};

// Follows from every action the hand-over that is certain: the next action
// (or the next scene) after an action that finishes at once and has no
// other way out, and the target of an unconditional jump whose names need
// no variable. Anything that may wait or choose (dialogue, buttons, waits,
// countdowns, branches, hotspots, custom scripts) ends the path, so every
// loop reported really spins; loops through a branch or a script are not
// found here and are caught by the budget at run time. Each loop once.
std::vector<StoryLoop> FindLoopsWithoutWait(const TaleonDataAsset& story);

}  // namespace taleon
