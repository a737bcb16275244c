#include "platform/tween/Tween.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/AudioSource.h"
#include "platform/render/Sprite.h"

namespace taleon {

// ---------------------------------------------------------------- TweenHandle

bool TweenHandle::IsActive() const {
    auto manager = manager_.lock();
    return manager && manager->Find(index_, generation_) != nullptr;
}

void TweenHandle::Kill(bool complete) const {
    auto manager = manager_.lock();
    if (!manager || !manager->Find(index_, generation_)) return;
    manager->End(index_, complete);
}

// ---------------------------------------------------------------- TweenManager

TweenManager& TweenManager::Of(World& world) { return world.Service<TweenManager>(); }

TweenManager::Tween* TweenManager::Find(std::uint32_t index, std::uint32_t generation) {
    if (index >= tweens_.size()) return nullptr;
    Tween& t = tweens_[index];
    return t.active && t.generation == generation ? &t : nullptr;
}

bool TweenManager::TargetAlive(const Tween& tween) const {
    return !tween.hasTarget || world_.Resolve(tween.target) != nullptr;
}

TweenHandle TweenManager::Start(ObjectId target, std::function<void(float)> apply, TweenOptions options) {
    assert(apply);
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(tweens_.size());
        tweens_.emplace_back();
    }
    Tween& t = tweens_[index];
    t.active = true;
    t.target = target;
    t.hasTarget = !target.IsNone();
    t.duration = options.duration;
    t.elapsed = 0;
    t.ease = options.ease;
    t.madeInFrame = world_.frameCount();
    t.apply = std::move(apply);
    t.onComplete = std::move(options.onComplete);
    order_.push_back({index, t.generation});
    ++activeCount_;

    TweenHandle handle;
    handle.manager_ = weak_from_this();
    handle.index_ = index;
    handle.generation_ = t.generation;
    return handle;
}

TweenHandle TweenManager::To(ObjectId target, const std::function<float()>& get, std::function<void(float)> set,
                             float to, TweenOptions options) {
    const float from = get();
    return Start(
        target,
        [from, to, set = std::move(set)](float f) {
            // The ends are exact; only the way between is interpolated.
            set(f == 0 ? from : f == 1 ? to : from + (to - from) * f);
        },
        std::move(options));
}

void TweenManager::End(std::uint32_t index, bool complete) {
    Tween& t = tweens_[index];
    assert(t.active);
    const bool alive = TargetAlive(t);
    // Take the callables out first: the slot is free (and may be reused by a
    // tween made in the completion step) before the completion runs.
    auto apply = std::move(t.apply);
    auto onComplete = std::move(t.onComplete);
    t.apply = nullptr;
    t.onComplete = nullptr;
    t.active = false;
    ++t.generation;
    free_.push_back(index);
    --activeCount_;
    if (complete && alive) {
        if (apply) apply(1.0f);  // empty only when killed from inside its own apply
        if (onComplete) onComplete();
    }
}

int TweenManager::KillTweensOf(ObjectId target, bool complete) {
    int killed = 0;
    // By index: completion steps may add tweens (to the end of order_).
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        Tween* t = Find(e.index, e.generation);
        if (!t || !t->hasTarget || !(t->target == target)) continue;
        End(e.index, complete);
        ++killed;
    }
    return killed;
}

int TweenManager::CompleteAll() {
    int ended = 0;
    // By index: completion steps may add tweens (to the end of order_).
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        if (Find(e.index, e.generation) == nullptr) continue;
        End(e.index, true);
        ++ended;
    }
    return ended;
}

void TweenManager::Step(float dt) {
    const std::int64_t frame = world_.frameCount();
    // Tweens made during this step (in completion steps) start next frame,
    // like every tween made in this frame.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        Tween* t = Find(e.index, e.generation);
        if (!t || t->madeInFrame >= frame) continue;
        if (!TargetAlive(*t)) {
            End(e.index, false);
            continue;
        }
        t->elapsed += dt;
        if (t->duration <= 0 || t->elapsed >= t->duration) {
            End(e.index, true);
            continue;
        }
        const float fraction = EvaluateEase(t->ease, static_cast<float>(t->elapsed / t->duration));
        // Run apply from a local: a setter may kill this very tween, which
        // must not destroy the closure while it runs.
        auto apply = std::move(t->apply);
        apply(fraction);
        if (Tween* still = Find(e.index, e.generation)) still->apply = std::move(apply);
    }
    std::erase_if(order_, [this](const Entry& e) { return Find(e.index, e.generation) == nullptr; });
}

// ---------------------------------------------------------------- convenience tweens

TweenHandle TweenFloat(EngineObject& target, World& world, const std::function<float()>& get,
                       std::function<void(float)> set, float to, TweenOptions options) {
    return TweenManager::Of(world).To(target.Id(), get, std::move(set), to, std::move(options));
}

// The closures below keep a raw pointer to their target: the manager calls
// them only while the target's id still resolves.

TweenHandle TweenVolume(AudioSource& source, float to, TweenOptions options) {
    AudioSource* s = &source;
    return TweenFloat(
        source, source.world(), [s] { return s->volume(); }, [s](float v) { s->SetVolume(v); }, to,
        std::move(options));
}

TweenHandle TweenAlpha(SpriteRenderer& renderer, float to, TweenOptions options) {
    SpriteRenderer* r = &renderer;
    return TweenFloat(
        renderer, renderer.world(), [r] { return r->color.a; }, [r](float a) { r->color.a = a; }, to,
        std::move(options));
}

namespace {
Vector3 Lerp(Vector3 from, Vector3 to, float f) {
    if (f == 1) return to;
    return from + (to - from) * f;
}
}  // namespace

TweenHandle TweenPosition(GameObject& object, Vector3 to, TweenOptions options) {
    GameObject* o = &object;
    const Vector3 from = object.WorldPosition();
    return TweenManager::Of(object.world())
        .Start(object.Id(), [o, from, to](float f) { o->SetWorldPosition(Lerp(from, to, f)); }, std::move(options));
}

TweenHandle TweenLocalPosition(GameObject& object, Vector3 to, TweenOptions options) {
    GameObject* o = &object;
    const Vector3 from = object.transform.localPosition;
    return TweenManager::Of(object.world())
        .Start(object.Id(), [o, from, to](float f) { o->transform.localPosition = Lerp(from, to, f); },
               std::move(options));
}

}  // namespace taleon
