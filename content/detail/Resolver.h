#pragma once
// What the names in a game's files stand for: a scene object by its path, a
// template by its name, an image or an audio clip by its path in the game
// folder, a member of an enumeration by its name or its number. The
// resolver knows no file format: each reader takes the name as its form
// writes it, and when a name resolves to nothing it reports the problem
// given back at the place the name was written (a JSON path, a line and
// column), so that every form says the same about the same slip.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/story/StoryTypes.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"

namespace taleon::detail {

class Resolver {
public:
    // Both live longer than the resolver; `assets` may be null where no
    // asset is ever named (the schema's run of the component readers).
    Resolver(World* world, AssetStore* assets) : world_(world), assets_(assets) {}

    // Each returns whether the name stands for something, which is then in
    // `out`; else `problem` says why (without a place) and `out` is left as
    // it was.

    // A scene object, active or not, by its path from a root ("_GameObjects_/Door").
    bool Object(std::string_view path, Handle<GameObject>& out, std::string& problem) const;
    // An object template by its name.
    bool Template(std::string_view name, Handle<GameObject>& out, std::string& problem) const;
    // An image of the game folder, loaded (once) with `options`.
    bool Sprite(std::string_view path, const SpriteOptions& options, SpriteRef& out, std::string& problem) const;
    // An audio file of the game folder.
    bool Clip(std::string_view path, AudioClipRef& out, std::string& problem) const;
    // An ease curve by its member name ("InOutQuad").
    static bool Ease(std::string_view name, int32_t& out, std::string& problem);

    // A member of E by its name.
    template <class E>
    static bool Enum(std::string_view name, E& out, std::string& problem) {
        if (auto v = EnumFromName<E>(name)) {
            out = *v;
            return true;
        }
        std::string known;
        for (auto n : EnumNames<E>::kNames) known += (known.empty() ? "" : ", ") + std::string(n);
        problem = "unknown " + std::string(EnumNames<E>::kTypeName) + " value \"" + std::string(name) +
                  "\" (expected one of " + known + ")";
        return false;
    }
    // A member of E by its number. A number past the members is taken as it
    // stands (the runtime gives such values their fallback behaviour), but
    // it is almost certainly a slip: `warning` then says so, else it is
    // left empty.
    template <class E>
    static void Enum(int32_t number, E& out, std::string& warning) {
        if (number < 0 || number >= EnumCount<E>())
            warning = std::string(EnumNames<E>::kTypeName) + " has no member numbered " + std::to_string(number) +
                      " (0 to " + std::to_string(EnumCount<E>() - 1) + ")";
        out = static_cast<E>(number);
    }

private:
    World* world_;
    AssetStore* assets_;
};

}  // namespace taleon::detail
