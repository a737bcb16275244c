#include <gtest/gtest.h>

#include <optional>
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

TEST(TaleonTypewriter, PacingTagsStopRestartAndSpeedTheReveal) {
    // GIVEN pages with pacing tags, typed a character per 0.1 s frame
    struct Case {
        const char* text;
        Shown frames;
    };
    const Case cases[] = {
        // <w> holds the reveal until a press (none comes here)
        {"ab<w>cd", {"a", "ab", "ab", "ab"}},
        // a pause of 0.25 s; the typing goes on in the frame it ends
        {"ab<w=0.25>cd", {"a", "ab", "ab", "ab", "ab<w=0.25>c", "ab<w=0.25>cd"}},
        // a pause at the start, of no time, passes in the first frame
        {"<w=0>ab", {"<w=0>a", "<w=0>ab"}},
        // what stands before <fast> is there at once
        {"ab<fast>cd", {"ab<fast>c", "ab<fast>cd"}},
        // 40 characters a second: the three inside in a frame, then the pace it had
        {"a<cps=40>bcd</cps>ef", {"a", "a<cps=40>bcd", "a<cps=40>bcd</cps>e", "a<cps=40>bcd</cps>ef"}},
        // half the pace: a character every other frame
        {"<cps=*0.5>abc", {"", "<cps=*0.5>a", "<cps=*0.5>a", "<cps=*0.5>ab"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.typewriter.SetText(c.text);
        EXPECT_EQ(f.Run(static_cast<int>(c.frames.size())), c.frames) << c.text;
    }
}

TEST(TaleonTypewriter, APressShowsThePageUpToItsNextPauseAndThenGoesOn) {
    Fixture f;
    f.typewriter.SetText("abc<w>de<w=5>f<w>");
    f.Run(1);
    // WHEN the player presses while it types, THEN the page shows to its pause
    f.typewriter.Continue();
    EXPECT_EQ(f.text.text, "abc");
    EXPECT_TRUE(f.typewriter.AtPause());
    EXPECT_TRUE(f.typewriter.Revealing());
    // WHEN the player presses at the pause, THEN the typing goes on from it
    f.typewriter.Continue();
    EXPECT_FALSE(f.typewriter.AtPause());
    EXPECT_EQ(f.Run(1), (Shown{"abc<w>d"}));
    // A press passes a timed pause too, and the last <w> waits at the end.
    f.typewriter.Continue();
    EXPECT_EQ(f.text.text, "abc<w>de");
    EXPECT_FALSE(f.typewriter.AtPause());  // it counts its seconds
    f.typewriter.Continue();
    f.typewriter.Continue();
    EXPECT_EQ(f.text.text, "abc<w>de<w=5>f");
    EXPECT_TRUE(f.typewriter.AtPause());
    f.typewriter.Continue();
    EXPECT_FALSE(f.typewriter.Revealing());
    EXPECT_EQ(f.text.text, "abc<w>de<w=5>f<w>");

    // Finish (skipping) passes every pause at once.
    f.typewriter.SetText("a<w>b<w>c");
    f.Run(1);
    f.typewriter.Finish();
    EXPECT_EQ(f.text.text, "a<w>b<w>c");
    EXPECT_FALSE(f.typewriter.Revealing());
}

TEST(TaleonTypewriter, ARevealPutBackAtAPauseWaitsThere) {
    // GIVEN a reveal waiting at a <w> and one counting a timed pause, and
    // how each goes on (one world at a time: handles find their world's objects)
    for (const char* text : {"ab<w>cd", "ab<w=1>cd"}) {
        std::optional<std::pair<size_t, float>> at;
        bool atPause = false;
        Shown after;
        {
            Fixture f;
            f.typewriter.SetText(text);
            f.Run(3);
            at = f.typewriter.Revealed();
            atPause = f.typewriter.AtPause();
            after = f.Run(12);
        }
        ASSERT_TRUE(at);
        // WHEN another typewriter is put where it stood
        Fixture g;
        g.typewriter.SetText(text);
        g.typewriter.SetRevealed(at->first, at->second);
        // THEN it goes on as the first did
        EXPECT_EQ(g.typewriter.AtPause(), atPause) << text;
        EXPECT_EQ(g.Run(12), after) << text;
    }
}

}  // namespace
}  // namespace taleon
