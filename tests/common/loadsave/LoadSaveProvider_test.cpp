/*
 * Checks how typed values turn into text and back, and how the preference-store provider differs
 * by keeping integers and floats in their native kinds. A small map-backed provider supplies only
 * strings and key handling, so the number, boolean and vector conversions it shows come from the
 * base class. Writes are compared with exact text, and reads are fed both good and malformed text
 * to show when the default is returned. The last test writes to a file, closes the store and opens
 * it again to prove that the values reached the disk.
 */
#include "common/loadsave/LoadSaveProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// A provider that overrides only the string pair and the key operations, as
// the base promises is enough for every type.
class TextProvider : public LoadSaveProviderBase {
public:
    std::map<std::string, std::string> values;
    bool HasKey(const std::string& key) override { return values.count(key) != 0; }
    void DeleteKey(const std::string& key) override { values.erase(key); }
    void DeleteAll() override { values.clear(); }
    void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
    // Returns the default only when the key is absent; a stored text comes back unchanged, however
    // malformed. Judging the text is left to the typed getters of the base.
    std::string GetString(const std::string& key, const std::string& defaultVal) override {
        auto it = values.find(key);
        return it == values.end() ? defaultVal : it->second;
    }
};

TEST(LoadSaveProviderBase, WritesTypedValuesAsText) {
    TextProvider p;
    struct Case {
        std::function<void()> write;
        std::string stored;
    };
    // A lone float keeps seven significant digits, so 12345678 turns into 1.234568E+07. Vector
    // components are written with three decimals and comma groups and joined by "|". A value that
    // rounds to zero loses its sign (-0.0001 gives 0.000), and 0.0005 rounds up to 0.001.
    const std::vector<Case> cases = {
        {[&] { p.SetInt("k", -42); }, "-42"},
        {[&] { p.SetFloat("k", 0.1f); }, "0.1"},
        {[&] { p.SetFloat("k", 1.0f / 3.0f); }, "0.3333333"},
        {[&] { p.SetFloat("k", 12345678.0f); }, "1.234568E+07"},
        {[&] { p.SetBool("k", true); }, "1"},
        {[&] { p.SetBool("k", false); }, "0"},
        {[&] { p.SetVector2("k", {1234.5f, -0.25f}); }, "1,234.500|-0.250"},
        {[&] { p.SetVector2("k", {-0.0001f, 1234567.0f}); }, "0.000|1,234,567.000"},
        {[&] { p.SetVector2("k", {-1234567.0f, 0.0005f}); }, "-1,234,567.000|0.001"},
        {[&] { p.SetVector3("k", {1, 2, 3}); }, "1.000|2.000|3.000"},
        {[&] { p.SetVector4("k", {1, 2, 3, 4.125f}); }, "1.000|2.000|3.000|4.125"},
        {[&] { p.SetRect("k", {5, 6, 100, 200}); }, "5.000|6.000|100.000|200.000"},
        // Reduced to 7 significant digits before the three decimals.
        {[&] { p.SetVector2("k", {123456.789f, 0}); }, "123,456.800|0.000"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].write();
        EXPECT_EQ(p.values["k"], cases[i].stored) << "case " << i;
    }
}

