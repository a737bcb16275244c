#pragma once
// The fields of a component kind as game.json writes them, named once: a
// kind's reader lists each field with the member it fills (or how it is
// read) through a FieldSet, and the same reader, run to describe instead of
// read, gives the kind's JSON Schema. Adding a field is one line of the
// reader.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/detail/ComponentSource.h"
#include "content/detail/GuiReader.h"
#include "content/detail/StoryReader.h"
#include "platform/ui/Widgets.h"

namespace taleon {

// What a reader run to describe fills in: the properties of the component
// object and its description (see detail::ReadFields).
struct ComponentSchema {
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    std::string description;
    const nlohmann::ordered_json* defs = nullptr;  // the definitions an enumeration may refer to
};

namespace detail {

using SchemaJson = nlohmann::ordered_json;
// Made only when the schema is asked for, never while a file is read.
using SchemaFn = SchemaJson (*)();
using SchemaEdit = void (*)(SchemaJson&);

inline SchemaJson Ref(std::string_view def) { return {{"$ref", "#/$defs/" + std::string(def)}}; }
inline SchemaJson TypeSchema(const char* type) { return {{"type", type}}; }
inline SchemaJson WidgetPathSchema(std::string_view widget) {
    return {{"$ref", "#/$defs/objectPath"}, {"description", "object path of an object with a " + std::string(widget)}};
}

// An enumeration: a reference to its definition when the document has one,
// else its member names (or a number) in place.
template <class E>
SchemaJson EnumSchema(const SchemaJson* defs) {
    const std::string type(EnumNames<E>::kTypeName);
    if (defs != nullptr && defs->contains(type)) return Ref(type);
    SchemaJson names = SchemaJson::array();
    for (auto n : EnumNames<E>::kNames) names.push_back(std::string(n));
    return {{"oneOf", SchemaJson::array({{{"enum", names}}, {{"type", "integer"}, {"minimum", 0}}})}};
}

template <class T>
struct WidgetHandle : std::false_type {};
template <class W>
struct WidgetHandle<Handle<W>> : std::bool_constant<!std::is_same_v<W, GameObject>> {
    using Widget = W;
};
template <class T>
inline constexpr bool kIsWidgetHandle = WidgetHandle<T>::value;

// The schema of a member by its type.
template <class M>
SchemaJson ValueSchema(const SchemaJson* defs) {
    if constexpr (std::is_enum_v<M>) return EnumSchema<M>(defs);
    else if constexpr (std::is_same_v<M, bool>) return TypeSchema("boolean");
    else if constexpr (std::is_same_v<M, int32_t>) return TypeSchema("integer");
    else if constexpr (std::is_same_v<M, float>) return TypeSchema("number");
    else if constexpr (std::is_same_v<M, std::string>) return TypeSchema("string");
    else if constexpr (std::is_same_v<M, SpriteRef>) return Ref("image");
    else if constexpr (std::is_same_v<M, Color>) return Ref("color");
    else if constexpr (std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3>) return Ref("vector");
    else if constexpr (std::is_same_v<M, Handle<GameObject>>) return Ref("objectPath");
    else if constexpr (kIsWidgetHandle<M>) return WidgetPathSchema(WidgetName<typename WidgetHandle<M>::Widget>());
    else if constexpr (std::is_same_v<M, std::vector<UiCall>>) return {{"type", "array"}, {"items", Ref("uiCall")}};
    else if constexpr (std::is_same_v<M, std::vector<TaleonActionOptDef>>)
        return {{"type", "array"}, {"items", Ref("TaleonActionOptDef")}};
    else if constexpr (std::is_same_v<M, std::vector<SpriteRef>>) return {{"type", "array"}, {"items", Ref("image")}};
    else static_assert(!sizeof(M), "a member type the component fields do not read yet");
}

// Reads a member by its type; false (with the problem reported) when the
// value was not read.
template <class M>
bool ReadValue(const Reader& r, Element v, const PathFrame* f, M& out) {
    if constexpr (std::is_enum_v<M>) return r.ReadEnum(v, f, out);
    else if constexpr (std::is_same_v<M, Handle<GameObject>>) return r.ReadObject(v, f, out);
    else if constexpr (kIsWidgetHandle<M>) return ReadWidget(r, v, f, out);
    else if constexpr (std::is_same_v<M, std::vector<UiCall>>) return ReadCalls(r, v, f, out);
    else if constexpr (std::is_same_v<M, std::vector<TaleonActionOptDef>>) return ReadOptDefs(r, v, f, out);
    else if constexpr (std::is_same_v<M, std::vector<SpriteRef>>) {
        return r.ForEachItem(v, f, [&](Element x, const PathFrame* xf) {
            SpriteRef item;
            if (r.Read(x, xf, item)) out.push_back(std::move(item));
        });
    } else return r.Read(v, f, out);
}

// One pass of a reader over the fields of an object: reading, it takes the
// one field named by the key at hand; describing, it notes every field.
class FieldSet {
public:
    FieldSet(const Reader& r, std::string_view key, Element v, const PathFrame* f)
        : r_(&r), key_(key), v_(v), f_(f) {}
    explicit FieldSet(SchemaJson& properties, const SchemaJson* defs) : properties_(&properties), defs_(defs) {}

