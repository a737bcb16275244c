/*
 * Links, copies and searches the loaded story: scenes own their actions in a vector, and raw next,
 * prev and owner pointers run across that vector. LinkActions derives those pointers from the
 * vector's order, so it has to run before anything that follows the chain, such as CopyTo or the
 * label search in ActionPlace. The asset's lookups are linear scans returning the first match,
 * except FindIdentity, which fills a hash table on its first call and reuses it. Absence is
 * reported by value (nullptr, -1, 0, an empty string or nullopt).
 */
#include "engine/story/TaleonAction.h"

#include <string>

#include "engine/story/Actions.h"
#include "engine/story/StoryIdentity.h"

namespace taleon {

std::string ActionPlace(const TaleonAction& ac) {
    std::string text = "scene '" + (ac.owner != nullptr ? ac.owner->name : std::string()) + "'";
    // Starts at the action itself, so a label reports its own name; going back through prev makes
    // the first label met the nearest one.
    for (const TaleonAction* p = &ac; p != nullptr; p = p->prev)
        if (const auto* label = dynamic_cast<const TA_Label*>(p)) {
            text += ", label '" + label->labelName + "'";
            break;
        }
    // -1 stands for an action without an owner or one its owner's list does not hold, so an
    // unlinked action still gives a message: "scene '', action -1 (TA_Goto)".
    const int32_t idx = ac.owner != nullptr ? ac.owner->GetActionIdx(&ac) : -1;
    return text + ", action " + std::to_string(idx) + " (" + std::string(ac.TypeName()) + ")";
}

void TaleonAction::CopyBaseDataTo(TaleonAction& ac, TaleonScene* withOwner) const {
    CopyFields(BaseFields(), *this, ac);
    ac.owner = withOwner;
}

// ---------------------------------------------------------------- TaleonScene

void TaleonScene::Init() {
    // The chain is linked in the order of `actions`; walked through the
    // list rather than the links, the next action's address does not wait
    // for the last one to come from memory, which over the tens of
    // thousands of actions of a long story is most of the time.
    for (const auto& ac : actions) ac->Init();
}

void TaleonScene::UpdateStrings(Languages& languages) {
    for (auto& ac : actions) ac->UpdateStrings(languages);
}

int32_t TaleonScene::GetActionIdx(const TaleonAction* ac) const {
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].get() == ac) return static_cast<int32_t>(i);
    return -1;
}

void TaleonScene::CopyTo(TaleonScene& sc) const {
    sc.actions.clear();
    // Clearing the list destroyed the old actions, so this pointer must be reset before the early
    // return below, or it would dangle.
    sc.firstAction = nullptr;
    if (firstAction == nullptr) return;
    TaleonAction* previous = nullptr;
    for (const TaleonAction* ac = firstAction; ac != nullptr; ac = ac->next) {
        std::unique_ptr<TaleonAction> copy = ac->Copy();
        if (!copy) continue;  // every concrete class copies; the base gives none
        // Sets the owner to the new scene but not the links, which still have to be joined here.
        ac->CopyBaseDataTo(*copy, &sc);
        copy->prev = previous;
        // Joins to the last action really copied: if B in A, B, C gives no copy, the copy of A
        // points straight to that of C.
        if (previous != nullptr) previous->next = copy.get();
        previous = copy.get();
        sc.actions.push_back(std::move(copy));
    }
    sc.firstAction = sc.actions.empty() ? nullptr : sc.actions.front().get();
}

// Needed again after any insertion, removal or reordering in `actions`. With three actions, the
// middle one gets prev = action 0 and next = action 2, while the outer ends get nullptr.
void TaleonScene::LinkActions() {
    firstAction = actions.empty() ? nullptr : actions.front().get();
    for (size_t i = 0; i < actions.size(); ++i) {
        actions[i]->owner = this;
        actions[i]->prev = i > 0 ? actions[i - 1].get() : nullptr;
        actions[i]->next = i + 1 < actions.size() ? actions[i + 1].get() : nullptr;
    }
}

