// The closest name to a misspelt one.
#include "platform/text/CloseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace taleon {
namespace {

TEST(CloseName, SuggestsTheClosestNameWithinAThirdOfItsLength) {
    struct Case {
        const char* sought;
        std::vector<const char*> names;
        const char* best;
    };
    const std::vector<Case> cases = {
        {"Pased", {"Start", "Paused", "Passed"}, "Paused"},    // one letter left out: the first of equals
        {"Hal", {"Intro", "Hall", "End"}, "Hall"},
        {"hall", {"Hall", "Hal"}, "Hall"},                      // another case is the closest
        {"Lable", {"Label", "Table"}, "Label"},                 // two neighbours exchanged count once
        {"Caf", {"Café", "Cafe"}, "Café"},                      // characters, not bytes
        {"Cellar", {"Intro", "Hall", "Celler", "End"}, "Celler"},
        {"Cellar", {"Intro", "Hall", "End"}, ""},               // nothing close
        {"ab", {"xy", "abcdef"}, ""},
        {"Same", {"Same"}, ""},                                 // the name itself is no suggestion
    };
    for (const Case& c : cases) {
        CloseName close(c.sought);
        for (const char* n : c.names) close.Offer(n);
        EXPECT_EQ(close.best(), c.best) << c.sought;
    }
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
    CloseName one("Pased");
    one.Offer("Paused");
    EXPECT_EQ(one.Suggestion(), "; did you mean \"Paused\"?");
}

}  // namespace
}  // namespace taleon
