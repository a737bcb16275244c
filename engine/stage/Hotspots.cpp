#include "engine/stage/Hotspots.h"

#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {

// ---------------------------------------------------------------- components

void TaleonHotspotObj::Start() { sr = gameObject().GetComponent<SpriteRenderer>(); }

void TaleonHotspotObj::OnPointerEnter2D() {
    if (SpriteRenderer* r = sr.Get()) r->SetEnabled(true);
}

void TaleonHotspotObj::OnPointerExit2D() {
    if (SpriteRenderer* r = sr.Get()) r->SetEnabled(false);
}

// A click that acted marks the release as handled: the actions it starts
// (a wait for a click, a dialogue line) run in this same frame and must not
// take the same release as their own.
void TaleonHotspotObj::OnPointerClick2D() {
    if (!onClick || TaleonInputManager::MouseHandled || world().IsPointerOverUI()) return;
    TaleonInputManager::MouseHandled = true;
    onClick.Invoke(overlayIdent, hs ? &*hs : nullptr);
}

void TaleonClickObj::OnPointerClick2D() {
    if (actions.empty() || TaleonInputManager::MouseHandled || world().IsPointerOverUI()) return;
    if (TaleonSceneController* ctrl = TaleonSceneController::Instance) {
        TaleonInputManager::MouseHandled = true;
        // A copy: the jump may run code that changes or destroys this object.
        const std::vector<TaleonActionOptDef> list = actions;
        ctrl->PerformActions(list);
    }
}

// ---------------------------------------------------------------- overlays

namespace {

// Where the hotspot rectangles of an overlay lie: a point (x, y) in pixels of
// the reference area is at (sx * x / p - ox, sy * y / p - oy) in world units.
struct ReferenceFrame {
    float sx = 1, sy = 1, ox = 0, oy = 0, p = 100;
};

}  // namespace

void TaleonStage::RemoveHotspotsOverlay(int32_t overlayIdent) {
    HotspotOverlayInfo* info = hotspots.Find(overlayIdent);
    if (info == nullptr) return;
    // Queued to the end of the frame: the click being handled may belong to
    // one of its hotspots.
    if (GameObject* o = info->obj.Get()) stageWorld().Destroy(*o);
    hotspots.Erase(overlayIdent);
}

void TaleonStage::RemoveAllHotspotsOverlays() {
    for (const int32_t ident : hotspots.Keys()) RemoveHotspotsOverlay(ident);
}

void TaleonStage::WithdrawHotspotWait(const TaleonAction& ac) {
    hotspots.ForEach([&](const int32_t&, HotspotOverlayInfo& info) {
        if (info.waiter != &ac) return;
        info.waiting = false;
        info.callback = Callback();
        info.waiter = nullptr;
    });
}

