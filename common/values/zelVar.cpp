/*
 * Holds one value in a cell under a type tag and reads it back as many other types. SetValue and
 * SetPrefab empty the stores, then set the tag and fill the store that goes with it: intStore,
 * v4Store, strStore, objStore or sysStore. Number reads go through Source, a common numeric view
 * that the TryGet members truncate, wrap, saturate or parse, while vector and object reads use
 * their stores directly. GetValue with a target kind runs these members and turns a false result
 * into a ValueError. Static mappings at the end link kinds, runtime types and names.
 */
#include "common/values/zelVar.h"

#include <cmath>
#include <limits>

#include "common/values/Conversion.h"
#include "common/values/Errors.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// Truncation toward zero that saturates at the limits of T; NaN gives 0.
template <class T>
T SaturatingTruncate(double d) {
    // Must come first: NaN fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // max + 1 is a power of two for every width, so the double is exact.
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    // For an unsigned T the lower limit is 0, so negative input gives 0. Callers that want
    // wrapping instead go through the signed type first.
    if (d <= lo) return std::numeric_limits<T>::min();
    if (d >= hiExclusive) return std::numeric_limits<T>::max();
    // Only values strictly inside the limits get here, so the cast is defined and drops the
    // fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<T>(d);
}

// Tests a truncated decimal against T. The 128-bit type holds both the lowest int64 and the
// highest uint64, so one signed comparison serves all the widths used here.
template <class T>
bool InRange(__int128 n) {
    return n >= static_cast<__int128>(std::numeric_limits<T>::min()) &&
           n <= static_cast<__int128>(std::numeric_limits<T>::max());
}

// The Try members run their body under a guard: any failure inside reads as
// "false, zero out value".
template <class T, class F>
bool Guarded(T& out, T zero, F&& body) {
    try {
        if (body()) return true;
    } catch (...) {
    }
    // Resets out even when the body wrote to it before failing, as it may where a parser is handed
    // out directly. Callers therefore see zero and not a partial result.
    out = zero;
    return false;
}

// Parses at 64 bits with the limits of T passed to the parser, so the final cast loses nothing.
// Out is untouched on failure; Guarded zeroes it later.
template <class T>
bool ParseSignedAs(const std::string& text, T& out) {
    std::int64_t v;
    if (numfmt::ParseSigned(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v) !=
        numfmt::ParseStatus::Ok)
        return false;
    out = static_cast<T>(v);
    return true;
}

// The unsigned counterpart of ParseSignedAs. It needs only an upper limit, since the lower one is
// 0.
template <class T>
bool ParseUnsignedAs(const std::string& text, T& out) {
    std::uint64_t v;
    if (numfmt::ParseUnsigned(text, std::numeric_limits<T>::max(), v) != numfmt::ParseStatus::Ok) return false;
    out = static_cast<T>(v);
    return true;
}

}  // namespace

// The numeric view of a cell that the conversion family reads.
struct zelVar::Numeric {
    enum class Kind { Missing, Signed, Unsigned, Binary, Dec, Text };
    Kind kind = Kind::Missing;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double d = 0;
    // Lets TryGetDecimal convert from the original float and not from its widened double, whose
    // extra digits would otherwise count as significant.
    bool fromFloat = false;  // Binary read from the Float store
    Decimal dec;
    // Points into the cell's own strStore and is not a copy, so a Numeric must not outlive the
    // cell or a change to its text.
    const std::string* text = nullptr;

    // Integers keep their low 32 bits; binary values truncate with
    // saturation (NaN 0).
    std::int32_t Int32() const {
        // Callers use this for the Signed, Unsigned and Binary kinds only. An unsigned 3000000000
        // wraps to -1294967296, while a double 3e9 saturates to 2147483647.
        switch (kind) {
            case Kind::Signed: return static_cast<std::int32_t>(static_cast<std::uint32_t>(s));
            case Kind::Unsigned: return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
            default: return SaturatingTruncate<std::int32_t>(d);
        }
    }
};

