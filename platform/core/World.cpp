#include "platform/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"

namespace taleon {
namespace {
World* gCurrent = nullptr;

// Splits "a/b/c" into its first name and the rest.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}
}  // namespace

EngineObject* ResolveObject(ObjectId id) { return gCurrent ? gCurrent->Resolve(id) : nullptr; }

// ---------------------------------------------------------------- Component

World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) gameObject_->CallEnable(*this);
    else gameObject_->CallDisable(*this);
}

void Component::RegisterOperation(std::string name, std::function<void()> operation) {
    for (auto& [n, op] : operations_)
        if (n == name) {
            op = std::move(operation);
            return;
        }
    operations_.emplace_back(std::move(name), std::move(operation));
}

bool Component::HasOperation(std::string_view name) const {
    return std::any_of(operations_.begin(), operations_.end(), [&](const auto& p) { return p.first == name; });
}

bool Component::InvokeOperation(std::string_view name) {
    for (auto& [n, op] : operations_)
        if (n == name) {
            // Copy: the operation may re-register operations of this component.
            auto call = op;
            call();
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- GameObject

bool GameObject::activeInHierarchy() const {
    const GameObject* o = this;
    for (;; o = o->parent_) {
        if (!o->activeSelf_) return false;
        if (!o->parent_) break;
    }
    return !o->isTemplate_;  // a template and everything under it is asleep
}

void GameObject::CallEnable(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have disabled or destroyed things; re-check before OnEnable.
        if (!c.enabled_ || !activeInHierarchy()) return;
    }
    if (c.enableCalled_) return;
    c.enableCalled_ = true;
    c.OnEnable();
}

void GameObject::CallDisable(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    // OnDisable may destroy the component or this object: keep what the
    // hooks need first.
    World& world = *world_;
    const ObjectId id = c.Id();
    c.OnDisable();
    for (size_t i = 0; i < world.disableHooks_.size(); ++i) world.disableHooks_[i](id);
}

void GameObject::PropagateActive(bool becameActive) {
    // Walk by id: a callback may destroy objects of this subtree.
    const ObjectId self = Id();
    std::vector<ObjectId> ids;
    ids.reserve(components_.size());
    for (auto& c : components_) ids.push_back(c->Id());
    for (ObjectId id : ids) {
        auto* c = static_cast<Component*>(world_->Resolve(id));
        if (!c) continue;
        if (becameActive) {
            if (c->enabled_) CallEnable(*c);
            else if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
        } else {
            CallDisable(*c);
        }
    }
    if (!world_->Resolve(self)) return;
    std::vector<Handle<GameObject>> kids(children_.begin(), children_.end());
    for (auto& k : kids)
        if (GameObject* child = k.Get(); child && child->activeSelf_) child->PropagateActive(becameActive);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    const bool isActive = activeInHierarchy();
    if (wasActive != isActive) PropagateActive(isActive);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    assert(newParent != this);
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    const Vector3 worldPos = WorldPosition();
    const bool wasActive = activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) SetWorldPosition(worldPos);
    const bool isActive = activeInHierarchy();
    if (wasActive != isActive) PropagateActive(isActive);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    auto [first, rest] = SplitPath(path);
    for (GameObject* child : children_)
        if (child->name == first) {
            if (rest.empty()) return child;
            if (GameObject* found = child->FindChild(rest)) return found;
        }
    return nullptr;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

Vector3 GameObject::WorldScale() const {
    return parent_ ? parent_->WorldScale().Scaled(transform.localScale) : transform.localScale;
}

float GameObject::WorldRotation() const {
    return parent_ ? parent_->WorldRotation() + transform.localRotation : transform.localRotation;
}

namespace {

// `v` turned by `degrees` counter-clockwise in the x-y plane.
Vector3 Turned(Vector3 v, float degrees) {
    const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c), v.z};
}

}  // namespace

Vector3 GameObject::WorldPosition() const {
    if (!parent_) return transform.localPosition;
    const Vector3 scaled = transform.localPosition.Scaled(parent_->WorldScale());
    // Unturned trees (all but a transformed character's) keep the plain sum.
    const float turn = parent_->WorldRotation();
    return parent_->WorldPosition() + (turn != 0 ? Turned(scaled, turn) : scaled);
}

void GameObject::SetWorldPosition(Vector3 position) {
    if (!parent_) {
        transform.localPosition = position;
        return;
    }
    const Vector3 base = parent_->WorldPosition();
    const Vector3 scale = parent_->WorldScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    const float turn = parent_->WorldRotation();
    const Vector3 d = turn != 0 ? Turned(position - base, -turn) : position - base;
    transform.localPosition = {div(d.x, scale.x), div(d.y, scale.y), div(d.z, scale.z)};
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    c.awoken_ = false;
    c.started_ = false;
    c.enableCalled_ = false;
    components_.push_back(std::move(component));
    world_->RegisterComponent(c);
    if (activeInHierarchy()) {
        if (c.enabled_) CallEnable(c);
        else {
            c.awoken_ = true;
            c.Awake();
        }
    }
    return c;
}

