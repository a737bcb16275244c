#pragma once
// "Any value": one variant type that holds every kind the values library
// deals in — the language kinds (bool, UTF-16 character, 8- to 64-bit
// integers, float, double, decimal, string), the engine value types, weak
// references to engine objects, enumeration values, int arrays and other
// objects. Its alternative is the value's exact run-time kind.
//
// Copies share what the value refers to (an int array, another object, an
// engine object), as references do; numbers and strings are plain values.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/values/RuntimeType.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/math/Decimal.h"
#include "platform/math/Vector.h"

namespace taleon {

using IntArray = std::shared_ptr<std::vector<std::int32_t>>;

// A weak reference to an engine object that remembers the object's class,
// so a destroyed object is still known to have been a scene object or a
// component.
struct ObjectRef {
    ObjectId id;
    RuntimeType type = TypeCode::EngineObject;  // the object's exact class

    // nullptr gives a reference that reads as none.
    static ObjectRef To(const EngineObject* object);
    // The object, or nullptr when none or destroyed.
    EngineObject* Get() const { return ResolveObject(id); }
    bool IsAlive() const { return Get() != nullptr; }
    // Which base the class is below: EngineObject, GameObject or Component.
    TypeCode baseKind() const { return type.code(); }
    bool operator==(const ObjectRef& other) const { return id == other.id && type == other.type; }
};

// A value of an enumeration described by a CustomTypeInfo.
struct EnumValue {
    const CustomTypeInfo* type = nullptr;
    std::int32_t value = 0;
    bool operator==(const EnumValue&) const = default;
};

// Base of the other objects a variant can refer to.
class Object {
public:
    virtual ~Object() = default;
    virtual RuntimeType GetType() const = 0;
    // The object's own text; by default its type's full name.
    virtual std::string ToString() const { return GetType().FullName(); }
    // The object's own equality; by default identity.
    virtual bool Equals(const Object& other) const { return this == &other; }
};

class Variant {
public:
    using Storage = std::variant<std::monostate, bool, char16_t, std::uint8_t, std::int8_t, std::int16_t,
                                 std::uint16_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                                 double, Decimal, std::string, Vector2, Vector3, Vector4, Quaternion, Rect, Color,
                                 Color32, ObjectRef, EnumValue, IntArray, std::shared_ptr<const Object>>;

    // None.
    Variant() = default;
    Variant(std::nullptr_t) {}  // NOLINT: none
    // One constructor per kind; implicit so that values read naturally
    // (Variant(5) holds an int32, Variant(5.0f) a float).
    Variant(bool v) : v_(v) {}                  // NOLINT
    Variant(char16_t v) : v_(v) {}              // NOLINT
    Variant(std::uint8_t v) : v_(v) {}          // NOLINT
    Variant(std::int8_t v) : v_(v) {}           // NOLINT
    Variant(std::int16_t v) : v_(v) {}          // NOLINT
    Variant(std::uint16_t v) : v_(v) {}         // NOLINT
    Variant(std::int32_t v) : v_(v) {}          // NOLINT
    Variant(std::uint32_t v) : v_(v) {}         // NOLINT
    Variant(std::int64_t v) : v_(v) {}          // NOLINT
    Variant(std::uint64_t v) : v_(v) {}         // NOLINT
    Variant(float v) : v_(v) {}                 // NOLINT
    Variant(double v) : v_(v) {}                // NOLINT
    Variant(const Decimal& v) : v_(v) {}        // NOLINT
    Variant(std::string v) : v_(std::move(v)) {}  // NOLINT
    // nullptr gives none (a none string).
    Variant(const char* v) {  // NOLINT
        if (v) v_ = std::string(v);
    }
    Variant(Vector2 v) : v_(v) {}     // NOLINT
    Variant(Vector3 v) : v_(v) {}     // NOLINT
    Variant(Vector4 v) : v_(v) {}     // NOLINT
    Variant(Quaternion v) : v_(v) {}  // NOLINT
    Variant(Rect v) : v_(v) {}        // NOLINT
    Variant(Color v) : v_(v) {}       // NOLINT
    Variant(Color32 v) : v_(v) {}     // NOLINT
    Variant(ObjectRef v) : v_(v) {}   // NOLINT
    // An engine object by weak reference; nullptr gives none.
    template <class T>
        requires std::derived_from<T, EngineObject>
    Variant(T* object) {  // NOLINT
        if (object) v_ = ObjectRef::To(object);
    }
    template <class T>
        requires std::derived_from<T, EngineObject>
    Variant(const Handle<T>& handle) : Variant(handle.Get()) {}  // NOLINT
    Variant(EnumValue v) : v_(v) {}  // NOLINT
    // nullptr gives none.
    Variant(IntArray v) {  // NOLINT
        if (v) v_ = std::move(v);
    }
    Variant(std::shared_ptr<const Object> v) {  // NOLINT
        if (v) v_ = std::move(v);
    }
    // A plain char has no kind of its own here: say char16_t or int.
    Variant(char) = delete;
    // Any other pointer would otherwise turn into a bool.
    template <class T>
        requires(!std::derived_from<T, EngineObject>)
    Variant(T*) = delete;

    bool IsNone() const { return std::holds_alternative<std::monostate>(v_); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    // The held value when it is a T, else nullptr.
    template <class T>
    const T* As() const {
        return std::get_if<T>(&v_);
    }
    const Storage& storage() const { return v_; }

    // The exact run-time type (the none type for none).
    RuntimeType GetType() const;
    // The value's own text: "True"/"False", integers in decimal, floats in
    // the general form with 7 significant digits and doubles with 15,
    // decimals with their scale, the engine value types in their fixed
    // forms ("(1.0, 2.0)", "RGBA(0.100, ...)", "RGBA(10, 20, 30, 255)",
    // "(x:0.00, y:...)"), a live engine object as "name (type)", a dead
    // one and none as the empty string.
    std::string ToString() const;
    // The value's own equality: the same kind and the same value. Floats
    // equal themselves even when NaN; decimals compare by value (1.5 equals
    // 1.50); engine objects, int arrays and other objects by identity
    // unless the object defines its own equality.
    bool Equals(const Variant& other) const;

private:
    Storage v_;
};

// The text forms of the engine value types (shared by every text form the
// library writes).
std::string TextOf(Vector2 v);
std::string TextOf(Vector3 v);
std::string TextOf(Vector4 v);
std::string TextOf(Quaternion q);
std::string TextOf(Color c);
std::string TextOf(Color32 c);
std::string TextOf(Rect r);

// The engine rounding of a colour channel into a byte: clamp to 0..1,
// multiply by 255, round to the nearest integer, ties to even (NaN gives 0).
std::uint8_t ChannelToByte(float channel);
Color32 ToColor32(Color c);
Color ToColor(Color32 c);

}  // namespace taleon