// Builds the numeric view for the current tag. Vector and object kinds, an unset string and a
// sysStore holding some other type stay Missing, which makes the number reads fail.
zelVar::Numeric zelVar::Source() const {
    Numeric n;
    using K = Numeric::Kind;
    switch (type) {
        case VarType::SystemObject:
            // Only types that SetValue leaves in sysStore are looked for. Bool, int32, float and
            // the 8- and 16-bit integers never get there from SetValue, because it moves them to
            // intStore or v4Store.
            if (const auto* v = sysStore.As<std::uint32_t>()) {
                n.kind = K::Unsigned;
                n.u = *v;
            } else if (const auto* v = sysStore.As<std::int64_t>()) {
                n.kind = K::Signed;
                n.s = *v;
            } else if (const auto* v = sysStore.As<std::uint64_t>()) {
                n.kind = K::Unsigned;
                n.u = *v;
            } else if (const auto* v = sysStore.As<double>()) {
                n.kind = K::Binary;
                n.d = *v;
            } else if (const auto* v = sysStore.As<Decimal>()) {
                n.kind = K::Dec;
                n.dec = *v;
            }
            break;
        case VarType::Bool:
        case VarType::Integer:
            n.kind = K::Signed;
            n.s = intStore;
            break;
        case VarType::Float:
            n.kind = K::Binary;
            // Widening a float to double is exact, so casting back later restores the same float.
            n.d = v4Store.x;
            n.fromFloat = true;
            break;
        case VarType::String:
            // A String cell that was set to none has no text. It stays Missing, which differs from
            // an empty text that is handed to the parser.
            if (strStore) {
                n.kind = K::Text;
                n.text = &*strStore;
            }
            break;
        default: break;
    }
    return n;
}

// Empties the stores but leaves the type tag alone; SetValue depends on that when it is given
// none.
void zelVar::Clear() {
    intStore = 0;
    v4Store = Vector4{};
    strStore.reset();
    objStore = ObjectRef{};
    sysStore = Variant();
}

// Picks the tag from the type the Variant holds. Clearing first keeps the rule that only the store
// belonging to the tag has content, so unused vector components are 0.
void zelVar::SetValue(const Variant& val) {
    Clear();
    // None keeps the current kind with an empty store: an Integer cell then reads 0 and a String
    // cell reads none. Only an Undefined cell changes kind, so that it counts as set.
    if (val.IsNone()) {
        if (type == VarType::Undefined) type = VarType::SystemObject;
        return;
    }
    const auto& s = val.storage();
    if (const auto* b = std::get_if<bool>(&s)) {
        type = VarType::Bool;
        intStore = *b ? 1 : 0;
    } else if (const auto* i = std::get_if<std::int32_t>(&s)) {
        type = VarType::Integer;
        intStore = *i;
    } else if (const auto* f = std::get_if<float>(&s)) {
        type = VarType::Float;
        v4Store.x = *f;
    } else if (const auto* str = std::get_if<std::string>(&s)) {
        type = VarType::String;
        strStore = *str;
    } else if (const auto* v2 = std::get_if<Vector2>(&s)) {
        type = VarType::Vector2;
        v4Store = {v2->x, v2->y, 0, 0};
    } else if (const auto* v3 = std::get_if<Vector3>(&s)) {
        type = VarType::Vector3;
        v4Store = {v3->x, v3->y, v3->z, 0};
    } else if (const auto* v4 = std::get_if<Vector4>(&s)) {
        type = VarType::Vector4;
        v4Store = *v4;
    } else if (const auto* c = std::get_if<Color>(&s)) {
        type = VarType::Color;
        v4Store = {c->r, c->g, c->b, c->a};
    } else if (const auto* c32 = std::get_if<Color32>(&s)) {
        type = VarType::Color;
        // The cell does not remember that it was given bytes. GetValue returns a Color, and asking
        // for Color32 converts back through ToColor32.
        const Color c = ToColor(*c32);
        v4Store = {c.r, c.g, c.b, c.a};
    } else if (const auto* r = std::get_if<Rect>(&s)) {
        type = VarType::Rect;
        v4Store = {r->x, r->y, r->width, r->height};
    } else if (const auto* q = std::get_if<Quaternion>(&s)) {
        type = VarType::Quaternion;
        v4Store = {q->x, q->y, q->z, q->w};
    } else if (const auto* o = std::get_if<ObjectRef>(&s)) {
        // The tag follows the base kind of the reference, not the exact class of the object. A
        // game object arrives here as GameObject; the Prefab tag is set only by SetPrefab.
        switch (o->baseKind()) {
            case TypeCode::GameObject: type = VarType::GameObject; break;
            case TypeCode::Component: type = VarType::Component; break;
            default: type = VarType::EngineObject; break;
        }
        objStore = *o;
    } else if (const auto* ch = std::get_if<char16_t>(&s)) {
        // A single character is kept as text, so GetValue returns a string. TryGetChar gets the
        // character back from the start of that text.
        type = VarType::String;
        std::string one;
        utf8::Append(one, *ch);  // a lone surrogate has no UTF-8 form: U+FFFD
        strStore = std::move(one);
    } else if (const auto* u8 = std::get_if<std::uint8_t>(&s)) {
        // The small integer types widen to int32 without loss, but the original width is lost: a
        // byte 200 comes back from GetValue as the int32 200.
        type = VarType::Integer;
        intStore = *u8;
    } else if (const auto* i8 = std::get_if<std::int8_t>(&s)) {
        type = VarType::Integer;
        intStore = *i8;
    } else if (const auto* i16 = std::get_if<std::int16_t>(&s)) {
        type = VarType::Integer;
        intStore = *i16;
    } else if (const auto* u16 = std::get_if<std::uint16_t>(&s)) {
        type = VarType::Integer;
        intStore = *u16;
    } else {
        // Everything else is kept whole, including uint32, int64, uint64, double and Decimal,
        // which the int and float stores could not hold exactly.
        type = VarType::SystemObject;
        sysStore = val;
    }
}

