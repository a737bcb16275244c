#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"

namespace taleon {

namespace {

// The box in world units and the depth of its object, in one walk up the
// parents (the hit test runs this for every collider every frame).
Rect WorldBox(const BoxCollider2D& box, float* z) {
    const GameObject& o = box.gameObject();
    Vector3 pos = o.transform.localPosition, scale = o.transform.localScale;
    for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) {
        pos = p->transform.localPosition + pos.Scaled(p->transform.localScale);
        scale = scale.Scaled(p->transform.localScale);
    }
    if (z != nullptr) *z = pos.z;
    const float w = box.size.x * std::abs(scale.x), h = box.size.y * std::abs(scale.y);
    const float cx = pos.x + box.offset.x * scale.x, cy = pos.y + box.offset.y * scale.y;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

}  // namespace

Rect BoxCollider2D::WorldRect() const { return WorldBox(*this, nullptr); }

void BoxCollider2D::OnEnable() { ColliderPointer2D::Of(world()).Add(*this); }
void BoxCollider2D::OnDisable() { ColliderPointer2D::Of(world()).Remove(*this); }

ColliderPointer2D& ColliderPointer2D::Of(World& world) { return world.Service<ColliderPointer2D>(); }

void ColliderPointer2D::Add(BoxCollider2D& collider) { colliders_.push_back({&collider, nextOrder_++}); }

void ColliderPointer2D::Remove(BoxCollider2D& collider) {
    const Handle<BoxCollider2D> h(&collider);
    // Keeps the order of the others: it breaks ties between equal depths.
    std::erase_if(colliders_, [&](const Entry& e) { return e.collider == h; });
}

BoxCollider2D* ColliderPointer2D::HitTest(Vector2 p) const {
    BoxCollider2D* best = nullptr;
    float bestZ = 0;
    for (const Entry& e : colliders_) {
        BoxCollider2D* c = e.collider.Get();
        if (c == nullptr) continue;
        float z = 0;
        if (!WorldBox(*c, &z).Contains(p)) continue;
        // Entries are in enabling order, so a later one wins a tie.
        if (best == nullptr || z <= bestZ) {
            best = c;
            bestZ = z;
        }
    }
    return best;
}

void ColliderPointer2D::Send(BoxCollider2D* collider, Event event) {
    if (collider == nullptr) return;
    // Handles first: a handler may add or destroy components.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : collider->gameObject().components())
        if (dynamic_cast<PointerHandler2D*>(c.get()) != nullptr) receivers.emplace_back(c.get());
    for (const auto& h : receivers) {
        Component* c = h.Get();
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<PointerHandler2D*>(c);
        switch (event) {
            case Event::Enter: handler->OnPointerEnter2D(); break;
            case Event::Exit: handler->OnPointerExit2D(); break;
            case Event::Click: handler->OnPointerClick2D(); break;
        }
    }
}

void ColliderPointer2D::Step(float) {
    const InputState& input = world_.input();
    BoxCollider2D* hit = nullptr;
    if (!colliders_.empty()) hit = HitTest(Camera::Main(world_).ScreenToWorldPoint(input.pointer));

    BoxCollider2D* previous = hovered_.Get();
    if (hit != previous) {
        hovered_ = hit;
        // A collider that went away (disabled, destroyed) gets no exit: its
        // object is no longer there to react.
        if (previous != nullptr && previous->isActiveAndEnabled()) Send(previous, Event::Exit);
        if (hit != nullptr && hit->isActiveAndEnabled()) Send(hit, Event::Enter);
    }
    if (input.primaryPressed) pressed_ = hit;
    if (input.primaryReleased) {
        BoxCollider2D* pressed = pressed_.Get();
        pressed_ = Handle<BoxCollider2D>();
        // The press may have destroyed or hidden the collider since.
        if (pressed != nullptr && pressed == hit && pressed->isActiveAndEnabled()) Send(pressed, Event::Click);
    }
}

}  // namespace taleon
