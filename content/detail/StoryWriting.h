#pragma once
// What the two story writers (StoryWriter.h) share: whether a value is its
// field's default, a number's shortest text that reads back as the same
// number, and the name a reference is written by.
#include <string>
#include <string_view>

#include "engine/story/ActionFields.h"
#include "engine/story/StoryTypes.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"

namespace taleon::detail {

// Every part of a value as one text (the fingerprint's texts, joined): two
// values are the same to a reader when their keys are.
struct ValueKeySink {
    std::string text;
    void Add(std::string_view part) {
        text += part;
        text += '\x1f';
    }
};
template <class V>
std::string ValueKey(const V& value) {
    ValueKeySink sink;
    AddValueText(sink, value);
    return sink.text;
}

// Whether a field holds its default value. The default of every list of
// records is the empty list (records the fingerprint's texts do not name,
// hotspots, are compared by that alone).
template <class V>
bool IsDefault(const V& value, const V& defaults) {
    if constexpr (requires { V::value_type::Fields(); })
        return value.empty() && defaults.empty();
    else
        return ValueKey(value) == ValueKey(defaults);
}

// The shortest text of a number that reads back as the same number.
template <class N>
std::string NumberText(N value) {
    ValueKeySink sink;
    AddNumberText(sink, value);
    sink.text.pop_back();
    return sink.text;
}

// An object by its path from its root ("_GameObjects_/Room/Chart"), or a
// template by its name; "" for none.
inline std::string ReferenceName(const Handle<GameObject>& object, FieldForm form) {
    const GameObject* o = object.Get();
    if (o == nullptr) return {};
    if (form == FieldForm::Template) return o->name;
    std::string path = o->name;
    for (o = o->parent(); o != nullptr; o = o->parent()) path = o->name + "/" + path;
    return path;
}

// Whether a sprite was loaded with the options a bare path gives.
inline bool HasDefaultOptions(const Sprite& sprite) {
    const SpriteOptions d;
    return sprite.pixelsPerUnit == d.pixelsPerUnit && sprite.pivot.x == d.pivot.x && sprite.pivot.y == d.pivot.y;
}

}  // namespace taleon::detail