// Marks the reference as a prefab, which SetValue cannot do. Copying a cell by passing GetValue to
// SetValue therefore turns Prefab into GameObject.
void zelVar::SetPrefab(const GameObject* prefab) {
    Clear();
    type = VarType::Prefab;
    objStore = ObjectRef::To(prefab);
}

// Returns the value in the type that matches the tag. Object kinds give none for an empty id, but
// a reference whose object is gone still has its id and is returned.
Variant zelVar::GetValue() const {
    const Vector4& v = v4Store;
    switch (type) {
        case VarType::Undefined: return Variant();
        case VarType::SystemObject: return sysStore;
        case VarType::EngineObject: return objStore.id.IsNone() ? Variant() : Variant(objStore);
        case VarType::GameObject:
        case VarType::Prefab: {
            ObjectRef go;
            // The result flag can be ignored, because the Try member empties the reference before
            // anything else and an empty one is returned as none.
            TryGetGameObjectRef(go);
            return go.id.IsNone() ? Variant() : Variant(go);
        }
        case VarType::Component: {
            ObjectRef c;
            TryGetComponentRef(c);
            return c.id.IsNone() ? Variant() : Variant(c);
        }
        case VarType::Bool: return intStore != 0;
        case VarType::Integer: return intStore;
        case VarType::Float: return v.x;
        case VarType::String: return strStore ? Variant(*strStore) : Variant();
        case VarType::Vector2: return Vector2{v.x, v.y};
        case VarType::Vector3: return Vector3{v.x, v.y, v.z};
        case VarType::Vector4: return v;
        case VarType::Color: return Color{v.x, v.y, v.z, v.w};
        case VarType::Rect: return Rect{v.x, v.y, v.z, v.w};
        case VarType::Quaternion: return Quaternion{v.x, v.y, v.z, v.w};
    }
    return Variant();
}

// Strict read: succeeds with the value, possibly none for an empty object reference, or throws.
// Integer and Int32 share a case, as do Float and Single, and GameObject and Prefab.
Variant zelVar::GetValue(zelVarAsType asType) const {
    Variant result;
    bool ok = false;
    // `value` is bound by reference: it is read only after the Try member
    // (the other argument) has filled it in.
    const auto take = [&](const auto& value, bool success) {
        ok = success;
        if (success) result = Variant(value);
    };
    using A = zelVarAsType;
    switch (asType) {
        case A::SystemObject: ok = TryGetSystemObject(result); break;
        case A::EngineObject:
            // The range test relies on the object kinds standing together in VarType, from
            // EngineObject to Prefab. TryGetEngineObject makes the same assumption.
            ok = type >= VarType::EngineObject && type <= VarType::Prefab;
            if (ok && !objStore.id.IsNone()) result = objStore;
            break;
        case A::GameObject:
        case A::Prefab: {
            ObjectRef go;
            ok = TryGetGameObjectRef(go);
            if (ok && !go.id.IsNone()) result = go;
            break;
        }
        case A::Component: {
            ObjectRef c;
            ok = TryGetComponentRef(c);
            if (ok && !c.id.IsNone()) result = c;
            break;
        }
        case A::Bool: { bool v{}; take(v, TryGetBool(v)); break; }
        case A::Integer:
        case A::Int32: { std::int32_t v{}; take(v, TryGetInt(v)); break; }
        case A::Float:
        case A::Single: { float v{}; take(v, TryGetFloat(v)); break; }
        case A::String: { std::string v{}; take(v, TryGetString(v)); break; }
        case A::Vector2: { Vector2 v{}; take(v, TryGetVector2(v)); break; }
        case A::Vector3: { Vector3 v{}; take(v, TryGetVector3(v)); break; }
        case A::Vector4: { Vector4 v{}; take(v, TryGetVector4(v)); break; }
        case A::Color: { Color v{}; take(v, TryGetColor(v)); break; }
        case A::Color32: { Color32 v{}; take(v, TryGetColor32(v)); break; }
        case A::Rect: { Rect v{}; take(v, TryGetRect(v)); break; }
        case A::Quaternion: { Quaternion v{}; take(v, TryGetQuaternion(v)); break; }
        case A::Char: { char16_t v{}; take(v, TryGetChar(v)); break; }
        case A::Byte: { std::uint8_t v{}; take(v, TryGetByte(v)); break; }
        case A::SByte: { std::int8_t v{}; take(v, TryGetSByte(v)); break; }
        case A::Int16: { std::int16_t v{}; take(v, TryGetInt16(v)); break; }
        case A::Int64: { std::int64_t v{}; take(v, TryGetInt64(v)); break; }
        case A::UInt16: { std::uint16_t v{}; take(v, TryGetUInt16(v)); break; }
        case A::UInt32: { std::uint32_t v{}; take(v, TryGetUInt32(v)); break; }
        case A::UInt64: { std::uint64_t v{}; take(v, TryGetUInt64(v)); break; }
        case A::Double: { double v{}; take(v, TryGetDouble(v)); break; }
        case A::Decimal: { Decimal v{}; take(v, TryGetDecimal(v)); break; }
    }
    // Also reached for a value outside the enumeration, since no case then sets ok. The message
    // carries the variable name and its current kind.
    if (!ok)
        throw ValueError("Can't convert stored value to target type in variable [" + name + "] of type [" +
                         std::string(VarTypeName(type)) + "]");
    return result;
}

