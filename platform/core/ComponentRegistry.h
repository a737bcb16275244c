#pragma once
// The component kinds the platform and the game offer, by name. Game project
// files name component kinds; the loader and the reflection helpers look
// them up here. The registry starts empty: each module registers its own
// kinds through an explicit call (the platform's: RegisterPlatformKinds in
// platform/PlatformKinds.h), made before anything looks a kind up.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/World.h"

namespace taleon {

// The module the platform's own kinds belong to, and its namespace.
inline constexpr std::string_view kEngineModule = "TesselEngine";
// The module of kinds that game code registers.
inline constexpr std::string_view kGameModule = "Game-Scripts";

// The game-project loader's view of one component in game.json (defined by
// the loader, content/detail/ComponentSource.h; opaque here).
class ComponentSource;
// Reads a component of its kind from `source`, adds it to `object` and
// reports problems through the source; false when it could not be read.
using ComponentReader = bool (*)(ComponentSource& source, GameObject& object);

struct ComponentKind {
    std::string name;       // simple name, e.g. "SpriteRenderer"
    std::string fullName;   // namespace-qualified name, e.g. "TesselEngine.SpriteRenderer"
    std::string module;     // module that defines it, e.g. "TesselEngine"
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // How game.json gives one; nullptr: game projects cannot name the kind.
    ComponentReader read = nullptr;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Adds a kind; a later registration of the same full name replaces it
    // (keeping the reader it had when the new one brings none for the same
    // class, so registering a module's kinds again loses no reader).
    void Register(ComponentKind kind);
    template <class T>
    void Register(std::string name, std::string nameSpace, std::string module, ComponentReader read = nullptr) {
        ComponentKind kind;
        kind.fullName = nameSpace.empty() ? name : nameSpace + "." + name;
        kind.name = std::move(name);
        kind.module = std::move(module);
        kind.type = typeid(T);
        kind.create = [] { return std::make_unique<T>(); };
        kind.read = read;
        Register(std::move(kind));
    }

    // Gives the registered kind of class T its game.json reader. T must be
    // registered (std::logic_error otherwise: a module's registration call
    // is missing).
    template <class T>
    void SetReader(ComponentReader read) {
        SetReader(typeid(T), read);
    }
    void SetReader(std::type_index type, ComponentReader read);

    // Removes the kind of this full name (a kind registered for a while, by
    // a test or a game that is closed, so that a later game in the process
    // and the schema do not see it); false when there was none. Like
    // Register, it invalidates what Find and Kinds returned.
    bool Unregister(std::string_view fullName);

    // By simple or full name; nullptr when unknown.
    const ComponentKind* Find(std::string_view name) const;
    // By full name within a module; nullptr when unknown.
    const ComponentKind* Find(std::string_view fullName, std::string_view module) const;
    const ComponentKind* Find(std::type_index type) const;
    const std::vector<ComponentKind>& Kinds() const { return kinds_; }

private:
    ComponentRegistry() = default;
    std::vector<ComponentKind> kinds_;
};

}  // namespace taleon
