// Writes the story model as game.json's "story": each record through its
// field list, with the fields that differ from their defaults, in the
// forms the JSON reader (StoryReader.cpp, Reader.cpp) reads.
#include <nlohmann/json.hpp>

#include "content/StoryWriter.h"
#include "content/detail/StoryWriting.h"
#include "engine/story/Actions.h"
#include "platform/tween/Ease.h"

namespace taleon {

namespace {

using detail::NumberText;

// The result carries its own quotes and escapes. Bytes that are not valid UTF-8 become the
// replacement character; with the default handler dump would throw on them and end the whole
// write.
std::string Quote(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The range is checked before EaseFromId sees the id. An id outside it, or one without a name, is
// written as its number, so the value is kept.
std::string Ease(int32_t ease) {
    const std::string_view name = ease >= 0 && ease < kEaseCount ? EaseName(EaseFromId(ease)) : std::string_view();
    return name.empty() ? std::to_string(ease) : Quote(name);
}

template <class R>
std::string Record(const R& record, bool action);

// One value in its JSON form.
template <class M>
std::string Value(const M& v, FieldForm form) {
    if constexpr (std::is_same_v<M, std::string>) return Quote(v);
    else if constexpr (std::is_same_v<M, bool>) return v ? "true" : "false";
    else if constexpr (std::is_enum_v<M>) {
        const std::string_view name = EnumName(v);
        // A value the enum has no name for goes out as its number instead of an empty string.
        return name.empty() ? std::to_string(static_cast<int32_t>(v)) : Quote(name);
    } else if constexpr (std::is_arithmetic_v<M>) return NumberText(v);
    else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
        return v.Get() != nullptr ? Quote(detail::ReferenceName(v, form)) : "null";
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        std::string out = "[";
        // `out` starts as the single character "[", so a size above 1 means an item is already
        // there: "a" and "b" give ["a", "b"], and an empty list gives [].
        for (const auto& s : v) out += (out.size() > 1 ? ", " : "") + Quote(s);
        return out + "]";
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<std::string>>>) {
        // An absent list is null and a present but empty one is [], so the two stay apart in the
        // text.
        return v ? Value(*v, form) : "null";
    } else if constexpr (std::is_same_v<M, zelEasingRef>) {
        return "{ \"time\": " + NumberText(v->time) + ", \"ease\": " + Ease(v->ease) + " }";
    } else if constexpr (std::is_same_v<M, Vector2Optional>) {
        const std::string point = "[" + NumberText(v.value.x) + ", " + NumberText(v.value.y) + "]";
        // The bare [x, y] form stands for a used point. An unused one needs the object form, which
        // keeps its value along with the flag.
        return v.isUsed ? point : "{ \"isUsed\": false, \"value\": " + point + " }";
    } else if constexpr (std::is_same_v<M, Rect>) {
        return "[" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.width) + ", " +
               NumberText(v.height) + "]";
    } else if constexpr (std::is_same_v<M, SpriteRef>) {
        if (!v) return "null";
        // The short form, a bare path, is enough only while the sprite's options are the defaults;
        // otherwise they have to be spelled out beside the path.
        if (detail::HasDefaultOptions(*v)) return Quote(v->path);
        return "{ \"path\": " + Quote(v->path) + ", \"pixelsPerUnit\": " + NumberText(v->pixelsPerUnit) +
               ", \"pivot\": [" + NumberText(v->pivot.x) + ", " + NumberText(v->pivot.y) + "] }";
    } else if constexpr (std::is_same_v<M, AudioClipRef>) {
        return v ? Quote(v->path) : "null";
    } else if constexpr (requires { typename M::value_type; M::value_type::Fields(); }) {
        // Any vector whose items have a Fields() list, such as buttons or branches, lands here.
        // Record calls back into Value for the items' own fields, so nested lists are written to
        // any depth.
        std::string out = "[";
        for (const auto& item : v) out += (out.size() > 1 ? ", " : " ") + Record(item, false);
        return out + (v.empty() ? "]" : " ]");
    } else {
        // The condition depends on M so that it fails only when this branch is instantiated. A new
        // field type without a branch above then stops the build instead of being left out of the
        // story.
        static_assert(sizeof(M) == 0, "a field type the JSON writer does not know");
    }
}

// The members of the fields of `fields` that differ from `defaults`.
template <class R>
void Members(const auto& fields, const R& record, const R& defaults, std::string& out) {
    ForEachField(fields, [&](const auto& f) {
        using M = std::remove_cvref_t<decltype(record.*f.member)>;
        // Dropped at compile time, not by the Ignored test below: Value has no branch for this
        // type, and merely instantiating it would trip the static_assert.
        if constexpr (!std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
            if (f.form == FieldForm::Ignored || detail::IsDefault(record.*f.member, defaults.*f.member)) return;
            // `out` arrives holding at least "{ ", two characters, so anything longer already has
            // a member and needs a comma. After "type" has been written, even the first field gets
            // one.
            out += (out.size() > 2 ? ", \"" : "\"") + std::string(f.name) + "\": " + Value(record.*f.member, f.form);
        }
    });
}

// A record (or an action, with its base fields) on one line.
template <class R>
std::string Record(const R& record, bool action) {
    // A freshly made record is the yardstick for what may be left out, so changing a default in
    // the class also changes which fields appear in the text.
    const R defaults{};
    std::string out = "{ ";
    if constexpr (std::is_base_of_v<TaleonAction, R>) {
        out += "\"type\": " + Quote(R::kTypeName);
        // Base fields are compared and written through the same `out` as the type's own fields, so
        // the comma rule in Members carries across both lists.
        if (action) Members(TaleonAction::BaseFields(), record, defaults, out);
    }
    Members(R::Fields(), record, defaults, out);
    // Still two characters long means that no field differed and there is no type: the record is
    // written as {}.
    return out.size() == 2 ? "{}" : out + " }";
}

// Finds the concrete class by comparing type names over the list of action types; the match is
// what makes the static_cast valid. The walk goes on after a match, so the out.empty() test keeps
// later types from being tried. An action whose type is not in the list gives an empty string.
std::string ActionLine(const TaleonAction& a) {
    std::string out;
    ActionTypes::ForEach([&]<class T>() {
        if (out.empty() && a.TypeName() == T::kTypeName) out = Record(static_cast<const T&>(a), true);
    });
    return out;
}

}  // namespace

