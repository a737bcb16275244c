/*
 * Checks how zelVar stores one named value and hands it back under other kinds. SetValue sorts the
 * incoming Variant into a stored kind, widening or converting some values on the way, and later
 * reads work from that stored form rather than from the original. The TryGet members report
 * failure with false and reset their output to a default, while GetValue with a requested kind
 * throws a message naming the variable. Object values are held as references that stop resolving
 * once the object is destroyed. The last tests cover the mapping between requested kinds and
 * runtime types, and the implicit conversions.
 */
#include "common/values/zelVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/values/Errors.h"
#include "platform/render/Sprite.h"

namespace taleon {
namespace {

using VT = zelVar::VarType;

// Building decimals from text keeps their scale, so "1.50" still prints with its trailing zero.
Decimal Dec(std::string_view text) {
    Decimal d;
    Decimal::Parse(text, d);
    return d;
}

TEST(zelVar, SetValueClassifiesByExactKind) {
    World world;
    GameObject& hero = world.CreateObject("Hero");
    auto& renderer = hero.AddComponent<SpriteRenderer>();
    struct Case {
        Variant value;
        VT kind;
    };
    // The kind of the value decides, not its size: an unsigned 32-bit 5 would fit an int but still
    // lands in SystemObject, along with 64-bit integers, doubles, decimals and arrays. Characters
    // join String, and Color32 joins Color.
    const Case cases[] = {
        {true, VT::Bool},
        {7, VT::Integer},
        {1.5f, VT::Float},
        {"text", VT::String},
        {Vector2{1, 2}, VT::Vector2},
        {Vector3{1, 2, 3}, VT::Vector3},
        {Vector4{1, 2, 3, 4}, VT::Vector4},
        {Color{1, 0, 0, 1}, VT::Color},
        {Color32{255, 0, 0, 255}, VT::Color},
        {Rect{1, 2, 3, 4}, VT::Rect},
        {Quaternion{1, 2, 3, 4}, VT::Quaternion},
        {&hero, VT::GameObject},
        {&renderer, VT::Component},
        {u'x', VT::String},
        {std::uint8_t{200}, VT::Integer},
        {std::int8_t{-3}, VT::Integer},
        {std::int16_t{-300}, VT::Integer},
        {std::uint16_t{60000}, VT::Integer},
        {std::int64_t{1} << 40, VT::SystemObject},
        {std::uint32_t{5}, VT::SystemObject},
        {std::uint64_t{5}, VT::SystemObject},
        {2.5, VT::SystemObject},
        {Dec("1.5"), VT::SystemObject},
        {IntArray(std::make_shared<std::vector<std::int32_t>>(3)), VT::SystemObject},
    };
    for (const auto& c : cases) {
        zelVar v("v", c.value);
        EXPECT_EQ(v.Type(), c.kind) << c.value.GetType().FullName();
    }
}

TEST(zelVar, NarrowIntegersAndCharactersAreStoredWidened) {
    EXPECT_EQ(*zelVar("v", std::int8_t{-3}).GetValue().As<std::int32_t>(), -3);
    // The unsigned value is widened without a sign; reading the same 16 bits as signed would give
    // -5536.
    EXPECT_EQ(*zelVar("v", std::uint16_t{60000}).GetValue().As<std::int32_t>(), 60000);
    EXPECT_EQ(zelVar("v", u'\u00e9').ToString(), "\xC3\xA9");
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(zelVar("v", char16_t{0xD800}).ToString(), "\xEF\xBF\xBD");
}

TEST(zelVar, Color32IsStoredAsColorAndReadBackByTheEngineRounding) {
    zelVar v("tint", Color32{255, 0, 0, 255});
    EXPECT_EQ(v.Type(), VT::Color);
    // The stored form is Color, so a plain GetValue gives floats even though bytes were passed in.
    EXPECT_EQ(*v.GetValue().As<Color>(), (Color{1, 0, 0, 1}));
    Color32 back;
    ASSERT_TRUE(v.TryGetColor32(back));
    EXPECT_EQ(back, (Color32{255, 0, 0, 255}));
    // Channels clamp to 0..1 and 127.5 rounds to the even 128.
    v.SetValue(Color{-1, 2, 0.5f, std::nanf("")});
    ASSERT_TRUE(v.TryGetColor32(back));
    // The values -1 and 2 land on the ends 0 and 255, and a NaN alpha becomes 0 instead of an
    // undefined cast.
    EXPECT_EQ(back, (Color32{0, 255, 128, 0}));
}

TEST(zelVar, SetValueNoneKeepsTheKindButClearsTheStores) {
    zelVar fresh;
    // A fresh variable has no kind yet; setting none moves it to SystemObject.
    fresh.SetValue(Variant());
    EXPECT_EQ(fresh.Type(), VT::SystemObject);
    EXPECT_TRUE(fresh.GetValue().IsNone());

    zelVar text("t", "hello");
    text.SetValue(Variant());
    // The kind String survives although the text is gone, so Type alone doesn't tell whether a
    // value is present.
    EXPECT_EQ(text.Type(), VT::String);
    EXPECT_TRUE(text.GetValue().IsNone());
    EXPECT_EQ(text.ToString(), "");
    // The starting 5 shows that a failed read overwrites the output with 0.
    std::int32_t i = 5;
    EXPECT_FALSE(text.TryGetInt(i));  // a missing string fails
    EXPECT_EQ(i, 0);
}

TEST(zelVar, GetValueRebuildsTheStoredKind) {
    EXPECT_TRUE(zelVar().GetValue().IsNone());
    EXPECT_EQ(*zelVar("b", true).GetValue().As<bool>(), true);
    EXPECT_EQ(*zelVar("r", Rect{1, 2, 3, 4}).GetValue().As<Rect>(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(*zelVar("v", Vector3{1, 2, 3}).GetValue().As<Vector3>(), (Vector3{1, 2, 3}));
    const auto array = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{1, 2});
    zelVar a("a", IntArray(array));
    EXPECT_EQ(*a.GetValue().As<IntArray>(), array);  // shared, not copied
    // Copy duplicates the variable but shares the array, so a write through one is seen by the
    // other.
    EXPECT_EQ(a.Copy().GetValue().As<IntArray>()->get(), array.get());
}

TEST(zelVar, ToStringUsesTheFixedForms) {
    World world;
    GameObject& hero = world.CreateObject("Hero");
    // Floats print with up to seven significant digits, and vector parts with one decimal, halves
    // away from zero: 2.25 gives 2.3. A part that rounds to zero loses its minus sign, as -0.04
    // does. Colors use three decimals and rectangles two, so 3.125 gives 3.13.
    const std::pair<Variant, const char*> cases[] = {
        {true, "True"},
        {-12, "-12"},
        {1.0f / 3, "0.3333333"},
        {1.5e10f, "1.5E+10"},
        {Vector2{1, 2.25f}, "(1.0, 2.3)"},
        {Vector3{-0.04f, 0, 1}, "(0.0, 0.0, 1.0)"},
        {Vector4{1, 2, 3, 4}, "(1.0, 2.0, 3.0, 4.0)"},
        {Quaternion{0, 0, 0, 1}, "(0.0, 0.0, 0.0, 1.0)"},
        {Color{1, 0.5f, 0.25f, 1}, "RGBA(1.000, 0.500, 0.250, 1.000)"},
        {Rect{1, 2, 3.125f, 4}, "(x:1.00, y:2.00, width:3.13, height:4.00)"},
        {std::int64_t{1} << 40, "1099511627776"},
        {Dec("1.50"), "1.50"},
        {&hero, "Hero (TesselEngine.GameObject)"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(zelVar("v", value).ToString(), text);
    EXPECT_EQ(zelVar().ToString(), "");
    // The variable doesn't keep the object alive; once it is destroyed, the text is empty instead
    // of the old name.
    zelVar gone("g", &hero);
    world.DestroyImmediate(hero);
    EXPECT_EQ(gone.ToString(), "");
}

TEST(zelVar, TryGetIntFollowsItsConversionRules) {
    struct Case {
        Variant value;
        bool ok;
        std::int32_t out;
    };
    // The rule depends on the stored kind. Wide integers keep their low 32 bits, so 2^32 + 7 gives
    // 7. Floating-point values drop the fraction and stop at the int limits, with NaN giving 0.
    // Decimals also drop the fraction but fail when out of range, and text must be a whole number
    // that fits.
    const Case cases[] = {
        {(std::int64_t{1} << 32) + 7, true, 7},  // low 32 bits
        {std::uint64_t{0xFFFFFFFFFFFFFFFF}, true, -1},
        {std::uint32_t{0x80000000u}, true, std::numeric_limits<std::int32_t>::min()},
        {-2.9, true, -2},
        {1e12, true, std::numeric_limits<std::int32_t>::max()},
        {-1e12, true, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), true, 0},
        {Dec("-12.9"), true, -12},
        {Dec("3000000000"), false, 0},
        {true, true, 1},
        {2.9f, true, 2},
        {" -42 ", true, -42},
        {"+7", true, 7},
        {"1.5", false, 0},
        {"2147483648", false, 0},
        {"x", false, 0},
        {Vector2{1, 2}, false, 0},
        {IntArray(std::make_shared<std::vector<std::int32_t>>()), false, 0},
    };
    for (const auto& c : cases) {
        zelVar v("v", c.value);
        // The starting 99 exposes any path that returns without writing the output.
        std::int32_t out = 99;
        EXPECT_EQ(v.TryGetInt(out), c.ok) << v.ToString();
        EXPECT_EQ(out, c.out) << v.ToString();
    }
    std::int32_t out = 99;
    // A variable that was never set can't be read as a number.
    EXPECT_FALSE(zelVar().TryGetInt(out));
    EXPECT_EQ(out, 0);
}

TEST(zelVar, NarrowMembersCutAfterTakingThirtyTwoBits) {
    std::uint8_t b = 0;
    // An int is cut without a range check: 300 is 256 + 44, so 44 remains.
    EXPECT_TRUE(zelVar("v", 300).TryGetByte(b));
    EXPECT_EQ(b, 44);
    // All bits of -1 are set, so its low byte is 255.
    EXPECT_TRUE(zelVar("v", std::int64_t{-1}).TryGetByte(b));
    EXPECT_EQ(b, 255);
    EXPECT_FALSE(zelVar("v", Dec("256")).TryGetByte(b));  // a decimal must fit
    // Text is held to the target range like a decimal, so 255 below is the largest that passes.
    EXPECT_FALSE(zelVar("v", "256").TryGetByte(b));
    EXPECT_TRUE(zelVar("v", "255").TryGetByte(b));
    EXPECT_EQ(b, 255);

    std::int8_t sb = 0;
    EXPECT_TRUE(zelVar("v", 200).TryGetSByte(sb));
    // 200 is past the signed limit of 127 and wraps to 200 - 256 = -56.
    EXPECT_EQ(sb, -56);
    EXPECT_FALSE(zelVar("v", "-129").TryGetSByte(sb));

    std::int16_t s = 0;
    EXPECT_TRUE(zelVar("v", 1e10).TryGetInt16(s));  // saturates to int32 max, then cut
    // The int32 maximum is 0x7FFFFFFF; its low 16 bits are 0xFFFF, which is -1 as a signed value.
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(zelVar("v", Dec("-32768")).TryGetInt16(s));
    EXPECT_EQ(s, -32768);

    std::uint16_t us = 0;
    // The binary -1 wraps to 65535, while the decimal -1 below is refused.
    EXPECT_TRUE(zelVar("v", -1).TryGetUInt16(us));
    EXPECT_EQ(us, 65535);
    EXPECT_FALSE(zelVar("v", Dec("-1")).TryGetUInt16(us));
}

TEST(zelVar, UnsignedMembersWrapNegativeBinaryValues) {
    std::uint32_t u = 0;
    // Negative floating-point input wraps modulo 2^32 rather than stopping at 0.
    EXPECT_TRUE(zelVar("v", -1.0).TryGetUInt32(u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // 3e9 is above the int32 maximum yet arrives whole, so this member doesn't pass through 32
    // signed bits as the narrow ones do.
    EXPECT_TRUE(zelVar("v", 3e9).TryGetUInt32(u));
    EXPECT_EQ(u, 3000000000u);
    EXPECT_TRUE(zelVar("v", -1).TryGetUInt32(u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_FALSE(zelVar("v", "-1").TryGetUInt32(u));
    // A minus sign in the text is accepted as long as the value is zero.
    EXPECT_TRUE(zelVar("v", "-0").TryGetUInt32(u));
    EXPECT_EQ(u, 0u);

    std::uint64_t ul = 0;
    EXPECT_TRUE(zelVar("v", -2.0f).TryGetUInt64(ul));
    // -2 wraps to 2^64 - 2. Too large a value, as in the next case, stops at the maximum instead
    // of wrapping.
    EXPECT_EQ(ul, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_TRUE(zelVar("v", 1e30).TryGetUInt64(ul));
    EXPECT_EQ(ul, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(zelVar("v", "18446744073709551615").TryGetUInt64(ul));
    EXPECT_EQ(ul, std::numeric_limits<std::uint64_t>::max());

    std::int64_t l = 0;
    EXPECT_TRUE(zelVar("v", 1e30).TryGetInt64(l));
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::max());
    // Between the two 64-bit integer kinds the bits are kept, so the unsigned maximum reads as -1.
    EXPECT_TRUE(zelVar("v", std::uint64_t{0xFFFFFFFFFFFFFFFF}).TryGetInt64(l));
    EXPECT_EQ(l, -1);
    // This is 2^63, one more than the int64 maximum, and decimals don't wrap.
    EXPECT_FALSE(zelVar("v", Dec("9223372036854775808")).TryGetInt64(l));
}

TEST(zelVar, BinaryAndDecimalMembers) {
    float f = 0;
    EXPECT_TRUE(zelVar("v", 3).TryGetFloat(f));
    EXPECT_EQ(f, 3.0f);
    // Text may carry outer spaces, group separators and an exponent: 1,000.5 times 10 is 10005.
    EXPECT_TRUE(zelVar("v", " 1,000.5e1 ").TryGetSingle(f));
    EXPECT_EQ(f, 10005.0f);
    EXPECT_FALSE(zelVar("v", "1.5x").TryGetFloat(f));
    EXPECT_EQ(f, 0.0f);

    double d = 0;
    EXPECT_TRUE(zelVar("v", 0.1f).TryGetDouble(d));
    // Widening keeps the exact float value, which differs slightly from the double 0.1.
    EXPECT_EQ(d, static_cast<double>(0.1f));
    EXPECT_TRUE(zelVar("v", Dec("2.5")).TryGetDouble(d));
    EXPECT_EQ(d, 2.5);

    Decimal m;
    EXPECT_TRUE(zelVar("v", 0.1f).TryGetDecimal(m));
    // The decimal path goes by the short decimal form of the float and gives a clean 0.1, in
    // contrast to the double above.
    EXPECT_EQ(m.ToString(), "0.1");
    EXPECT_FALSE(zelVar("v", 1e30).TryGetDecimal(m));
    EXPECT_FALSE(zelVar("v", std::nan("")).TryGetDecimal(m));
    EXPECT_TRUE(zelVar("v", " -1,234.50 ").TryGetDecimal(m));
    // The separators go, but the scale of two digits stays.
    EXPECT_EQ(m.ToString(), "-1234.50");
    EXPECT_TRUE(zelVar("v", std::int64_t{-5}).TryGetDecimal(m));
    EXPECT_EQ(m, Decimal(-5));
}

TEST(zelVar, BoolAndCharMembers) {
    struct Case {
        Variant value;
        bool ok, out;
    };
    // Text must be the word true or false, trimmed and in either case, so "1" fails although the
    // number 7 reads as true. Decimals count as false when zero, whatever their scale.
    const Case cases[] = {
        {" TRUE ", true, true}, {"false", true, false}, {"yes", false, false}, {"1", false, false},
        {0.0f, true, false},    {0.5f, true, true},     {7, true, true},       {Dec("0.00"), true, false},
        {std::uint64_t{2}, true, true},
    };
    for (const auto& c : cases) {
        bool out = !c.out;
        EXPECT_EQ(zelVar("v", c.value).TryGetBool(out), c.ok) << c.value.ToString();
        EXPECT_EQ(out, c.out) << c.value.ToString();
    }

    char16_t ch = u'z';
    // Empty text has no first character; the read fails and the output is reset to 0.
    EXPECT_FALSE(zelVar("v", "").TryGetChar(ch));
    EXPECT_EQ(ch, 0);
    // Longer text gives its first character, where zelUtil::Convert would throw for more than one.
    EXPECT_TRUE(zelVar("v", "\xC3\xA9t\xC3\xA9").TryGetChar(ch));
    EXPECT_EQ(ch, u'\u00e9');
    EXPECT_TRUE(zelVar("v", "\xF0\x9F\x98\x80").TryGetChar(ch));  // U+1F600: its high surrogate
    // The code point lies above 0xFFFF and needs two UTF-16 units: 0x1F600 - 0x10000 is 0xF600,
    // whose top ten bits are 0x3D, and 0xD800 + 0x3D is 0xD83D.
    EXPECT_EQ(ch, 0xD83D);
    // The int is cut to 16 bits, so 0x10041 leaves 0x41, the letter A.
    EXPECT_TRUE(zelVar("v", 0x10041).TryGetChar(ch));
    EXPECT_EQ(ch, u'A');
    EXPECT_FALSE(zelVar("v", Dec("65536")).TryGetChar(ch));
}

TEST(zelVar, VectorMembersReadTheFourFloatsOfAnyVectorKind) {
    // Vector kinds can be read as one another by position. A Vector2 fills the first two floats
    // and the rest read as 0, giving a rectangle of zero width and height.
    zelVar v("v", Vector2{1, 2});
    Rect r;
    ASSERT_TRUE(v.TryGetRect(r));
    EXPECT_EQ(r, (Rect{1, 2, 0, 0}));
    Quaternion q;
    ASSERT_TRUE(zelVar("c", Color{0.1f, 0.2f, 0.3f, 0.4f}).TryGetQuaternion(q));
    EXPECT_EQ(q, (Quaternion{0.1f, 0.2f, 0.3f, 0.4f}));

    // Text is not parsed as a vector, even when it looks like one. The failure defaults differ by
    // type: opaque black for both color forms, the identity for a quaternion and zeros for a
    // vector.
    zelVar text("t", "1,2");
    Color c{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(text.TryGetColor(c));
    EXPECT_EQ(c, (Color{0, 0, 0, 1}));
    Color32 c32{1, 1, 1, 1};
    EXPECT_FALSE(text.TryGetColor32(c32));
    EXPECT_EQ(c32, (Color32{0, 0, 0, 255}));
    q = Quaternion{1, 1, 1, 0};
    EXPECT_FALSE(text.TryGetQuaternion(q));
    EXPECT_EQ(q, (Quaternion{0, 0, 0, 1}));
    Vector3 v3{1, 1, 1};
    EXPECT_FALSE(zelVar("f", 1.0f).TryGetVector3(v3));
    EXPECT_EQ(v3, (Vector3{0, 0, 0}));
}

TEST(zelVar, ObjectMembers) {
    World world;
    GameObject& hero = world.CreateObject("Hero");
    auto& renderer = hero.AddComponent<SpriteRenderer>();
    GameObject& prefab = world.CreateTemplate("Coin");

    zelVar go("go", &hero), comp("c", &renderer), pre("p");
    // A template needs SetPrefab, because a game object passed as a value is classified as
    // GameObject.
    pre.SetPrefab(&prefab);
    EXPECT_EQ(pre.Type(), VT::Prefab);

    Handle<GameObject> h;
    EXPECT_TRUE(go.TryGetGameObject(h));
    EXPECT_EQ(h.Get(), &hero);
    EXPECT_TRUE(comp.TryGetGameObject(h));  // the object it is attached to
    EXPECT_EQ(h.Get(), &hero);
    EXPECT_TRUE(pre.TryGetPrefab(h));
    EXPECT_EQ(h.Get(), &prefab);
    EXPECT_FALSE(zelVar("i", 3).TryGetGameObject(h));
    // The handle still pointed at the prefab from the read before, so this shows that a failed
    // read clears it.
    EXPECT_FALSE(h);

    Handle<Component> hc;
    EXPECT_TRUE(comp.TryGetComponent(hc));
    EXPECT_EQ(hc.Get(), &renderer);
    // The link works one way: a component leads to its object, but an object doesn't stand for one
    // of its components.
    EXPECT_FALSE(go.TryGetComponent(hc));

    ObjectRef any;
    EXPECT_TRUE(comp.TryGetEngineObject(any));
    EXPECT_EQ(any.Get(), &renderer);
    EXPECT_FALSE(zelVar("s", "x").TryGetEngineObject(any));

    Variant sys;
    EXPECT_TRUE(go.TryGetSystemObject(sys));
    EXPECT_EQ(sys.As<ObjectRef>()->Get(), &hero);
    EXPECT_TRUE(zelVar("v", Vector2{1, 2}).TryGetSystemObject(sys));
    // A vector comes out in its raw four-float form here, not as the Vector2 that a plain GetValue
    // would rebuild.
    EXPECT_EQ(*sys.As<Vector4>(), (Vector4{1, 2, 0, 0}));
    // Reading as a system object succeeds even for a variable that was never set, with none as the
    // result.
    EXPECT_TRUE(zelVar().TryGetSystemObject(sys));
    EXPECT_TRUE(sys.IsNone());

    // A destroyed component no longer leads to an object.
    world.DestroyImmediate(hero);
    EXPECT_FALSE(comp.TryGetGameObject(h));
    EXPECT_EQ(comp.ToString(), "");
}

TEST(zelVar, GetValueAsTypeConvertsOrThrowsTheFixedMessage) {
    zelVar twelve("count", "12");
    EXPECT_EQ(*twelve.GetValue(zelVarAsType::Integer).As<std::int32_t>(), 12);
    EXPECT_EQ(*twelve.GetValue(zelVarAsType::Int64).As<std::int64_t>(), 12);
    EXPECT_EQ(*twelve.GetValue(zelVarAsType::Double).As<double>(), 12.0);
    EXPECT_EQ(*twelve.GetValue(zelVarAsType::String).As<std::string>(), "12");
    EXPECT_EQ(*zelVar("f", 2.0f).GetValue(zelVarAsType::Single).As<float>(), 2.0f);
    // The unset third and fourth floats become 0, so the color is fully transparent; 1 and 2 both
    // clamp to 255.
    EXPECT_EQ(*zelVar("v", Vector2{1, 2}).GetValue(zelVarAsType::Color32).As<Color32>(), (Color32{255, 255, 0, 0}));
    EXPECT_TRUE(zelVar().GetValue(zelVarAsType::SystemObject).IsNone());

    // Returns the message of the thrown error. When nothing is thrown it returns other text, so
    // the comparison fails instead of passing unnoticed.
    const auto message = [](const zelVar& v, zelVarAsType t) {
        try {
            v.GetValue(t);
        } catch (const ValueError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The type in the message is the stored kind, not the requested one.
    EXPECT_EQ(message(zelVar("count", "x"), zelVarAsType::Integer),
              "Can't convert stored value to target type in variable [count] of type [String]");
    EXPECT_EQ(message(zelVar("pos", Vector2{}), zelVarAsType::EngineObject),
              "Can't convert stored value to target type in variable [pos] of type [Vector2]");
    EXPECT_EQ(message(zelVar(), zelVarAsType::String),
              "Can't convert stored value to target type in variable [] of type [Undefined]");
    // 28 is one past the last requested kind, and such a value is refused with the same message.
    EXPECT_EQ(message(zelVar("n", 1), static_cast<zelVarAsType>(28)),
              "Can't convert stored value to target type in variable [n] of type [Integer]");
}

TEST(zelVar, KindMappings) {
    using A = zelVarAsType;
    // SystemObject and values outside the enum give an empty name. Prefab has no runtime type of
    // its own and shares the name of GameObject.
    const std::pair<A, const char*> names[] = {
        {A::SystemObject, ""},   {A::Bool, "bool"},     {A::Integer, "int"},    {A::Int32, "int"},
        {A::Float, "float"},     {A::Single, "float"},  {A::String, "string"},  {A::Char, "char"},
        {A::Byte, "byte"},       {A::SByte, "sbyte"},   {A::Int16, "short"},    {A::Int64, "long"},
        {A::UInt16, "ushort"},   {A::UInt32, "uint"},   {A::UInt64, "ulong"},   {A::Double, "double"},
        {A::Decimal, "decimal"}, {A::Prefab, "TesselEngine.GameObject"},        {A::Color32, "TesselEngine.Color32"},
        {A::EngineObject, "TesselEngine.EngineObject"}, {A::Component, "TesselEngine.Component"},
        {static_cast<A>(-1), ""}, {static_cast<A>(28), ""},
    };
    for (const auto& [t, name] : names) EXPECT_EQ(zelVar::VarTypeAs_To_String(t), name);

    EXPECT_EQ(zelVar::VarTypeAs_To_SystemType(A::Prefab), RuntimeType(TypeCode::GameObject));
    EXPECT_EQ(zelVar::VarTypeAs_To_SystemType(A::Int32), RuntimeType(TypeCode::Int32));
    // An unknown kind maps to Object here, though its name in the table above is empty.
    EXPECT_EQ(zelVar::VarTypeAs_To_SystemType(static_cast<A>(99)), RuntimeType(TypeCode::Object));

    EXPECT_EQ(zelVar::SystemType_To_VarAsType(RuntimeType()), A::SystemObject);
    // Int32 and Integer share one runtime type, as do Single and Float, and GameObject and Prefab.
    // The way back has to pick one of each pair: Integer, Float and Prefab.
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::Int32), A::Integer);
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::Single), A::Float);
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::GameObject), A::Prefab);
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::EngineObject), A::EngineObject);
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::Component), A::Component);
    EXPECT_EQ(zelVar::SystemType_To_VarAsType(TypeCode::IntArray), A::SystemObject);
    // Every requested kind maps back to itself, apart from the tie-breaks.
    for (int i = 0; i <= 27; ++i) {
        const auto t = static_cast<A>(i);
        const A back = zelVar::SystemType_To_VarAsType(zelVar::VarTypeAs_To_SystemType(t));
        // The three exceptions are the kinds that lose a tie; every other kind must survive the
        // round trip.
        const A expected = t == A::Int32 ? A::Integer : t == A::Single ? A::Float : t == A::GameObject ? A::Prefab : t;
        EXPECT_EQ(back, expected) << i;
    }

    EXPECT_EQ(zelVar("c", Color{}).CurrentValueType(), RuntimeType(TypeCode::Color));
    EXPECT_EQ(zelVar().CurrentValueType(), RuntimeType(TypeCode::Object));
    zelVar pre;
    // A null prefab still sets the kind, so the reported type is GameObject rather than Object.
    pre.SetPrefab(nullptr);
    EXPECT_EQ(pre.CurrentValueType(), RuntimeType(TypeCode::GameObject));
}

TEST(zelVar, ImplicitConversions) {
    zelVar five = 5;
    EXPECT_EQ(five.name, "");
    EXPECT_EQ(five.Type(), VT::Integer);
    const std::int32_t n = zelVar("s", "41");
    EXPECT_EQ(n, 41);
    // The implicit conversion doesn't throw on bad text but gives 0, which can't be told apart
    // from a stored zero. Use TryGetInt where the difference matters.
    const std::int32_t bad = zelVar("s", "x");
    EXPECT_EQ(bad, 0);

    const auto array = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{4, 5});
    zelVar fromArray = IntArray(array);
    EXPECT_EQ(fromArray.name, "");
    EXPECT_EQ(fromArray.Type(), VT::SystemObject);
    const IntArray back = fromArray;
    EXPECT_EQ(back, array);
    // The two failures differ: a variable never set gives a null array, while one holding another
    // kind gives an empty array. Callers must test for null before using the result.
    const IntArray none = zelVar();
    EXPECT_EQ(none, nullptr);
    const IntArray other = zelVar("s", "x");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->empty());
}

}  // namespace
}  // namespace taleon