// Answers from the tag alone. A cell holding a double is a SystemObject and reports Object, and a
// component reports the base Component type and not its class.
RuntimeType zelVar::CurrentValueType() const {
    switch (type) {
        case VarType::Undefined:
        case VarType::SystemObject: return TypeCode::Object;
        case VarType::EngineObject: return TypeCode::EngineObject;
        case VarType::GameObject:
        case VarType::Prefab: return TypeCode::GameObject;
        case VarType::Component: return TypeCode::Component;
        case VarType::Bool: return TypeCode::Bool;
        case VarType::Integer: return TypeCode::Int32;
        case VarType::Float: return TypeCode::Single;
        case VarType::String: return TypeCode::String;
        case VarType::Vector2: return TypeCode::Vector2;
        case VarType::Vector3: return TypeCode::Vector3;
        case VarType::Vector4: return TypeCode::Vector4;
        case VarType::Color: return TypeCode::Color;
        case VarType::Rect: return TypeCode::Rect;
        case VarType::Quaternion: return TypeCode::Quaternion;
    }
    return TypeCode::Object;
}

// Text form that TryGetString also returns. Unlike GetValue it checks that the object is alive, so
// a reference to a destroyed object gives empty text.
std::string zelVar::ToString() const {
    switch (type) {
        case VarType::Undefined: return "";
        case VarType::SystemObject: return sysStore.ToString();
        case VarType::EngineObject:
        case VarType::GameObject:
        case VarType::Component:
        case VarType::Prefab: return objStore.IsAlive() ? Variant(objStore).ToString() : "";
        case VarType::Bool: return intStore != 0 ? "True" : "False";
        case VarType::Integer: return std::to_string(intStore);
        case VarType::Float: return numfmt::General(v4Store.x, 7);
        case VarType::String: return strStore.value_or("");
        default: return GetValue().ToString();  // the vector kinds' fixed forms
    }
}

// Never reports failure: 0 can mean a stored zero or a kind with no integer reading. Text "12"
// gives 12, while a vector cell gives 0.
zelVar::operator std::int32_t() const {
    try {
        const Variant v = GetValue(zelVarAsType::Integer);
        if (const auto* i = v.As<std::int32_t>()) return *i;
    } catch (const ValueError&) {
    }
    return 0;
}

// Has three outcomes: nullptr when the cell yields none, the held array itself, shared with the
// cell, or a new empty array for any other value, such as an Integer.
zelVar::operator IntArray() const {
    // This read cannot throw a conversion error, because TryGetSystemObject returns true for every
    // kind.
    const Variant v = GetValue(zelVarAsType::SystemObject);
    if (v.IsNone()) return nullptr;
    if (const auto* a = v.As<IntArray>()) return *a;
    return std::make_shared<std::vector<std::int32_t>>();
}

// --- The conversion family ---------------------------------------------

bool zelVar::TryGetInt(std::int32_t& out) const {
    return Guarded(out, 0, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed:
            case K::Unsigned:
            case K::Binary: out = n.Int32(); return true;
            case K::Dec: {
                const __int128 t = n.dec.Truncate();
                // Decimals are checked where integers wrap: an int64 4294967301 gives 5, but a
                // decimal of the same value fails and leaves 0.
                if (!InRange<std::int32_t>(t)) return false;
                out = static_cast<std::int32_t>(t);
                return true;
            }
            case K::Text: return ParseSignedAs(*n.text, out);
            default: return false;
        }
    });
}

