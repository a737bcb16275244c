/*
 * Keeps the kinds in one vector searched from front to back, so where several match by simple name
 * or by type, the first in the vector wins. Full names stay unique, because Register overwrites a
 * kind that has the same one.
 */
#include "platform/core/ComponentRegistry.h"

#include <stdexcept>

namespace taleon {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(ComponentKind kind) {
    for (auto& k : kinds_)
        if (k.fullName == kind.fullName) {
            if (kind.read == nullptr && kind.type == k.type) kind.read = k.read;
            // Overwriting in place keeps the kind's position, and with it its rank in the
            // searches.
            k = std::move(kind);
            return;
        }
    kinds_.push_back(std::move(kind));
}

void ComponentRegistry::SetReader(std::type_index type, ComponentReader read) {
    for (auto& k : kinds_)
        if (k.type == type) {
            k.read = read;
            return;
        }
    throw std::logic_error(std::string("a reader for a component kind that is not registered: ") + type.name());
}

bool ComponentRegistry::Unregister(std::string_view fullName) {
    return std::erase_if(kinds_, [&](const ComponentKind& k) { return k.fullName == fullName; }) > 0;
}

const ComponentKind* ComponentRegistry::Find(std::string_view name) const {
    // Full names are tried across all kinds first, so a kind whose full name is the given text
    // beats an earlier one that matches only by simple name.
    for (const auto& k : kinds_)
        if (k.fullName == name) return &k;
    for (const auto& k : kinds_)
        if (k.name == name) return &k;
    return nullptr;
}

const ComponentKind* ComponentRegistry::Find(std::string_view fullName, std::string_view module) const {
    for (const auto& k : kinds_)
        if (k.fullName == fullName && k.module == module) return &k;
    return nullptr;
}

const ComponentKind* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& k : kinds_)
        if (k.type == type) return &k;
    return nullptr;
}

}  // namespace taleon
