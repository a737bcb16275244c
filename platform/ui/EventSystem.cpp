#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

void Canvas::OnEnable() { EventSystem::Of(world()).AddCanvas(*this); }
void Canvas::OnDisable() { EventSystem::Of(world()).RemoveCanvas(*this); }

namespace {

// The UI's part of the input phase (before Update): where a press of this
// frame lands is decided on the UI as the player saw it when pressing.
class UiPressPhase final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "ui press";
    static constexpr int kServiceOrder = -50;  // with the input services, before Update
    explicit UiPressPhase(World& world) : world_(world) {}
    void Step(float) override { EventSystem::Of(world_).NotePressTarget(); }

private:
    World& world_;
};

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {
    world_.SetPointerOverUITest([this] { return IsPointerOverUI(); });
    world_.Service<UiPressPhase>();
}

EventSystem& EventSystem::Of(World& world) { return world.Service<EventSystem>(); }

void EventSystem::AddCanvas(Canvas& canvas) {
    RemoveCanvas(canvas);
    canvases_.emplace_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    const Handle<Canvas> h(&canvas);
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Handle<Canvas>& c) { return c == h || !c; }),
                    canvases_.end());
}

std::vector<Canvas*> EventSystem::CanvasesTopFirst() const {
    std::vector<Canvas*> out;
    for (const auto& h : canvases_) {
        Canvas* c = h.Get();
        // A canvas inside another is part of that one's tree.
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().parent() != nullptr && FindCanvas(*c->gameObject().parent()) != nullptr) continue;
        out.push_back(c);
    }
    // Top first: higher order, then the later enabled.
    std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    return out;
}

namespace {

// What a component is to the hit test. The walk meets every component of
// the UI tree twice a frame, so the answer is kept per C++ type (a short
// list: a UI tree has few kinds) instead of being found by casts each time.
enum Role : unsigned { kNone = 0, kRect = 1, kGroup = 2, kGraphic = 4, kHandler = 8 };
unsigned RoleOf(const Component& c) {
    struct Entry {
        const std::type_info* type;
        unsigned role;
    };
    static std::vector<Entry> known;
    static Entry last{nullptr, kNone};
    const std::type_info& type = typeid(c);
    // By address: comparing type_info objects compares their names.
    if (last.type == &type) return last.role;
    for (const Entry& e : known)
        if (e.type == &type) {
            last = e;
            return e.role;
        }
    unsigned role = kNone;
    if (dynamic_cast<const RectTransform*>(&c)) role |= kRect;
    if (dynamic_cast<const CanvasGroup*>(&c)) role |= kGroup;
    if (dynamic_cast<const Graphic*>(&c)) role |= kGraphic;
    if (dynamic_cast<const UIBehaviour*>(&c)) role |= kHandler;
    known.push_back({&type, role});
    last = known.back();
    return role;
}

struct Walk {
    Vector2 point;
    float scale = 1;
    GameObject* hit = nullptr;

    // Draw order is depth first in child order, so the topmost object is
    // found first by visiting the children last to first before the object
    // itself; the walk ends at the first target that holds the point.
    // Returns true once `hit` is set.
    bool Visit(GameObject& o, const Rect& parentRect, bool blocks) {
        Rect rect = parentRect;
        bool target = false;
        for (const auto& c : o.components()) {
            const Component* comp = c.get();
            const unsigned role = RoleOf(*comp);
            if (role & kRect) {
                rect = static_cast<const RectTransform*>(comp)->ScreenRectIn(parentRect, scale);
            } else if (role & kGroup) {
                const auto* group = static_cast<const CanvasGroup*>(comp);
                if (group->enabled()) blocks = (group->ignoreParentGroups || blocks) && group->blocksRaycasts;
            } else if (role & kGraphic) {
                const auto* g = static_cast<const Graphic*>(comp);
                target = target || (g->raycastTarget && g->enabled());
            }
        }
        const auto& children = o.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activeSelf() && Visit(**it, rect, blocks)) return true;
        if (blocks && target && rect.Contains(point)) {
            hit = &o;
            return true;
        }
        return false;
    }
};

}  // namespace

