/*
 * Checks the conversion between values and byte arrays in both directions. The writers are
 * compared with literal bytes, which fixes the layout with the lowest byte first, and the typed
 * readers must then return what was written. Further tests cover arrays that are too short, the
 * stricter decimal reader, and the generic pair, where a Variant is written by its own type and
 * read back through a type passed to ToObject.
 */
#include "common/values/zelByteUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/values/Errors.h"

namespace taleon {
namespace {

using U = zelByteUtil;

TEST(zelByteUtil, WritersFollowTheLayout) {
    Decimal oneAndAHalf;
    Decimal::Parse("1.5", oneAndAHalf);
    Decimal negative;
    Decimal::Parse("-0.000000000000000000000000001", negative);
    Decimal twoToThe64;  // only its high word is not 0
    Decimal::Parse("18446744073709551616", twoToThe64);
    // A decimal takes 16 bytes: the low, middle and high words, then flags with the scale in byte
    // 14 and the sign in the top bit of byte 15. 1.5 is 15 with scale 1, hence 0x0F first and 0x01
    // at index 14. The small negative has scale 27 (0x1B) and sign 0x80. An int8 is widened to two
    // bytes with its sign, so -2 becomes FE FF.
    const std::pair<Bytes, Bytes> cases[] = {
        {U::GetBytes(true), {0x01}},
        {U::GetBytes(false), {0x00}},
        {U::GetBytes(u'\u20AC'), {0xAC, 0x20}},
        {U::GetBytes(std::uint8_t{0xAB}), {0xAB}},
        {U::GetBytes(std::int8_t{-2}), {0xFE, 0xFF}},
        {U::GetBytes(std::int8_t{-1}), {0xFF, 0xFF}},
        {U::GetBytes(std::int16_t{-2}), {0xFE, 0xFF}},
        {U::GetBytes(std::uint16_t{0x1234}), {0x34, 0x12}},
        {U::GetBytes(1), {0x01, 0x00, 0x00, 0x00}},
        {U::GetBytes(std::uint32_t{0xDEADBEEF}), {0xEF, 0xBE, 0xAD, 0xDE}},
        {U::GetBytes(std::int64_t{-1}), Bytes(8, 0xFF)},
        {U::GetBytes(std::uint64_t{1} << 56), {0, 0, 0, 0, 0, 0, 0, 0x01}},
        {U::GetBytes(1.0f), {0x00, 0x00, 0x80, 0x3F}},
        {U::GetBytes(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {U::GetBytes(oneAndAHalf), {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0}},
        {U::GetBytes(negative), {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1B, 0x80}},
        {U::GetBytes(twoToThe64), {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}},
        {U::GetBytes("\xC3\xA9"), {0xC3, 0xA9}},
        {U::GetBytes(std::string("a\xFF")), {0x61, 0xEF, 0xBF, 0xBD}},  // ill-formed input is replaced
        {U::GetBytes(static_cast<const char*>(nullptr)), {}},
        {U::GetBytes(Vector2{1, -2}), {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
        {U::GetBytes(Color32{10, 20, 30, 255}), {0x0A, 0x14, 0x1E, 0xFF}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    EXPECT_EQ(U::GetBytes(Vector3{1, 2, 3}).size(), 12u);
    // Rect and Color share Vector4's layout: four floats in order, with no header.
    EXPECT_EQ(U::GetBytes(Rect{1, 2, 3, 4}), U::GetBytes(Vector4{1, 2, 3, 4}));
    EXPECT_EQ(U::GetBytes(Color{1, 2, 3, 4}), U::GetBytes(Vector4{1, 2, 3, 4}));
}

TEST(zelByteUtil, ReadersReadFromTheStartAndIgnoreTheRest) {
    // The fifth byte is surplus. ToInt32 uses the first four (0x2A = 42), while ToByte and ToBool
    // use just the first.
    const Bytes b{0x2A, 0x00, 0x00, 0x00, 0xFF};
    EXPECT_EQ(U::ToInt32(b), 42);
    EXPECT_EQ(U::ToByte(b), 0x2A);
    EXPECT_TRUE(U::ToBool(b));
    EXPECT_FALSE(U::ToBool(Bytes{0x00, 0x00}));
    EXPECT_EQ(U::ToSByte(Bytes{0xFE, 0xFF}), -2);
    EXPECT_EQ(U::ToSByte(Bytes{0x80, 0x01}), -128);  // the low 8 bits of 0x0180
    EXPECT_EQ(U::ToChar(Bytes{0xAC, 0x20}), u'\u20AC');
    EXPECT_EQ(U::ToColor32(Bytes{0x0A, 0x14, 0x1E, 0xFF, 0x00}), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(U::ToString(Bytes{}), "");
    EXPECT_EQ(U::ToString(Bytes{0x68, 0xC3, 0xA9}), "h\xC3\xA9");
    // Each ill-formed part reads as one U+FFFD.
    EXPECT_EQ(U::ToString(Bytes{0xE2, 0x82, 0x41, 0xFF}), "\xEF\xBF\xBD" "A" "\xEF\xBF\xBD");
}

TEST(zelByteUtil, EveryValueReadsBackAsWritten) {
    EXPECT_EQ(U::ToInt16(U::GetBytes(std::int16_t{-12345})), -12345);
    EXPECT_EQ(U::ToUInt16(U::GetBytes(std::uint16_t{54321})), 54321);
    EXPECT_EQ(U::ToUInt32(U::GetBytes(std::uint32_t{4000000000u})), 4000000000u);
    EXPECT_EQ(U::ToInt64(U::GetBytes(std::numeric_limits<std::int64_t>::min())),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(U::ToUInt64(U::GetBytes(std::numeric_limits<std::uint64_t>::max())),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(U::ToFloat(U::GetBytes(-0.1f)), -0.1f);
    EXPECT_EQ(U::ToDouble(U::GetBytes(1e300)), 1e300);
    // NaN never equals itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(U::ToDouble(U::GetBytes(std::nan("")))));
    EXPECT_EQ(U::ToVector2(U::GetBytes(Vector2{1, 2})), (Vector2{1, 2}));
    EXPECT_EQ(U::ToVector3(U::GetBytes(Vector3{1, 2, 3})), (Vector3{1, 2, 3}));
    EXPECT_EQ(U::ToVector4(U::GetBytes(Vector4{1, 2, 3, 4})), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(U::ToColor(U::GetBytes(Color{0.1f, 0.2f, 0.3f, 0.4f})), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(U::ToRect(U::GetBytes(Rect{1, 2, 3, 4})), (Rect{1, 2, 3, 4}));
    Decimal big;
    // This is -(2^96 - 1), the largest magnitude: all three words are full and the sign is set.
    Decimal::Parse("-79228162514264337593543950335", big);
    EXPECT_EQ(U::ToDecimal(U::GetBytes(big)).ToString(), "-79228162514264337593543950335");
    // 2^64 sets only the high word and 2^32 only the middle one, so swapped words would show up.
    // The value above cannot reveal that, since its words are all alike.
    for (const char* words : {"18446744073709551616", "4294967296"}) {  // the high word, the middle word
        Decimal one;
        Decimal::Parse(words, one);
        EXPECT_EQ(U::ToDecimal(U::GetBytes(one)).ToString(), words);
    }
    Decimal scaled;
    // Stored as 1000 with scale 3. The trailing zeros must survive, so the value may not be
    // reduced to 1.
    Decimal::Parse("1.000", scaled);
    EXPECT_EQ(U::ToDecimal(U::GetBytes(scaled)).ToString(), "1.000");
}

TEST(zelByteUtil, ShortArraysAreRefusedWithoutReadingPastThem) {
    // One byte too few for the four-byte readers. The other typed calls here are also given
    // exactly one byte less than they need; ToSByte needs two because the writer widens it.
    const Bytes three{1, 2, 3};
    EXPECT_THROW(U::ToBool(Bytes{}), ArgumentError);
    EXPECT_THROW(U::ToByte(Bytes{}), ArgumentError);
    EXPECT_THROW(U::ToSByte(Bytes{1}), ArgumentError);
    EXPECT_THROW(U::ToChar(Bytes{1}), ArgumentError);
    EXPECT_THROW(U::ToInt32(three), ArgumentError);
    EXPECT_THROW(U::ToUInt32(three), ArgumentError);
    EXPECT_THROW(U::ToFloat(three), ArgumentError);
    EXPECT_THROW(U::ToInt64(Bytes(7)), ArgumentError);
    EXPECT_THROW(U::ToDouble(Bytes(7)), ArgumentError);
    EXPECT_THROW(U::ToVector2(Bytes(7)), ArgumentError);
    EXPECT_THROW(U::ToVector3(Bytes(11)), ArgumentError);
    EXPECT_THROW(U::ToRect(Bytes(15)), ArgumentError);
    EXPECT_THROW(U::ToColor32(three), ArgumentError);
    // The generic reader throws on a short array too, whereas an empty one gives it a None result
    // for Int32.
    EXPECT_THROW(U::ToObject(TypeCode::Vector4, three), ArgumentError);
}

TEST(zelByteUtil, DecimalReaderChecksLengthAndFlags) {
    // Returns the exception's text, or "no error" when nothing was thrown, so a missing exception
    // fails the comparison with a readable value.
    const auto message = [](const Bytes& b) {
        try {
            U::ToDecimal(b);
        } catch (const ArgumentError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(Bytes(15)), "A decimal must be created from exactly 16 bytes");
    // Unlike the readers that ignore surplus bytes, this one also refuses an array that is too
    // long.
    EXPECT_EQ(message(Bytes(17)), "A decimal must be created from exactly 16 bytes");
    Bytes badScale(16);
    // Byte 14 is the scale, and 28 is the highest one allowed, as maxScale shows below.
    badScale[14] = 29;
    EXPECT_THROW(U::ToDecimal(badScale), ArgumentError);
    Bytes strayBit(16);
    // Byte 12 belongs to the flags but holds neither scale nor sign, so a set bit there is
    // refused.
    strayBit[12] = 1;
    EXPECT_THROW(U::ToDecimal(strayBit), ArgumentError);
    Bytes maxScale(16);
    maxScale[0] = 1;
    maxScale[14] = 28;
    EXPECT_EQ(U::ToDecimal(maxScale).ToString(), "0.0000000000000000000000000001");
}

enum class Mood { Calm = 0, Angry = 7 };
// Repeats Mood's numbers and names and must stay in step with it. It has namespace scope because
// EnumValue and RuntimeType refer to it by address or reference.
const CustomTypeInfo kMood{"Game.Mood", "Game-Scripts", {{0, "Calm"}, {7, "Angry"}}};

TEST(zelByteUtil, GenericWriterTakesTheTypeOrder) {
    EXPECT_TRUE(U::GetBytes(Variant()).empty());
    // An enum is written as its 32-bit number, so Angry gives the same four bytes as the int 7.
    EXPECT_EQ(U::GetBytes(Variant(EnumValue{&kMood, static_cast<std::int32_t>(Mood::Angry)})), U::GetBytes(7));
    EXPECT_EQ(U::GetBytes(Variant(std::int64_t{5})).size(), 8u);
    EXPECT_EQ(U::GetBytes(Variant(std::int8_t{-1})), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(U::GetBytes(Variant(Quaternion{1, 2, 3, 4})), U::GetBytes(Vector4{1, 2, 3, 4}));
    // Text is written without a length or a terminator, so the array's own size marks its end.
    EXPECT_EQ(U::GetBytes(Variant("hi")), (Bytes{'h', 'i'}));
    // An array and a GameObject have no byte form here: both give an empty result and no
    // exception.
    EXPECT_TRUE(U::GetBytes(Variant(IntArray(std::make_shared<std::vector<std::int32_t>>(4)))).empty());
    World world;
    EXPECT_TRUE(U::GetBytes(Variant(&world.CreateObject("x"))).empty());
}

TEST(zelByteUtil, GenericReaderReadsEachSupportedType) {
    EXPECT_EQ(*U::ToObject(TypeCode::Int32, Bytes{0x2A, 0, 0, 0, 0xFF}).As<std::int32_t>(), 42);
    // No type, no bytes, or a type without a byte form gives None instead of throwing.
    EXPECT_TRUE(U::ToObject(RuntimeType(), Bytes{1}).IsNone());
    EXPECT_TRUE(U::ToObject(TypeCode::Int32, Bytes{}).IsNone());
    EXPECT_TRUE(U::ToObject(TypeCode::IntArray, Bytes{1, 2, 3, 4}).IsNone());
    EXPECT_TRUE(U::ToObject(TypeCode::GameObject, Bytes{1, 2, 3, 4}).IsNone());
    // The bytes hold just the number 7; the name "Angry" comes from kMood, carried by the type
    // passed in.
    const Variant mood = U::ToObject(RuntimeType::Enum(kMood), U::GetBytes(7));
    EXPECT_EQ(*mood.As<EnumValue>(), (EnumValue{&kMood, 7}));
    EXPECT_EQ(mood.ToString(), "Angry");

    // Every value the generic writer takes reads back through the generic
    // reader of its own type.
    Decimal d;
    Decimal::Parse("-2.50", d);
    const Variant values[] = {
        "text", 7, true, 1.5f, Vector2{1, 2}, Vector3{1, 2, 3}, Vector4{1, 2, 3, 4}, Quaternion{1, 2, 3, 4},
        Rect{1, 2, 3, 4}, Color{0.5f, 0.25f, 1, 1}, Color32{1, 2, 3, 4}, u'q', std::uint8_t{200}, std::int8_t{-100},
        std::int16_t{-1000}, std::uint16_t{50000}, std::uint32_t{4000000000u}, std::int64_t{-1} << 40,
        std::uint64_t{1} << 63, 0.1, d,
    };
    for (const Variant& v : values) {
        // The bytes do not say what they hold, so the value's own type has to select the reader.
        const Variant back = U::ToObject(v.GetType(), U::GetBytes(v));
        EXPECT_TRUE(back.Equals(v)) << v.GetType().FullName() << " " << v.ToString();
        // The text is compared as well because it shows the scale: -2.50 and -2.5 are equal
        // numbers with different digits.
        if (v.Is<Decimal>()) {
            EXPECT_EQ(back.ToString(), "-2.50");
        }
    }
}

TEST(zelByteUtil, QuaternionAndVectorCopy) {
    // Four different numbers, so that a swapped component would show.
    EXPECT_EQ(U::Vector4ToQuaternion(Vector4{1, 2, 3, 4}), (Quaternion{1, 2, 3, 4}));
    EXPECT_EQ(U::QuaternionToVector4T(Quaternion{1, 2, 3, 4}), (Vector4{1, 2, 3, 4}));
}

}  // namespace
}  // namespace taleon
