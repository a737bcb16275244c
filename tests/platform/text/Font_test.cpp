#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace taleon {
namespace {

std::vector<ShapedGlyph> Copy(std::span<const ShapedGlyph> glyphs) { return {glyphs.begin(), glyphs.end()}; }

bool Same(const std::vector<ShapedGlyph>& a, const std::vector<ShapedGlyph>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].glyph != b[i].glyph || a[i].cluster != b[i].cluster || a[i].xAdvance != b[i].xAdvance ||
            a[i].xOffset != b[i].xOffset || a[i].yOffset != b[i].yOffset)
            return false;
    return true;
}

TEST(FontFace, ShapingFromTheCacheGivesWhatShapingGaveThroughGrowthAndClearing) {
    // GIVEN a face and pieces shaped once, among them a kerned pair and one
    // too long to be kept
    const FontChainRef chain = FontChain::Default();
    ASSERT_FALSE(chain->families.empty());
    const FontFace& face = *chain->families[0].regular;
    const std::vector<std::u32string> pieces = {U"AVA ", U"Line ", U"12345: ", U"e\u0301", U"",
                                                std::u32string(FontFace::kCachedLength + 5, U'W')};
    std::vector<std::vector<ShapedGlyph>> first;
    for (const auto& p : pieces) first.push_back(Copy(face.Shape(p)));
    EXPECT_EQ(first[0].size(), 4u);
    // WHEN far more distinct pieces than the cache keeps are shaped in
    // between (it grows, then starts again), each asked twice
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 22100; ++i) {
            const std::u32string piece = U"w" + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) +
                                         std::u32string(1, static_cast<char32_t>(U'0' + i / 26 % 10)) +
                                         std::u32string(i / 260 % 85 + 1, U'x');
            const auto once = Copy(face.Shape(piece));
            ASSERT_TRUE(Same(Copy(face.Shape(piece)), once)) << i;
            ASSERT_EQ(once.size(), piece.size());
        }
    // THEN every piece shapes as it did the first time
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_TRUE(Same(Copy(face.Shape(pieces[i])), first[i])) << i;
}

TEST(FontFace, AFaceForAnotherThreadShapesAsTheOriginalWhileBothAreUsed) {
    // GIVEN the default chain and a copy of it for another thread
    const FontChainRef chain = FontChain::Default();
    ASSERT_GE(chain->families.size(), 2u);  // DejaVu Sans and Noto Sans CJK
    FontChainCopies copies;
    const FontChainRef copy = copies.Copy(nullptr);
    ASSERT_EQ(copy->families.size(), chain->families.size());
    const std::vector<std::u32string> pieces = {U"AVA ", U"Line 12: ", U"e\u0301", U"\u65E5\u672C\u8A9E",
                                                U"\u3053\u3093\u306B\u3061\u306F", U"office fi"};
    for (size_t f = 0; f < chain->families.size(); ++f) {
        const FontFace& original = *chain->families[f].regular;
        const FontFace& other = *copy->families[f].regular;
        // THEN it is a face of its own with the original's answers
        ASSERT_NE(&original, &other);
        EXPECT_EQ(other.path(), original.path());
        EXPECT_EQ(other.unitsPerEm(), original.unitsPerEm());
        EXPECT_EQ(other.ascender(), original.ascender());
        EXPECT_EQ(other.lineGap(), original.lineGap());
        for (const char32_t c : {U'A', U'\u00E9', U'\u65E5', U'\uE000'}) EXPECT_EQ(other.GlyphIndex(c), original.GlyphIndex(c));
        ASSERT_NE(other.ftFace(), nullptr);
        EXPECT_NE(other.ftFace(), original.ftFace());
        // AND shaping on another thread while the original shapes here gives
        // the same glyphs, piece by piece, cached or not
        std::vector<std::vector<ShapedGlyph>> here(pieces.size()), there(pieces.size());
        std::thread side([&] {
            for (int round = 0; round < 200; ++round)
                for (size_t i = 0; i < pieces.size(); ++i) there[i] = Copy(other.Shape(pieces[i] + std::u32string(round % 3, U'x')));
        });
        for (int round = 0; round < 200; ++round)
            for (size_t i = 0; i < pieces.size(); ++i) here[i] = Copy(original.Shape(pieces[i] + std::u32string(round % 3, U'x')));
        side.join();
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_FALSE(here[i].empty());
            EXPECT_TRUE(Same(here[i], there[i])) << f << " " << i;
        }
    }
    // AND a face that two chains share is copied once
    const FontChainRef withMain = FontChain::WithFallback(chain->families[0]);
    const FontChainRef withMainCopy = copies.Copy(withMain);
    EXPECT_EQ(withMainCopy->families[1].regular, copy->families[0].regular);
    EXPECT_EQ(copies.Copy(nullptr), copy);
}

}  // namespace
}  // namespace taleon
