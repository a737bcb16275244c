#pragma once
// The field list of an action class: each field once, with its name in
// game.json, the member, how a copy of the action treats it and how the
// file writes it. The game-project reader, Copy() and the schema of
// game.json all walk the same list (`T::Fields()`, a tuple of ActionField).
#include <cstdint>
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

    constexpr ActionField Range(double min, double max) const {
        ActionField f = *this;
        f.hasRange = true;
        f.minimum = min;
        f.maximum = max;
        return f;
    }
};

template <class C, class M>
constexpr ActionField<C, M> Field(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto,
                                  FieldForm form = FieldForm::Value) {
    return {name, member, copy, form, false, 0, 0};
}
template <class C, class M>
constexpr ActionField<C, M> ObjectField(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto) {
    return {name, member, copy, FieldForm::Object, false, 0, 0};
}
template <class C, class M>
constexpr ActionField<C, M> TemplateField(std::string_view name, M C::*member, FieldCopy copy = FieldCopy::Auto) {
    return {name, member, copy, FieldForm::Template, false, 0, 0};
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

// Copies every field of `from` into `to` as its list says.
template <class T>
void CopyFields(const T& from, T& to) {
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
        T::Fields());
}

// Calls `visit(field)` for every field of T, in list order.
template <class T, class F>
void ForEachActionField(F&& visit) {
    std::apply([&](const auto&... field) { (visit(field), ...); }, T::Fields());
}

}  // namespace taleon
