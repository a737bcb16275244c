/*
 * Looks up the things a story names and hands them back as handles, asset references or ids. Scene
 * objects and templates come from the world, sprites and clips from the asset store, ease curves
 * from the engine's name table. A lookup returns true with `out` set, or returns false with `out`
 * untouched and `problem` for the caller to report at its own place.
 */
#include "content/detail/Resolver.h"

#include "platform/tween/Ease.h"

namespace taleon::detail {

bool Resolver::Object(std::string_view path, Handle<GameObject>& out, std::string& problem) const {
    GameObject* o = world_->FindIncludingInactive(path);
    if (o == nullptr) {
        problem = "no scene object at the path \"" + std::string(path) + "\"";
        return false;
    }
    out = o;
    return true;
}

bool Resolver::Template(std::string_view name, Handle<GameObject>& out, std::string& problem) const {
    for (GameObject* t : world_->Templates())
        if (t->name == name) {
            out = t;
            return true;
        }
    problem = "no template named \"" + std::string(name) + "\"";
    return false;
}

bool Resolver::Sprite(std::string_view path, const SpriteOptions& options, SpriteRef& out,
                      std::string& problem) const {
    SpriteRef sprite = assets_->LoadSprite(path, options, problem);
    if (!sprite) return false;
    out = std::move(sprite);
    return true;
}

bool Resolver::Clip(std::string_view path, AudioClipRef& out, std::string& problem) const {
    AudioClipRef clip = assets_->LoadAudioClip(path, problem);
    if (!clip) return false;
    out = std::move(clip);
    return true;
}

bool Resolver::Ease(std::string_view name, int32_t& out, std::string& problem) {
    if (auto ease = EaseFromName(name)) {
        out = static_cast<int32_t>(*ease);
        return true;
    }
    // The ids run from 0 to kEaseCount - 1, so this loop lists every curve. It runs only after a
    // failed lookup.
    std::string known;
    for (int32_t id = 0; id < kEaseCount; ++id)
        known += (known.empty() ? "" : ", ") + std::string(EaseName(EaseFromId(id)));
    problem = "unknown ease curve \"" + std::string(name) + "\" (expected one of " + known + ")";
    return false;
}

}  // namespace taleon::detail