bool GameObject::SendMessage(std::string_view op) {
    bool any = false;
    std::vector<ObjectId> ids;
    for (auto& c : components_) ids.push_back(c->Id());
    for (ObjectId id : ids)
        if (auto* c = static_cast<Component*>(world_->Resolve(id)); c && c->HasOperation(op)) {
            any = true;
            c->InvokeOperation(op);
        }
    if (!any) Log::Error("No script on the object '" + name + "' has an operation named '" + std::string(op) + "'.");
    return any;
}

// ---------------------------------------------------------------- World

namespace {

// The worlds alive, in the order they were made.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

}  // namespace

World::World() {
    static std::uint64_t lastSerial = 0;
    serial_ = ++lastSerial;
    slots_.emplace_back();  // slot 0 is never used: a zero index means none
    LiveWorlds().push_back(this);
    gCurrent = this;
}

World::~World() {
    World* const other = gCurrent != this ? gCurrent : nullptr;
    gCurrent = this;  // its own handles resolve in it while it tears down
    // Tear down every object; callbacks may still resolve handles meanwhile.
    for (GameObject* root : Roots()) DestroyImmediate(*root);
    while (!owned_.empty()) {
        if (owned_.back()) {
            DestroyImmediate(*owned_.back());
        } else {
            owned_.pop_back();
            --ownedGaps_;
        }
    }
    auto& live = LiveWorlds();
    live.erase(std::find(live.begin(), live.end(), this));
    gCurrent = other != nullptr ? other : live.empty() ? nullptr : live.back();
}

World* World::Current() { return gCurrent; }

World* World::MakeCurrent(World* world) { return std::exchange(gCurrent, world); }

ObjectId World::ReserveId() {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Generations come from one counter for every world, so a handle kept
    // from a world that is gone never resolves in a later one.
    static std::uint32_t nextGeneration = 0;
    slots_[index].object = nullptr;
    slots_[index].generation = ++nextGeneration;
    return {index, slots_[index].generation};
}

void World::ReleaseId(ObjectId id) {
    Slot& slot = slots_.at(id.index);
    assert(slot.object == nullptr && slot.generation == id.generation);
    slot.generation = 0;
    freeSlots_.push_back(id.index);
}

ObjectId World::Register(EngineObject* object) {
    const ObjectId id = givenId_.IsNone() ? ReserveId() : givenId_;
    givenId_ = {};
    assert(slots_.at(id.index).object == nullptr && slots_[id.index].generation == id.generation);
    slots_[id.index].object = object;
    object->id_ = id;
    return id;
}

void World::Unregister(EngineObject* object) {
    Slot& slot = slots_.at(object->id_.index);
    assert(slot.object == object);
    slot.object = nullptr;
    slot.generation = 0;  // no live object has generation 0
    freeSlots_.push_back(object->id_.index);
}

