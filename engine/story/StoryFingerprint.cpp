// The story's fingerprint: what a slot records of the story it was saved
// with, to tell at a load whether the story changed since.
#include "engine/story/SavedGame.h"
#include "engine/story/StoryIdentity.h"
#include "engine/story/TaleonSceneController.h"

namespace taleon {

namespace savedgame {

StoryFingerprint FingerprintOf(const TaleonDataAsset& story) {
    StoryHasher structure;
    struct Content final : FieldTextSink {
        StoryHasher hasher;
        void Add(std::string_view text) override { hasher.Add(text); }
    } content;
    structure.Add(std::to_string(story.scenes.size()));
    for (const auto& scene : story.scenes) {
        structure.Add(std::to_string(scene->actions.size()));
        content.Add(scene->name);
        for (const auto& ac : scene->actions) {
            structure.Add(ac->TypeName());
            // Every field the action plays with, whole: a changed line, a
            // caption, a jump's label, a fade time or the active flag all count.
            ac->AddFieldTexts(content);
        }
    }
    return {structure.h, content.hasher.h};
}

}  // namespace savedgame

using savedgame::FingerprintOf;
using savedgame::StoryFingerprint;

StoryFingerprint TaleonSceneController::StoryPrint() {
    if (!storyPrintKnown_) {
        if (const TaleonDataAsset* a = asset()) {
            const StoryFingerprint print = FingerprintOf(*a);
            storyPrint_ = {print.structure, print.content};
            storyPrintKnown_ = true;
        }
    }
    return {storyPrint_.first, storyPrint_.second};
}

}  // namespace taleon
