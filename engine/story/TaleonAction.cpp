#include "engine/story/TaleonAction.h"

#include <string>

#include "engine/story/Actions.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {

namespace {

// One hand-over loop: a RunAction call that keeps the chain of actions that
// finish at once off the C++ stack. Loops nest when an action is started
// from somewhere that is not the tail of a Run() (a frame tick, a callback,
// a custom script); the innermost one takes the tail hand-overs.
struct HandOverLoop {
    TaleonAction* running = nullptr;  // the action whose Run() is executing
    bool inTail = false;              // a tail hand-over may be taken now
    bool handed = false;              // one was taken during this step
    TaleonAction* pending = nullptr;  // the action to start next
    bool pendingNextScene = false;    // or the next scene
    HandOverLoop* outer = nullptr;
};
HandOverLoop* gLoop = nullptr;

// Actions started in the current frame, against kActionsPerFrame. The world
// is told by its serial, not its address: a game's world is often made where
// the previous game's was, at the same frame count, and must not inherit
// that game's spent budget.
struct ActionBudget {
    std::uint64_t world = 0;  // the serial; 0: no world
    std::int64_t frame = -1;
    std::int64_t started = 0;
};
ActionBudget gBudget;

// Counts one more start; false once the frame's budget is spent. The count
// starts again with each frame of the world (calls between two frames count
// with the frame before them) and with each new world.
bool TakeFromBudget() {
    const World* current = World::Current();
    const std::uint64_t world = current != nullptr ? current->serial() : 0;
    const std::int64_t frame = current != nullptr ? current->frameCount() : -1;
    if (world != gBudget.world || frame != gBudget.frame) gBudget = {world, frame, 0};
    return ++gBudget.started <= TaleonAction::kActionsPerFrame;
}

// "scene 'Intro', label 'Loop', action 3 (TA_Goto)": the label is the
// nearest one at or before the action, the place a loop starts from.
std::string Place(const TaleonAction& ac) {
    std::string text = "scene '" + (ac.owner != nullptr ? ac.owner->name : std::string()) + "'";
    for (const TaleonAction* p = &ac; p != nullptr; p = p->prev)
        if (const auto* label = dynamic_cast<const TA_Label*>(p)) {
            text += ", label '" + label->labelName + "'";
            break;
        }
    const int32_t idx = ac.owner != nullptr ? ac.owner->GetActionIdx(&ac) : -1;
    return text + ", action " + std::to_string(idx) + " (" + std::string(ac.TypeName()) + ")";
}

}  // namespace

bool TaleonAction::DeferStart(TaleonAction* ac) {
    if (gLoop == nullptr || !gLoop->inTail || gLoop->handed) return false;
    gLoop->handed = true;
    gLoop->pending = ac;
    return true;
}

bool TaleonAction::DeferNextScene() {
    if (gLoop == nullptr || !gLoop->inTail || gLoop->handed) return false;
    gLoop->handed = true;
    gLoop->pendingNextScene = true;
    return true;
}

void TaleonAction::RunAction() {
    const TaleonSceneController::CharacterLayoutBatch layoutBatch;  // the row is laid out as the outermost loop ends
    HandOverLoop loop;
    loop.outer = gLoop;
    gLoop = &loop;
    TaleonAction* ac = this;
    while (ac != nullptr) {
        if (!TakeFromBudget()) {
            if (gBudget.started == kActionsPerFrame + 1)
                Log::Error("The story ran " + std::to_string(kActionsPerFrame) +
                           " actions in one frame without waiting and stops at " + Place(*ac) +
                           ": it loops without a wait.");
            break;
        }
        loop.handed = false;
        loop.pending = nullptr;
        loop.pendingNextScene = false;
        if (ac->owner != nullptr) ac->owner->activeAction = ac;
        loop.running = ac;
        loop.inTail = true;
        if (ac->active)
            ac->Run();
        else
            ac->Done();  // passed over without any effect
        loop.running = nullptr;
        ac = loop.pending;
        if (ac == nullptr && loop.pendingNextScene) {
            // The scene's last action finished as the tail of its Run(): the
            // next scene starts here, and its first action as our next step.
            loop.handed = false;
            loop.pending = nullptr;
            loop.pendingNextScene = false;
            if (auto* ctrl = TaleonSceneController::Instance) ctrl->RunNextSceneImpl(true);
            ac = loop.pending;
        }
        loop.inTail = false;
    }
    gLoop = loop.outer;
}