EngineObject* World::Resolve(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

void World::RegisterComponent(Component& c) {
    Register(&c);
    behaviours_.push_back(c.Id());
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>();
    GameObject& o = *object;
    o.name = std::move(name);
    o.world_ = this;
    Register(&o);
    o.ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    return o;
}

GameObject& World::CreateTemplate(std::string name) {
    GameObject& o = CreateObject(std::move(name));
    o.isTemplate_ = true;
    return o;
}

namespace detail {

struct CloneIds {
    // (source id, copy id), sorted by the source id: one tree is small.
    std::vector<std::pair<ObjectId, ObjectId>> copies;

    static bool Before(ObjectId a, ObjectId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
    void Sort() {
        std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    }
};
const CloneIds* gCloning = nullptr;

ObjectId CopyOf(const CloneIds& ids, ObjectId id) {
    const auto it = std::lower_bound(ids.copies.begin(), ids.copies.end(), id,
                                     [](const auto& entry, ObjectId key) { return CloneIds::Before(entry.first, key); });
    return it != ids.copies.end() && it->first == id ? it->second : id;
}

}  // namespace detail

GameObject& World::Instantiate(const GameObject& source, GameObject* parent) {
    // Every object and component of the copy gets its id before anything is
    // copied, so that the handles the copied components hold into the source
    // tree can name their copies as they are copied (detail::gCloning).
    detail::CloneIds ids;
    std::function<void(const GameObject&)> reserve = [&](const GameObject& o) {
        ids.copies.emplace_back(o.Id(), ReserveId());
        for (const auto& c : o.components_) ids.copies.emplace_back(c->Id(), ReserveId());
        for (const GameObject* child : o.children_) reserve(*child);
    };
    reserve(source);
    ids.Sort();
    const auto copyId = [&](ObjectId id) { return detail::CopyOf(ids, id); };
    std::vector<ObjectId> unused;  // the ids of components that cannot be copied

    struct Cloning {  // set while the components are copied, also if a copy throws
        const detail::CloneIds* outer = detail::gCloning;
        explicit Cloning(const detail::CloneIds& ids) { detail::gCloning = &ids; }
        ~Cloning() { detail::gCloning = outer; }
    };
    GameObject* root = nullptr;
    {
        const Cloning cloning(ids);
        givenId_ = copyId(source.Id());
        GameObject& copy = CreateObject(source.name, nullptr);
        root = &copy;
        copy.transform = source.transform;
        // Build the whole copy inactive, then activate it once so that every
        // component's Awake sees the complete tree.
        copy.activeSelf_ = false;
        copy.parent_ = parent;
        if (parent) parent->children_.push_back(&copy);
        std::function<void(const GameObject&, GameObject&)> fill = [&](const GameObject& from, GameObject& to) {
            for (const auto& c : from.components_) {
                if (auto clone = c->Clone()) {
                    givenId_ = copyId(c->Id());
                    to.AttachComponent(std::move(clone));
                } else {
                    unused.push_back(copyId(c->Id()));
                }
            }
            for (const GameObject* child : from.children_) {
                givenId_ = copyId(child->Id());
                GameObject& childCopy = CreateObject(child->name, &to);
                childCopy.transform = child->transform;
                childCopy.activeSelf_ = child->activeSelf_;
                fill(*child, childCopy);
            }
        };
        fill(source, copy);
    }
    // A reference to a component the copy lacks reads as none.
    for (ObjectId id : unused) ReleaseId(id);
    root->SetActive(source.isTemplate_ || source.activeSelf_);
    return *root;
}

GameObject* World::FindIn(std::string_view nameOrPath, bool includeInactive) const {
    auto [first, rest] = SplitPath(nameOrPath);
    for (const auto& o : owned_) {
        if (!o || o->isTemplate_ || o->destroying_) continue;
        if (!rest.empty() && o->parent_) continue;  // a path starts at a root
        if (o->name != first) continue;
        GameObject* found = rest.empty() ? o.get() : o->FindChild(rest);
        if (found && (includeInactive || found->activeInHierarchy())) return found;
    }
    return nullptr;
}

GameObject* World::Find(std::string_view nameOrPath) const { return FindIn(nameOrPath, false); }
GameObject* World::FindIncludingInactive(std::string_view nameOrPath) const { return FindIn(nameOrPath, true); }

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& o : owned_)
        if (o && !o->parent_) roots.push_back(o.get());
    return roots;
}

std::vector<GameObject*> World::Templates() const {
    std::vector<GameObject*> templates;
    for (const auto& o : owned_)
        if (o && o->isTemplate_ && !o->destroying_) templates.push_back(o.get());
    return templates;
}

void World::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0) delayed_.push_back({&object, delaySeconds});
    else endOfFrame_.emplace_back(&object);
}

void World::Destroy(Component& component) { endOfFrameComponents_.emplace_back(&component); }

