#include "platform/text/GlyphRaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taleon {
namespace {

// The coverage as rows of digits (0..9 for 0..255).
std::vector<std::string> Rows(const GlyphBitmap& g) {
    std::vector<std::string> out;
    for (int y = 0; y < g.height; ++y) {
        std::string row;
        for (int x = 0; x < g.width; ++x)
            row += static_cast<char>('0' + g.coverage[static_cast<size_t>(y * g.width + x)] * 9 / 255);
        out.push_back(row);
    }
    return out;
}

TEST(OutlinedGlyph, GrowsTheGlyphByTheRadiusOnEverySideSoftAtItsRim) {
    // GIVEN a glyph of two covered pixels, one of them half
    GlyphBitmap g;
    g.width = 2;
    g.height = 1;
    g.left = 5;
    g.top = 7;
    g.coverage = {255, 128};
    // WHEN it is grown by one pixel and a half
    const GlyphBitmap o = OutlinedGlyph(g, 1.5f);
    // THEN it is two pixels larger on each side, placed as far up and left,
    // each pixel as covered as the most covered within the radius (a
    // diagonal neighbour, 1.41 away, a little more than half as much)
    EXPECT_EQ(o.width, 6);
    EXPECT_EQ(o.height, 5);
    EXPECT_EQ(o.left, 3);
    EXPECT_EQ(o.top, 9);
    EXPECT_EQ(Rows(o), (std::vector<std::string>{"000000",  //
                                                 "059520",  //
                                                 "099940",  //
                                                 "059520",  //
                                                 "000000"}));
    // No radius: the glyph as it is.
    const GlyphBitmap same = OutlinedGlyph(g, 0);
    EXPECT_EQ(same.width, 2);
    EXPECT_EQ(same.coverage, g.coverage);
}

}  // namespace
}  // namespace taleon