void TaleonSceneController::SetHotspotsOverlay(TA_Hotspots& ac, Callback callback) {
    // The action waits only for a click on the overlay this call shows; when
    // the call shows none, there is nothing to wait for and it finishes now.
    auto nothingToWaitFor = [&] {
        if (ac.wait) callback.Invoke();
    };
    if (ac.opt == TaleonEnableOption::Disable) {
        if (hotspots.Contains(ac.overlayIdent))
            RemoveHotspotsOverlay(ac.overlayIdent);
        else
            Log::Warning("Trying to disable hotspots overlay that is not active.");
        nothingToWaitFor();
        return;
    }
    if (HotspotOverlayInfo* shown = hotspots.Find(ac.overlayIdent)) {
        // Shown again by an action that waits (a loop round a persistent
        // overlay, a story resumed at its wait): that action waits for the
        // next click on it, as it would on an overlay shown now. Finishing
        // at once instead would run the story on without any click.
        if (ac.wait && shown->overlay != nullptr && !shown->overlay->hotspots.empty()) {
            shown->waiting = true;
            shown->callback = callback;
            shown->waiter = &ac;
            return;
        }
        Log::Warning("Trying to activate a hotspots overlay that is already active: " +
                     (shown->overlay != nullptr ? shown->overlay->name : std::string()));
        nothingToWaitFor();
        return;
    }
    const TaleonDataAsset* a = asset();
    const TaleonHotspotsOverlay* overlay = a != nullptr ? a->GetHotspotOverlay(ac.overlayIdent) : nullptr;
    if (overlay == nullptr) {
        Log::Error(
            "The hotspots overlay definition could not be found. You might have removed it after having selected it "
            "in an action.");
        nothingToWaitFor();
        return;
    }

    GameObject& overlayObj = world().CreateObject(overlay->name, hotspotsRoot.Get());
    HotspotOverlayInfo info;
    info.overlay = overlay;
    info.obj = &overlayObj;
    info.autoDisable = ac.autoDisable;
    info.waiting = ac.wait && !overlay->hotspots.empty();
    info.callback = callback;
    if (info.waiting) info.waiter = &ac;
    hotspots.Insert(ac.overlayIdent, std::move(info));

    ReferenceFrame f;
    f.p = a->pixelsPerUnit;
    const ScreenInfo& screen = world().screen();
    const auto screenW = static_cast<float>(screen.width), screenH = static_cast<float>(screen.height);
    switch (ac.refScale) {
        case TaleonWidthAdapt::Screen:
            f.ox = screenW * 0.5f / f.p;
            f.oy = screenH * 0.5f / f.p;
            break;
        case TaleonWidthAdapt::Design: {
            const Camera* camera = cam.Get();
            const float aspect = camera != nullptr ? camera->aspect() : 1.0f;
            const double r = static_cast<double>(a->designWidth) / static_cast<double>(a->designHeight);
            const auto dw = static_cast<float>(r / aspect * screenW);  // design width in screen pixels
            f.sx = screenW / dw;
            f.ox = dw * 0.5f / f.p;
            f.oy = screenH * 0.5f / f.p;
            break;
        }
        case TaleonWidthAdapt::Background: {
            const SpriteRenderer* chosen = nullptr;
            for (size_t layer : {size_t{1}, size_t{0}})  // the incoming image first
                if (const SpriteRenderer* r = background[layer].Get(); chosen == nullptr && r != nullptr && r->sprite)
                    chosen = r;
            if (chosen != nullptr) {
                const Rect bounds = chosen->WorldBounds();
                const Vector2 own = chosen->sprite->size();
                f.p = chosen->sprite->pixelsPerUnit;
                f.sx = bounds.width / own.x;
                f.sy = bounds.height / own.y;
                f.ox = bounds.width * 0.5f;
                f.oy = bounds.height * 0.5f;
            }
            break;
        }
    }

    const int32_t ident = ac.overlayIdent;
    for (size_t i = 0; i < overlay->hotspots.size(); ++i) {
        const TaleonHotspot& hs = overlay->hotspots[i];
        GameObject& o = world().CreateObject("Hotspot " + std::to_string(i + 1), &overlayObj);
        auto& obj = o.AddComponent<TaleonHotspotObj>();
        obj.hs = hs;
        obj.overlayIdent = ident;
        obj.onClick = Delegate<int32_t, const TaleonHotspot*>::Bind<&TaleonSceneController::OnHotspotClick>(this);
        auto& collider = o.AddComponent<BoxCollider2D>();
        collider.size = {f.sx * hs.position.width / f.p, f.sy * hs.position.height / f.p};
        o.SetWorldPosition({f.sx * hs.position.x / f.p - f.ox + collider.size.x * 0.5f,
                            f.sy * hs.position.y / f.p - f.oy + collider.size.y * 0.5f, 0});
        if (hs.hoverSprite) {
            auto& hover = o.AddComponent<SpriteRenderer>();
            hover.sprite = hs.hoverSprite;
            hover.sortingLayerName = TaleonGameGlobal::SortLayer::Background;
            hover.sortingOrder = 3;
            hover.SetEnabled(false);
        }
    }
    if (overlay->hotspots.empty()) nothingToWaitFor();
}

void TaleonSceneController::OnHotspotClick(int32_t overlayIdent, const TaleonHotspot* hs) {
    if (hs == nullptr) {
        Log::Error("The Hotspot data is null.");
        return;
    }
    HotspotOverlayInfo* info = hotspots.Find(overlayIdent);
    if (info == nullptr) return;  // removed earlier in this frame
    // What the click needs from the record is read now: the actions may run
    // story actions that remove the overlay or show it anew.
    const Handle<GameObject> overlayObj = info->obj;
    const bool waiting = info->waiting;
    const Callback callback = info->callback;
    const std::vector<TaleonActionOptDef> actions = hs->actions;
    if (info->autoDisable && info->obj) RemoveHotspotsOverlay(overlayIdent);
    // The wait ends with this click either way: by the callback, or by the
    // jump the story goes on from. Later clicks only perform their actions.
    if (HotspotOverlayInfo* still = hotspots.Find(overlayIdent); still != nullptr && still->obj == overlayObj)
        still->waiting = false;
    const bool jumped = PerformActions(actions);
    if (!jumped && waiting && callback) callback.Invoke();
}

bool TaleonStage::WaitsForHotspotClick() const {
    bool waits = false;
    hotspots.ForEach([&](const int32_t&, const HotspotOverlayInfo& info) { waits = waits || info.waiting; });
    return waits;
}

}  // namespace taleon
