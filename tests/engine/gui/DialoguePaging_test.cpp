#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/DialoguePaging.h"
#include "platform/core/Log.h"
#include "platform/text/RichText.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// A box that shows `capacity` characters, markup taking no room (the way
// the real layout counts, with every character one cell wide; nothing at
// all fits a box of no capacity).
DialogueFitCount Capacity(size_t capacity) {
    return [capacity](std::string_view text) {
        RichTextReader reader(text, true, TextStyle{});
        RichTextReader::Character c;
        for (size_t shown = 0; reader.Next(c); ++shown)
            if (shown == capacity) return capacity == 0 ? TextFit{} : TextFit{c.rawIndex, c.rawByte, false};
        return TextFit{reader.rawCharacters(), text.size(), true};
    };
}

using Parts = std::vector<DialoguePart>;

TEST(DialoguePaging, BlocksNamesAndCuts) {
    struct Case {
        const char* text;
        size_t capacity;
        Parts parts;
    };
    const Case cases[] = {
        {"", 100, {}},
        {"Hello there.", 100, {{"Clerk", "Hello there."}}},
        // Blank lines separate blocks; three line feeds leave one that the trim removes.
        {"One.\n\nTwo.", 100, {{"Clerk", "One."}, {"Clerk", "Two."}}},
        {"One.\n\n\nTwo.\n\n", 100, {{"Clerk", "One."}, {"Clerk", "Two."}}},
        {"One.\n\n \n\nTwo.", 100, {{"Clerk", "One."}, {"Clerk", ""}, {"Clerk", "Two."}}},
        // The name prefix holds for its block and the later ones.
        {"{Guard} Good morning.\n\nStop!", 100, {{"Guard", "Good morning."}, {"Guard", "Stop!"}}},
        {"{ Guard }Hi", 100, {{"Guard", "Hi"}}},
        {"{}Hi", 100, {{"", "Hi"}}},
        {"{Guard", 100, {{"Clerk", "{Guard"}}},
        {"Hi\n\n{Guard}\n\nHo", 100, {{"Clerk", "Hi"}, {"Guard", "Ho"}}},  // a block of only a name
        // Cut at the last space within the fit, the space dropped.
        {"Once upon a time", 10, {{"Clerk", "Once upon"}, {"Clerk", "a time"}}},
        // The fit ends right at a word's end: the space after it is not looked at.
        {"Once upon a time", 9, {{"Clerk", "Once"}, {"Clerk", "upon a"}, {"Clerk", "time"}}},
        {"Once   upon a time", 10, {{"Clerk", "Once  "}, {"Clerk", "upon a"}, {"Clerk", "time"}}},
        // No space in the fit: cut at exactly the fit, mid-word.
        {"abcdefghij", 4, {{"Clerk", "abcd"}, {"Clerk", "efgh"}, {"Clerk", "ij"}}},
        // Characters, not bytes.
        {"été été", 5, {{"Clerk", "été"}, {"Clerk", "été"}}},
        // A box that shows nothing still moves on, one character a page.
        {"ab c", 0, {{"Clerk", "a"}, {"Clerk", "b"}, {"Clerk", "c"}}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::string name = "unchanged";
        EXPECT_EQ(GenerateDialogueParts("Clerk", c.text, Capacity(c.capacity), &name), c.parts) << c.text;
        const bool named = std::string_view(c.text).find('{') != std::string_view::npos &&
                           std::string_view(c.text).find('}') != std::string_view::npos;
        if (!named) {
            EXPECT_EQ(name, "unchanged") << c.text;
        }
    }
    std::string name;
    GenerateDialogueParts("Clerk", "{A} x\n\n{ B } y", Capacity(100), &name);
    EXPECT_EQ(name, "B");
}

TEST(DialoguePaging, TagsOpenAtACutAreClosedAndReopened) {
    struct Case {
        const char* text;
        size_t capacity;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"<i>Once upon a time</i>", 10, {"<i>Once upon</i>", "<i>a time</i>"}},
        // Closed in the order they were opened; reopened outermost first.
        {"<color=red><b>Hello world</b></color>", 6,
         {"<color=red><b>Hello</color></b>", "<color=red><b>world</b></color>"}},
        // Carried tags come back in lower case, also into later blocks.
        {"<COLOR=#FF0000>aaa bbb\n\nccc", 4,
         {"<COLOR=#FF0000>aaa</color>", "<color=#ff0000>bbb</color>", "<color=#ff0000>ccc</color>"}},
        // A tag closed on a later page ends there.
        {"<b>one two</b> three four", 5, {"<b>one</b>", "<b>two</b>", "three", "four"}},
        // Nested tags of one kind close from the most recent.
        {"<size=20><size=30>a</size> b", 100, {"<size=20><size=30>a</size> b</size>"}},
        // A box that shows nothing: a character a page, with its tags.
        {"<b>ab</b> <i>c</i>", 0, {"<b>a</b>", "<b>b</b>", "<i>c</i>"}},
        // A closing tag without a partner is kept and ignored.
        {"</b>alone", 100, {"</b>alone"}},
        // A typing speed goes on over a cut (and is not taken for a colour);
        // the pauses stay where they stand.
        {"<color=red><cps=5>aa</color> bb<w> cc", 3,
         {"<color=red><cps=5>aa</color></cps>", "<cps=5>bb<w></cps>", "<cps=5>cc</cps>"}},
        {"a<w=1.5> b<nw><fast>", 100, {"a<w=1.5> b<nw><fast>"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::vector<std::string> pages;
        for (const auto& p : GenerateDialogueParts("", c.text, Capacity(c.capacity))) pages.push_back(p.text);
        EXPECT_EQ(pages, c.pages) << c.text;
    }
}

TEST(DialoguePaging, BadMarkupDropsTheWholeLine) {
    std::string manyOpen;
    for (int i = 0; i < 40; ++i) manyOpen += "<b>";
    manyOpen += "so many tags left open";
    struct Case {
        std::string text;
        size_t capacity;
        std::string page;
    };
    const Case cases[] = {
        {"Fine.\n\na<b", 100, "a<b"},          // earlier blocks go too
        {"<u>under</u>", 100, "<u>under</u>"},
        {"<b >x</b >", 100, "<b >x</b >"},
        {"x <color", 100, "x <color"},
        {manyOpen, 10, "tags left"},     // too many tags to reopen on the next page
        {"wait<w=soon>", 100, "wait<w=soon>"},  // a pacing tag with a value it cannot take
        {"<cps=0>x", 100, "<cps=0>x"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(GenerateDialogueParts("", c.text, Capacity(c.capacity)).empty()) << c.text;
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0], (LogLine{LogLevel::Error, "Text formating invalid in line: " + c.page})) << c.text;
        // Handed to the caller instead, the same line, and nothing logged.
        std::vector<LogLine> messages;
        EXPECT_TRUE(GenerateDialogueParts("", c.text, Capacity(c.capacity), nullptr, messages).empty());
        EXPECT_EQ(messages, log.Lines()) << c.text;
    }
}

TEST(DialoguePaging, MessagesHandedToTheCallerAreThoseItWouldLog) {
    // A box that shows nothing warns once a line; good text gives no message.
    const struct {
        std::string text;
        size_t capacity;
    } cases[] = {{"ab cd\n\nef", 0}, {"{Ann} <b>bold</b> and plain", 4}, {"Fine.", 100}};
    for (const auto& c : cases) {
        LogCapture log;
        const Parts logged = GenerateDialogueParts("Clerk", c.text, Capacity(c.capacity));
        const std::vector<LogLine> expected = log.Lines();
        log.Clear();
        std::vector<LogLine> messages;
        std::string name;
        EXPECT_EQ(GenerateDialogueParts("Clerk", c.text, Capacity(c.capacity), &name, messages), logged) << c.text;
        EXPECT_EQ(messages, expected) << c.text;
        EXPECT_TRUE(log.Lines().empty()) << c.text;
        EXPECT_EQ(expected.size(), c.capacity == 0 ? 1u : 0u) << c.text;
    }
}

TEST(DialoguePaging, EveryPageFitsTheRealBox) {
    TextSettings settings;
    settings.fontSize = 20;
    const float width = 300, height = 3 * 23.3f;  // three lines of DejaVu Sans at 20 pixels
    const DialogueFitCount fit = [&](std::string_view t) { return MeasureTextFit(t, settings, width, height); };

    const std::string text =
        "<b>It was</b> a bright cold day in April, and the clocks were striking thirteen. <i>Winston Smith, his chin "
        "nuzzled into his breast in an effort to escape the vile wind, slipped quickly through the glass doors of "
        "Victory Mansions,</i> though not quickly enough to prevent a swirl of gritty dust from entering along with "
        "him. 日本語の文章もこの箱に入る分だけ切られて、次のページに続きます。";
    const Parts parts = GenerateDialogueParts("N", text, fit);
    ASSERT_GE(parts.size(), 3u);
    std::string shown;
    for (const auto& p : parts) {
        EXPECT_TRUE(fit(p.text).complete) << p.text;
        const TextLayoutResult r = LayoutText(p.text, settings, width, height);
        for (const auto& g : r.glyphs) shown += std::to_string(g.glyph) + ",";
    }
    // Nothing is lost or doubled: the pages show the glyphs of the whole text
    // less the spaces dropped at the cuts.
    std::string all;
    TextSettings unbounded = settings;
    unbounded.horizontalOverflow = HorizontalWrapMode::Overflow;
    for (const auto& g : LayoutText(text, unbounded, 1e9f, 1e9f).glyphs) all += std::to_string(g.glyph) + ",";
    EXPECT_LE(shown.size(), all.size());
    EXPECT_GE(shown.size() + 4 * parts.size(), all.size());

    // A larger size left open across cuts is measured as the later pages
    // show it, so they fit too (and no word is lost off their bottom).
    std::string big = "<size=30>";
    for (int i = 0; i < 60; ++i) big += "word" + std::to_string(i) + " ";
    const Parts bigParts = GenerateDialogueParts("N", big, fit);
    ASSERT_GE(bigParts.size(), 4u);
    for (const auto& p : bigParts) {
        EXPECT_TRUE(p.text.starts_with("<size=30>")) << p.text;
        EXPECT_TRUE(fit(p.text).complete) << p.text;
    }

    // A cut inside italics: closed at the end of the page, reopened after.
    const float upon = LayoutText("Once upon", settings, 1e9f, 1e9f).lines[0].width;
    const Parts italic = GenerateDialogueParts(
        "", "<i>Once upon a time</i>", [&](std::string_view t) { return MeasureTextFit(t, settings, upon + 1, 24); });
    EXPECT_EQ(italic, (Parts{{"", "<i>Once upon</i>"}, {"", "<i>a time</i>"}}));
}

TEST(DialoguePaging, HugeAndHostileTextEnds) {
    TextSettings settings;
    const DialogueFitCount box = [&](std::string_view t) { return MeasureTextFit(t, settings, 400, 60); };
    std::string words;
    while (words.size() < (1u << 20)) words += "lorem ipsum dolor sit amet ";
    const Parts parts = GenerateDialogueParts("", words, box);
    ASSERT_GT(parts.size(), 1000u);
    size_t total = 0;
    for (const auto& p : parts) total += p.text.size() + 1;
    EXPECT_EQ(total, words.size());  // every word once, one space dropped at each cut

    const std::string hostile[] = {std::string("\xFF\xFE <b>\xC0\xAF", 9), std::string(2000, '\n'),
                                   std::string("{\xFF}x", 4), "<><><>"};
    for (const auto& text : hostile) {
        LogCapture log;
        for (const auto& p : GenerateDialogueParts("", text, box)) EXPECT_LE(p.text.size(), text.size() + 64);
    }
}

}  // namespace
}  // namespace taleon
