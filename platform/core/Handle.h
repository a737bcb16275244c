#pragma once
// Weak handles to engine objects (scene objects and components). A handle is
// an index plus a generation: once the object is destroyed its slot's
// generation moves on, and the handle reads as none instead of reaching a
// recycled object.
#include <cstdint>
#include <functional>

namespace taleon {

class EngineObject;

struct ObjectId {
    std::uint32_t index = 0;  // 0 is never a live slot: a default id is "none"
    std::uint32_t generation = 0;
    constexpr bool IsNone() const { return index == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

// Looks an id up in the current world; nullptr when none or destroyed.
EngineObject* ResolveObject(ObjectId id);

namespace detail {
// While World::Instantiate copies the components of a tree, the ids of the
// tree's objects and components with those of their copies; nullptr at any
// other time. Copying a handle then gives a handle to the copy of what it
// named when that lies in the tree (and the handle as it was otherwise), so
// every reference a component holds into its own tree, wherever it sits in
// the component (a field, a list, a listener's target), follows the copy.
struct CloneIds;
extern const CloneIds* gCloning;
// The id of the copy of `id`, or `id` when it is not in the tree.
ObjectId CopyOf(const CloneIds& ids, ObjectId id);
inline ObjectId CopiedId(ObjectId id) { return gCloning != nullptr ? CopyOf(*gCloning, id) : id; }
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    // Handle to a live object (nullptr gives none).
    Handle(const T* object);  // NOLINT(google-explicit-constructor): handles stand in for references
    // A copy names the same object, except while a tree is being cloned
    // (see detail::gCloning above).
    Handle(const Handle& other) : id_(detail::CopiedId(other.id_)) {}
    Handle& operator=(const Handle& other) {
        id_ = detail::CopiedId(other.id_);
        return *this;
    }

    // The object, or nullptr once it has been destroyed (or for none).
    T* Get() const { return static_cast<T*>(ResolveObject(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    // Identity: two handles to the same object compare equal (dead or alive).
    bool operator==(const Handle& other) const { return id_ == other.id_; }

private:
    ObjectId id_;
};

}  // namespace taleon

template <class T>
struct std::hash<taleon::Handle<T>> {
    size_t operator()(const taleon::Handle<T>& h) const noexcept {
        return (static_cast<size_t>(h.Id().index) << 32) ^ h.Id().generation;
    }
};