    // A field read into `member` by its type; `edit` adds to its schema (a
    // default, a description).
    template <class M>
    FieldSet& Value(std::string_view name, M& member, SchemaEdit edit = nullptr) {
        if (properties_ != nullptr) {
            SchemaJson s = ValueSchema<M>(defs_);
            if (edit != nullptr) edit(s);
            (*properties_)[std::string(name)] = std::move(s);
        } else if (Takes(name)) {
            ReadValue(*r_, v_, f_, member);
        }
        return *this;
    }
    // As Value, with a description of the field.
    template <class M>
    FieldSet& Value(std::string_view name, M& member, const char* description) {
        if (properties_ != nullptr) {
            SchemaJson s = ValueSchema<M>(defs_);
            s["description"] = description;
            (*properties_)[std::string(name)] = std::move(s);
        } else if (Takes(name)) {
            ReadValue(*r_, v_, f_, member);
        }
        return *this;
    }
    // As Value, and `read` tells whether it was read.
    template <class M>
    FieldSet& Value(std::string_view name, M& member, bool& read) {
        if (properties_ != nullptr) (*properties_)[std::string(name)] = ValueSchema<M>(defs_);
        else if (Takes(name)) read = ReadValue(*r_, v_, f_, member);
        return *this;
    }
    // A field read by `read(value, frame)`, with the schema `schema` makes.
    template <class F>
    FieldSet& Custom(std::string_view name, SchemaFn schema, F&& read) {
        if (properties_ != nullptr) (*properties_)[std::string(name)] = schema();
        else if (Takes(name)) read(v_, f_);
        return *this;
    }
    // The component's "enabled".
    template <class C>
    FieldSet& Enabled(C& component) {
        return Custom("enabled", [] { return TypeSchema("boolean"); }, [&](Element v, const PathFrame* f) {
            bool enabled = true;
            if (r_->Read(v, f, enabled)) component.SetEnabled(enabled);
        });
    }

    bool known() const { return known_; }
    const SchemaJson* defs() const { return defs_; }

private:
    bool Takes(std::string_view name) {
        if (known_ || key_ != name) return false;
        known_ = true;
        return true;
    }
    const Reader* r_ = nullptr;
    std::string_view key_;
    Element v_;
    const PathFrame* f_ = nullptr;
    SchemaJson* properties_ = nullptr;
    const SchemaJson* defs_ = nullptr;
    bool known_ = false;
};

// Reads the fields of a record object with `fields(FieldSet&)`; with
// `describe`, only notes them there. False when `e` is not an object.
template <class F>
bool ReadRecord(const Reader& r, Element e, const PathFrame* at, F&& fields, bool typed = false) {
    return r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (typed && key == "type") return true;
        FieldSet fs(r, key, v, f);
        fields(fs);
        return fs.known();
    });
}
// The schema of a record whose fields `fields` lists.
template <class F>
SchemaJson RecordSchema(F&& fields, const SchemaJson* defs = nullptr) {
    SchemaJson properties = SchemaJson::object();
    FieldSet fs(properties, defs);
    fields(fs);
    return {{"type", "object"}, {"additionalProperties", false}, {"properties", std::move(properties)}};
}

// Reads a component's fields ("type" aside) with `fields(FieldSet&)`, or,
// when the source asks for the schema, describes them (`description` says
// what the kind does).
template <class F>
bool ReadFields(ComponentSource& source, F&& fields, const char* description = nullptr) {
    if (source.schema != nullptr) {
        if (description != nullptr) source.schema->description = description;
        FieldSet fs(source.schema->properties, source.schema->defs);
        fields(fs);
        return true;
    }
    return ReadRecord(source.r, source.e, source.at, fields, true);
}

}  // namespace detail
}  // namespace taleon
