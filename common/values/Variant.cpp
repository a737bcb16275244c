/*
 * Gives the variant its run-time type, text form and equality, along with the text and colour
 * conversions of the engine value types. GetType and ToString each visit the stored alternative
 * with one lambda per kind. Object references and enumerations carry their own type information,
 * while shared objects answer through their virtual methods. Equality works on the stored
 * alternative and never converts between kinds.
 */
#include "common/values/Variant.h"

#include <cmath>

#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// Merges several lambdas into one visitor. Overload resolution prefers the exact parameter type,
// so a uint8_t does not end up in the int32_t lambda.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string F(float v, int decimals) { return numfmt::Fixed(v, decimals); }

// A reference that resolves to nothing gives empty text. A game object named Door gives "Door
// (TesselEngine.GameObject)"; the type comes from the reference, the name from the live object. An
// object of neither kind below has an empty name, so its text starts with the space.
std::string ObjectText(const ObjectRef& ref) {
    const EngineObject* object = ref.Get();
    if (!object) return "";
    std::string name;
    if (const auto* go = dynamic_cast<const GameObject*>(object)) name = go->name;
    else if (const auto* c = dynamic_cast<const Component*>(object)) name = c->name();
    return name + " (" + ref.type.FullName() + ")";
}

// The first member with the number wins when several share it. A number without a member is
// written in decimal: 5 gives "5" when only 0 and 1 are named.
std::string EnumText(const EnumValue& e) {
    if (e.type)
        for (const auto& [number, name] : e.type->members)
            if (number == e.value) return name;
    return std::to_string(e.value);
}

}  // namespace

// Null gives a default reference. For anything but a game object, typeid(*object) records the
// dynamic class, so a derived component passed through a base pointer keeps its exact type.
ObjectRef ObjectRef::To(const EngineObject* object) {
    ObjectRef ref;
    if (!object) return ref;
    ref.id = object->Id();
    if (dynamic_cast<const GameObject*>(object)) ref.type = TypeCode::GameObject;
    else if (dynamic_cast<const Component*>(object)) ref.type = RuntimeType::ObjectClass(TypeCode::Component, typeid(*object));
    else ref.type = RuntimeType::ObjectClass(TypeCode::EngineObject, typeid(*object));
    return ref;
}

std::string TextOf(Vector2 v) { return "(" + F(v.x, 1) + ", " + F(v.y, 1) + ")"; }
std::string TextOf(Vector3 v) { return "(" + F(v.x, 1) + ", " + F(v.y, 1) + ", " + F(v.z, 1) + ")"; }
std::string TextOf(Vector4 v) {
    return "(" + F(v.x, 1) + ", " + F(v.y, 1) + ", " + F(v.z, 1) + ", " + F(v.w, 1) + ")";
}
// Borrows the Vector4 form, so the raw x, y, z, w components are shown, not angles.
std::string TextOf(Quaternion q) { return TextOf(Vector4{q.x, q.y, q.z, q.w}); }
std::string TextOf(Color c) {
    return "RGBA(" + F(c.r, 3) + ", " + F(c.g, 3) + ", " + F(c.b, 3) + ", " + F(c.a, 3) + ")";
}
// Shares the RGBA prefix with Color but writes whole bytes, where Color writes fractions with
// three decimals.
std::string TextOf(Color32 c) {
    return "RGBA(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}
std::string TextOf(Rect r) {
    return "(x:" + F(r.x, 2) + ", y:" + F(r.y, 2) + ", width:" + F(r.width, 2) + ", height:" + F(r.height, 2) + ")";
}

// Clamps before the cast, because converting a float outside the byte range is undefined. For
// example -0.2 gives 0, 1.7 gives 255, and 0.5 scales to 127.5, which rounds to the even 128.
std::uint8_t ChannelToByte(float channel) {
    if (!(channel > 0)) return 0;  // also NaN
    if (channel > 1) channel = 1;
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<std::uint8_t>(std::nearbyint(channel * 255.0f));
}

Color32 ToColor32(Color c) { return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)}; }
// The float divisor avoids integer division. Each byte survives a round trip through ToColor32,
// since the tiny error in b / 255 * 255 rounds away.
Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// An empty variant reports the none type, and an enumeration value without a description reports
// int. A stored shared object must not be null, because it is dereferenced unchecked here, in
// ToString and in Equals.
RuntimeType Variant::GetType() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return RuntimeType(); },
            [](bool) { return RuntimeType(TypeCode::Bool); },
            [](char16_t) { return RuntimeType(TypeCode::Char); },
            [](std::uint8_t) { return RuntimeType(TypeCode::Byte); },
            [](std::int8_t) { return RuntimeType(TypeCode::SByte); },
            [](std::int16_t) { return RuntimeType(TypeCode::Int16); },
            [](std::uint16_t) { return RuntimeType(TypeCode::UInt16); },
            [](std::int32_t) { return RuntimeType(TypeCode::Int32); },
            [](std::uint32_t) { return RuntimeType(TypeCode::UInt32); },
            [](std::int64_t) { return RuntimeType(TypeCode::Int64); },
            [](std::uint64_t) { return RuntimeType(TypeCode::UInt64); },
            [](float) { return RuntimeType(TypeCode::Single); },
            [](double) { return RuntimeType(TypeCode::Double); },
            [](const Decimal&) { return RuntimeType(TypeCode::Decimal); },
            [](const std::string&) { return RuntimeType(TypeCode::String); },
            [](Vector2) { return RuntimeType(TypeCode::Vector2); },
            [](Vector3) { return RuntimeType(TypeCode::Vector3); },
            [](Vector4) { return RuntimeType(TypeCode::Vector4); },
            [](Quaternion) { return RuntimeType(TypeCode::Quaternion); },
            [](Rect) { return RuntimeType(TypeCode::Rect); },
            [](Color) { return RuntimeType(TypeCode::Color); },
            [](Color32) { return RuntimeType(TypeCode::Color32); },
            [](const ObjectRef& r) { return r.type; },
            [](const EnumValue& e) { return e.type ? RuntimeType::Enum(*e.type) : RuntimeType(TypeCode::Int32); },
            [](const IntArray&) { return RuntimeType(TypeCode::IntArray); },
            [](const std::shared_ptr<const Object>& o) { return o->GetType(); },
        },
        v_);
}

