/*
 * Scales sprites and panels to the screen and fades a sprite tree as one. The scaling methods
 * overwrite scale or offsets from values computed afresh, so calling them again does not
 * accumulate. The fade group shares one list of tweens between Fade, Stop and IsFading, and Fade
 * ends the running ones before it starts its own. Fade and SetTransition walk the tree by the same
 * rule, active objects only, so an object has to be active before the call to take part.
 */
#include "engine/stage/SpriteHelpers.h"

#include <functional>

#include "platform/ui/Canvas.h"

namespace taleon {

void SpriteToScreenScaler::Awake() { ren = gameObject().GetComponent<SpriteRenderer>(); }

// Relies on Awake having filled `ren`; with it empty, Rescale returns and the scale stays as
// authored.
void SpriteToScreenScaler::Start() { Rescale(zel2D::ScaleType::None, nullptr); }

void SpriteToScreenScaler::Rescale(zel2D::ScaleType scaleType, const Camera* cam) {
    const SpriteRenderer* renderer = ren.Get();
    if (renderer == nullptr) return;
    if (cam == nullptr) cam = &Camera::Main(world());
    gameObject().transform.localScale = zel2D::SpriteScale(*renderer, *cam, scaleType, 0, 0);
}

void SizeGuide::Awake() { gameObject().SetActive(false); }

void SizeGuide::UpdateSize(int32_t width, int32_t height) {
    const auto* renderer = gameObject().GetComponent<SpriteRenderer>();
    if (renderer == nullptr) return;
    gameObject().transform.localScale =
        zel2D::SpriteScale(*renderer, Camera::Main(world()), scaleType, width, height);
}

void WidthAdaptController::UpdateWidth(float imgOffs, float designOffs) {
    if (!tr) tr = gameObject().GetComponent<RectTransform>();
    RectTransform* rect = tr.Get();
    if (rect == nullptr) return;
    float inset = 0;
    switch (widthAdap) {
        case TaleonWidthAdapt::Design: inset = designOffs; break;
        case TaleonWidthAdapt::Background: inset = imgOffs; break;
        default: return;
    }
    // The offsets are canvas units; the strip is in screen pixels, so a
    // scaled canvas still leaves exactly the side bar uncovered.
    const Canvas* canvas = FindCanvas(gameObject());
    const float scale = canvas != nullptr ? canvas->Scale() : 1;
    // An inset of 100 pixels on a canvas of scale 2 becomes 50 units, so the offsets below are 50
    // and -50. A scale of 0 or less leaves the inset undivided.
    if (scale > 0) inset /= scale;
    rect->offsetMin.x = inset;
    rect->offsetMax.x = -inset;
}

std::unique_ptr<Component> WidthAdaptController::Clone() const {
    auto copy = std::make_unique<WidthAdaptController>();
    copy->widthAdap = widthAdap;
    return copy;
}

void SpriteRendererFadeGroup::Fade(float targetAlpha, float fadeTime, int32_t ease, bool doResetAlpha,
                                   float startAlpha) {
    // Has to come before the walk: ending a fade to 0 deactivates its objects, and the walk then
    // passes them over.
    Stop();
    std::vector<SpriteRenderer*> renderers;
    // An inactive object cuts off its whole subtree, even children that are active themselves.
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (SpriteRenderer* r : o.GetComponents<SpriteRenderer>()) renderers.push_back(r);
        for (GameObject* child : o.children()) collect(*child);
    };
    collect(gameObject());
    for (SpriteRenderer* r : renderers) {
        if (doResetAlpha) r->color.a = startAlpha;
        TweenOptions options;
        options.duration = fadeTime;
        options.ease = EaseFromId(ease);
        if (targetAlpha == 0) {
            // The completion step holds a handle, not a reference, and checks it, since the object
            // may be gone by the time the tween ends.
            Handle<GameObject> owner(&r->gameObject());
            options.onComplete = [owner] {
                if (GameObject* o = owner.Get()) o->SetActive(false);
            };
        }
        tweens.push_back(TweenAlpha(*r, targetAlpha, std::move(options)));
    }
}

void SpriteRendererFadeGroup::SetTransition(const TransitionLook* transition, bool leaving, bool paired,
                                            const SpriteRenderer* frame) {
    const bool plain = transition == nullptr || transition->kind == TransitionKind::CrossFade;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.GetComponent<SpriteRenderer>() != nullptr) {
            auto* t = o.GetComponent<SpriteTransition>();
            if (plain) {
                // The component is switched off but stays on the object, so a later transition
                // reuses it instead of adding a second one.
                if (t != nullptr) t->SetEnabled(false);
            } else {
                if (t == nullptr) t = &o.AddComponent<SpriteTransition>();
                t->look = *transition;
                t->leaving = leaving;
                t->paired = paired;
                t->screenFrame = false;
                t->driver = Handle<SpriteRenderer>();
                t->frameOf = Handle<SpriteRenderer>(frame);
                t->SetEnabled(true);
            }
        }
        for (GameObject* child : o.children()) visit(*child);
    };
    visit(gameObject());
}

void SpriteRendererFadeGroup::Stop() {
    // Take the list first: a completion step may start a new fade.
    std::vector<TweenHandle> running;
    running.swap(tweens);
    for (const TweenHandle& t : running) t.Kill(true);
}

// Finished tweens may still be in the list, so its length says nothing; the handles themselves are
// asked.
bool SpriteRendererFadeGroup::IsFading() const {
    for (const TweenHandle& t : tweens)
        if (t.IsActive()) return true;
    return false;
}

}  // namespace taleon
