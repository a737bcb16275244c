// Identities of actions: what keeps one and what gives a new one.
#include <gtest/gtest.h>

#include "engine/story/Actions.h"
#include "engine/story/StoryIdentity.h"

namespace taleon {
namespace {

// A scene of lines ("Eli: text"), labels ("label Name") and waits ("wait").
std::unique_ptr<TaleonDataAsset> StoryOf(const std::vector<std::string>& actions, const std::string& scene = "Shore") {
    // Builds a story of one scene and gives its actions their identities.
    auto story = std::make_unique<TaleonDataAsset>();
    auto s = std::make_unique<TaleonScene>();
    s->name = scene;
    for (const std::string& a : actions) {
        if (a.starts_with("label ")) {
            auto l = std::make_unique<TA_Label>();
            // Skips the six characters of "label ".
            l->labelName = a.substr(6);
            s->actions.push_back(std::move(l));
        } else if (a == "wait") {
            s->actions.push_back(std::make_unique<TA_Wait>());
        } else {
            auto d = std::make_unique<TA_Dialogue>();
            // A string that is neither a label nor a wait must contain ": ". The first one splits
            // it: "Eli: One." gives the speaker "Eli" and the text "One.".
            const size_t colon = a.find(": ");
            d->characterName = a.substr(0, colon);
            d->text = a.substr(colon + 2);
            s->actions.push_back(std::move(d));
        }
    }
    // Has to come before the scene is moved into the story, because s is null afterwards. The
    // identities are assigned last, when the scene is in place.
    s->LinkActions();
    story->scenes.push_back(std::move(s));
    AssignIdentities(*story);
    return story;
}

uint64_t IdAt(const TaleonDataAsset& story, int action) { return story.ActionAt(0, action)->identity; }

// An identity follows from the scene, the label above, the speaker, the text and which repeat of
// that line it is. The index plays no part, so inserting or removing other lines leaves it alone.
TEST(StoryIdentity, ALineKeepsItsIdentityThroughEditsAroundIt) {
    // By index: 0 One, 1 Two, 2 the wait, 3 the second Two, 4 the label Tower, 5 Three. The cases
    // refer to these numbers.
    const auto before = StoryOf({"Eli: One.", "Eli: Two.", "wait", "Eli: Two.", "label Tower", "Eli: Three."});
    struct Case {
        std::string name;
        std::vector<std::string> story;
        int line, now;  // a line of `before` and where it stands in the edit
        bool same;
    };
    const std::vector<Case> cases = {
        {"two lines inserted above", {"Ann: New.", "wait", "Eli: One.", "Eli: Two.", "wait", "Eli: Two.",
                                      "label Tower", "Eli: Three."}, 1, 3, true},
        {"the line above removed", {"Eli: Two.", "wait", "Eli: Two.", "label Tower", "Eli: Three."}, 1, 0, true},
        {"a repeat keeps its count", {"Eli: One.", "Eli: Two.", "Eli: Two.", "label Tower", "Eli: Three."}, 3, 2,
         true},
        {"a line under another label is apart from those above",
         {"Eli: Three.", "Eli: One.", "Eli: Two.", "wait", "Eli: Two.", "label Tower", "Eli: Three."}, 5, 6, true},
        {"the line edited", {"Eli: One.", "Eli: Two!", "wait", "Eli: Two.", "label Tower", "Eli: Three."}, 1, 1,
         false},
        {"its speaker changed", {"Eli: One.", "Ann: Two.", "wait", "Eli: Two.", "label Tower", "Eli: Three."}, 1, 1,
         false},
        {"the label above renamed", {"Eli: One.", "Eli: Two.", "wait", "Eli: Two.", "label Keep", "Eli: Three."}, 5,
         5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto after = StoryOf(c.story);
        // Both outcomes are tested with one comparison: equal where the line should keep its
        // identity, different where the edit makes it a new line.
        EXPECT_EQ(IdAt(*before, c.line) == IdAt(*after, c.now), c.same);
        if (c.same) {
            // The way back is checked only where the identity survives. For the second "Eli:
            // Two.", index 3 before and 2 after the wait is removed, the search must give scene 0,
            // action 2.
            EXPECT_EQ(after->FindIdentity(IdAt(*before, c.line)), (StoryPosition{0, c.now}));
        }
    }
    // The two "Eli: Two." differ; no identity is 0.
    EXPECT_NE(IdAt(*before, 1), IdAt(*before, 3));
    // The wait and the label are included: they carry identities too, not only the spoken lines.
    for (int i = 0; i < 6; ++i) EXPECT_NE(IdAt(*before, i), 0u);
    // Another scene's line is another line.
    EXPECT_NE(IdAt(*StoryOf({"Eli: One."}, "Tower"), 0), IdAt(*before, 0));
}

// The line changes both its place, from 1 to 2, and its text. Only the id 7 set on both connects
// the two versions.
TEST(StoryIdentity, APinnedIdHoldsThroughAnEditOfTheLine) {
    auto a = StoryOf({"Eli: One.", "Eli: Two."});
    auto b = StoryOf({"wait", "Eli: One.", "Eli: Two, rewritten."});
    a->ActionAt(0, 1)->id = 7;
    b->ActionAt(0, 2)->id = 7;
    // StoryOf() assigned identities before the ids were set, so they have to be worked out again.
    // Without this the identities would still come from the texts and differ.
    AssignIdentities(*a);
    AssignIdentities(*b);
    EXPECT_EQ(IdAt(*a, 1), IdAt(*b, 2));
    EXPECT_EQ(b->FindIdentity(IdAt(*a, 1)), (StoryPosition{0, 2}));
}

TEST(StoryIdentity, ATextKeyIsSixteenLowerCaseHexDigits) {
    // The keys stand in translation files: their form must not change.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0000000000000000"},
        {0xabc, "0000000000000abc"},
        {0x0123456789abcdefULL, "0123456789abcdef"},
        {~uint64_t{0}, "ffffffffffffffff"},
    };
    for (const auto& [identity, key] : cases) EXPECT_EQ(TextKey(identity), key) << identity;
}

}  // namespace
}  // namespace taleon