namespace {
// The 8- and 16-bit members: numbers go to 32 bits as TryGetInt takes them,
// then are cut to the width; a decimal must fit the target type.
template <class T, class Numeric, class ParseText>
bool NarrowFrom(const Numeric& n, T& out, ParseText parseText) {
    using K = typename Numeric::Kind;
    // Numbers are reduced twice. For a byte, 300 and 300.7 both give 44, and a double 1e10 first
    // saturates to 2147483647, whose low byte is 255. A decimal 300 fails instead.
    switch (n.kind) {
        case K::Signed:
        case K::Unsigned:
        case K::Binary: out = static_cast<T>(n.Int32()); return true;
        case K::Dec: {
            const __int128 t = n.dec.Truncate();
            if (!InRange<T>(t)) return false;
            out = static_cast<T>(t);
            return true;
        }
        case K::Text: return parseText(*n.text, out);
        default: return false;
    }
}
}  // namespace

bool zelVar::TryGetByte(std::uint8_t& out) const {
    return Guarded(out, std::uint8_t{0}, [&] { return NarrowFrom(Source(), out, ParseUnsignedAs<std::uint8_t>); });
}
bool zelVar::TryGetSByte(std::int8_t& out) const {
    return Guarded(out, std::int8_t{0}, [&] { return NarrowFrom(Source(), out, ParseSignedAs<std::int8_t>); });
}
bool zelVar::TryGetInt16(std::int16_t& out) const {
    return Guarded(out, std::int16_t{0}, [&] { return NarrowFrom(Source(), out, ParseSignedAs<std::int16_t>); });
}
bool zelVar::TryGetUInt16(std::uint16_t& out) const {
    return Guarded(out, std::uint16_t{0}, [&] { return NarrowFrom(Source(), out, ParseUnsignedAs<std::uint16_t>); });
}
// Text and numbers are read differently: an Integer 65 gives the letter A, while the text "65"
// gives its first character, 6.
bool zelVar::TryGetChar(char16_t& out) const {
    return Guarded(out, char16_t{0}, [&] {
        // The first UTF-16 unit of the text (the high surrogate of a
        // character beyond the basic plane); an empty text fails.
        const auto firstUnit = [](const std::string& text, char16_t& c) {
            if (text.empty()) return false;
            size_t i = 0;
            const char32_t cp = utf8::Decode(text, i);
            // Takes the top ten bits of the offset above 0x10000. For U+1F600 the offset is
            // 0xF600, shifted it is 0x3D, and the result is 0xD83D.
            c = cp > 0xFFFF ? static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)) : static_cast<char16_t>(cp);
            return true;
        };
        return NarrowFrom(Source(), out, firstUnit);
    });
}

bool zelVar::TryGetUInt32(std::uint32_t& out) const {
    return Guarded(out, 0u, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            // Wraps modulo 2^32, so -1 gives 4294967295.
            case K::Signed: out = static_cast<std::uint32_t>(n.s); return true;
            case K::Unsigned: out = static_cast<std::uint32_t>(n.u); return true;
            // For example, -1.5 truncates to -1 and wraps to 4294967295, while 5e9 saturates to
            // that same value. NaN is not below 0, so it takes the second branch and gives 0.
            case K::Binary:
                // A negative number converts as signed, then wraps.
                out = n.d < 0 ? static_cast<std::uint32_t>(SaturatingTruncate<std::int32_t>(n.d))
                              : SaturatingTruncate<std::uint32_t>(n.d);
                return true;
            case K::Dec: {
                const __int128 t = n.dec.Truncate();
                if (!InRange<std::uint32_t>(t)) return false;
                out = static_cast<std::uint32_t>(t);
                return true;
            }
            case K::Text: return ParseUnsignedAs(*n.text, out);
            default: return false;
        }
    });
}

// Full-width version of TryGetInt, so a stored int64 comes back unchanged.
bool zelVar::TryGetInt64(std::int64_t& out) const {
    return Guarded(out, std::int64_t{0}, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = n.s; return true;
            // Values above the int64 maximum wrap to negative: 18446744073709551615 gives -1. A
            // double that is too large saturates instead.
            case K::Unsigned: out = static_cast<std::int64_t>(n.u); return true;
            case K::Binary: out = SaturatingTruncate<std::int64_t>(n.d); return true;
            case K::Dec: {
                const __int128 t = n.dec.Truncate();
                if (!InRange<std::int64_t>(t)) return false;
                out = static_cast<std::int64_t>(t);
                return true;
            }
            case K::Text: return ParseSignedAs(*n.text, out);
            default: return false;
        }
    });
}