// ---------------------------------------------------------------- TaleonDataAsset

const TaleonTextStyle* TaleonDataAsset::FindStyle(std::string_view name) const {
    // Names must match exactly, including case; of two styles with one name, the earlier is found.
    for (const TaleonTextStyle& s : styles)
        if (s.name == name) return &s;
    return nullptr;
}

const TaleonSpeakerStyle* TaleonDataAsset::FindSpeakerStyle(std::string_view speaker) const {
    for (const TaleonSpeakerStyle& s : speakerStyles)
        if (s.speaker == speaker) return &s;
    return nullptr;
}

const TaleonHotspotsOverlay* TaleonDataAsset::GetHotspotOverlay(int32_t ident) const {
    const int32_t idx = GetHotspotOverlayIDX(ident);
    return idx < 0 ? nullptr : &hotspotOverlays[static_cast<size_t>(idx)];
}

int32_t TaleonDataAsset::GetHotspotOverlayIDX(int32_t ident) const {
    for (size_t i = 0; i < hotspotOverlays.size(); ++i)
        if (hotspotOverlays[i].ident == ident) return static_cast<int32_t>(i);
    return -1;
}

std::string TaleonDataAsset::GetHotspotOverlayName(int32_t ident) const {
    const TaleonHotspotsOverlay* overlay = GetHotspotOverlay(ident);
    return overlay != nullptr ? overlay->name : std::string();
}

int32_t TaleonDataAsset::GetHotspotOverlayIdent(int32_t idx) const {
    // Idents from CreateHotspotOverlayIdent count up from 1 by default, which leaves 0 free to
    // mean none.
    if (idx < 0 || static_cast<size_t>(idx) >= hotspotOverlays.size()) return 0;
    return hotspotOverlays[static_cast<size_t>(idx)].ident;
}

const std::vector<std::string>& TaleonDataAsset::HotspotOverlayNames() {
    if (_hotspotOverlayNames.size() != hotspotOverlays.size()) {
        _hotspotOverlayNames.clear();
        for (const auto& overlay : hotspotOverlays) _hotspotOverlayNames.push_back(overlay.name);
    }
    return _hotspotOverlayNames;
}

// The table is a snapshot: scenes, actions or identities changed after the first call are not
// seen. That call also writes mutable members despite the const, so it must not overlap with
// another thread's call.
std::optional<StoryPosition> TaleonDataAsset::FindIdentity(uint64_t identity) const {
    if (!identityIndexMade_) {
        // One entry per scene plus one per action, an upper bound that avoids rehashing: two
        // scenes with 3 and 4 actions reserve 9.
        size_t count = scenes.size();
        for (const auto& scene : scenes) count += scene->actions.size();
        identityIndex_.reserve(count);
        // The first place of an identity wins (a pinned id written twice).
        for (size_t i = 0; i < scenes.size(); ++i) {
            const auto& actions = scenes[i]->actions;
            identityIndex_.emplace(SceneIdentity(scenes[i]->name), StoryPosition{static_cast<int32_t>(i), -1});
            // Actions whose identity is still 0 are left out, or a search for 0 would find the
            // first of them.
            for (size_t j = 0; j < actions.size(); ++j)
                if (actions[j]->identity != 0)
                    identityIndex_.emplace(actions[j]->identity,
                                           StoryPosition{static_cast<int32_t>(i), static_cast<int32_t>(j)});
        }
        // A separate flag, since a story without scenes leaves the table empty even once it is
        // made.
        identityIndexMade_ = true;
    }
    const auto it = identityIndex_.find(identity);
    if (it == identityIndex_.end()) return std::nullopt;
    return it->second;
}

std::string AssetLabel(const SpriteRef& sprite) { return sprite ? sprite->name : std::string(); }
std::string AssetLabel(const AudioClipRef& clip) { return clip ? clip->name : std::string(); }
std::string ObjectLabel(const Handle<GameObject>& object) {
    const GameObject* o = object.Get();
    return o != nullptr ? o->name : std::string();
}

}  // namespace taleon
