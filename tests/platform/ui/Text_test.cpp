// The text widget's own layout: a caption with bestFit shows whole in its
// box, its font shrunk as far as it must (down to half its size).
#include <gtest/gtest.h>

#include "platform/ui/Text.h"

namespace taleon {
namespace {

TEST(TextWidget, ABestFitCaptionShrinksUntilItShowsWhole) {
    World world;
    auto& text = world.CreateObject("Caption").AddComponent<Text>();
    text.fontSize = 22;
    const struct {
        const char* caption;
        float width;
        bool fitsAtItsSize;
    } cases[] = {
        {"Save", 100, true},
        {"Сохранить", 100, false},  // the Russian caption of the same button
        {"Главное меню", 130, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        text.text = c.caption;
        text.bestFit = false;
        const size_t whole = text.Fit(c.caption, 10000, 40).characters;
        const size_t plain = text.Layout(c.width, 40).glyphs.size();
        EXPECT_EQ(plain == whole, c.fitsAtItsSize) << plain << " of " << whole;
        text.bestFit = true;
        const TextLayoutResult& fitted = text.Layout(c.width, 40);
        EXPECT_EQ(fitted.glyphs.size(), whole);
        for (const LaidOutGlyph& g : fitted.glyphs) {
            EXPECT_LE(g.size, 22.0f);
            EXPECT_GT(g.size, 11.0f);
            if (c.fitsAtItsSize) {
                EXPECT_EQ(g.size, 22.0f);
            }
        }
    }
}

}  // namespace
}  // namespace taleon
