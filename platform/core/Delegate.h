#pragma once
// Callables with identity. Listener lists that are unlinked from ("the same
// operation bound to the same object") need to compare two callables: a
// delegate made with Bind<&Class::Operation>(object) equals every other
// delegate bound to the same operation of the same object. A delegate made
// from a plain closure equals only its own copies.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace taleon {

namespace detail {
template <auto Method>
struct MethodTag {
    static inline const char tag = 0;
};
}  // namespace detail

template <class... Args>
class Delegate {
public:
    Delegate() = default;

    // A delegate from a closure; its identity is shared only by its copies.
    // An owner may be given: once it is destroyed the delegate is dead.
    template <class F>
    static Delegate FromClosure(F&& fn, ObjectId owner = {}) {
        Delegate d;
        d.fn_ = std::forward<F>(fn);
        d.closureTag_ = std::make_shared<char>(0);
        d.tag_ = d.closureTag_.get();
        d.owner_ = owner;
        d.hasOwner_ = !owner.IsNone();
        return d;
    }

    // Binds a member operation to an object (a component or a scene object).
    // The delegate never calls into a destroyed object: it reads as dead.
    template <auto Method, class C>
    static Delegate Bind(C* object) {
        Delegate d;
        d.fn_ = [object](Args... args) { (object->*Method)(std::forward<Args>(args)...); };
        d.tag_ = &detail::MethodTag<Method>::tag;
        d.owner_ = object->Id();
        d.hasOwner_ = true;
        return d;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // False when its owner object has been destroyed.
    bool IsAlive() const { return fn_ && (!hasOwner_ || ResolveObject(owner_) != nullptr); }
    ObjectId Owner() const { return owner_; }

    // Calls the operation when the delegate is alive; returns whether it ran.
    bool Invoke(Args... args) const {
        if (!IsAlive()) return false;
        fn_(std::forward<Args>(args)...);
        return true;
    }

    bool operator==(const Delegate& other) const {
        return tag_ != nullptr && tag_ == other.tag_ && owner_ == other.owner_;
    }

private:
    std::function<void(Args...)> fn_;
    const void* tag_ = nullptr;
    std::shared_ptr<char> closureTag_;
    ObjectId owner_;
    bool hasOwner_ = false;
};

using Callback = Delegate<>;

// Calls each listener of `listeners` in order with `args`. The walk goes over
// a copy: a listener may register, remove or trigger listeners (re-entering
// the caller), all of which change the live list; the walk sees the list as
// it stood when the call began. Dead listeners are skipped.
template <class... Args>
void InvokeEach(const std::vector<Delegate<Args...>>& listeners, std::type_identity_t<Args>... args) {
    if (listeners.empty()) return;
    const std::vector<Delegate<Args...>> snapshot = listeners;
    for (const auto& listener : snapshot) listener.Invoke(args...);
}

}  // namespace taleon
