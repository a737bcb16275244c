/*
 * Checks the zelUtil helpers that test names, compare and convert values, search the object tree,
 * and find or attach component kinds by name. Values travel as Variant, and the kind held inside
 * decides which rule applies, so many tests walk a table of input, target and expected result.
 * Failures take two forms: lookups answer with null or an empty type, while comparison and
 * conversion throw an error whose class tells what went wrong. Tests that need objects build their
 * own World, and tests that look up component kinds call RegisterPlatformKinds first.
 */
#include "common/values/zelUtil.h"

#include <gtest/gtest.h>

#include "common/values/Errors.h"
#include "platform/PlatformKinds.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "tests/support/ScopedKind.h"

namespace taleon {
namespace {

TEST(zelUtil, IsValidName) {
    // A name starts with an ASCII letter and goes on with letters, digits, combining marks or
    // connector punctuation such as the underscore. Non-ASCII characters are written as UTF-8
    // bytes. The last entry is the well-formed encoding of U+FFFD, refused just like the broken
    // byte before it.
    const std::pair<const char*, bool> cases[] = {
        {"Hero_2", true},
        {"h", true},
        {"Hero\n", true},  // one final line feed, as "$" allows
        {"", false},
        {"2Hero", false},
        {"_hero", false},
        {"Hero Two", false},
        {"Hero-2", false},
        {"Hero\n\n", false},
        {"\n", false},
        {"\xC3\xA9t\xC3\xA9", false},               // the first letter must be ASCII
        {"h\xC3\xA9ros", true},                      // letters of any script
        {"x\xD9\xA3", true},                         // Arabic-Indic digit three
        {"a\xE0\xA4\xBE", true},                     // Devanagari vowel sign (a combining mark)
        {"a\xE2\x80\xBF", true},                     // undertie, a connector punctuation
        {"a\xE2\x82\xAC", false},                    // the euro sign is a symbol
        {"a\xFF", false},                            // ill-formed UTF-8
        {"a\xEF\xBF\xBD", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(zelUtil::IsValidName(name), valid) << name;
}

TEST(zelUtil, IsEqualAcrossKinds) {
    World world;
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    EXPECT_TRUE(zelUtil::IsEqual(Variant(), Variant()));
    // None is not treated as a zero default, whichever side it stands on.
    EXPECT_FALSE(zelUtil::IsEqual(Variant(), 0));
    EXPECT_FALSE(zelUtil::IsEqual(0, Variant()));
    EXPECT_TRUE(zelUtil::IsEqual(1, 1));
    EXPECT_FALSE(zelUtil::IsEqual(1, std::int64_t{1}));  // different kinds
    EXPECT_FALSE(zelUtil::IsEqual(1, "1"));
    // The third argument allows conversion, so the text "1" is read as the number 1. Without it,
    // as on the line above, values of different kinds are simply unequal.
    EXPECT_TRUE(zelUtil::IsEqual(1, "1", true));
    EXPECT_TRUE(zelUtil::IsEqual(Vector2{1, 2}, Vector3{1, 2, 0}, true));
    // NaN counts as equal to itself here, unlike with the built-in == operator.
    EXPECT_TRUE(zelUtil::IsEqual(std::nan(""), std::nan("")));
    EXPECT_TRUE(zelUtil::IsEqual(&a, &a));
    EXPECT_FALSE(zelUtil::IsEqual(&a, &b));
    EXPECT_FALSE(zelUtil::IsEqual(&a, 5));
    // Text that can't be parsed raises the conversion error instead of answering false, so callers
    // that allow conversion must be ready for a throw.
    EXPECT_THROW(zelUtil::IsEqual(1, "x", true), FormatError);
}

// The right value is converted to the kind of the left one before ordering, so swapping the
// arguments can change the result or the error.
TEST(zelUtil, CompareConvertsTheRightSide) {
    EXPECT_LT(zelUtil::Compare(1, 2), 0);
    EXPECT_EQ(zelUtil::Compare(12, "12"), 0);
    EXPECT_GT(zelUtil::Compare("b", "a"), 0);
    EXPECT_GT(zelUtil::Compare(2.5, 1), 0);
    // NaN sorts below even a huge negative number, which gives it a fixed place in the order.
    EXPECT_LT(zelUtil::Compare(std::nan(""), -1e300), 0);
    EXPECT_EQ(zelUtil::Compare(true, 1), 0);
    // The try block is needed because the message text is checked too; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        zelUtil::Compare(Variant(), 1);
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "One or both values are null and can't be compared in this manner.");
    }
    EXPECT_THROW(zelUtil::Compare(1, "x"), FormatError);
    // The left side is an 8-bit signed value, so 300 has to fit -128..127 and overflows.
    EXPECT_THROW(zelUtil::Compare(std::int8_t{1}, 300), OverflowError);
    // Two vectors share a kind but have no order, hence ArgumentError. In the next case the
    // conversion from vector to integer already fails, hence the different error.
    EXPECT_THROW(zelUtil::Compare(Vector2{}, Vector2{}), ArgumentError);
    EXPECT_THROW(zelUtil::Compare(1, Vector2{}), InvalidCastError);
}

TEST(zelUtil, FindFirstChildRecursiveTriesDirectChildrenFirst) {
    World world;
    GameObject& root = world.CreateObject("Root");
    GameObject& first = world.CreateObject("First", &root);
    GameObject& deep = world.CreateObject("Portrait", &first);
    GameObject& direct = world.CreateObject("Portrait", &root);
    GameObject& second = world.CreateObject("Second", &root);
    GameObject& inSecond = world.CreateObject("Only", &second);
    GameObject& inFirst = world.CreateObject("Leaf", &deep);
    // First was created before the direct Portrait, so a plain depth-first walk would meet the
    // deep one sooner. The direct child wins because the children of a node are tried before their
    // subtrees.
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Portrait"), &direct);
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&first, "Portrait"), &deep);
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Only"), &inSecond);
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Leaf"), &inFirst);
    // A slash in the name is followed as a path from the starting object.
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Second/Only"), &inSecond);
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Missing"), nullptr);
    // The starting object itself is not a candidate, even when its name matches.
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(&root, "Root"), nullptr);
    EXPECT_EQ(zelUtil::FindFirstChildRecursive(nullptr, "Portrait"), nullptr);
}

