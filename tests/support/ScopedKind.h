#pragma once
// A component kind registered for as long as a test needs it. The registry
// is the process's: a kind a test left behind would be known to every later
// game in the test binary and would show in the generated schema.
#include <string>
#include <utility>

#include "platform/core/ComponentRegistry.h"

namespace taleon::testing {

template <class T>
class ScopedKind {
public:
    ScopedKind(std::string name, std::string nameSpace, std::string module, ComponentReader read = nullptr)
        : fullName_(nameSpace.empty() ? name : nameSpace + "." + name) {
        ComponentRegistry::Instance().Register<T>(std::move(name), std::move(nameSpace), std::move(module), read);
    }
    ~ScopedKind() { ComponentRegistry::Instance().Unregister(fullName_); }
    ScopedKind(const ScopedKind&) = delete;
    ScopedKind& operator=(const ScopedKind&) = delete;

private:
    std::string fullName_;
};

}  // namespace taleon::testing
