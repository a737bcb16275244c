#pragma once
// zelByteUtil: single values to byte arrays and back, in a fixed layout
// that every build reads alike: multi-byte numbers little-endian on any
// machine, no type tag, length or terminator (the reader must know the
// type). Sizes: bool 1, UTF-16 character 2, byte 1, sbyte 2 (sign-extended
// to 16 bits, so -1 is FF FF), 16-bit 2, 32-bit 4, 64-bit 8, float 4,
// double 8, decimal 16 (magnitude words low, middle, high, then the flags
// word), string its UTF-8 bytes, Vector2 8, Vector3 12, Vector4,
// quaternion, colour and rectangle 16 (binary32 components), Color32 4,
// enumeration values 4 (as int32).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/values/Variant.h"

namespace taleon {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class zelByteUtil {
public:
    static Bytes GetBytes(bool v);
    static Bytes GetBytes(char16_t v);
    static Bytes GetBytes(std::uint8_t v);
    static Bytes GetBytes(std::int8_t v);
    static Bytes GetBytes(std::int16_t v);
    static Bytes GetBytes(std::uint16_t v);
    static Bytes GetBytes(std::int32_t v);
    static Bytes GetBytes(std::uint32_t v);
    static Bytes GetBytes(std::int64_t v);
    static Bytes GetBytes(std::uint64_t v);
    static Bytes GetBytes(float v);
    static Bytes GetBytes(double v);
    static Bytes GetBytes(const Decimal& v);
    // UTF-8 without a byte-order mark; ill-formed sequences are written as
    // U+FFFD.
    static Bytes GetBytes(const std::string& v);
    // nullptr is the none string: 0 bytes.
    static Bytes GetBytes(const char* v);
    static Bytes GetBytes(Vector2 v);
    static Bytes GetBytes(Vector3 v);
    static Bytes GetBytes(Vector4 v);
    static Bytes GetBytes(Color v);
    static Bytes GetBytes(Color32 v);
    static Bytes GetBytes(Rect v);
    // The generic writer: enumeration values, strings, int32, bool, float,
    // the engine value types (a quaternion as its x, y, z, w), UTF-16
    // characters, the other integers, double and decimal, each in its
    // layout. None and any other value give an empty array.
    static Bytes GetBytes(const Variant& obj);

    // Readers read from offset 0 and ignore bytes after the value. An array
    // shorter than the value throws ArgumentError; nothing is read past it.
    // The caller's bytes are never changed.
    static bool ToBool(ByteView value);  // the first byte is not 0
    static char16_t ToChar(ByteView value);
    static std::uint8_t ToByte(ByteView value);
    static std::int8_t ToSByte(ByteView value);  // the low 8 bits of an int16
    static std::int16_t ToInt16(ByteView value);
    static std::uint16_t ToUInt16(ByteView value);
    static std::int32_t ToInt32(ByteView value);
    static std::uint32_t ToUInt32(ByteView value);
    static std::int64_t ToInt64(ByteView value);
    static std::uint64_t ToUInt64(ByteView value);
    static float ToFloat(ByteView value);
    static double ToDouble(ByteView value);
    // Exactly 16 bytes, else ArgumentError "A decimal must be created from
    // exactly 16 bytes"; a flags word with other bits than the scale and
    // sign, or a scale above 28, throws ArgumentError too.
    static Decimal ToDecimal(ByteView value);
    // The whole array as UTF-8, ill-formed sequences read as U+FFFD; the
    // empty string for no bytes.
    static std::string ToString(ByteView value);
    static Vector2 ToVector2(ByteView value);
    static Vector3 ToVector3(ByteView value);
    static Vector4 ToVector4(ByteView value);
    static Color ToColor(ByteView value);
    static Color32 ToColor32(ByteView value);
    static Rect ToRect(ByteView value);

    // The generic reader: none for the none type or no bytes; an
    // enumeration type gives the member numbered ToInt32(value); the types
    // of the generic writer are read with their readers (a quaternion as a
    // 4-vector); any other type gives none. Short arrays throw as above.
    static Variant ToObject(const RuntimeType& t, ByteView value);

    static Quaternion Vector4ToQuaternion(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
    static Vector4 QuaternionToVector4T(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
};

}  // namespace taleon
