#include "platform/core/ComponentRegistry.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"

namespace taleon {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

ComponentRegistry::ComponentRegistry() {
    const std::string ns(kEngineModule), module(kEngineModule);
    Register<Animator>("Animator", ns, module);
    Register<AudioSource>("AudioSource", ns, module);
    Register<BoxCollider2D>("BoxCollider2D", ns, module);
    Register<Camera>("Camera", ns, module);
    Register<SpriteRenderer>("SpriteRenderer", ns, module);
    Register<Text>("Text", ns, module);
}

void ComponentRegistry::Register(ComponentKind kind) {
    for (auto& k : kinds_)
        if (k.fullName == kind.fullName) {
            k = std::move(kind);
            return;
        }
    kinds_.push_back(std::move(kind));
}

const ComponentKind* ComponentRegistry::Find(std::string_view name) const {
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