bool zelVar::TryGetUInt64(std::uint64_t& out) const {
    return Guarded(out, std::uint64_t{0}, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = static_cast<std::uint64_t>(n.s); return true;
            case K::Unsigned: out = n.u; return true;
            case K::Binary:
                // Going through int64 makes negative doubles wrap like stored negative integers:
                // -1.5 gives 18446744073709551615. Direct unsigned saturation would give 0.
                out = n.d < 0 ? static_cast<std::uint64_t>(SaturatingTruncate<std::int64_t>(n.d))
                              : SaturatingTruncate<std::uint64_t>(n.d);
                return true;
            case K::Dec: {
                const __int128 t = n.dec.Truncate();
                if (!InRange<std::uint64_t>(t)) return false;
                out = static_cast<std::uint64_t>(t);
                return true;
            }
            case K::Text: return ParseUnsignedAs(*n.text, out);
            default: return false;
        }
    });
}

// Integers with more than 24 significant bits are rounded to the nearest float, so 16777217 may
// read as 16777216. This still counts as success.
bool zelVar::TryGetFloat(float& out) const {
    return Guarded(out, 0.0f, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = static_cast<float>(n.s); return true;
            case K::Unsigned: out = static_cast<float>(n.u); return true;
            case K::Binary: out = static_cast<float>(n.d); return true;
            case K::Dec: out = n.dec.ToFloat(); return true;
            case K::Text: return numfmt::ParseFloat(*n.text, out) == numfmt::ParseStatus::Ok;
            default: return false;
        }
    });
}

bool zelVar::TryGetDouble(double& out) const {
    return Guarded(out, 0.0, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = static_cast<double>(n.s); return true;
            case K::Unsigned: out = static_cast<double>(n.u); return true;
            // A Float cell gives its exact float value, not the short decimal it was written as:
            // 0.1f reads as about 0.100000001490116.
            case K::Binary: out = n.d; return true;
            case K::Dec: out = n.dec.ToDouble(); return true;
            case K::Text: return numfmt::ParseDouble(*n.text, out) == numfmt::ParseStatus::Ok;
            default: return false;
        }
    });
}

bool zelVar::TryGetDecimal(Decimal& out) const {
    return Guarded(out, Decimal(), [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = Decimal(n.s); return true;
            case K::Unsigned: out = Decimal(n.u); return true;
            case K::Binary: {
                // The cast back to float is exact, because d was widened from one. An empty result
                // means the number has no decimal form, and the read fails.
                const auto d = n.fromFloat ? Decimal::FromFloat(static_cast<float>(n.d)) : Decimal::FromDouble(n.d);
                if (!d) return false;
                out = *d;
                return true;
            }
            case K::Dec: out = n.dec; return true;
            case K::Text: return Decimal::Parse(*n.text, out) == Decimal::ParseResult::Ok;
            default: return false;
        }
    });
}

bool zelVar::TryGetBool(bool& out) const {
    return Guarded(out, false, [&] {
        const Numeric n = Source();
        using K = Numeric::Kind;
        switch (n.kind) {
            case K::Signed: out = n.s != 0; return true;
            case K::Unsigned: out = n.u != 0; return true;
            // NaN compares unequal to 0 and so reads as true; negative zero reads as false.
            case K::Binary: out = n.d != 0; return true;
            case K::Dec: out = n.dec != Decimal(); return true;
            case K::Text: return ParseBoolWord(*n.text, out);
            default: return false;
        }
    });
}

bool zelVar::TryGetString(std::string& out) const {
    return Guarded(out, std::string(), [&] {
        // Undefined is the only kind that fails. An unset string or a dead object reference
        // succeeds with empty text, so true does not mean there was content.
        if (type == VarType::Undefined) return false;
        out = ToString();
        return true;
    });
}

