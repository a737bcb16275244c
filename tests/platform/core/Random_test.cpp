// The random source's chooser: a tool that walks every outcome picks the
// whole numbers itself.
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace taleon {
namespace {

TEST(Random, AChooserPicksTheWholeNumbersWithoutDrawingFromTheSource) {
    Random random;
    random.Seed(7);
    const RandomState before = random.State();
    std::vector<std::pair<int32_t, int32_t>> asked;
    Random::SetChooser([&](int32_t min, int32_t max) -> std::optional<int32_t> {
        asked.emplace_back(min, max);
        if (max - min > 10) return std::nullopt;  // left to the source
        return max + 5;                           // held within the bounds
    });
    const int32_t small = random.RangeInclusive(6, 1);
    EXPECT_EQ(small, 6);
    EXPECT_TRUE(random.State() == before);  // nothing drawn
    const int32_t wide = random.RangeInclusive(0, 1000);
    EXPECT_FALSE(random.State() == before);  // the source drew it
    EXPECT_GE(wide, 0);
    EXPECT_LE(wide, 1000);
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 6}, {0, 1000}}));
    Random::SetChooser({});
    random.SetState(before);
    random.RangeInclusive(1, 6);
    EXPECT_FALSE(random.State() == before);
}

}  // namespace
}  // namespace taleon
