/*
 * Turns scene and label names into indices through hash tables, one for all scenes and one per
 * scene asked about, each filled by a single walk at its first lookup and reused after.
 */
#include "engine/story/StoryNames.h"

#include "engine/story/Actions.h"

namespace taleon {

int32_t StoryNames::FindScene(const std::string& name) {
    if (name.empty()) return -1;
    if (!scenesIndexed_) {
        // emplace leaves an entry already there alone, so of two scenes with one name the lower
        // index stays. The keys are views into the scenes' own names.
        for (int32_t s = 0; s < story_.SceneCount(); ++s) scenes_.emplace(story_.scenes[s]->name, s);
        scenesIndexed_ = true;
    }
    const auto it = scenes_.find(name);
    return it != scenes_.end() ? it->second : -1;
}

int32_t StoryNames::FindLabel(int32_t sceneIdx, const std::string& name) {
    if (name.empty() || sceneIdx < 0 || sceneIdx >= story_.SceneCount()) return -1;
    auto& labels = labels_[static_cast<size_t>(sceneIdx)];
    if (!labels) {
        // Made before the walk, so a scene without labels also counts as indexed.
        labels.emplace();
        const TaleonScene& scene = *story_.scenes[sceneIdx];
        for (size_t i = 0; i < scene.actions.size(); ++i) {
            const TaleonAction* ac = scene.actions[i].get();
            // By the type's name: most actions are of another type, which
            // its length alone tells (a type_info compare reads both names).
            if (ac != nullptr && ac->TypeName() == TA_Label::kTypeName)
                labels->emplace(static_cast<const TA_Label*>(ac)->labelName, static_cast<int32_t>(i));
        }
    }
    const auto it = labels->find(name);
    return it != labels->end() ? it->second : -1;
}

}  // namespace taleon
