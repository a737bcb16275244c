/*
 * Lays out single values as little-endian bytes and reads them back, keeping no state between
 * calls. Multi-byte writers append through Put, while readers check the length with Require before
 * the unchecked Get copies anything. The generic GetBytes picks a writer by the kind the variant
 * holds, and ToObject picks a reader by the type code it is given. Nothing in the bytes names
 * their type, so a change to one writer's size or field order must be matched in its reader.
 */
#include "common/values/zelByteUtil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/values/Errors.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// Appends to whatever `out` already holds, so successive calls lay fields end to end in call
// order. An int32 of 258 adds 02 01 00 00 on either kind of machine, because a big-endian one
// reverses the copied bytes first.
template <class T>
void Put(Bytes& out, T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, raw, sizeof(T));
}

// The static type of the argument decides the array's length, so callers cast before the call when
// the layout is wider than the value.
template <class T>
Bytes One(T v) {
    Bytes out;
    Put(out, v);
    return out;
}

// Sets a lower bound only: a longer array passes and its tail is ignored. Get does no check of its
// own, so this has to run first.
void Require(ByteView value, size_t size) {
    if (value.size() < size)
        throw ArgumentError("The byte array is too short for the value: " + std::to_string(size) + " bytes needed, " +
                            std::to_string(value.size()) + " given");
}

// Reads a little-endian T at `offset`; the caller has checked the size.
template <class T>
T Get(ByteView value, size_t offset) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, value.data() + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    // Copying the bytes into a T, rather than casting the pointer, works at any offset whatever
    // alignment T needs.
    T v;
    std::memcpy(&v, raw, sizeof(T));
    return v;
}

template <class T>
T Read(ByteView value) {
    Require(value, sizeof(T));
    return Get<T>(value, 0);
}

// One check covers all N components before the loop starts. For N = 3 it needs 12 bytes and then
// reads at offsets 0, 4 and 8.
template <size_t N>
std::array<float, N> Floats(ByteView value) {
    Require(value, 4 * N);
    std::array<float, N> f;
    for (size_t i = 0; i < N; ++i) f[i] = Get<float>(value, 4 * i);
    return f;
}

// Argument order is the stored order, and the readers index the components by that same order.
Bytes FourFloats(float a, float b, float c, float d) {
    Bytes out;
    out.reserve(16);
    Put(out, a);
    Put(out, b);
    Put(out, c);
    Put(out, d);
    return out;
}

}  // namespace

