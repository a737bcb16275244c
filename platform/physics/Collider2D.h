#pragma once
// 2D box colliders and the pointer events they receive.
//
// Every frame, in the pointer phase (after Start, before Update), the
// collider service of the world maps the pointer from screen pixels to world
// units through the main camera and finds the topmost enabled collider under
// it. When that changes, the components of the old collider's object get
// OnPointerExit2D and those of the new one OnPointerEnter2D. A press of the
// primary button remembers the collider under the pointer; the release over
// the same collider is a click (OnPointerClick2D); a release anywhere else
// clicks nothing. A press and release in one frame at one place is a click.
//
// The events ignore the UI: a component that must not react to a click on a
// UI element in front of it asks World::IsPointerOverUI when it gets the
// click.
#include <cstdint>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/math/Vector.h"

namespace taleon {

// Implemented by components that react to the pointer over a collider of
// their object. Called on the main thread in the pointer phase; only enabled
// components on active objects are called.
class PointerHandler2D {
public:
    virtual ~PointerHandler2D() = default;
    virtual void OnPointerEnter2D() {}
    virtual void OnPointerExit2D() {}
    virtual void OnPointerClick2D() {}
};

// An axis-aligned box in world units around the object's position (plus
// `offset`), scaled by the object's world scale.
class BoxCollider2D final : public CloneableComponent<BoxCollider2D> {
public:
    Vector2 size{1, 1};  // world units, before scaling
    Vector2 offset;      // of the box centre from the object's position

    // The box in world units (lower-left corner and size).
    Rect WorldRect() const;
    std::string_view KindName() const override { return "BoxCollider2D"; }

protected:
    // Only enabled colliders on active objects are hit.
    void OnEnable() override;
    void OnDisable() override;
};

// The world's collider set and pointer state.
class ColliderPointer2D final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "pointer";
    static constexpr int kServiceOrder = -100;  // before Update (see World.h)
    explicit ColliderPointer2D(World& world) : world_(world) {}
    ColliderPointer2D(const ColliderPointer2D&) = delete;
    ColliderPointer2D& operator=(const ColliderPointer2D&) = delete;

    // The service of `world`, made and hooked into its frame on first use.
    static ColliderPointer2D& Of(World& world);

    // The topmost enabled collider that contains `worldPoint`, or nullptr.
    // Topmost: the smallest world z (nearest the camera); among equal z the
    // collider enabled last (an overlay shown later lies over an earlier one).
    BoxCollider2D* HitTest(Vector2 worldPoint) const;
    // The collider the pointer was over at the last step, or nullptr.
    BoxCollider2D* Hovered() const { return hovered_.Get(); }
    size_t ColliderCount() const { return colliders_.size(); }

    // One pointer phase: hover changes, press, release and click.
    void Step(float dt) override;

private:
    friend class BoxCollider2D;
    struct Entry {
        Handle<BoxCollider2D> collider;
        std::uint64_t order;  // when it was enabled; later is on top
    };
    void Add(BoxCollider2D& collider);
    void Remove(BoxCollider2D& collider);
    enum class Event { Enter, Exit, Click };
    void Send(BoxCollider2D* collider, Event event);

    World& world_;
    std::vector<Entry> colliders_;
    std::uint64_t nextOrder_ = 0;
    Handle<BoxCollider2D> hovered_;
    Handle<BoxCollider2D> pressed_;
};

}  // namespace taleon
