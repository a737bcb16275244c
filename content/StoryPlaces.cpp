#include "content/StoryPlaces.h"

namespace taleon {

LoadProblem StoryPlaces::Action(size_t scene, size_t action, std::string message, bool warning,
                                std::string_view field, std::string_view note) const {
    if (scene < actions.size() && action < actions[scene].size()) {
        const Place& p = actions[scene][action];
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
