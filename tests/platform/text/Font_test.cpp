#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace taleon
