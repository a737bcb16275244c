#pragma once
// The world: owner of every scene object and component, and the frame loop.
//
// A frame runs in fixed phases (World::Step):
//   1. time and the input snapshot (the presenter sets input before the step);
//   2. Start of every component that is enabled on an active object and has
//      not started yet, in creation order;
//   3. the input services (those of a negative `kServiceOrder`: pointer
//      events on colliders, -100, and where the UI takes this frame's
//      press, -50), then Update of every started component, in creation
//      order;
//   4. the world services, each stepped once, in the order of their
//      `kServiceOrder` (see WorldService below): the main camera's holder
//      (0, nothing to step), UI pointer events (50), then routines (100),
//      then tweens and their completion steps (200), then audio play time
//      (300);
//   5. LateUpdate of every started component, in creation order;
//   6. destroys whose delay has run out, then every destroy queued this frame.
// Components get their per-frame calls only while enabled on an object that
// is active in the hierarchy. Awake and OnEnable run inside AddComponent when
// the object is active (otherwise at its first activation); OnDisable runs on
// deactivation and before destruction; OnDestroy runs when the object goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/math/Vector.h"

namespace taleon {

class World;
class GameObject;

class EngineObject {
public:
    EngineObject() = default;
    EngineObject(const EngineObject&) {}  // copies never share an identity
    EngineObject& operator=(const EngineObject&) { return *this; }
    virtual ~EngineObject() = default;
    ObjectId Id() const { return id_; }

private:
    friend class World;
    ObjectId id_;
};

// Base of every behaviour attached to a scene object.
class Component : public EngineObject {
public:
    Component() = default;
    Component(const Component& other) : EngineObject(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    World& world() const;
    // The name of the object the component is attached to.
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    // Enabling or disabling runs OnEnable / OnDisable when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The kind name this component was registered under (see ComponentRegistry);
    // by default the C++ type name.
    virtual std::string_view KindName() const { return typeid(*this).name(); }

    // A copy of this component for Instantiate; nullptr when the kind cannot be
    // cloned (the clone then lacks it).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    // Parameterless operations callable by name (GameObject::SendMessage).
    void RegisterOperation(std::string name, std::function<void()> operation);
    bool HasOperation(std::string_view name) const;
    bool InvokeOperation(std::string_view name);

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    std::vector<std::pair<std::string, std::function<void()>>> operations_;
};

// Components that can be copied member-wise for Instantiate derive from this.
template <class Derived, class Base = Component>
class CloneableComponent : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

struct Transform {
    Vector3 localPosition;
    Vector3 localScale{1, 1, 1};
    // Degrees counter-clockwise about the object's position, in its parent's
    // space: children turn about it with their places, and renderers draw
    // their sprites turned so.
    float localRotation = 0;
};

class GameObject final : public EngineObject {
public:
    std::string name;
    Transform transform;

    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activates or deactivates the object; components below it get OnEnable
    // or OnDisable as their effective state changes.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return children_.at(i); }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents (nullptr makes it a root). With worldPositionStays the world
    // position is kept, otherwise the local position is.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    // A descendant by path of child names ("Panel/Text"), active or not.
    GameObject* FindChild(std::string_view path) const;
    // Object path from its root ("_GameObjects_/Door").
    std::string Path() const;