// A minimal component kind placed in the Game namespace, so that lookup can be tried on a kind
// that doesn't belong to the platform.
class Wobble final : public CloneableComponent<Wobble> {
public:
    std::string_view KindName() const override { return "Wobble"; }
};

TEST(zelUtil, FindTypeResolvesTheNameForms) {
    RegisterPlatformKinds();
    const testing::ScopedKind<Wobble> wobbleKind("Wobble", "Game", std::string(kGameModule));
    const RuntimeType sprite = RuntimeType::ComponentType<SpriteRenderer>();
    const RuntimeType wobble = RuntimeType::ComponentType<Wobble>();
    // Platform kinds are found by short name, by namespace and name, or with the module added
    // after a comma. A keyword such as int takes no module, and unknown or malformed text gives an
    // empty type rather than an error.
    const std::pair<const char*, RuntimeType> cases[] = {
        {"int", TypeCode::Int32},
        {"string", TypeCode::String},
        {"Vector2", TypeCode::Vector2},
        {"TesselEngine.Vector2", TypeCode::Vector2},
        {"TesselEngine.Vector2, TesselEngine", TypeCode::Vector2},
        {"GameObject", TypeCode::GameObject},
        {"SpriteRenderer", sprite},
        {"TesselEngine.SpriteRenderer", sprite},
        {"Game.Wobble", wobble},
        {"Game.Wobble, Game-Scripts", wobble},
        {"Wobble", RuntimeType()},  // game kinds are found by their full name
        {"int, TesselEngine", RuntimeType()},
        {"Nothing", RuntimeType()},
        {"", RuntimeType()},
        {",,,", RuntimeType()},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(zelUtil::FindType(name), type) << name;

    EXPECT_EQ(zelUtil::QualifiedName(sprite), "TesselEngine.SpriteRenderer, TesselEngine");
    EXPECT_EQ(zelUtil::QualifiedName(TypeCode::Vector2), "TesselEngine.Vector2, TesselEngine");
    // Kinds that have a keyword are written as that keyword alone, which FindType accepts back.
    EXPECT_EQ(zelUtil::QualifiedName(TypeCode::Int32), "int");
    // A qualified name finds its type again.
    EXPECT_EQ(zelUtil::FindType(zelUtil::QualifiedName(wobble)), wobble);
}

TEST(zelUtil, AddComponentAndGetComponent) {
    RegisterPlatformKinds();
    World world;
    GameObject& hero = world.CreateObject("Hero");
    Component* added = zelUtil::AddComponent(&hero, "SpriteRenderer");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(hero.GetComponent<SpriteRenderer>(), added);
    // Three names that can't be attached all give null: an unknown kind, a plain value kind, and
    // the Component base itself.
    EXPECT_EQ(zelUtil::AddComponent(&hero, "NoSuchKind"), nullptr);
    EXPECT_EQ(zelUtil::AddComponent(&hero, "int"), nullptr);
    EXPECT_EQ(zelUtil::AddComponent(&hero, "Component"), nullptr);
    EXPECT_EQ(zelUtil::AddComponent(nullptr, "SpriteRenderer"), nullptr);

    auto& camera = hero.AddComponent<Camera>();
    EXPECT_EQ(zelUtil::GetComponent<SpriteRenderer>(Variant(&hero)), added);
    // Passing a component searches the object it is attached to, so the camera leads to the sprite
    // renderer beside it.
    EXPECT_EQ(zelUtil::GetComponent<SpriteRenderer>(Variant(&camera)), added);
    EXPECT_EQ(zelUtil::GetComponent<Camera>(Variant(&camera)), &camera);
    EXPECT_EQ(zelUtil::GetComponent<Camera>(Variant()), nullptr);
    EXPECT_EQ(zelUtil::GetComponent<Camera>(Variant(5)), nullptr);
    // The reference is taken while the object is alive. After the destruction below it still
    // exists as a value, but the lookup through it must give null.
    const Variant heroRef(&hero);
    world.DestroyImmediate(hero);
    EXPECT_EQ(zelUtil::GetComponent<Camera>(heroRef), nullptr);
}

TEST(zelUtil, TypesDefaultsAndBool) {
    // A missing type and Void both fall back to Object, while a real type passes through
    // unchanged.
    EXPECT_EQ(zelUtil::GetTypeOrSysObjectType(RuntimeType()), RuntimeType(TypeCode::Object));
    EXPECT_EQ(zelUtil::GetTypeOrSysObjectType(TypeCode::Void), RuntimeType(TypeCode::Object));
    EXPECT_EQ(zelUtil::GetTypeOrSysObjectType(TypeCode::Rect), RuntimeType(TypeCode::Rect));

    EXPECT_TRUE(zelUtil::GetDefaultValue(RuntimeType()).IsNone());
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::Void).IsNone());
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::GameObject).IsNone());
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::Int64).Equals(std::int64_t{0}));
    // Text defaults to an empty string, whereas the object reference above defaults to none.
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::String).Equals(""));
    // The default quaternion is all zeros, not the identity rotation (0, 0, 0, 1).
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::Quaternion).Equals(Quaternion{0, 0, 0, 0}));
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::Color).Equals(Color{0, 0, 0, 0}));
    EXPECT_TRUE(zelUtil::GetDefaultValue(TypeCode::Color32).Equals(Color32{0, 0, 0, 0}));

    // Each row holds the input, the returned flag and the output. Words are trimmed and matched
    // without regard to case, numbers are true when non-zero, and failures leave false in the
    // output.
    const std::tuple<Variant, bool, bool> cases[] = {
        {"true", true, true}, {" False ", true, false}, {"TRUE", true, true}, {"yes", false, false},
        {2, true, true},      {0.0, true, false},       {Variant(), false, false}, {Vector2{}, false, false},
        {u'a', false, false},
    };
    for (const auto& [value, ok, out] : cases) {
        // Starting from the opposite value proves that the output is written on failure as well.
        bool b = !out;
        EXPECT_EQ(zelUtil::TryGetBool(value, b), ok) << value.ToString();
        EXPECT_EQ(b, out) << value.ToString();
    }
    // Channels are divided by 255, so 51 becomes 0.2, and alpha is 1 when not given.
    EXPECT_EQ(zelUtil::Color(255, 0, 51), (Color{1, 0, 0.2f, 1}));
}

