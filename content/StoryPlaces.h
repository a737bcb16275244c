#pragma once
// Where each action of a loaded story was written, so that what is found
// in the loaded story (by `taleon check`) is reported at the place its
// author wrote it: a line and a column of a story script, or the JSON path
// of game.json's "story" when the game has no scripts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameProject.h"

namespace taleon {

struct StoryPlaces {
    struct Place {
        uint32_t file = 0;  // index in `files`
        int32_t line = 0, column = 0;
    };
    // The script files the story was read from; empty for a story of game.json.
    std::vector<std::string> files;
    std::vector<std::vector<Place>> actions;  // per scene, per action
    std::vector<Place> overlays;              // per hotspot overlay

    // A problem of action `action` of scene `scene`: at its script place,
    // or in game.json at "story.scenes[S].actions[A]" followed by `field`
    // (".poseName") and `note` (" (TA_Goto)").
    LoadProblem Action(size_t scene, size_t action, std::string message, bool warning, std::string_view field = {},
                       std::string_view note = {}) const;
    // A problem of the hotspot overlay `index`.
    LoadProblem Overlay(size_t index, std::string message, bool warning) const;
};

}  // namespace taleon
