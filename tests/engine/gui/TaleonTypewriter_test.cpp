#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/TaleonTypewriter.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/ui/Text.h"

namespace taleon {
namespace {

// GIVEN a conversation text with a typewriter on the same object.
struct Fixture {
    World world;
    GameObject& object = world.CreateObject("ConversationText");
    Text& text = object.AddComponent<Text>();
    TaleonTypewriter& typewriter = object.AddComponent<TaleonTypewriter>();

    Fixture() {
        typewriter.Reset();
        text.text = "old";
    }
    // What the widget shows after each of `frames` frames of `dt` seconds.
    std::vector<std::string> Run(int frames, float dt = 0.1f) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            world.Step(dt);
            shown.push_back(text.text);
        }
        return shown;
    }
};

using Shown = std::vector<std::string>;

TEST(TaleonTypewriter, RevealsByCharacterOnePerDelay) {
    Fixture f;
    ASSERT_EQ(f.typewriter.targetUIText.Get(), &f.text);
    f.typewriter.delay = 0.25f;
    f.typewriter.SetText("<b>é</b>!");
    EXPECT_EQ(f.text.text, "");
    EXPECT_TRUE(f.typewriter.runEffect);
    // The first step in the first frame; then one each time 0.25 s have
    // passed (frames of 0.1 s: every third frame). A step takes the tags
    // before its character (é is one step) and the last step the tags after.
    EXPECT_EQ(f.Run(5), (Shown{"<b>é", "<b>é", "<b>é", "<b>é</b>!", "<b>é</b>!"}));
    EXPECT_FALSE(f.typewriter.runEffect);
    EXPECT_EQ(f.typewriter.idx, 9);

    // However short the delay, one step a frame.
    f.typewriter.delay = 0.001f;
    f.typewriter.SetText("abc");
    EXPECT_EQ(f.Run(4), (Shown{"a", "ab", "abc", "abc"}));
}

TEST(TaleonTypewriter, RevealsByWord) {
    struct Case {
        const char* text;
        Shown steps;
    };
    const Case cases[] = {
        {"Hi there", {"Hi ", "Hi there", "Hi there"}},
        {"a  b", {"a ", "a  ", "a  b"}},    // two spaces: a step of one space
        {" lead in", {" lead in"}},        // a space at the start: all at once
        {"word ", {"word ", "word "}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.typewriter.perWord = true;
        f.typewriter.SetText(c.text);
        EXPECT_EQ(f.Run(static_cast<int>(c.steps.size())), c.steps) << c.text;
        EXPECT_FALSE(f.typewriter.runEffect) << c.text;
    }
}

TEST(TaleonTypewriter, FinishShowsTheRestAndThePlayersSpeedSetsThePace) {
    Fixture f;
    f.typewriter.SetText("abcdefg");
    f.Run(2);
    EXPECT_TRUE(f.typewriter.Revealing());
    f.typewriter.Finish();
    EXPECT_EQ(f.text.text, "abcdefg");
    EXPECT_FALSE(f.typewriter.Revealing());
    EXPECT_EQ(f.Run(1), (Shown{"abcdefg"}));

    // 25 characters a second in frames of 0.1 s: two, then three (the half
    // carried), whatever the typewriter's own delay.
    TaleonGameGlobal::setting_textSpeed = 25;
    f.typewriter.delay = 5;
    f.typewriter.SetText("abcdefg");
    EXPECT_EQ(f.Run(3), (Shown{"ab", "abcde", "abcdefg"}));
    TaleonGameGlobal::setting_textSpeed = 0;
}

TEST(TaleonTypewriter, EmptyTextAndClear) {
    Fixture f;
    f.typewriter.SetText("");
    EXPECT_EQ(f.text.text, "");
    EXPECT_FALSE(f.typewriter.runEffect);
    EXPECT_EQ(f.Run(2), (Shown{"", ""}));

    // Clear mid-reveal empties the widget; the rest of the old text follows.
    f.typewriter.SetText("abcd");
    f.Run(2);
    f.typewriter.Clear();
    EXPECT_EQ(f.text.text, "");
    EXPECT_EQ(f.Run(3), (Shown{"c", "cd", "cd"}));

    // A new page mid-reveal starts over with it.
    f.typewriter.SetText("xyz");
    f.Run(1);
    f.typewriter.SetText("12");
    EXPECT_EQ(f.Run(3), (Shown{"1", "12", "12"}));
}

}  // namespace
}  // namespace taleon