TEST(LoadSaveProviderBase, TypedReadsFallBackToTheDefault) {
    TextProvider p;
    // Stores the text and returns its key, so it can sit inside a getter call: the argument is
    // evaluated, and the text stored, before the getter looks it up.
    auto read = [&](const std::string& text) {
        p.values["k"] = text;
        return std::string("k");
    };
    // Integers allow outer spaces and a leading sign, but no decimals or comma groups. 2147483647
    // is the largest 32-bit value; one more yields the default instead of wrapping.
    EXPECT_EQ(p.GetInt(read(" -12 "), 5), -12);
    EXPECT_EQ(p.GetInt(read("+7"), 5), 7);
    EXPECT_EQ(p.GetInt(read("2147483647"), 5), 2147483647);
    for (const char* bad : {"", "1.5", "2147483648", "12a", "- 1", "1,000"}) EXPECT_EQ(p.GetInt(read(bad), 5), 5) << bad;
    EXPECT_EQ(p.GetInt("missing", 5), 5);

    // Floats, unlike integers, accept comma groups and exponents. Text beyond the float range,
    // such as 1e40, reads as infinity and not as the default.
    EXPECT_EQ(p.GetFloat(read("1,234.5"), 9), 1234.5f);
    EXPECT_EQ(p.GetFloat(read(" -2.5e3 "), 9), -2500.0f);
    EXPECT_EQ(p.GetFloat(read(".5"), 9), 0.5f);
    EXPECT_EQ(p.GetFloat(read("1.234568E+07"), 9), 12345680.0f);
    EXPECT_TRUE(std::isinf(p.GetFloat(read("1e40"), 9)));
    EXPECT_TRUE(std::isnan(p.GetFloat(read("NaN"), 9)));
    for (const char* bad : {"", "abc", "1.2.3", "e5", "1e", ",5", "1|2"}) EXPECT_EQ(p.GetFloat(read(bad), 9), 9.0f) << bad;

    // The default counts only for a missing key. A stored "true" is not "1", so it reads as false
    // even when the default is true.
    EXPECT_FALSE(p.GetBool(read("true"), true));
    EXPECT_TRUE(p.GetBool(read("1"), false));
    EXPECT_FALSE(p.GetBool(read("0"), true));
    EXPECT_TRUE(p.GetBool("missing", true));
    EXPECT_FALSE(p.GetBool("missing", false));

    const Vector3 d3{9, 9, 9};
    // Too few parts or one unreadable part gives the whole default, never a mix of both. Surplus
    // parts are ignored.
    EXPECT_EQ(p.GetVector3(read("1|2"), d3), d3);
    EXPECT_EQ(p.GetVector3(read("1|2|3|4"), d3), (Vector3{1, 2, 3}));
    EXPECT_EQ(p.GetVector3(read("1||3"), d3), d3);
    EXPECT_EQ(p.GetVector3(read("1|x|3"), d3), d3);
    EXPECT_EQ(p.GetVector3("missing", d3), d3);
    EXPECT_EQ(p.GetRect(read("1|2|3|4"), {}), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(p.GetVector4(read("1|2|3"), {}), (Vector4{}));

    // Vectors lose precision on the way: 0.12345 is stored as 0.123. A lone 0.1f survives, because
    // its text "0.1" reads back as the same float.
    p.SetVector2("v", {0.12345f, 1234.5f});
    EXPECT_EQ(p.GetVector2("v", {}), (Vector2{0.123f, 1234.5f}));
    p.SetFloat("f", 0.1f);
    EXPECT_EQ(p.GetFloat("f", 0), 0.1f);
}

// Writes to the bare base are dropped without an error, so later reads return the caller's
// default.
TEST(LoadSaveProviderBase, TheBareBaseStoresNothing) {
    LoadSaveProviderBase p;
    p.SetString("k", "v");
    p.SetInt("i", 3);
    EXPECT_FALSE(p.HasKey("k"));
    EXPECT_EQ(p.GetString("k", "d"), "d");
    EXPECT_EQ(p.GetInt("i", 8), 8);
    EXPECT_EQ(p.GetVector2("k", {1, 2}), (Vector2{1, 2}));
}

TEST(LoadSave_PlayerPrefs, KeepsNativeKindsInThePreferenceStore) {
    taleon::testing::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        std::string error;
        auto store = PreferenceStore::Open(file, error);
        ASSERT_TRUE(store) << error;
        // The provider is given no store; it uses the one installed here. The inner block ends the
        // scope and closes the store before the file is opened again.
        ScopedPreferenceStore installed(*store);
        LoadSave_PlayerPrefs p;
        p.SetInt("i", 5);
        p.SetFloat("f", 0.25f);
        p.SetString("s", "5");
        p.SetBool("b", true);
        p.SetVector2("v", {1, 2});
        EXPECT_EQ(store->GetInt("i", -1), 5);         // a store integer, not text
        EXPECT_EQ(store->GetFloat("f", -1), 0.25f);   // a store float
        EXPECT_EQ(store->GetString("b"), "1");        // booleans and vectors are text
        EXPECT_EQ(store->GetString("v"), "1.000|2.000");
        // The reverse of the text provider: "5" was written as a string, and the store does not
        // convert between kinds, so the integer read returns its default.
        EXPECT_EQ(p.GetInt("s", -1), -1);             // text is not an integer to the store
        EXPECT_EQ(p.GetString("i", "d"), "d");
        EXPECT_FALSE(p.GetBool("i", false));
        p.Save();
        EXPECT_FALSE(store->HasPendingChanges());
    }
    std::string error;
    auto store = PreferenceStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    ScopedPreferenceStore installed(*store);
    LoadSave_PlayerPrefs p;
    // This store was opened anew, so the 5 can only have come from the file written by the earlier
    // Save.
    EXPECT_EQ(p.GetInt("i", 0), 5);
    EXPECT_EQ(p.GetVector2("v", {}), (Vector2{1, 2}));
    p.DeleteKey("i");
    EXPECT_FALSE(p.HasKey("i"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("s"));
}

}  // namespace
}  // namespace taleon
