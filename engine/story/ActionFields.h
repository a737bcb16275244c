#pragma once
// The field list of an action class: each field once, with its name in
// game.json, the member, how a copy of the action treats it and how the
// file writes it. The story readers, Copy(), the story's fingerprint and
// the schema of game.json all walk the same lists: `T::Fields()` of each
// class and `TaleonAction::BaseFields()` of every action (tuples of
// ActionField).
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace taleon {

// What Copy() does with a field.
enum class FieldCopy : std::uint8_t {
    Auto,    // records with a Copy() of their own (easing, optional point, lists of definitions) are duplicated,
             // everything else is assigned
    Shared,  // the copy shares the record with the source
    Kept,    // not copied: an authoring cache keeps its constructor value
};

// How game.json writes a field.
enum class FieldForm : std::uint8_t {
    Value,     // by its type: text, number, enumeration by name or number, record, asset path
    Object,    // a scene object by its path from a root
    Template,  // an object template by its name
    Ignored,   // accepted and not read (an authoring cache the runtime never uses)
};

template <class C, class M>
struct ActionField {
    using Class = C;
    using Member = M;
    std::string_view name;
    M C::*member;
    FieldCopy copy = FieldCopy::Auto;
    FieldForm form = FieldForm::Value;
    // The values a number may take, when limited (the schema states them).
    bool hasRange = false;
    double minimum = 0, maximum = 0;
    // Read and copied, but playing never looks at it (an authoring name or
    // view state): the story's fingerprint leaves it out.
    bool authoring = false;
    // Added to a class after stories were saved with it: the fingerprint
    // takes it only when it holds other than the class's default, so that
    // the slots of a story that leaves it alone still match their story.
    bool added = false;

    constexpr ActionField Range(double min, double max) const {
        ActionField f = *this;
        f.hasRange = true;
        f.minimum = min;
        f.maximum = max;
        return f;
    }
    constexpr ActionField Authoring() const {
        ActionField f = *this;
        f.authoring = true;
        return f;
    }
    constexpr ActionField Added() const {
        ActionField f = *this;
        f.added = true;
        return f;
    }
};

template <class C, class M>
constexpr ActionField<C, M> Field(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto,
                                  FieldForm form = FieldForm::Value) {
    return {name, member, copy, form, false, 0, 0, false};
}
template <class C, class M>
constexpr ActionField<C, M> ObjectField(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto) {
    return {name, member, copy, FieldForm::Object, false, 0, 0, false};
}
template <class C, class M>
constexpr ActionField<C, M> TemplateField(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto) {
    return {name, member, copy, FieldForm::Template, false, 0, 0, false};
}

namespace detail {

template <class T>
T CopyValue(const T& value) {
    if constexpr (requires { value->Copy(); }) return value->Copy();
    else if constexpr (requires { value.Copy(); }) return value.Copy();
    else return value;
}
template <class T>
std::vector<T> CopyValue(const std::vector<T>& values) {
    std::vector<T> out;
    out.reserve(values.size());
    for (const T& v : values) out.push_back(CopyValue(v));
    return out;
}

}  // namespace detail

// Copies every field of the list `fields` from `from` into `to` as the
// list says.
template <class T>
void CopyFields(const auto& fields, const T& from, T& to) {
    std::apply(
        [&](const auto&... field) {
            (
                [&](const auto& f) {
                    if (f.copy == FieldCopy::Kept) return;
                    if (f.copy == FieldCopy::Shared) to.*f.member = from.*f.member;
                    else to.*f.member = detail::CopyValue(from.*f.member);
                }(field),
                ...);
        },
        fields);
}
// Copies the fields of T's own list (`T::Fields()`).
template <class T>
void CopyFields(const T& from, T& to) {
    CopyFields(T::Fields(), from, to);
}

template <class T>
void AddFieldTexts(const auto& fields, const T& object, auto& sink, bool named);

namespace detail {

template <class>
inline constexpr bool kUnknownFieldType = false;

inline void AddNumberText(auto& sink, auto value) {
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    sink.Add(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

// One value as texts: the whole of it, so that any change to what the
// action does changes the texts. A field type not listed here stops the
// build, so a new one cannot be passed over.
template <class V>
void AddValueText(auto& sink, const V& v) {
    if constexpr (std::is_same_v<V, std::string>) sink.Add(v);
    else if constexpr (std::is_same_v<V, bool>) sink.Add(v ? "1" : "0");
    else if constexpr (std::is_enum_v<V>) AddNumberText(sink, static_cast<long long>(v));
    else if constexpr (std::is_arithmetic_v<V>) AddNumberText(sink, v);
    else if constexpr (requires { v.has_value(); *v; }) {  // optional
        if (v) AddValueText(sink, *v);
        else sink.Add("\x01none");
    } else if constexpr (requires { v.begin(); v.end(); v.size(); }) {  // a list
        AddNumberText(sink, v.size());
        for (const auto& item : v) AddValueText(sink, item);
    } else if constexpr (requires { v.Get()->parent(); }) {  // a scene object or template: its path
        std::string path;
        for (const auto* o = v.Get(); o != nullptr; o = o->parent()) path = o->name + "/" + path;
        sink.Add(v.Get() != nullptr ? std::string_view(path) : std::string_view("\x01none"));
    } else if constexpr (requires { v.get(); *v; }) {  // a shared record or asset
        if (v) AddValueText(sink, *v);
        else sink.Add("\x01none");
    } else if constexpr (requires { v.path; v.pixelsPerUnit; v.pivot; }) {  // a sprite
        sink.Add(v.path);
        AddNumberText(sink, v.pixelsPerUnit);
        AddValueText(sink, v.pivot);
    } else if constexpr (requires { v.path; }) sink.Add(v.path);  // an audio clip
    else if constexpr (requires { v.time; v.ease; }) {  // zelEasing
        AddValueText(sink, v.time);
        AddValueText(sink, v.ease);
    } else if constexpr (requires { v.isUsed; v.value; }) {  // Vector2Optional
        AddValueText(sink, v.isUsed);
        AddValueText(sink, v.value);
    } else if constexpr (requires { v.x; v.y; }) {
        AddValueText(sink, v.x);
        AddValueText(sink, v.y);
    } else if constexpr (requires { V::Fields(); }) {  // a record of the story (a button, a branch...)
        AddFieldTexts(V::Fields(), v, sink, false);
    } else if constexpr (requires { v.sprite; v.offs; v.size; }) {  // an authoring cache entry
        AddValueText(sink, v.sprite);
        AddValueText(sink, v.offs);
        AddValueText(sink, v.size);
    } else static_assert(kUnknownFieldType<V>, "a field type AddValueText does not know");
}

}  // namespace detail

// Gives `sink` every field of the list `fields` that playing reads (not
// the Kept or Ignored authoring caches, nor the authoring fields) as
// texts, in list order; with `named`, each after its name.
template <class T>
void AddFieldTexts(const auto& fields, const T& object, auto& sink, bool named) {
    std::apply(
        [&](const auto&... field) {
            (
                [&](const auto& f) {
                    if (f.copy == FieldCopy::Kept || f.form == FieldForm::Ignored || f.authoring) return;
                    using M = std::remove_cvref_t<decltype(object.*f.member)>;
                    if constexpr (std::is_same_v<M, std::string> || std::is_arithmetic_v<M> || std::is_enum_v<M>) {
                        if (f.added) {
                            static const T kDefault{};
                            if (object.*f.member == kDefault.*f.member) return;
                        }
                    }
                    if (named) sink.Add(f.name);
                    detail::AddValueText(sink, object.*f.member);
                }(field),
                ...);
        },
        fields);
}

// Calls `visit(field)` for every field of the list `fields`, in order.
template <class F>
void ForEachField(const auto& fields, F&& visit) {
    std::apply([&](const auto&... field) { (visit(field), ...); }, fields);
}
// Calls `visit(field)` for every field of T's own list, in order.
template <class T, class F>
void ForEachActionField(F&& visit) {
    ForEachField(T::Fields(), visit);
}

}  // namespace taleon