void World::RemoveComponentNow(Component& c) {
    GameObject& owner = *c.gameObject_;
    owner.CallDisable(c);
    if (c.awoken_) c.OnDestroy();
    ++deadBehaviours_;
    Unregister(&c);
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void World::DestroyTree(GameObject& object) {
    ++destroyDepth_;
    object.destroying_ = true;
    const ObjectId self = object.Id();
    // Children first, by handle: callbacks may destroy siblings. Each leaves
    // this list alone meanwhile; those torn down go in one pass after the
    // loop, not one search and move each.
    std::vector<Handle<GameObject>> kids(object.children_.begin(), object.children_.end());
    object.tearingChildren_ = true;
    for (auto& k : kids)
        if (GameObject* child = k.Get()) DestroyTree(*child);
    object.tearingChildren_ = false;
    std::erase_if(object.children_, [](const GameObject* c) { return c->dead_; });
    if (!Resolve(self)) {
        EndDestroy();
        return;
    }
    std::vector<ObjectId> ids;
    for (auto& c : object.components_) ids.push_back(c->Id());
    for (ObjectId id : ids)
        if (auto* c = static_cast<Component*>(Resolve(id))) RemoveComponentNow(*c);
    if (object.parent_) {
        if (!object.parent_->tearingChildren_) {
            auto& siblings = object.parent_->children_;
            auto it = std::find(siblings.begin(), siblings.end(), &object);
            if (it != siblings.end()) siblings.erase(it);
        }
        object.parent_ = nullptr;
    }
    for (GameObject* child : object.children_) child->parent_ = nullptr;
    object.children_.clear();
    Unregister(&object);
    object.dead_ = true;
    // Out of owned_ at once (its place stays in creation order for Find and
    // Roots, as a gap); the object is freed when the outermost destroy ends.
    assert(owned_[object.ownedIndex_].get() == &object);
    graveyard_.push_back(std::move(owned_[object.ownedIndex_]));
    ++ownedGaps_;
    EndDestroy();
}

void World::EndDestroy() {
    if (--destroyDepth_ > 0) return;
    if (ownedGaps_ * 2 > owned_.size()) {
        size_t kept = 0;
        for (size_t i = 0; i < owned_.size(); ++i)
            if (owned_[i]) {
                owned_[i]->ownedIndex_ = kept;
                if (kept != i) owned_[kept] = std::move(owned_[i]);
                ++kept;
            }
        owned_.resize(kept);
        ownedGaps_ = 0;
    }
    // Freed last: a destructor may run no code of the world, but nothing of
    // a parent being torn down may point at freed memory meanwhile.
    std::vector<std::unique_ptr<GameObject>> freed = std::move(graveyard_);
    graveyard_.clear();
}

void World::DestroyImmediate(GameObject& object) {
    if (object.destroying_) return;
    DestroyTree(object);
}

void World::UnloadScene() {
    for (GameObject* root : Roots())
        if (!root->survivesSceneLoad_ && !root->isTemplate_) DestroyImmediate(*root);
}

void World::AddService(ServiceEntry entry) {
    auto it = std::upper_bound(services_.begin(), services_.end(), entry.order,
                               [](int order, const ServiceEntry& e) { return order < e.order; });
    services_.insert(it, std::move(entry));
}

std::vector<std::string_view> World::ServiceNames() const {
    std::vector<std::string_view> names;
    for (const auto& s : services_) names.push_back(s.name);
    return names;
}

void World::StepServices(float dt, bool inputPhase) {
    // The services that exist when the phase starts: one made by another's
    // step (a routine that starts the first tween) steps from the next frame
    // on.
    std::vector<std::shared_ptr<WorldService>> services;
    services.reserve(services_.size());
    for (const auto& s : services_)
        if ((s.order < 0) == inputPhase) services.push_back(s.service);
    for (const auto& service : services) service->Step(dt);
}

void World::Step(float dt) {
    // Phase 1: time. The presenter has already written this frame's input.
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;

    // Only components that exist when the frame starts take part in it; one
    // created during this frame starts on the next.
    const size_t count = behaviours_.size();

    // Phase 2: Start, in creation order, before any Update of this frame.
    for (size_t i = 0; i < count; ++i)
        if (auto* c = static_cast<Component*>(Resolve(behaviours_[i])); c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }

    // Phase 3: the input services first (a click handled there is seen as
    // handled by the frame code), then Update.
    StepServices(dt, /*inputPhase=*/true);
    for (size_t i = 0; i < count; ++i)
        if (auto* c = static_cast<Component*>(Resolve(behaviours_[i])); c && c->started_ && c->isActiveAndEnabled())
            c->Update();

    // Phase 4: the other services in their order.
    StepServices(dt, /*inputPhase=*/false);

    // Phase 5: LateUpdate.
    for (size_t i = 0; i < count; ++i)
        if (auto* c = static_cast<Component*>(Resolve(behaviours_[i])); c && c->started_ && c->isActiveAndEnabled())
            c->LateUpdate();

    // Phase 6: destroys. Each queued object is looked up again: it may have
    // gone already.
    for (size_t i = 0; i < delayed_.size();) {
        delayed_[i].delay -= dt;
        if (delayed_[i].delay <= 0) {
            endOfFrame_.push_back(delayed_[i].object);
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    auto components = std::move(endOfFrameComponents_);
    endOfFrameComponents_.clear();
    for (auto& h : components)
        if (Component* c = h.Get()) RemoveComponentNow(*c);
    auto objects = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& h : objects)
        if (GameObject* o = h.Get()) DestroyImmediate(*o);

    // Drop the ids of dead components once they make up half of the list.
    if (deadBehaviours_ * 2 > behaviours_.size()) {
        std::erase_if(behaviours_, [&](ObjectId id) { return Resolve(id) == nullptr; });
        deadBehaviours_ = 0;
    }
    input_.EndFrame();
}

}  // namespace taleon
