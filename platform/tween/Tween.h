#pragma once
// The tween layer: values that move from where they are to an end value over
// a duration of frame time, along an ease curve, then run a completion step.
//
// Timing. Tweens are stepped in the after-update phase of World::Step (after
// every Update, before LateUpdate). A tween advances by the frame time in
// every frame after the one it was made in: one made between frames or at
// any point of frame N first moves in frame N + 1, so a tween of T seconds
// reaches its end T seconds of frame time after the frame that made it. Its
// start value is read when it is made. A tween of duration 0 or less jumps
// to its end value (and completes) at its first step.
//
// Lifetimes. A tween may be bound to a target object (a scene object or a
// component). Once the target is destroyed the tween ends at its next step
// (or when it is killed) without touching the target: no value is set and no
// completion step runs. Everyone else holds a TweenHandle, which is weak: the
// handle of a tween that finished, was killed or ended reads as not active,
// and a handle whose world has gone reads as not active too.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/tween/Ease.h"

namespace taleon {

class TweenManager;

struct TweenOptions {
    float duration = 1;       // seconds of frame time
    Ease ease = Ease::Unset;  // Unset: the layer's default curve (kDefaultEase)
    // Runs once when the tween reaches its end or is killed with completion,
    // after the end value has been set. Not run when the tween is killed
    // without completion or its target died.
    std::function<void()> onComplete;
};

// A weak reference to a running tween. Default-constructed: none.
class TweenHandle {
public:
    TweenHandle() = default;

    // True while the tween runs: made, and not yet finished, killed or ended.
    bool IsActive() const;
    // Ends the tween now. With `complete`, the value jumps to its end and the
    // completion step runs before Kill returns (unless the target died, which
    // ends it untouched). Without, the value stays where it is. Killing an
    // inactive tween does nothing.
    void Kill(bool complete = false) const;

    // Identity: two handles to the same tween compare equal.
    bool operator==(const TweenHandle& other) const {
        return index_ == other.index_ && generation_ == other.generation_ && !manager_.owner_before(other.manager_) &&
               !other.manager_.owner_before(manager_);
    }

private:
    friend class TweenManager;
    std::weak_ptr<TweenManager> manager_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// The tweens of one world. Reach it with TweenManager::Of(world) (from a
// component: TweenManager::Of(world())); the world owns it.
class TweenManager final : public WorldService, public std::enable_shared_from_this<TweenManager> {
public:
    static constexpr std::string_view kServiceName = "tweens";
    static constexpr int kServiceOrder = 200;  // after routines, before audio

    explicit TweenManager(World& world) : world_(world) {}
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of `world`, made (and hooked into its frame) on first use.
    static TweenManager& Of(World& world);

    // The general tween: `apply` receives the eased fraction (0 at the start,
    // 1 at the end, outside 0..1 for overshooting curves) at every step and
    // must set the value from it. `target` (may be none) is the object whose
    // death ends the tween untouched.
    TweenHandle Start(ObjectId target, std::function<void(float fraction)> apply, TweenOptions options);

    // A float tween from get() (read now) to `to`, set through `set`.
    TweenHandle To(ObjectId target, const std::function<float()>& get, std::function<void(float)> set, float to,
                   TweenOptions options);

    // Kills every running tween bound to `target` (with or without completion,
    // as TweenHandle::Kill); returns how many were killed.
    int KillTweensOf(ObjectId target, bool complete = false);

    // Ends every running tween at its end value and runs its completion
    // step (as TweenHandle::Kill(true)); tweens those steps start are left
    // to run. Returns how many were ended. Skipping through a story cuts its
    // fades short with it.
    int CompleteAll();

    // Number of running tweens.
    size_t ActiveCount() const { return activeCount_; }

    // One frame of the tween phase (phase 4 of World::Step).
    void Step(float dt) override;

private:
    friend class TweenHandle;
    struct Tween {
        std::uint32_t generation = 1;
        bool active = false;
        ObjectId target;
        bool hasTarget = false;
        float duration = 0;
        double elapsed = 0;
        Ease ease = Ease::Unset;
        std::int64_t madeInFrame = 0;
        std::function<void(float)> apply;
        std::function<void()> onComplete;
    };
    struct Entry {
        std::uint32_t index;
        std::uint32_t generation;
    };

    Tween* Find(std::uint32_t index, std::uint32_t generation);
    bool TargetAlive(const Tween& tween) const;
    // Ends the tween at `index`: with `complete`, sets the end value and runs
    // the completion step (when the target lives).
    void End(std::uint32_t index, bool complete);

    World& world_;
    // A deque keeps every tween in place while a step or completion adds
    // tweens, so a running apply or completion is never moved.
    std::deque<Tween> tweens_;
    std::vector<std::uint32_t> free_;
    std::vector<Entry> order_;  // running tweens in the order they were made
    size_t activeCount_ = 0;
};

// Convenience tweens on platform components, each bound to its target and
// made in the target's world.
class AudioSource;
class SpriteRenderer;

// A float reached through get/set on a component or object.
TweenHandle TweenFloat(EngineObject& target, World& world, const std::function<float()>& get,
                       std::function<void(float)> set, float to, TweenOptions options);
// The source's volume (0..1).
TweenHandle TweenVolume(AudioSource& source, float to, TweenOptions options);
// The alpha of the renderer's colour; red, green and blue are kept as they
// are at each step.
TweenHandle TweenAlpha(SpriteRenderer& renderer, float to, TweenOptions options);
// The object's world position (world units).
TweenHandle TweenPosition(GameObject& object, Vector3 to, TweenOptions options);
// The object's local position (world units, in its parent's space).
TweenHandle TweenLocalPosition(GameObject& object, Vector3 to, TweenOptions options);

}  // namespace taleon