// The vector reads take components by position, whatever the stored kind: a Color gives its r and
// g here, and a Rect its x and y. The Guarded call with a failing body just writes the default and
// returns false.
bool zelVar::TryGetVector2(Vector2& out) const {
    if (!IsVectorKind()) return Guarded(out, Vector2{}, [] { return false; });
    out = {v4Store.x, v4Store.y};
    return true;
}
bool zelVar::TryGetVector3(Vector3& out) const {
    if (!IsVectorKind()) return Guarded(out, Vector3{}, [] { return false; });
    out = {v4Store.x, v4Store.y, v4Store.z};
    return true;
}
// A smaller vector is padded with the zeros SetValue stored, so a Vector2 (1, 2) reads as (1, 2,
// 0, 0).
bool zelVar::TryGetVector4(Vector4& out) const {
    if (!IsVectorKind()) return Guarded(out, Vector4{}, [] { return false; });
    out = v4Store;
    return true;
}
bool zelVar::TryGetRect(Rect& out) const {
    if (!IsVectorKind()) return Guarded(out, Rect{}, [] { return false; });
    out = {v4Store.x, v4Store.y, v4Store.z, v4Store.w};
    return true;
}
bool zelVar::TryGetQuaternion(Quaternion& out) const {
    if (!IsVectorKind()) return Guarded(out, Quaternion{}, [] { return false; });  // identity
    out = {v4Store.x, v4Store.y, v4Store.z, v4Store.w};
    return true;
}
// Because missing components are 0, a Vector3 read as a colour has alpha 0. The opaque default
// applies only when the read fails.
bool zelVar::TryGetColor(Color& out) const {
    if (!IsVectorKind()) return Guarded(out, Color{}, [] { return false; });  // black, alpha 1
    out = {v4Store.x, v4Store.y, v4Store.z, v4Store.w};
    return true;
}
bool zelVar::TryGetColor32(Color32& out) const {
    if (!IsVectorKind()) return Guarded(out, Color32{}, [] { return false; });  // black, alpha 255
    out = ToColor32(Color{v4Store.x, v4Store.y, v4Store.z, v4Store.w});
    return true;
}

// True says that the cell is of an object kind, not that the reference is set or its object alive.
bool zelVar::TryGetEngineObject(ObjectRef& out) const {
    if (type >= VarType::EngineObject && type <= VarType::Prefab) {
        out = objStore;
        return true;
    }
    out = ObjectRef{};
    return false;
}

// Accepts a component cell too and gives the scene object it sits on. Out is emptied first, so it
// never keeps an old reference.
bool zelVar::TryGetGameObjectRef(ObjectRef& out) const {
    out = ObjectRef{};
    if (type == VarType::GameObject || type == VarType::Prefab) {
        // On a mismatch between tag and reference the call still succeeds, with out left empty.
        if (objStore.baseKind() == TypeCode::GameObject) out = objStore;
        return true;
    }
    if (type == VarType::Component && objStore.baseKind() == TypeCode::Component) {
        // The owner can only be found through a live component. If it is gone, Get leads to a null
        // cast and the call returns false, whereas a GameObject cell succeeds even for a dead
        // object.
        if (const auto* c = dynamic_cast<const Component*>(objStore.Get())) {
            out = ObjectRef::To(&c->gameObject());
            return true;
        }
    }
    return false;
}

// Works one way only: a component leads to its scene object, but a scene object does not lead to a
// component.
bool zelVar::TryGetComponentRef(ObjectRef& out) const {
    out = ObjectRef{};
    if (type != VarType::Component) return false;
    if (objStore.baseKind() == TypeCode::Component) out = objStore;
    return true;
}

// The flag comes from the kind check and the handle from the live object. A destroyed object in a
// GameObject cell gives true with a handle made from null, so callers must test both.
bool zelVar::TryGetGameObject(Handle<GameObject>& out) const {
    ObjectRef ref;
    const bool ok = TryGetGameObjectRef(ref);
    out = Handle<GameObject>(dynamic_cast<const GameObject*>(ref.Get()));
    return ok;
}

bool zelVar::TryGetComponent(Handle<Component>& out) const {
    ObjectRef ref;
    const bool ok = TryGetComponentRef(ref);
    out = Handle<Component>(dynamic_cast<const Component*>(ref.Get()));
    return ok;
}

// Loosely typed read that always returns true. It differs from GetValue: Bool comes out as the int
// 0 or 1, vector kinds as a plain Vector4, and Undefined and EngineObject as none.
bool zelVar::TryGetSystemObject(Variant& out) const {
    out = Variant();
    switch (type) {
        case VarType::SystemObject: out = sysStore; break;
        case VarType::GameObject:
        case VarType::Component:
        case VarType::Prefab:
            if (!objStore.id.IsNone()) out = objStore;
            break;
        case VarType::Bool:
        case VarType::Integer: out = intStore; break;
        case VarType::Float: out = v4Store.x; break;
        case VarType::String:
            if (strStore) out = *strStore;
            break;
        case VarType::Vector2:
        case VarType::Vector3:
        case VarType::Vector4:
        case VarType::Color:
        case VarType::Rect:
        case VarType::Quaternion: out = v4Store; break;
        case VarType::Undefined:
        case VarType::EngineObject: break;
    }
    return true;
}

// --- Kind mappings -----------------------------------------------------