std::string WriteStoryJson(const TaleonDataAsset& story) {
    const TaleonDataAsset defaults;
    std::string settings;
    ForEachField(TaleonDataAsset::Fields(), [&](const auto& f) {
        using M = std::remove_cvref_t<decltype(story.*f.member)>;
        // These four lists get a layout of their own below, with a line for each record. Scenes
        // also have to be kept from Value, which has no branch for a list of pointers.
        if constexpr (!std::is_same_v<M, std::vector<std::unique_ptr<TaleonScene>>> &&
                      !std::is_same_v<M, std::vector<TaleonHotspotsOverlay>> &&
                      !std::is_same_v<M, std::vector<TaleonTextStyle>> &&
                      !std::is_same_v<M, std::vector<TaleonSpeakerStyle>>) {
            if (detail::IsDefault(story.*f.member, defaults.*f.member)) return;
            // Each setting can end in a comma because "scenes" is written after them even when it
            // is empty. The lists below rely on the same thing.
            settings += "    \"" + std::string(f.name) + "\": " + Value(story.*f.member, f.form) + ",\n";
        }
    });
    std::string out = "{\n" + settings;
    if (!story.hotspotOverlays.empty()) {
        out += "    \"hotspotOverlays\": [\n";
        for (size_t i = 0; i < story.hotspotOverlays.size(); ++i)
            out += "      " + Record(story.hotspotOverlays[i], false) +
                   (i + 1 < story.hotspotOverlays.size() ? ",\n" : "\n");
        out += "    ],\n";
    }
    // The named text styles and the speakers that use them.
    const auto records = [&](std::string_view key, const auto& list) {
        if (list.empty()) return;
        out += "    \"" + std::string(key) + "\": [\n";
        for (size_t i = 0; i < list.size(); ++i)
            out += "      " + Record(list[i], false) + (i + 1 < list.size() ? ",\n" : "\n");
        out += "    ],\n";
    };
    records("styles", story.styles);
    records("speakerStyles", story.speakerStyles);
    out += "    \"scenes\": [";
    for (size_t s = 0; s < story.scenes.size(); ++s) {
        const TaleonScene& scene = *story.scenes[s];
        // The comma goes before every scene but the first, so the last one needs no special case;
        // the actions below do the same.
        out += std::string(s == 0 ? "" : ",") + "\n      {\n        \"name\": " + Quote(scene.name) +
               ",\n        \"actions\": [";
        for (size_t a = 0; a < scene.actions.size(); ++a)
            out += std::string(a == 0 ? "" : ",") + "\n          " + ActionLine(*scene.actions[a]);
        out += scene.actions.empty() ? "]\n      }" : "\n        ]\n      }";
    }
    // The closing brace has no comma or newline after it: the text is a member's value, and what
    // follows belongs to whoever places it in the file.
    out += story.scenes.empty() ? "]\n  }" : "\n    ]\n  }";
    return out;
}

}  // namespace taleon
