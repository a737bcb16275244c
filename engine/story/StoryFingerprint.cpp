// The story's fingerprint: what a slot records of the story it was saved
// with, to tell at a load whether the story changed since.
#include <xxhash.h>

#include <cstring>
#include <new>

#include "engine/story/SavedGame.h"
#include "engine/story/StoryIdentity.h"
#include "engine/story/TaleonSceneController.h"

namespace taleon {

FieldBytes::~FieldBytes() {
    if (state_ != nullptr) XXH3_freeState(static_cast<XXH3_state_t*>(state_));
}

void FieldBytes::Spill(const char* p, size_t n) {
    if (state_ == nullptr) {
        state_ = XXH3_createState();
        if (state_ == nullptr) throw std::bad_alloc();  // as a buffer that cannot grow
        XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_));
    }
    auto* state = static_cast<XXH3_state_t*>(state_);
    XXH3_64bits_update(state, buffer_, used_);
    used_ = 0;
    if (n >= kBuffer) {
        XXH3_64bits_update(state, p, n);
    } else {
        std::memcpy(buffer_, p, n);
        used_ = n;
    }
}

uint64_t FieldBytes::Hash() {
    if (state_ == nullptr) return XXH3_64bits(buffer_, used_);
    auto* state = static_cast<XXH3_state_t*>(state_);
    XXH3_64bits_update(state, buffer_, used_);
    used_ = 0;
    return XXH3_64bits_digest(state);
}

namespace savedgame {

namespace {

// Version 2: every field as texts, FNV-1a over the whole story.
StoryFingerprint TextFingerprintOf(const TaleonDataAsset& story) {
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

StoryFingerprint ScenePrintOf(const TaleonScene& scene) {
    ScenePrinter printer(scene);
    for (const auto& ac : scene.actions) printer.Add(*ac, ac->TypeName());
    return printer.Print();
}

}  // namespace

// Version 3's part of one scene: its action count and kinds, and its name
// and every field of its actions, each hashed whole.
ScenePrinter::ScenePrinter(const TaleonScene& scene) {
    kinds_.AddNumber(static_cast<uint64_t>(scene.actions.size()));
    fields_.Add(scene.name);
}

void ScenePrinter::Add(const TaleonAction& ac, std::string_view type) {
    kinds_.Add(type);
    ac.AddFieldBytes(fields_);
}

StoryFingerprint ScenePrinter::Print() { return {kinds_.Hash(), fields_.Hash()}; }

void ScenePrinter::TakeInto(TaleonScene& scene) {
    const StoryFingerprint print = Print();
    scene.printStructure = print.structure;
    scene.printContent = print.content;
    scene.printTaken = true;
}

StoryFingerprint FingerprintOf(const TaleonDataAsset& story, int32_t version) {
    if (version < kFingerprintVersion) return TextFingerprintOf(story);
    // The scenes' parts in order, with their count.
    FieldBytes structure, content;
    structure.AddNumber(static_cast<uint64_t>(story.scenes.size()));
    for (const auto& scene : story.scenes) {
        const StoryFingerprint part =
            scene->printTaken ? StoryFingerprint{scene->printStructure, scene->printContent} : ScenePrintOf(*scene);
        structure.AddNumber(part.structure);
        content.AddNumber(part.content);
    }
    return {structure.Hash(), content.Hash()};
}

}  // namespace savedgame

using savedgame::FingerprintOf;
using savedgame::StoryFingerprint;

StoryFingerprint TaleonSceneController::StoryPrint(int32_t version) {
    // Version 3, and the older form that slots saved before carry.
    const size_t form = version >= savedgame::kFingerprintVersion ? 0 : 1;
    if (!storyPrintKnown_[form]) {
        if (const TaleonDataAsset* a = asset()) {
            const StoryFingerprint print = FingerprintOf(*a, version);
            storyPrint_[form] = {print.structure, print.content};
            storyPrintKnown_[form] = true;
        }
    }
    return {storyPrint_[form].first, storyPrint_[form].second};
}

}  // namespace taleon