// The 8-bit integers are promoted to int by std::to_string, so a byte of 65 is written "65", not
// "A".
std::string Variant::ToString() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::string(); },
            [](bool b) { return std::string(b ? "True" : "False"); },
            [](char16_t c) {
                // Each UTF-16 unit is encoded on its own, so the two halves of a surrogate pair
                // held in separate variants do not combine.
                std::string s;
                utf8::Append(s, c);  // a lone surrogate has no UTF-8 form: U+FFFD
                return s;
            },
            [](std::uint8_t v) { return std::to_string(v); },
            [](std::int8_t v) { return std::to_string(v); },
            [](std::int16_t v) { return std::to_string(v); },
            [](std::uint16_t v) { return std::to_string(v); },
            [](std::int32_t v) { return std::to_string(v); },
            [](std::uint32_t v) { return std::to_string(v); },
            [](std::int64_t v) { return std::to_string(v); },
            [](std::uint64_t v) { return std::to_string(v); },
            [](float v) { return numfmt::General(v, 7); },
            [](double v) { return numfmt::General(v, 15); },
            [](const Decimal& d) { return d.ToString(); },
            [](const std::string& s) { return s; },
            [](Vector2 v) { return TextOf(v); },
            [](Vector3 v) { return TextOf(v); },
            [](Vector4 v) { return TextOf(v); },
            [](Quaternion v) { return TextOf(v); },
            [](Rect v) { return TextOf(v); },
            [](Color v) { return TextOf(v); },
            [](Color32 v) { return TextOf(v); },
            [](const ObjectRef& r) { return ObjectText(r); },
            [](const EnumValue& e) { return EnumText(e); },
            [](const IntArray&) { return std::string("int[]"); },
            [](const std::shared_ptr<const Object>& o) { return o->ToString(); },
        },
        v_);
}

// Different alternatives are never equal: an int 1 differs from a long 1. Two empty variants are
// equal.
bool Variant::Equals(const Variant& other) const {
    if (v_.index() != other.v_.index()) return false;
    if (const auto* f = As<float>()) {
        const float g = *other.As<float>();
        // NaN counts as equal to NaN, unlike with plain ==, so a variant holding NaN equals
        // itself. Zero and negative zero are equal too.
        return *f == g || (std::isnan(*f) && std::isnan(g));
    }
    if (const auto* d = As<double>()) {
        const double e = *other.As<double>();
        return *d == e || (std::isnan(*d) && std::isnan(e));
    }
    // Comparing the shared pointers would test identity. The virtual Equals lets two separate
    // UniqueID objects with the same UUID match.
    if (const auto* o = As<std::shared_ptr<const Object>>()) return (*o)->Equals(**other.As<std::shared_ptr<const Object>>());
    // Everything else compares with its own ==: value types by value,
    // int arrays by pointer, object references by identity.
    return v_ == other.v_;
}

}  // namespace taleon
