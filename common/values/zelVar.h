#pragma once
// zelVar: a named, dynamically typed value cell. It sorts any value it is
// given into one of sixteen stored kinds, keeps it in a few fixed stores,
// and gives it back as stored or converted to any of twenty-eight requested
// kinds. The cell owns its stores but not the objects they refer to.
#include <cstdint>
#include <optional>
#include <string>

#include "common/values/Variant.h"

namespace taleon {

// The kind a value is requested as (numbers are part of the contract).
enum class zelVarAsType : std::int32_t {
    SystemObject = 0,
    EngineObject = 1,
    GameObject = 2,
    Component = 3,
    Prefab = 4,
    Bool = 5,
    Integer = 6,
    Float = 7,
    String = 8,
    Vector2 = 9,
    Vector3 = 10,
    Vector4 = 11,
    Color = 12,
    Color32 = 13,
    Rect = 14,
    Quaternion = 15,
    Char = 16,
    Byte = 17,
    SByte = 18,
    Int16 = 19,
    Int32 = 20,
    Int64 = 21,
    UInt16 = 22,
    UInt32 = 23,
    UInt64 = 24,
    Single = 25,
    Double = 26,
    Decimal = 27,
};

class zelVar {
public:
    // The stored kind (numbers are part of the contract).
    enum class VarType : std::int32_t {
        Undefined = 0,
        SystemObject = 1,  // sysStore
        EngineObject = 2,  // objStore
        GameObject = 3,    // objStore, a scene object
        Component = 4,     // objStore, a component
        Prefab = 5,        // objStore, a scene-object template (authored data only)
        Bool = 6,          // intStore, 0 or 1
        Integer = 7,       // intStore
        Float = 8,         // v4Store x
        String = 9,        // strStore
        Vector2 = 10,      // v4Store x, y
        Vector3 = 11,      // v4Store x, y, z
        Vector4 = 12,      // v4Store
        Color = 13,        // v4Store r, g, b, a
        Rect = 14,         // v4Store x, y, width, height
        Quaternion = 15,   // v4Store x, y, z, w
    };

    std::string name;

    zelVar() = default;
    explicit zelVar(std::string name) : name(std::move(name)) {}
    explicit zelVar(const char* name) : name(name ? name : "") {}
    zelVar(std::string name, const Variant& val) : name(std::move(name)) { SetValue(val); }
    // An int becomes a cell with the empty name holding it.
    zelVar(std::int32_t value) { SetValue(value); }  // NOLINT(google-explicit-constructor)
    // An int array becomes a cell with the empty name holding it as SystemObject.
    zelVar(IntArray value) { SetValue(std::move(value)); }  // NOLINT(google-explicit-constructor)
    zelVar(bool) = delete;  // a bool is not an int here: use SetValue

    // GetValue(Integer), or 0 when that fails.
    operator std::int32_t() const;  // NOLINT(google-explicit-constructor)
    // GetValue(SystemObject) as an int array: nullptr for none, a new empty
    // array for any other content.
    operator IntArray() const;  // NOLINT(google-explicit-constructor)

    VarType Type() const { return type; }

    // Clears every store, then stores `val` by its exact kind: bool, int32,
    // float, string, the vectors, colours (a 32-bit colour as Color, each
    // byte / 255), rectangle, quaternion, scene object, component, other
    // engine object, UTF-16 character (as a one-character string), 8- and
    // 16-bit integers (as Integer); anything else as SystemObject. None
    // keeps the kind (Undefined becomes SystemObject).
    void SetValue(const Variant& val);
    // Stores a scene-object template as Prefab: only loaders of authored
    // data make this kind, SetValue never does.
    void SetPrefab(const GameObject* prefab);

    // The value as stored (none for Undefined, and for an object kind whose
    // reference is not of that kind).
    Variant GetValue() const;
    // The value converted to `asType`. Throws ValueError "Can't convert
    // stored value to target type in variable [name] of type [kind]" when
    // the conversion fails or asType is not a requested kind.
    Variant GetValue(zelVarAsType asType) const;
    // The type the stored kind stands for (the root object type for
    // Undefined and SystemObject).
    RuntimeType CurrentValueType() const;
    // Text form: see Variant::ToString for the fixed forms; the empty string
    // for Undefined, none and dead objects.
    std::string ToString() const;
    // A shallow copy: referenced objects are shared.
    zelVar Copy() const { return *this; }

    // The conversion family. Each returns false with the out value at its
    // zero (see the .cpp for the rules) and never throws.
    bool TryGetBool(bool& value) const;
    bool TryGetInt(std::int32_t& value) const;
    bool TryGetInt32(std::int32_t& value) const { return TryGetInt(value); }
    bool TryGetUInt32(std::uint32_t& value) const;
    bool TryGetByte(std::uint8_t& value) const;
    bool TryGetSByte(std::int8_t& value) const;
    bool TryGetInt16(std::int16_t& value) const;
    bool TryGetUInt16(std::uint16_t& value) const;
    bool TryGetInt64(std::int64_t& value) const;
    bool TryGetUInt64(std::uint64_t& value) const;
    bool TryGetFloat(float& value) const;
    bool TryGetSingle(float& value) const { return TryGetFloat(value); }
    bool TryGetDouble(double& value) const;
    bool TryGetDecimal(Decimal& value) const;
    bool TryGetString(std::string& value) const;
    bool TryGetChar(char16_t& value) const;
    bool TryGetQuaternion(Quaternion& value) const;
    bool TryGetRect(Rect& value) const;
    bool TryGetColor(Color& value) const;
    bool TryGetColor32(Color32& value) const;
    bool TryGetVector2(Vector2& value) const;
    bool TryGetVector3(Vector3& value) const;
    bool TryGetVector4(Vector4& value) const;
    bool TryGetPrefab(Handle<GameObject>& value) const { return TryGetGameObject(value); }
    bool TryGetGameObject(Handle<GameObject>& value) const;
    bool TryGetComponent(Handle<Component>& value) const;
    bool TryGetEngineObject(ObjectRef& value) const;
    bool TryGetSystemObject(Variant& value) const;

    static std::string VarTypeAs_To_String(zelVarAsType t);
    static RuntimeType VarTypeAs_To_SystemType(zelVarAsType t);
    static zelVarAsType SystemType_To_VarAsType(const RuntimeType& type);
    // "Undefined", "SystemObject", ... "Quaternion".
    static std::string_view VarTypeName(VarType t);

private:
    struct Numeric;
    Numeric Source() const;
    bool IsVectorKind() const { return type >= VarType::Vector2 && type <= VarType::Quaternion; }
    bool TryGetGameObjectRef(ObjectRef& value) const;
    bool TryGetComponentRef(ObjectRef& value) const;
    void Clear();

    VarType type = VarType::Undefined;
    std::int32_t intStore = 0;
    Vector4 v4Store;
    std::optional<std::string> strStore;
    ObjectRef objStore;
    Variant sysStore;
};

}  // namespace taleon
