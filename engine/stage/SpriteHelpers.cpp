/*
 * Scales sprites against a camera and fades all sprites below an object together. Fade ends any
 * earlier fade through Stop, gathers the active renderers, and puts one tween per renderer into
 * the list that Stop and IsFading work from.
 */
#include "engine/stage/SpriteHelpers.h"

#include <functional>

namespace taleon {

void SpriteToScreenScaler::Awake() { ren = gameObject().GetComponent<SpriteRenderer>(); }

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

void SpriteRendererFadeGroup::Fade(float targetAlpha, float fadeTime, int32_t ease, bool doResetAlpha,
                                   float startAlpha) {
    // Completing the earlier fade comes first: one that was heading for 0 deactivates its objects,
    // and collect then skips them.
    Stop();
    std::vector<SpriteRenderer*> renderers;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        // An inactive object ends the descent, so its whole subtree stays out of the fade.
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
        // Only a target of exactly 0 deactivates the object; the handle covers an object destroyed
        // before the tween completes.
        if (targetAlpha == 0) {
            Handle<GameObject> owner(&r->gameObject());
            options.onComplete = [owner] {
                if (GameObject* o = owner.Get()) o->SetActive(false);
            };
        }
        tweens.push_back(TweenAlpha(*r, targetAlpha, std::move(options)));
    }
}

void SpriteRendererFadeGroup::Stop() {
    // Take the list first: a completion step may start a new fade.
    std::vector<TweenHandle> running;
    running.swap(tweens);
    for (const TweenHandle& t : running) t.Kill(true);
}

// Finished tweens stay listed until the next Stop, so each handle is asked; a list with entries
// does not mean a running fade.
bool SpriteRendererFadeGroup::IsFading() const {
    for (const TweenHandle& t : tweens)
        if (t.IsActive()) return true;
    return false;
}

}  // namespace taleon