std::string_view zelVar::VarTypeName(VarType t) {
    // Indexed by the numeric value of VarType, so the order must match the enumeration. A new kind
    // needs an entry here and a higher bound in the test below.
    static constexpr std::string_view kNames[] = {
        "Undefined", "SystemObject", "EngineObject", "GameObject", "Component", "Prefab", "Bool", "Integer",
        "Float",     "String",       "Vector2",      "Vector3",    "Vector4",   "Color",  "Rect", "Quaternion"};
    const auto i = static_cast<std::int32_t>(t);
    return i >= 0 && i < 16 ? kNames[i] : std::string_view();
}

// Kinds that read alike share one type: Int32 and Integer, Single and Float, Prefab and
// GameObject.
RuntimeType zelVar::VarTypeAs_To_SystemType(zelVarAsType t) {
    using A = zelVarAsType;
    switch (t) {
        case A::SystemObject: return TypeCode::Object;
        case A::EngineObject: return TypeCode::EngineObject;
        case A::GameObject:
        case A::Prefab: return TypeCode::GameObject;
        case A::Component: return TypeCode::Component;
        case A::Bool: return TypeCode::Bool;
        case A::Integer:
        case A::Int32: return TypeCode::Int32;
        case A::Float:
        case A::Single: return TypeCode::Single;
        case A::String: return TypeCode::String;
        case A::Vector2: return TypeCode::Vector2;
        case A::Vector3: return TypeCode::Vector3;
        case A::Vector4: return TypeCode::Vector4;
        case A::Color: return TypeCode::Color;
        case A::Color32: return TypeCode::Color32;
        case A::Rect: return TypeCode::Rect;
        case A::Quaternion: return TypeCode::Quaternion;
        case A::Char: return TypeCode::Char;
        case A::Byte: return TypeCode::Byte;
        case A::SByte: return TypeCode::SByte;
        case A::Int16: return TypeCode::Int16;
        case A::Int64: return TypeCode::Int64;
        case A::UInt16: return TypeCode::UInt16;
        case A::UInt32: return TypeCode::UInt32;
        case A::UInt64: return TypeCode::UInt64;
        case A::Double: return TypeCode::Double;
        case A::Decimal: return TypeCode::Decimal;
    }
    return TypeCode::Object;
}

// Reverse of VarTypeAs_To_SystemType, but not exact where kinds share a type: GameObject comes
// back as Prefab, Int32 as Integer and Single as Float.
zelVarAsType zelVar::SystemType_To_VarAsType(const RuntimeType& type) {
    using A = zelVarAsType;
    // Types of classes (component kinds, enumerations, other objects) are
    // not listed: only the plain codes map.
    if (type.hasClass() || type.custom()) return A::SystemObject;
    switch (type.code()) {
        case TypeCode::EngineObject: return A::EngineObject;
        case TypeCode::GameObject: return A::Prefab;
        case TypeCode::Component: return A::Component;
        case TypeCode::Bool: return A::Bool;
        case TypeCode::Int32: return A::Integer;
        case TypeCode::Single: return A::Float;
        case TypeCode::String: return A::String;
        case TypeCode::Vector2: return A::Vector2;
        case TypeCode::Vector3: return A::Vector3;
        case TypeCode::Vector4: return A::Vector4;
        case TypeCode::Color: return A::Color;
        case TypeCode::Color32: return A::Color32;
        case TypeCode::Rect: return A::Rect;
        case TypeCode::Quaternion: return A::Quaternion;
        case TypeCode::Char: return A::Char;
        case TypeCode::Byte: return A::Byte;
        case TypeCode::SByte: return A::SByte;
        case TypeCode::Int16: return A::Int16;
        case TypeCode::Int64: return A::Int64;
        case TypeCode::UInt16: return A::UInt16;
        case TypeCode::UInt32: return A::UInt32;
        case TypeCode::UInt64: return A::UInt64;
        case TypeCode::Double: return A::Double;
        case TypeCode::Decimal: return A::Decimal;
        // Types without a reading of their own fall back to the general kind, which any cell can
        // satisfy.
        default: return A::SystemObject;
    }
}

std::string zelVar::VarTypeAs_To_String(zelVarAsType t) {
    const auto i = static_cast<std::int32_t>(t);
    // Out-of-range values must stop here, since VarTypeAs_To_SystemType would map them to Object
    // and give them a name. The bound has to grow with the enumeration, or new kinds get empty
    // text.
    if (t == zelVarAsType::SystemObject || i < 0 || i > 27) return "";
    // The language kinds by keyword, the engine kinds by their qualified
    // names; the keywords are the type names of RuntimeType.
    return VarTypeAs_To_SystemType(t).FullName();
}

}  // namespace taleon
