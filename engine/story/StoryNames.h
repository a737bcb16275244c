#pragma once
// The story's scenes and labels by name, as a jump finds them (the first
// scene of a name; the first label of a name in a scene), for the tools
// that follow jumps without running the story (the loop search, the check).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/story/TaleonAction.h"

namespace taleon {

// Each table is made on first use, so that a story full of jumps is walked
// in linear time. It reads the story as it is when asked: the story must not
// change while the object is used, and must outlive it.
class StoryNames {
public:
    explicit StoryNames(const TaleonDataAsset& story) : story_(story), labels_(story.scenes.size()) {}

    // The first scene of that name; -1 for none (and for an empty name).
    int32_t FindScene(const std::string& name);

    // The first label of that name in the scene; -1 for none (and for an
    // empty name or a scene outside the story).
    int32_t FindLabel(int32_t sceneIdx, const std::string& name);

private:
    const TaleonDataAsset& story_;
    bool scenesIndexed_ = false;
    std::unordered_map<std::string_view, int32_t> scenes_;
    std::vector<std::optional<std::unordered_map<std::string_view, int32_t>>> labels_;
};

}  // namespace taleon
