/*
 * Picks the one form a game's story is written in and lets that form read it into a new asset. A
 * source that two forms claim is reported and not read.
 */
#include "content/detail/StoryForms.h"

namespace taleon::detail {

std::span<const StoryForm* const> StoryForms() {
    static const StoryForm* const kForms[] = {&kJsonStoryForm, &kScriptStoryForm};
    return kForms;
}

std::unique_ptr<TaleonDataAsset> ReadGameStory(const StorySource& source) {
    const StoryForm* found = nullptr;
    for (const StoryForm* form : StoryForms()) {
        if (!form->finds(source)) continue;
        if (found != nullptr) {
            source.project.Report({source.project.file, "",
                                   "the story is written twice, in " + std::string(found->where) + " and in " +
                                       std::string(form->where) + ": keep one"});
            return nullptr;
        }
        found = form;
    }
    // No form claims the source: null without a report, unlike the null above, which follows one.
    if (found == nullptr) return nullptr;
    auto asset = std::make_unique<TaleonDataAsset>();
    found->read(source, *asset);
    return asset;
}

}  // namespace taleon::detail
