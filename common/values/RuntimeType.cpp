/*
 * Names and classifies type descriptors and decides when two of them mean the same type. A
 * descriptor is a code plus, where the code is not enough, a C++ class or a pointer to a custom
 * description. Name and module lookups try the custom description first, then the component
 * registry for a class, and use the bare code last.
 */
#include "common/values/RuntimeType.h"

#include <typeindex>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace taleon {
namespace {

std::string_view BuiltInName(TypeCode code) {
    switch (code) {
        case TypeCode::None: return "";
        case TypeCode::Void: return "void";
        case TypeCode::Object: return "object";
        case TypeCode::Bool: return "bool";
        case TypeCode::Char: return "char";
        case TypeCode::Byte: return "byte";
        case TypeCode::SByte: return "sbyte";
        case TypeCode::Int16: return "short";
        case TypeCode::UInt16: return "ushort";
        case TypeCode::Int32: return "int";
        case TypeCode::UInt32: return "uint";
        case TypeCode::Int64: return "long";
        case TypeCode::UInt64: return "ulong";
        case TypeCode::Single: return "float";
        case TypeCode::Double: return "double";
        case TypeCode::Decimal: return "decimal";
        case TypeCode::String: return "string";
        case TypeCode::IntArray: return "int[]";
        case TypeCode::Vector2: return "TesselEngine.Vector2";
        case TypeCode::Vector3: return "TesselEngine.Vector3";
        case TypeCode::Vector4: return "TesselEngine.Vector4";
        case TypeCode::Quaternion: return "TesselEngine.Quaternion";
        case TypeCode::Rect: return "TesselEngine.Rect";
        case TypeCode::Color: return "TesselEngine.Color";
        case TypeCode::Color32: return "TesselEngine.Color32";
        case TypeCode::EngineObject: return "TesselEngine.EngineObject";
        case TypeCode::GameObject: return "TesselEngine.GameObject";
        case TypeCode::Component: return "TesselEngine.Component";
        // These two are named by their CustomTypeInfo, which FullName reads before it falls back
        // on this table.
        case TypeCode::Enum:
        case TypeCode::Custom: return "";
    }
    return "";
}

// The range test needs Vector2 to Color32 to stay contiguous in TypeCode; the object codes lie
// outside it.
bool IsEngineCode(TypeCode code) {
    return (code >= TypeCode::Vector2 && code <= TypeCode::Color32) || code == TypeCode::EngineObject ||
           code == TypeCode::GameObject || code == TypeCode::Component;
}

}  // namespace

// A base class itself collapses to its bare code with cppType_ left at typeid(void), so
// ObjectClass(Component, typeid(Component)) equals RuntimeType(TypeCode::Component). Game objects
// drop their class too.
RuntimeType RuntimeType::ObjectClass(TypeCode base, std::type_index type) {
    if (base == TypeCode::GameObject || type == typeid(GameObject)) return TypeCode::GameObject;
    if (type == typeid(Component)) return TypeCode::Component;
    if (type == typeid(EngineObject)) return TypeCode::EngineObject;
    return RuntimeType(base, type, nullptr);
}

// Depends on the order of TypeCode: None, Void and Object come before Bool, and String directly
// follows Decimal, so all four stay out.
bool RuntimeType::IsValueType() const {
    return (code_ >= TypeCode::Bool && code_ <= TypeCode::Decimal) || IsEngineValueType() || code_ == TypeCode::Enum;
}

std::string RuntimeType::FullName() const {
    if (custom_) return custom_->fullName;
    if (hasClass()) {
        if (const auto* kind = ComponentRegistry::Instance().Find(cppType_)) return kind->fullName;
        // An unregistered class gets the implementation-defined type_index name, which can differ
        // between compilers.
        return cppType_.name();
    }
    return std::string(BuiltInName(code_));
}

std::string RuntimeType::Module() const {
    if (custom_) return custom_->module;
    if (hasClass()) {
        if (const auto* kind = ComponentRegistry::Instance().Find(cppType_)) return kind->module;
        return "";
    }
    return IsEngineCode(code_) ? std::string(kEngineModule) : std::string();
}

// Custom descriptions compare by address, so two with identical contents are still different
// types.
bool RuntimeType::operator==(const RuntimeType& other) const {
    return code_ == other.code_ && custom_ == other.custom_ && cppType_ == other.cppType_;
}

}  // namespace taleon