GameObject* EventSystem::Raycast(Vector2 screenPoint) const {
    for (Canvas* canvas : CanvasesTopFirst()) {
        Walk walk;
        walk.point = screenPoint;
        walk.scale = canvas->Scale();
        GameObject& root = canvas->gameObject();
        const bool blocks = GroupStateOf(root).blocksRaycasts;
        walk.Visit(root, canvas->ScreenRect(), blocks);
        if (walk.hit != nullptr) return walk.hit;
    }
    return nullptr;
}

namespace {
bool HandlesPointer(const GameObject& o) {
    for (const auto& c : o.components())
        if (RoleOf(*c) & kHandler)
            if (const auto* b = static_cast<const UIBehaviour*>(c.get()); b->enabled() && b->HandlesPointer())
                return true;
    return false;
}
}  // namespace

GameObject* EventSystem::HandlerAt(Vector2 screenPoint) const {
    for (GameObject* o = Raycast(screenPoint); o != nullptr; o = o->parent())
        if (HandlesPointer(*o)) return o;
    return nullptr;
}

bool EventSystem::IsPointerOverUI() const { return Raycast(world_.input().pointer) != nullptr; }

void EventSystem::SetFocus(InputField* field) {
    InputField* previous = focused_.Get();
    focused_ = field;
    if (previous != nullptr && previous != field) previous->EndEdit();
}

template <class F>
void EventSystem::Send(GameObject* target, F&& event) {
    if (target == nullptr) return;
    std::vector<Handle<UIBehaviour>> receivers;
    for (const auto& c : target->components())
        if (auto* b = dynamic_cast<UIBehaviour*>(c.get()); b && b->HandlesPointer()) receivers.emplace_back(b);
    for (const auto& r : receivers)
        if (UIBehaviour* b = r.Get(); b && b->isActiveAndEnabled()) event(*b);
}

void EventSystem::NotePressTarget() {
    if (!world_.input().primaryPressed) return;
    pressTarget_ = HandlerAt(world_.input().pointer);
    pressFrame_ = world_.frameCount();
}

void EventSystem::Step(float) {
    const InputState& input = world_.input();
    PointerEventData data;
    data.position = input.pointer;
    data.hit = Raycast(input.pointer);
    GameObject* under = nullptr;
    for (GameObject* o = data.hit.Get(); o != nullptr; o = o->parent())
        if (HandlesPointer(*o)) {
            under = o;
            break;
        }
    const Handle<GameObject> underHandle(under);
    // The press goes where the pointer was as the frame began (noted by the
    // input phase; an event system made during this frame has nothing noted
    // and takes what is under the pointer now).
    const Handle<GameObject> pressTarget = pressFrame_ == world_.frameCount() ? pressTarget_ : underHandle;
    pressTarget_ = {};

    if (hovered_.Get() != under) {
        GameObject* old = hovered_.Get();
        hovered_ = under;
        Send(old, [&](UIBehaviour& b) { b.OnPointerExit(data); });
        Send(underHandle.Get(), [&](UIBehaviour& b) { b.OnPointerEnter(data); });
    }
    if (input.primaryPressed) {
        if (InputField* field = focused_.Get(); field != nullptr && &field->gameObject() != pressTarget.Get())
            SetFocus(nullptr);
        pressed_ = pressTarget;
        Send(pressed_.Get(), [&](UIBehaviour& b) { b.OnPointerDown(data); });
    } else if ((input.primaryHeld || input.primaryReleased) && pressed_ && !(input.pointer == lastPointer_)) {
        // Held and moved, or moved and let go within one frame: the move
        // reaches the pressed widget before the release does.
        Send(pressed_.Get(), [&](UIBehaviour& b) { b.OnDrag(data); });
    }
    if (input.primaryReleased) {
        const Handle<GameObject> pressed = pressed_;
        pressed_ = {};
        Send(pressed.Get(), [&](UIBehaviour& b) { b.OnPointerUp(data); });
        if (pressed && pressed == underHandle)
            Send(pressed.Get(), [&](UIBehaviour& b) { b.OnPointerClick(data); });
    }
    lastPointer_ = input.pointer;
}

void EventSystem::Dispatch(const UiCall& call, Component& sender) {
    if (call.target.Id().IsNone() == false) {
        if (GameObject* target = call.target.Get()) target->SendMessage(call.call);
        return;
    }
    if (!dispatcher_) {
        Log::Error("The widget " + sender.gameObject().Path() + " calls " + call.call +
                   ", but nothing answers calls from widgets.");
        return;
    }
    dispatcher_(call, sender);
}

}  // namespace taleon