void TaleonAction::Done() {
    timerActive = false;
    if (owner != nullptr) owner->activeAction = nullptr;
    // A Done() made by the Run() the innermost loop executes is that Run()'s
    // last step, so the loop may take the hand-over.
    const bool tail = gLoop != nullptr && gLoop->running == this;
    if (next != nullptr) {
        if (!(tail && DeferStart(next))) next->RunAction();
        return;
    }
    if (tail && DeferNextScene()) return;
    if (auto* ctrl = TaleonSceneController::Instance) ctrl->RunNextScene();
}

void TaleonAction::Stop() {
    timerActive = false;
    if (owner != nullptr) owner->activeAction = nullptr;
}

void TaleonAction::StartTimer(float timeout) {
    if (timeout > 0) {
        timer = timeout;
        timerActive = true;
    } else {
        timerActive = false;
    }
}

void TaleonAction::Update() {
    if (!timerActive) return;
    const World* world = World::Current();
    timer -= world != nullptr ? world->deltaTime() : 0.0f;
    if (timer <= 0) {
        timerActive = false;
        OnTimeout();
    }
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

void TaleonScene::Update() {
    if (activeAction != nullptr) activeAction->Update();
}

void TaleonScene::Stop() {
    if (activeAction != nullptr) activeAction->Stop();
}

void TaleonScene::UpdateStrings(Languages& languages) {
    for (auto& ac : actions) ac->UpdateStrings(languages);
}

int32_t TaleonScene::GetActionIdx(const TaleonAction* ac) const {
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].get() == ac) return static_cast<int32_t>(i);
    return -1;
}

int32_t TaleonScene::GetActiveActionIdx() const {
    return activeAction == nullptr ? -1 : GetActionIdx(activeAction);
}

void TaleonScene::CopyTo(TaleonScene& sc) const {
    sc.actions.clear();
    sc.firstAction = nullptr;
    if (firstAction == nullptr) return;
    TaleonAction* previous = nullptr;
    for (const TaleonAction* ac = firstAction; ac != nullptr; ac = ac->next) {
        std::unique_ptr<TaleonAction> copy = ac->Copy();
        if (!copy) continue;  // every concrete class copies; the base gives none
        ac->CopyBaseDataTo(*copy, &sc);
        copy->prev = previous;
        if (previous != nullptr) previous->next = copy.get();
        previous = copy.get();
        sc.actions.push_back(std::move(copy));
    }
    sc.firstAction = sc.actions.empty() ? nullptr : sc.actions.front().get();
}

void TaleonScene::LinkActions() {
    firstAction = actions.empty() ? nullptr : actions.front().get();
    for (size_t i = 0; i < actions.size(); ++i) {
        actions[i]->owner = this;
        actions[i]->prev = i > 0 ? actions[i - 1].get() : nullptr;
        actions[i]->next = i + 1 < actions.size() ? actions[i + 1].get() : nullptr;
    }
}

// ---------------------------------------------------------------- TaleonDataAsset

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

std::string AssetLabel(const SpriteRef& sprite) { return sprite ? sprite->name : std::string(); }
std::string AssetLabel(const AudioClipRef& clip) { return clip ? clip->name : std::string(); }
std::string ObjectLabel(const Handle<GameObject>& object) {
    const GameObject* o = object.Get();
    return o != nullptr ? o->name : std::string();
}

}  // namespace taleon