Bytes zelByteUtil::GetBytes(bool v) { return Bytes{static_cast<std::uint8_t>(v ? 1 : 0)}; }
Bytes zelByteUtil::GetBytes(char16_t v) { return One(static_cast<std::uint16_t>(v)); }
// The braces make a one-element array holding v; parentheses would make v elements of zero.
Bytes zelByteUtil::GetBytes(std::uint8_t v) { return Bytes{v}; }
// Widening comes before One, so the value takes two bytes: 5 becomes 05 00. ToSByte expects both
// and throws on a single byte.
Bytes zelByteUtil::GetBytes(std::int8_t v) { return One(static_cast<std::int16_t>(v)); }
Bytes zelByteUtil::GetBytes(std::int16_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(std::uint16_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(std::int32_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(std::uint32_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(std::int64_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(std::uint64_t v) { return One(v); }
Bytes zelByteUtil::GetBytes(float v) { return One(v); }
Bytes zelByteUtil::GetBytes(double v) { return One(v); }

Bytes zelByteUtil::GetBytes(const Decimal& v) {
    // Each word little-endian like every other number, so a decimal written
    // on any machine reads back on any other.
    Bytes out;
    out.reserve(16);
    // ToDecimal reads these words at offsets 0, 4, 8 and 12, so their order is part of the format.
    Put(out, v.Lo());
    Put(out, v.Mid());
    Put(out, v.Hi());
    Put(out, v.Flags());
    return out;
}

Bytes zelByteUtil::GetBytes(const std::string& v) {
    // Repairing the text first means the array can differ from v in content and length when v is
    // ill-formed.
    const std::string clean = utf8::Sanitize(v);
    return Bytes(clean.begin(), clean.end());
}

// The explicit std::string selects the string overload; passing v itself would call this function
// again without end.
Bytes zelByteUtil::GetBytes(const char* v) { return v ? GetBytes(std::string(v)) : Bytes{}; }
Bytes zelByteUtil::GetBytes(Vector2 v) {
    Bytes out;
    Put(out, v.x);
    Put(out, v.y);
    return out;
}
Bytes zelByteUtil::GetBytes(Vector3 v) {
    Bytes out;
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
    return out;
}
Bytes zelByteUtil::GetBytes(Vector4 v) { return FourFloats(v.x, v.y, v.z, v.w); }
Bytes zelByteUtil::GetBytes(Color v) { return FourFloats(v.r, v.g, v.b, v.a); }
Bytes zelByteUtil::GetBytes(Color32 v) { return Bytes{v.r, v.g, v.b, v.a}; }
Bytes zelByteUtil::GetBytes(Rect v) { return FourFloats(v.x, v.y, v.width, v.height); }

Bytes zelByteUtil::GetBytes(const Variant& obj) {
    return std::visit(
        [](const auto& v) -> Bytes {
            using T = std::decay_t<decltype(v)>;
            // EnumValue and Quaternion have no writer of their own but convert implicitly to
            // Variant, so in the last branch they would come back to this function endlessly. The
            // reference kinds below are listed for the same reason. A new kind in Variant needs
            // either its own overload or a branch here.
            if constexpr (std::is_same_v<T, EnumValue>) return GetBytes(v.value);
            else if constexpr (std::is_same_v<T, Quaternion>) return GetBytes(QuaternionToVector4T(v));
            else if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, ObjectRef> ||
                               std::is_same_v<T, IntArray> || std::is_same_v<T, std::shared_ptr<const Object>>)
                return Bytes{};
            else return GetBytes(v);
        },
        obj.storage());
}

bool zelByteUtil::ToBool(ByteView value) {
    Require(value, 1);
    // Any non-zero byte counts as true, although the writer produces only 0 and 1.
    return value[0] != 0;
}
char16_t zelByteUtil::ToChar(ByteView value) { return static_cast<char16_t>(Read<std::uint16_t>(value)); }
std::uint8_t zelByteUtil::ToByte(ByteView value) {
    Require(value, 1);
    return value[0];
}
// Narrowing drops the high byte: 2C 01 is 300 as an int16 and gives 44 here.
std::int8_t zelByteUtil::ToSByte(ByteView value) { return static_cast<std::int8_t>(Read<std::int16_t>(value)); }
std::int16_t zelByteUtil::ToInt16(ByteView value) { return Read<std::int16_t>(value); }
std::uint16_t zelByteUtil::ToUInt16(ByteView value) { return Read<std::uint16_t>(value); }
std::int32_t zelByteUtil::ToInt32(ByteView value) { return Read<std::int32_t>(value); }
std::uint32_t zelByteUtil::ToUInt32(ByteView value) { return Read<std::uint32_t>(value); }
std::int64_t zelByteUtil::ToInt64(ByteView value) { return Read<std::int64_t>(value); }
std::uint64_t zelByteUtil::ToUInt64(ByteView value) { return Read<std::uint64_t>(value); }
float zelByteUtil::ToFloat(ByteView value) { return Read<float>(value); }
double zelByteUtil::ToDouble(ByteView value) { return Read<double>(value); }

Decimal zelByteUtil::ToDecimal(ByteView value) {
    // Unlike the other fixed-size readers this one refuses extra bytes too. The check also covers
    // the four unchecked reads below, the last of which ends at byte 15.
    if (value.size() != 16) throw ArgumentError("A decimal must be created from exactly 16 bytes");
    // Bit patterns that FromBits rejects surface as ArgumentError, the same type a wrong length
    // gives.
    try {
        return Decimal::FromBits(Get<std::uint32_t>(value, 0), Get<std::uint32_t>(value, 4),
                                 Get<std::uint32_t>(value, 8), Get<std::uint32_t>(value, 12));
    } catch (const std::invalid_argument& e) {
        throw ArgumentError(e.what());
    }
}

// Takes every byte it is given, so a string inside a larger buffer must be passed as just its own
// slice.
std::string zelByteUtil::ToString(ByteView value) {
    if (value.empty()) return "";
    return utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

Vector2 zelByteUtil::ToVector2(ByteView value) {
    const auto f = Floats<2>(value);
    return {f[0], f[1]};
}
Vector3 zelByteUtil::ToVector3(ByteView value) {
    const auto f = Floats<3>(value);
    return {f[0], f[1], f[2]};
}
Vector4 zelByteUtil::ToVector4(ByteView value) {
    const auto f = Floats<4>(value);
    return {f[0], f[1], f[2], f[3]};
}
Color zelByteUtil::ToColor(ByteView value) {
    const auto f = Floats<4>(value);
    return {f[0], f[1], f[2], f[3]};
}
Rect zelByteUtil::ToRect(ByteView value) {
    const auto f = Floats<4>(value);
    return {f[0], f[1], f[2], f[3]};
}
Color32 zelByteUtil::ToColor32(ByteView value) {
    Require(value, 4);
    return {value[0], value[1], value[2], value[3]};
}

Variant zelByteUtil::ToObject(const RuntimeType& t, ByteView value) {
    // The empty check comes before the type is looked at, so an empty string written by GetBytes
    // comes back as none, not as an empty string.
    if (t.IsNone() || value.empty()) return Variant();
    switch (t.code()) {
        // The number is stored without checking that the enumeration has a member for it.
        case TypeCode::Enum: return EnumValue{t.custom(), ToInt32(value)};
        // In the cases below, the reader's return type selects the Variant constructor and so the
        // kind held.
        case TypeCode::String: return ToString(value);
        case TypeCode::Int32: return ToInt32(value);
        case TypeCode::Bool: return ToBool(value);
        case TypeCode::Single: return ToFloat(value);
        case TypeCode::Vector2: return ToVector2(value);
        case TypeCode::Vector3: return ToVector3(value);
        case TypeCode::Vector4: return ToVector4(value);
        case TypeCode::Quaternion: return Vector4ToQuaternion(ToVector4(value));
        case TypeCode::Rect: return ToRect(value);
        case TypeCode::Color: return ToColor(value);
        case TypeCode::Color32: return ToColor32(value);
        case TypeCode::Char: return ToChar(value);
        case TypeCode::Byte: return ToByte(value);
        case TypeCode::SByte: return ToSByte(value);
        case TypeCode::Int16: return ToInt16(value);
        case TypeCode::UInt16: return ToUInt16(value);
        case TypeCode::UInt32: return ToUInt32(value);
        case TypeCode::Int64: return ToInt64(value);
        case TypeCode::UInt64: return ToUInt64(value);
        case TypeCode::Double: return ToDouble(value);
        case TypeCode::Decimal: return ToDecimal(value);
        default: return Variant();
    }
}

}  // namespace taleon
