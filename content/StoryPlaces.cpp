/*
 * Turns the index of an action or a hotspot overlay into a problem at the place it was written. A
 * recorded place gives a script file with a line and column; without one the problem falls back to
 * a JSON path in game.json.
 */
#include "content/StoryPlaces.h"

namespace taleon {

std::optional<StoryPlaces::Place> StoryPlaces::ActionPlace(size_t scene, size_t action) const {
    if (scene >= scenes.size() || action >= scenes[scene].actions.size() || scenes[scene].actions[action] == 0)
        return std::nullopt;
    const uint32_t packed = scenes[scene].actions[action];
    return Place{scenes[scene].file, static_cast<int32_t>(packed & 0xFFFFFF), static_cast<int32_t>(packed >> 24)};
}

LoadProblem StoryPlaces::Action(size_t scene, size_t action, std::string message, bool warning,
                                std::string_view field, std::string_view note) const {
    if (const auto place = ActionPlace(scene, action)) {
        const Place& p = *place;
        // A file index past the end of `files` gives an empty file name, not a read out of bounds.
        return {p.file < files.size() ? files[p.file] : std::string(), ProblemPlace::LineColumn(p.line, p.column),
                std::move(message), warning};
    }
    return {"game.json",
            "story.scenes[" + std::to_string(scene) + "].actions[" + std::to_string(action) + "]" + std::string(field) +
                std::string(note),
            std::move(message), warning};
}

LoadProblem StoryPlaces::Overlay(size_t index, std::string message, bool warning) const {
    if (index < overlays.size()) {
        const Place& p = overlays[index];
        return {p.file < files.size() ? files[p.file] : std::string(), ProblemPlace::LineColumn(p.line, p.column),
                std::move(message), warning};
    }
    return {"game.json", "story.hotspotOverlays[" + std::to_string(index) + "]", std::move(message), warning};
}

}  // namespace taleon