TEST(zelUtil, ConvertBetweenEngineValueTypes) {
    // Engine values are converted by position, with missing components set to 0. For Color32 each
    // channel is clamped to 0..1 and scaled: the 2 in Vector2{1, 2} gives 255, and 0.5 gives
    // 127.5, rounded to 128. Text output rounds halves away from zero, so 1.25 prints as 1.3,
    // unlike the half-to-even rule for integers.
    const std::tuple<Variant, TypeCode, Variant> cases[] = {
        {Vector2{1, 2}, TypeCode::Color, Color{1, 2, 0, 0}},
        {Vector2{1, 2}, TypeCode::Color32, Color32{255, 255, 0, 0}},
        {Vector2{1, 2}, TypeCode::Vector3, Vector3{1, 2, 0}},
        {Quaternion{1, 2, 3, 4}, TypeCode::Vector4, Vector4{1, 2, 3, 4}},
        {Vector3{1, 2, 3}, TypeCode::Vector2, Vector2{1, 2}},
        {Rect{1, 2, 3, 4}, TypeCode::Vector3, Vector3{1, 2, 3}},
        {Color{0.5f, 1, 0, 1}, TypeCode::Color32, Color32{128, 255, 0, 255}},
        {Color32{255, 0, 51, 255}, TypeCode::Vector4, Vector4{1, 0, 0.2f, 1}},
        {Color32{255, 0, 51, 255}, TypeCode::Color, Color{1, 0, 0.2f, 1}},
        {Vector4{0.1f, -1, 3, 0.5f}, TypeCode::Rect, Rect{0.1f, -1, 3, 0.5f}},
        {Vector2{1.25f, 2}, TypeCode::String, "(1.3, 2.0)"},
        {Color32{10, 20, 30, 255}, TypeCode::String, "RGBA(10, 20, 30, 255)"},
        {Color{1, 0, 0, 1}, TypeCode::String, "RGBA(1.000, 0.000, 0.000, 1.000)"},
        {Rect{0, 0, 1, 1}, TypeCode::String, "(x:0.00, y:0.00, width:1.00, height:1.00)"},
        {"42", TypeCode::Int32, 42},
        {42, TypeCode::String, "42"},
        {2.5, TypeCode::Int32, 2},  // the general conversion rounds half to even
        {3.5f, TypeCode::Int64, std::int64_t{4}},
        {"  -7 ", TypeCode::Int16, std::int16_t{-7}},
        {true, TypeCode::Double, 1.0},
        {"x", TypeCode::Char, u'x'},
        {65, TypeCode::Char, u'A'},
        {"1.50", TypeCode::Decimal, Decimal::FromParts(150, 2, false)},
    };
    for (const auto& [value, target, expected] : cases) {
        const Variant got = zelUtil::Convert(value, target);
        EXPECT_TRUE(got.Equals(expected)) << value.ToString() << " -> " << RuntimeType(target).FullName() << " gave "
                                          << got.ToString();
    }
}