    Vector3 WorldPosition() const;
    Vector3 WorldScale() const;
    // The sum of the local rotations up to the root (degrees).
    float WorldRotation() const;
    void SetWorldPosition(Vector3 position);

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        return static_cast<T&>(AttachComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component& AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        // A final kind has no subclasses: its type alone says whether a
        // component is one, which costs far less than a cast (the per-line
        // paths ask for panels, widgets and rectangles by kind).
        if constexpr (std::is_final_v<T>) {
            for (const auto& c : components_)
                if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
            return nullptr;
        } else {
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's first T, or the first in its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Runs the parameterless operation `op` on every component that offers
    // it, synchronously. With no receiver, logs an error and returns false.
    bool SendMessage(std::string_view op);

    // Marks the object (a root) to survive World::UnloadScene.
    void DontDestroyOnLoad() { survivesSceneLoad_ = true; }
    bool survivesSceneLoad() const { return survivesSceneLoad_; }

    // Templates are assets: never found, never ticked, only cloned.
    bool isTemplate() const { return isTemplate_; }

private:
    friend class World;
    friend class Component;
    void PropagateActive(bool becameActive);
    void CallEnable(Component& c);
    void CallDisable(Component& c);

    World* world_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool survivesSceneLoad_ = false;
    bool isTemplate_ = false;
    bool destroying_ = false;
    // Torn down: no longer in the world, its memory kept until the outermost
    // destroy under way ends (a parent being torn down drops it then).
    bool dead_ = false;
    // While its destroy tears down its children: they leave children_ in
    // one pass after, instead of one search and move each.
    bool tearingChildren_ = false;
    size_t ownedIndex_ = 0;  // its place in World::owned_
};

// A per-world service (the routine scheduler, the tween manager, the audio
// system, the collider pointer events): one instance per world, made on
// first use, owned by the world and stepped once a frame in phase 4 (in
// phase 3, before Update, when its order is negative). A service type T derives from this, is
// constructible from World&, and names its place in the frame:
//   static constexpr std::string_view kServiceName = "tweens";
//   static constexpr int kServiceOrder = 200;
// Services step in ascending kServiceOrder whatever order they were made
// in, so every presenter and every test steps them alike. The orders in use:
//    50 ui events (platform/ui/EventSystem.h): the pointer's clicks of this
//                 frame run before the routines and tweens they start advance;
//  -100 pointer   (platform/physics/Collider2D.h): pointer enter, exit and
//                 click events reach components before their Update reads
//                 the same input;
//   -50 ui press  (platform/ui/EventSystem.cpp): the widget a press of this
//                 frame goes to is the one under the pointer before Update
//                 changes the UI;
//   100 routines  (platform/core/Routine.cpp): a routine's wait of one frame
//                 ends before the tweens it started advance;
//   200 tweens    (platform/tween/Tween.h): completion steps run in the frame
//                 the tween ends;
//   300 audio     (platform/audio/AudioSource.h): play time advances after
//                 every start and stop of this frame.
// Main thread only, like the world itself.
class WorldService {
public:
    virtual ~WorldService() = default;
    // One frame of `dt` seconds.
    virtual void Step(float dt) = 0;
};

// The display: the current screen size and mode, the sizes the display
// supports and the named graphics quality levels. A window presenter fills
// it from the real display; a headless world keeps these defaults, a fixed
// list: 800x600, 1024x768, 1280x720, 1366x768, 1600x900, 1920x1080 (the
// screen starting at 1024x768, windowed) and the levels "Low", "Medium",
// "High" (starting at "High").
struct ScreenInfo {
    int width = 1024;
    int height = 768;
    bool fullScreen = false;
    std::vector<std::pair<int, int>> resolutions{{800, 600},  {1024, 768}, {1280, 720},
                                                 {1366, 768}, {1600, 900}, {1920, 1080}};
    std::vector<std::string> qualityNames{"Low", "Medium", "High"};
    int qualityLevel = 2;

    // Asks for a screen size and mode (a presenter resizes its window).
    void SetResolution(int w, int h, bool full) {
        width = w;
        height = h;
        fullScreen = full;
    }
    // Sets the quality level, held within the list of levels.
    void SetQualityLevel(int level) {
        const int last = static_cast<int>(qualityNames.size()) - 1;
        qualityLevel = level < 0 ? 0 : level > last ? (last < 0 ? 0 : last) : level;
    }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that handles resolve against: the most recently made one
    // that still lives, unless MakeCurrent chose another. A world being
    // destroyed is the current one while it tears down.
    static World* Current();
    // Makes `world` (a live world, or nullptr) the current one and returns
    // the one that was: a game session enters its own world this way when
    // several live in one process.
    static World* MakeCurrent(World* world);

    // Creates an active object, as a root or under `parent`.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Creates a template object (an asset): inactive for the frame loop,
    // invisible to Find, only cloned with Instantiate.
    GameObject& CreateTemplate(std::string name);
    // Deep copy of an object or template with every cloneable component; the
    // copy is active (when the source is active or a template) and placed
    // under `parent` keeping the source's local position. A copied
    // component's references to objects and components of the source tree
    // name their copies (a reference to a component that cannot be copied
    // reads as none); references outside the tree stay as they are.
    GameObject& Instantiate(const GameObject& source, GameObject* parent = nullptr);

    // The first active object with this name (a "/" path is followed from a
    // root), or nullptr. Templates are never found.
    GameObject* Find(std::string_view nameOrPath) const;
    // As Find, but inactive objects are found too.
    GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
    std::vector<GameObject*> Roots() const;
    // Every template, in creation order.
    std::vector<GameObject*> Templates() const;

    // Queues the object's destruction at the end of this frame, or after
    // `delaySeconds` of frame time. It stays reachable until then.
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component);
    // Destroys now: OnDisable and OnDestroy run, handles read as none.
    void DestroyImmediate(GameObject& object);
    // Destroys every root object not marked to survive scene loads.
    void UnloadScene();

    // Runs one frame of `dt` seconds (see the phases at the top).
    void Step(float dt);
    // The world's service of type T (see WorldService), made on first use.
    // It lives as long as the world; shared so that weak handles (routine
    // and tween handles) can tell when it has gone.
    template <class T>
    std::shared_ptr<T> ServicePtr() {
        for (const auto& s : services_)
            if (s.type == typeid(T)) return std::static_pointer_cast<T>(s.service);
        auto service = std::make_shared<T>(*this);
        AddService({T::kServiceName, T::kServiceOrder, typeid(T), service});
        return service;
    }
    template <class T>
    T& Service() {
        return *ServicePtr<T>();
    }
    // The names of the services made so far, in the order they step.
    std::vector<std::string_view> ServiceNames() const;
    using ComponentHook = std::function<void(ObjectId component)>;
    // Adds a hook run right after a component's OnDisable (deactivation,
    // disabling, or destruction of an enabled component). It gets the id, as
    // OnDisable may have destroyed the component.
    void AddDisableHook(ComponentHook hook) { disableHooks_.push_back(std::move(hook)); }

    // Time of the frame loop.
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    std::int64_t frameCount() const { return frameCount_; }
    // A number that no other world of this process has had or will have: it
    // tells this world from a later one made at the same address, so state
    // kept per world and frame outside the world (the story's per-frame
    // action count) starts afresh with each new game.
    std::uint64_t serial() const { return serial_; }

    // Input snapshot of the current frame (set by the presenter before Step).
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    // Whether the pointer is over a UI element; the UI layer installs the test.
    bool IsPointerOverUI() const { return pointerOverUI_ ? pointerOverUI_() : false; }
    void SetPointerOverUITest(std::function<bool()> test) { pointerOverUI_ = std::move(test); }

    ScreenInfo& screen() { return screen_; }
    const ScreenInfo& screen() const { return screen_; }
    // The random source of this world's game: every pick of its story
    // draws from it.
    Random& random() { return random_; }

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    EngineObject* Resolve(ObjectId id) const;

private:
    friend class GameObject;
    friend class Component;
    struct Slot {
        EngineObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct PendingDestroy {
        Handle<GameObject> object;
        float delay = 0;
    };
    ObjectId Register(EngineObject* object);
    // A fresh id that no object holds yet (it resolves to none); the next
    // Register gives it when it is set as `givenId_`.
    ObjectId ReserveId();
    void ReleaseId(ObjectId id);
    void Unregister(EngineObject* object);
    void RegisterComponent(Component& c);
    void DestroyTree(GameObject& object);
    // Ends one DestroyTree: the outermost frees the objects torn down and
    // closes the gaps they left in owned_ once they are half of it.
    void EndDestroy();
    void RemoveComponentNow(Component& c);
    GameObject* FindIn(std::string_view nameOrPath, bool includeInactive) const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    ObjectId givenId_;  // the reserved id the next Register gives; none: a new one
    // Every object, in creation order, with a null in the place of each one
    // destroyed since the last compaction (walks pass over them): a destroy
    // neither looks the object up nor moves the rest, so tearing down a tree
    // of n objects is n steps, not n times the world.
    std::vector<std::unique_ptr<GameObject>> owned_;
    size_t ownedGaps_ = 0;
    int destroyDepth_ = 0;                                // DestroyTree calls under way
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // torn down during them
    std::vector<ObjectId> behaviours_;                // components in creation order
    size_t deadBehaviours_ = 0;
    std::vector<PendingDestroy> delayed_;
    std::vector<Handle<GameObject>> endOfFrame_;
    std::vector<Handle<Component>> endOfFrameComponents_;
    struct ServiceEntry {
        std::string_view name;
        int order = 0;
        std::type_index type = typeid(void);
        std::shared_ptr<WorldService> service;
    };
    void AddService(ServiceEntry entry);
    // Steps the services of phase 3 (negative order) or of phase 4.
    void StepServices(float dt, bool inputPhase);
    std::vector<ServiceEntry> services_;  // in step order
    std::vector<ComponentHook> disableHooks_;
    InputState input_;
    std::function<bool()> pointerOverUI_;
    ScreenInfo screen_;
    Random random_;
    float deltaTime_ = 0;
    double time_ = 0;
    std::int64_t frameCount_ = 0;
    std::uint64_t serial_ = 0;
    bool quitRequested_ = false;
};

template <class T>
Handle<T>::Handle(const T* object) : id_(object ? object->Id() : ObjectId{}) {}

}  // namespace taleon
