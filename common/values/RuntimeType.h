#pragma once
// Run-time type descriptors of the values library: the language kinds, the
// engine value and object types, int arrays, and types the library cannot
// name by itself (enumerations and other object classes), so that "the
// exact run-time kind" of any value is well defined and types can be looked
// up and compared by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace taleon {

enum class TypeCode : std::int32_t {
    None,    // no type at all (a "none" type reference)
    Void,
    Object,  // the root of every type
    Bool,
    Char,  // one UTF-16 code unit
    Byte,
    SByte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    Decimal,
    String,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Rect,
    Color,
    Color32,
    EngineObject,  // the engine object base, or a class below it that is neither of the next two
    GameObject,
    Component,  // the component base, or a component class (cppType says which)
    IntArray,
    Enum,    // an enumeration described by a CustomTypeInfo
    Custom,  // another object class described by a CustomTypeInfo
};

// Describes an enumeration or another object class. Instances must outlive
// every value and type that points at them (give them static storage).
struct CustomTypeInfo {
    std::string fullName;
    std::string module;  // empty: built into the language
    // Enumerations: member numbers and names, for the text form.
    std::vector<std::pair<std::int32_t, std::string>> members;
};

class RuntimeType {
public:
    // The none type.
    RuntimeType() = default;
    RuntimeType(TypeCode code) : code_(code) {}  // NOLINT: codes name the built-in types
    // An engine object class: `base` is EngineObject, GameObject or
    // Component, `type` the exact C++ class (the base classes themselves
    // give the plain base type). Registered component kinds take their names
    // from ComponentRegistry.
    static RuntimeType ObjectClass(TypeCode base, std::type_index type);
    template <class T>
    static RuntimeType ComponentType() { return ObjectClass(TypeCode::Component, typeid(T)); }
    static RuntimeType Enum(const CustomTypeInfo& info) { return RuntimeType(TypeCode::Enum, typeid(void), &info); }
    static RuntimeType Custom(const CustomTypeInfo& info) { return RuntimeType(TypeCode::Custom, typeid(void), &info); }

    TypeCode code() const { return code_; }
    bool IsNone() const { return code_ == TypeCode::None; }
    // Value types: bool to Color32 and enumerations.
    bool IsValueType() const;
    // The engine value types the conversion table covers (vectors,
    // quaternion, rectangle, colours).
    bool IsEngineValueType() const { return code_ >= TypeCode::Vector2 && code_ <= TypeCode::Color32; }
    // Whether this is a class below an engine base, and its C++ class
    // (typeid(void) for the bases and every other type).
    bool hasClass() const { return cppType_ != typeid(void); }
    std::type_index cppType() const { return cppType_; }
    const CustomTypeInfo* custom() const { return custom_; }

    // Namespace-qualified name: "int", "string", "TesselEngine.Vector2",
    // "TesselEngine.SpriteRenderer". Empty for the none type.
    std::string FullName() const;
    // The module the type belongs to; empty for the language's own types.
    std::string Module() const;

    bool operator==(const RuntimeType& other) const;

private:
    RuntimeType(TypeCode code, std::type_index cpp, const CustomTypeInfo* custom)
        : code_(code), cppType_(cpp), custom_(custom) {}
    TypeCode code_ = TypeCode::None;
    std::type_index cppType_ = typeid(void);
    const CustomTypeInfo* custom_ = nullptr;
};

}  // namespace taleon
