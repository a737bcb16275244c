/*
 * Checks an identifier that is kept as text and compared by the value the text stands for. Create
 * parses several common spellings into one canonical form or makes a random identifier, while the
 * text field can also be set directly and is then parsed when the value is needed. Equality,
 * hashing and list search must agree across spellings, and the tests also cover null, values of
 * other kinds and malformed text.
 */
#include "common/values/UniqueID.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "common/values/Errors.h"

namespace taleon {
namespace {

// The canonical form: 32 lowercase hex digits without dashes or brackets. The accepted spellings
// below all come back as this text.
constexpr const char* kText = "0123456789abcdef0123456789abcdef";

TEST(UniqueID, ANeverSetIdentifierIsEmpty) {
    UniqueID id;
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(id.ToString(), "00000000000000000000000000000000");
    EXPECT_TRUE(UniqueID().Copy().IsEmpty());
    EXPECT_TRUE(UniqueID::CreateEmpty().IsEmpty());
    EXPECT_EQ(UniqueID::CreateEmpty().savedIdent, "00000000000000000000000000000000");
}

TEST(UniqueID, ParseAcceptsTheCommonTextForms) {
    const char* forms[] = {
        "0123456789abcdef0123456789abcdef",
        "0123456789ABCDEF0123456789ABCDEF",
        "01234567-89ab-cdef-0123-456789abcdef",
        "{01234567-89AB-cdef-0123-456789abcdef}",
        "(01234567-89ab-cdef-0123-456789abcdef)",
        "  01234567-89ab-cdef-0123-456789abcdef ",
    };
    for (const char* form : forms) EXPECT_EQ(UniqueID::Create(form).ToString(), kText) << form;
    // Brackets must match and are allowed only around the dashed form, so braces around 32 bare
    // digits are refused. One digit too few or too many, a non-hex letter or an underscore for a
    // dash fails as well.
    const char* bad[] = {
        "", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg",
        "01234567-89ab-cdef-0123_456789abcdef", "{01234567-89ab-cdef-0123-456789abcdef)",
        "{0123456789abcdef0123456789abcdef}", "01234567-89ab-cdef-0123-456789abcdef0",
    };
    for (const char* text : bad) EXPECT_THROW(UniqueID::Create(text), FormatError) << text;
}

TEST(UniqueID, CreateIsRandomAndNeverEmpty) {
    std::unordered_set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const UniqueID id = UniqueID::Create();
        EXPECT_FALSE(id.IsEmpty());
        const std::string text = id.ToString();
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so a size of 200 proves that no two of the identifiers were equal.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UniqueID, EqualityHashingAndCopies) {
    const UniqueID lower = UniqueID::Create(kText);
    const UniqueID upper = UniqueID::Create("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(lower == upper);
    EXPECT_FALSE(lower != upper);
    EXPECT_FALSE(lower == UniqueID::Create());
    EXPECT_EQ(lower.Copy(), lower);
    EXPECT_EQ(UniqueID::Create(lower), lower);

    // Authored text in another form still equals and hashes alike.
    UniqueID authored;
    // Written directly, without passing through Create, so the text stays in its own spelling. The
    // hash has to follow the parsed value: a hash of the raw text would make the set lookup below
    // miss.
    authored.savedIdent = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    EXPECT_EQ(authored, lower);
    EXPECT_EQ(authored.GetHashCode(), lower.GetHashCode());
    std::unordered_set<UniqueID> set{lower};
    EXPECT_EQ(set.count(authored), 1u);

    EXPECT_TRUE(UniqueID::AreEqual(nullptr, nullptr));
    EXPECT_FALSE(UniqueID::AreEqual(&lower, nullptr));
    EXPECT_FALSE(lower.Equals(static_cast<const UniqueID*>(nullptr)));
    EXPECT_TRUE(lower.Equals(&upper));
    // A variant matches only if it holds an identifier. One holding the same digits as plain text
    // does not.
    EXPECT_FALSE(lower.Equals(Variant()));
    EXPECT_FALSE(lower.Equals(Variant(kText)));
    EXPECT_TRUE(lower.Equals(Variant(std::make_shared<UniqueID>(upper))));

    // A malformed stored text fails when the value is needed, but the
    // same instance is still equal to itself.
    UniqueID broken;
    // Assigning the text checks nothing; the error surfaces in Value and Copy. Comparing the
    // instance with itself does not throw, and ToString gives the stored text back unparsed.
    broken.savedIdent = "not a uuid";
    EXPECT_THROW(broken.Value(), FormatError);
    EXPECT_THROW(broken.Copy(), FormatError);
    EXPECT_TRUE(broken == broken);
    EXPECT_EQ(broken.ToString(), "not a uuid");
}

TEST(UniqueID, ListContains) {
    const UniqueID a = UniqueID::Create(), b = UniqueID::Create();
    const std::vector<UniqueID> list{a, UniqueID::Create()};
    // The identifier is rebuilt from text, so it is found by value and not by being the same
    // object.
    EXPECT_TRUE(UniqueID::ListContains(list, UniqueID::Create(a.ToString())));
    EXPECT_FALSE(UniqueID::ListContains(list, b));
    EXPECT_FALSE(UniqueID::ListContains({}, a));
}

}  // namespace
}  // namespace taleon
