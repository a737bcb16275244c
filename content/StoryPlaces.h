#pragma once
// Where each action of a loaded story was written, so that what is found
// in the loaded story (by `taleon check`) is reported at the place its
// author wrote it: a line and a column of a story script, or the JSON path
// of game.json's "story" when the game has no scripts.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // The actions of each scene (a scene is written in one file), four
    // bytes an action: a long story keeps them as long as it is checked.
    struct ScenePlaces {
        uint32_t file = 0;
        std::vector<uint32_t> actions;  // the line, and the column (at most 255) in the top byte
    };
    std::vector<ScenePlaces> scenes;
    // Packs a line and a column as ScenePlaces::actions holds them (a line
    // past 16,777,215 is kept as 0: no place).
    static uint32_t Pack(uint32_t line, uint32_t column) {
        return line > 0xFFFFFF ? 0 : line | std::min<uint32_t>(column, 255) << 24;
    }
    // The place of action `action` of scene `scene`, if it was recorded.
    std::optional<Place> ActionPlace(size_t scene, size_t action) const;
    std::vector<Place> overlays;              // per hotspot overlay
    // Where each translatable text that is not its action's own line was
    // written (so that an id can be derived from its place): the captions
    // of a choice's buttons, and the shown name of each declared character.
    struct Captions {
        size_t scene = 0, action = 0;
        std::vector<Place> buttons;  // in the order of the action's buttons
    };
    std::vector<Captions> captions;
    std::vector<std::pair<std::string, Place>> characterNames;  // the shown name, where it is declared

    // A problem of action `action` of scene `scene`: at its script place,
    // or in game.json at "story.scenes[S].actions[A]" followed by `field`
    // (".poseName") and `note` (" (TA_Goto)").
    LoadProblem Action(size_t scene, size_t action, std::string message, bool warning, std::string_view field = {},
                       std::string_view note = {}) const;
    // A problem of the hotspot overlay `index`.
    LoadProblem Overlay(size_t index, std::string message, bool warning) const;
};

}  // namespace taleon