TEST(zelUtil, ConvertFailures) {
    // A none value is refused before any target rule applies, and the exact message is part of the
    // contract.
    try {
        zelUtil::Convert(Variant(), TypeCode::Int32);
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "Can't convert the value to target type.");
    }
    EXPECT_THROW(zelUtil::Convert(1, RuntimeType()), ValueError);
    // Void is refused like a missing type.
    EXPECT_THROW(zelUtil::Convert(1, TypeCode::Void), ValueError);
    EXPECT_THROW(zelUtil::Convert("x", TypeCode::Int32), FormatError);
    EXPECT_THROW(zelUtil::Convert(300, TypeCode::Byte), OverflowError);
    EXPECT_THROW(zelUtil::Convert(std::nan(""), TypeCode::Int32), OverflowError);
    EXPECT_THROW(zelUtil::Convert(1e30, TypeCode::Decimal), OverflowError);
    // Text converts to a character when it holds exactly one, as "x" does in the table above; two
    // are a format error.
    EXPECT_THROW(zelUtil::Convert("ab", TypeCode::Char), FormatError);
    // InvalidCastError means there is no path between the two kinds at all, whatever the value.
    // FormatError and OverflowError above depend on the value itself.
    EXPECT_THROW(zelUtil::Convert(true, TypeCode::Char), InvalidCastError);
    EXPECT_THROW(zelUtil::Convert(u'a', TypeCode::Double), InvalidCastError);
    EXPECT_THROW(zelUtil::Convert(1, TypeCode::Vector2), InvalidCastError);
    EXPECT_THROW(zelUtil::Convert(Vector2{}, TypeCode::Int32), InvalidCastError);
}

}  // namespace
}  // namespace taleon
