#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "platform/core/Log.h"
#include "platform/text/Font.h"
#include "platform/text/GlyphRaster.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// Room enough that neither width nor height limits the short texts laid out with it.
constexpr float kWide = 10000;

TextSettings At(float size) {
    TextSettings s;
    s.fontSize = size;
    return s;
}

// The raw text of each laid-out line.
std::vector<std::string> Lines(const std::string& text, const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (const auto& line : r.lines) {
        // rawBegin and rawEnd count characters, while substr needs bytes: characters 0 to 3 of
        // "日本語です" are bytes 0 to 9. Tags at the edges of a line lie outside its range, so "<i>Once
        // upon a time</i>" gives the same lines as the plain text.
        const size_t b = utf8::ByteOffset(text, line.rawBegin), e = utf8::ByteOffset(text, line.rawEnd);
        out.push_back(text.substr(b, e - b));
    }
    return out;
}

// Measures the first line only, so a text with a line break in it gives the width up to that
// break. A text without lines has width 0.
float WidthOf(const std::string& text, const TextSettings& s) {
    const auto r = LayoutText(text, s, kWide, kWide);
    return r.lines.empty() ? 0 : r.lines[0].width;
}

TEST(TextLayout, WidthsComeFromTheFontThatDrawsEachGlyph) {
    const TextSettings s = At(20);
    // Real advances: proportional, scaled linearly with the size.
    EXPECT_LT(WidthOf("iiii", s), WidthOf("WWWW", s) / 2);
    EXPECT_FLOAT_EQ(WidthOf("Hello", At(40)), 2 * WidthOf("Hello", s));
    TextSettings bold = s;
    bold.fontStyle = FontStyle::Bold;
    EXPECT_GT(WidthOf("Hello", bold), WidthOf("Hello", s));

    // Latin from DejaVu Sans, ideographs from the CJK fallback at one em
    // each, and the line is as tall as the taller font needs.
    const auto latin = LayoutText("A", s, kWide, kWide);
    const auto mixed = LayoutText("A日", s, kWide, kWide);
    ASSERT_EQ(mixed.glyphs.size(), 2u);
    EXPECT_EQ(mixed.glyphs[0].face->familyName(), "DejaVu Sans");
    EXPECT_NE(mixed.glyphs[1].face->familyName().find("CJK"), std::string::npos);
    // The ideograph adds exactly the font size, 20, to the line that holds the "A" alone.
    EXPECT_FLOAT_EQ(mixed.lines[0].width - latin.lines[0].width, 20);
    EXPECT_GT(mixed.lines[0].height, latin.lines[0].height);
    EXPECT_TRUE(mixed.missing.empty());
}

TEST(TextLayout, CharactersNoFontHasAreReportedAndStillTakeRoom) {
    const auto r = LayoutText("a\U0001FAE0b\U0001FAE0", At(20), kWide, kWide);  // an emoji twice
    // The character occurs twice but is listed once, while both occurrences keep their glyphs,
    // which makes four with "a" and "b".
    EXPECT_EQ(r.missing, std::vector<char32_t>{0x1FAE0});
    EXPECT_EQ(r.glyphs.size(), 4u);
    EXPECT_TRUE(r.fit.complete);
}

TEST(TextLayout, MarkupIsReadNotDrawn) {
    const TextSettings s = At(20);
    struct Case {
        const char* text;
        size_t glyphs;
    };
    const Case cases[] = {
        {"<b>Hi</b>", 2},        {"<I>Hi</I>", 2},     {"<color=red>Hi</color>", 2}, {"<size=30>Hi</size>", 2},
        {"</b>Hi", 2},           {"<b>Hi", 2},         {"<u>Hi</u>", 9},             {"a<b", 3},
        {"<color=nonsense>Hi", 2}, {"<b >Hi", 6},      {"<<b>Hi", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(LayoutText(c.text, s, kWide, kWide).glyphs.size(), c.glyphs) << c.text;

    const auto r = LayoutText("a<b>b<i>c</b>d</i><color=#FF000080>e<size=40>f</size>g</color>h", s, kWide, kWide);
    ASSERT_EQ(r.glyphs.size(), 8u);
    const FontStyle styles[] = {FontStyle::Normal, FontStyle::Bold, FontStyle::BoldAndItalic, FontStyle::Italic,
                                FontStyle::Normal, FontStyle::Normal, FontStyle::Normal, FontStyle::Normal};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(r.glyphs[i].style, styles[i]) << i;
    EXPECT_EQ(r.glyphs[2].face->styleName(), "Bold Oblique");
    EXPECT_EQ(r.glyphs[2].synthetic, FontStyle::Normal);
    EXPECT_EQ(r.glyphs[4].color, (Color{1, 0, 0, 128.0f / 255}));
    EXPECT_EQ(r.glyphs[5].size, 40);
    EXPECT_EQ(r.glyphs[6].size, 20);
    EXPECT_EQ(r.glyphs[7].color, s.color);
    EXPECT_EQ(r.glyphs[7].character, utf8::Length(std::string_view("a<b>b<i>c</b>d</i><color=#FF000080>e<size=40>f</size>g</color>")));

    // The CJK family has no italic, and Japanese type none either: its
    // characters stay upright in an italic text, the Latin ones slant (in
    // the Latin family's own oblique face); a missing bold is still made.
    const auto cjk = LayoutText("<i>a日のト！</i>", s, kWide, kWide);
    ASSERT_EQ(cjk.glyphs.size(), 5u);
    EXPECT_EQ(cjk.glyphs[0].face->styleName(), "Oblique");
    for (const LaidOutGlyph& g : cjk.glyphs) EXPECT_EQ(g.synthetic, FontStyle::Normal) << g.character;

    TextSettings plain = s;
    plain.richText = false;
    EXPECT_EQ(LayoutText("<b>Hi</b>", plain, kWide, kWide).glyphs.size(), 9u);
}

TEST(TextLayout, LinesBreakByTheUnicodeRules) {
    const TextSettings s = At(20);
    // One unit more than this holds "Once upon" but not the "a" after it; the space at the wrap
    // may hang over the edge.
    const float upon = WidthOf("Once upon", s);
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // An ideograph is 20 wide at this size, so a width of 61 holds three. In "日本語。です" the fourth
    // character may not start a line, so it takes "語" down with it and the first line keeps only
    // two.
    const Case cases[] = {
        // The space of a wrap stays with the line before.
        {"Once upon a time", upon + 1, {"Once upon ", "a time"}},
        {"<i>Once upon a time</i>", upon + 1, {"Once upon ", "a time"}},
        // Japanese breaks between characters, but never before "。".
        {"日本語です", 61, {"日本語", "です"}},
        {"日本語。です", 61, {"日本", "語。で", "す"}},
        // A word wider than the line is broken inside, at least one
        // character a line even when none fits.
        {"abcdef", WidthOf("abc", s) + 0.5f, {"abc", "def"}},
        {"ab", 1, {"a", "b"}},
        {"a b", 0, {"a ", "b"}},
        // Hard breaks, also empty lines and CR LF.
        {"a\nb", kWide, {"a\n", "b"}},
        {"a\n\nb", kWide, {"a\n", "\n", "b"}},
        {"a\r\nb", kWide, {"a\r\n", "b"}},
        {"a-b c", kWide, {"a-b c"}},
    };
    for (const auto& c : cases) {
        const auto r = LayoutText(c.text, s, c.width, kWide);
        EXPECT_EQ(Lines(c.text, r), c.lines) << c.text;
        // A line with a single glyph is exempt, since a line takes one character even if it is too
        // wide. The small allowance is for float rounding.
        for (const auto& line : r.lines)
            if (c.width > 5 && line.glyphCount > 1) {  // wider than one glyph
                EXPECT_LE(line.width, c.width + 0.01f) << c.text;
            }
    }

    // Without wrapping, a width of 10 is ignored and only the newline ends a line.
    TextSettings noWrap = s;
    noWrap.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines("Once upon a time\nend", LayoutText("Once upon a time\nend", noWrap, 10, kWide)),
              (std::vector<std::string>{"Once upon a time\n", "end"}));
}

TEST(TextLayout, TheFitCountsLeadingRawCharactersOfWholeLines) {
    const TextSettings s = At(20);
    const float lineHeight = LayoutText("x", s, kWide, kWide).lines[0].height;
    const float upon = WidthOf("Once upon", s);
    struct Case {
        std::string text;
        float width, height;
        size_t characters;
        bool complete;
    };
    // The count runs up to where the next line starts: "Once upon " is 10 characters, and the
    // leading <i> makes it 13. If no line fits, the count is 0, even for tags before the first
    // glyph. In the last row each of the two stray bytes counts as one character, so "a", the two
    // bytes, "b" and the space make 5.
    const Case cases[] = {
        {"Once upon a time", upon + 1, lineHeight, 10, false},
        {"<i>Once upon a time</i>", upon + 1, lineHeight, 13, false},  // markup counts, up to the next line
        {"Once upon a time", upon + 1, 2 * lineHeight, 16, true},
        {"<i>Once upon a time</i>", upon + 1, 2 * lineHeight, 23, true},
        {"été à la", WidthOf("été à ", s) + 1, lineHeight, 6, false},  // characters, not bytes
        {"日本語です", 61, 40, 3, false},
        {"x", kWide, lineHeight / 2, 0, false},                        // not even one character fits
        {"<b>x</b>", kWide, lineHeight / 2, 0, false},
        {"", 10, 0, 0, true},
        {"<b></b>", 10, 0, 7, true},                                   // nothing to show: all of it fits
        {std::string("a\xE2\x82" "b c", 6), WidthOf("a\xEF\xBF\xBD\xEF\xBF\xBD" "b ", s) + 1, lineHeight, 5, false},
    };
    for (const auto& c : cases) {
        const TextFit fit = MeasureTextFit(c.text, s, c.width, c.height);
        EXPECT_EQ(fit.characters, c.characters) << c.text;
        EXPECT_EQ(fit.complete, c.complete) << c.text;
        // Both measures must name the same cut, so that either can be used to split the text.
        EXPECT_EQ(fit.bytes, utf8::ByteOffset(c.text, fit.characters)) << c.text;
        // The full layout and the measurement must agree on the fit, or text would be lost or
        // repeated between them.
        const TextLayoutResult full = LayoutText(c.text, s, c.width, c.height);
        EXPECT_EQ(full.fit.characters, fit.characters) << c.text;
    }
}

TEST(TextLayout, LineSpacingAndAlignmentPlaceTheLines) {
    TextSettings s = At(20);
    const auto single = LayoutText("a\nb", s, 200, kWide);
    s.lineSpacing = 1.5f;
    const auto spaced = LayoutText("a\nb", s, 200, kWide);
    ASSERT_EQ(spaced.lines.size(), 2u);
    // The first line starts at 0, so the top of the second is the whole line advance and grows by
    // the same factor as the spacing.
    EXPECT_FLOAT_EQ(spaced.lines[1].top, 1.5f * single.lines[1].top);
    EXPECT_FLOAT_EQ(spaced.glyphs[1].y - spaced.glyphs[0].y, 1.5f * (single.glyphs[1].y - single.glyphs[0].y));

    // The settings are reused below, and the expected positions assume normal spacing.
    s.lineSpacing = 1;
    const float w = WidthOf("ab", s);
    const float height = 100;
    const float content = single.lines[0].height;  // one line: ascender to descender, no gap in DejaVu
    struct Case {
        TextAnchor anchor;
        float left, top;
    };
    // Alignment shares out the free room, 200 - w across and height - content down: none of it
    // goes before the text for UpperLeft, half for MiddleCenter and all for LowerRight.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},
        {TextAnchor::MiddleCenter, (200 - w) / 2, (height - content) / 2},
        {TextAnchor::LowerRight, 200 - w, height - content},
    };
    for (const auto& c : cases) {
        s.alignment = c.anchor;
        const auto r = LayoutText("ab", s, 200, height);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NEAR(r.lines[0].left, c.left, 0.01f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(r.lines[0].top, c.top, 0.01f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(r.glyphs[0].x, c.left, 0.01f);
        // The y of a glyph is its baseline, not its top edge.
        EXPECT_NEAR(r.glyphs[0].y, r.lines[0].baseline, 0.01f);
    }
}

TEST(TextLayout, OnlyWhatFitsIsLaidOut) {
    const TextSettings s = At(20);
    // A megabyte of words, and a megabyte without a break opportunity: the
    // fit is that of a short prefix and only the visible lines are built.
    std::string words;
    while (words.size() < (1u << 20)) words += "lorem ipsum dolor ";
    std::string solid(1u << 20, 'x');
    for (const std::string* text : {&words, &solid}) {
        const TextLayoutResult r = LayoutText(*text, s, 300, 100);
        EXPECT_FALSE(r.fit.complete);
        EXPECT_LT(r.glyphs.size(), 200u);
        // The whole TextFit is compared, so the first 2000 bytes must overflow the box as well and
        // stop at the same character.
        EXPECT_EQ(r.fit, MeasureTextFit(text->substr(0, 2000), s, 300, 100));
    }
    // With vertical overflow the height no longer cuts the text, so the full megabyte is measured.
    // The words are ASCII, so bytes and characters are equal in number.
    TextSettings overflow = s;
    overflow.verticalOverflow = VerticalWrapMode::Overflow;
    const TextFit all = MeasureTextFit(words, overflow, 300, 100);
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.characters, words.size());
}

TEST(TextLayout, HostileTextIsLaidOutSafely) {
    const TextSettings s = At(20);
    // Strings with a NUL inside need an explicit length, because the constructor would otherwise
    // stop at the NUL.
    const std::string cases[] = {
        std::string("\xEF\xBF\xBF\xEF\xBF\xBF a", 8),  // U+FFFF, the line breaker's end mark
        std::string("\xFF\xFE\x80 \xC0\xAF", 6),
        std::string(1000, '<'),
        std::string(5000, '\n'),
        "<size=100000>big</size><size=-3>x<size=nan>y",
        std::string("a\0b", 3),
        "\xCC\x81\xCC\x81 leading marks",
    };
    for (const auto& text : cases) {
        const TextLayoutResult r = LayoutText(text, s, 100, 100);
        EXPECT_LE(r.fit.characters, utf8::Length(text));
        // Sizes from tags are held to the limit as well. A NaN size would fail here too, since no
        // comparison with NaN is true.
        for (const auto& g : r.glyphs) EXPECT_LE(g.size, kMaxFontSize);
    }
    TextSettings odd = s;
    odd.fontSize = -5;
    odd.lineSpacing = -1;
    EXPECT_TRUE(MeasureTextFit("a\nb", odd, -10, 1000).complete);
}

TEST(Font, AFileThatIsMissingOrNotAFontIsAClearError) {
    testing::TempDir dir;
    dir.Write("notes.ttf", "these are not glyphs");
    dir.Write("fonts/Serif.ttf", "");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir / "fonts/Serif.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    AssetStore assets(dir.path());
    std::string error;
    struct Case {
        const char* path;
        int index;
        const char* error;
    };
    const Case cases[] = {
        {"missing.ttf", 0, "the font file 'missing.ttf' was not found in the game folder"},
        {"../outside.ttf", 0, "the font file '../outside.ttf' was not found in the game folder"},
        {"notes.ttf", 0, "the file 'notes.ttf' is not a font (FreeType cannot read it)"},
        {"fonts/Serif.ttf", 3, "the font file 'fonts/Serif.ttf' has no face number 3"},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_EQ(assets.LoadFont(c.path, c.index, error), nullptr) << c.path;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(FontFace::Load(dir / "missing.ttf", 0, error), nullptr);
    EXPECT_EQ(error, "the font file '" + (dir / "missing.ttf").string() + "' was not found");

    // A game's own font leads its chain; the defaults fill what it lacks.
    FontFamily own;
    own.regular = assets.LoadFont("fonts/Serif.ttf", 0, error);
    ASSERT_TRUE(own.regular) << error;
    EXPECT_EQ(own.regular->familyName(), "DejaVu Serif");
    EXPECT_EQ(assets.LoadFont("fonts/Serif.ttf", 0, error), own.regular);  // read once
    TextSettings s = At(20);
    s.font = FontChain::WithFallback(own);
    const auto r = LayoutText("<b>a</b>日<i>a日</i>", s, kWide, kWide);
    ASSERT_EQ(r.glyphs.size(), 4u);
    EXPECT_EQ(r.glyphs[0].face, own.regular.get());
    EXPECT_EQ(r.glyphs[0].synthetic, FontStyle::Bold);
    EXPECT_NE(r.glyphs[1].face->familyName().find("CJK"), std::string::npos);
    // Its Latin letters slant where it has no italic; Japanese never does.
    EXPECT_EQ(r.glyphs[2].synthetic, FontStyle::Italic);
    EXPECT_EQ(r.glyphs[3].synthetic, FontStyle::Normal);
}

TEST(TextWidget, LaysOutWithItsOwnSettings) {
    Text text;
    text.text = "Once upon a time";
    text.fontSize = 20;
    const float upon = WidthOf("Once upon", At(20));
    const float lineHeight = LayoutText("x", At(20), kWide, kWide).lines[0].height;
    EXPECT_EQ(text.Fit(text.text, upon + 1, lineHeight).characters, 10u);
    EXPECT_EQ(text.Layout(upon + 1, 2 * lineHeight).lines.size(), 2u);
    text.fontSize = 10;  // a changed setting lays it out again
    // At half the size the whole sentence is narrower than "Once upon" was at 20, so it no longer
    // wraps.
    EXPECT_EQ(text.Layout(upon + 1, 2 * lineHeight).lines.size(), 1u);
    text.text = "a\nb\nc";
    // The box is two lines high at size 20, which leaves room for three lines at size 10.
    EXPECT_EQ(text.Layout(upon + 1, 2 * lineHeight).lines.size(), 3u);
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

TEST(GlyphRaster, DrawsTheGlyphsOfTheLayoutAtTheirSizeAndStyle) {
    const auto ink = [](const GlyphBitmap& b) {
        long sum = 0;
        for (uint8_t c : b.coverage) sum += c;
        return sum;
    };
    TextSettings s;
    s.fontSize = 40;
    const auto r = LayoutText("H <b>H</b>", s, 1000, 1000);
    ASSERT_EQ(r.glyphs.size(), 3u);
    const GlyphBitmap regular = RasterizeGlyph(r.glyphs[0]);
    EXPECT_EQ(RasterizeGlyph(r.glyphs[1]).width, 0);  // a space has no image
    // An H of 40 pixels: about 29 pixels tall standing on the baseline.
    EXPECT_NEAR(regular.top, 29, 2);
    EXPECT_NEAR(regular.height, 29, 2);
    EXPECT_GT(regular.width, 15);
    EXPECT_GT(ink(RasterizeGlyph(r.glyphs[2])), ink(regular));  // the bold face

    // A glyph the layout asks to slant is drawn slanted, so wider than upright.
    const auto upright = LayoutText("日", s, 1000, 1000);
    ASSERT_EQ(upright.glyphs.size(), 1u);
    LaidOutGlyph slanted = upright.glyphs[0];
    slanted.synthetic = FontStyle::Italic;
    EXPECT_GT(RasterizeGlyph(slanted).width, RasterizeGlyph(upright.glyphs[0]).width);
}

// A copy of a font with the units per em of its head table set to `units`
// (its outlines keep their coordinates, so its glyphs grow by 2048 / units).
std::string WithUnitsPerEm(const char* file, uint16_t units) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string font = bytes.str();
    const auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(font.at(at + i));
        return v;
    };
    for (uint32_t t = 0, tables = be(4, 2); t < tables; ++t) {
        const size_t entry = 12 + 16 * t;
        if (font.compare(entry, 4, "head") != 0) continue;
        const size_t field = be(entry + 8, 4) + 18;
        font.at(field) = static_cast<char>(units >> 8);
        font.at(field + 1) = static_cast<char>(units & 0xFF);
    }
    return font;
}

TEST(GlyphRaster, AGlyphFarLargerThanItsSizeIsLeftOutAndSaidOnce) {
    // GIVEN a font whose units per em (16, which is allowed) make every glyph
    // over a hundred times the size it is drawn at
    testing::TempDir dir;
    dir.Write("tiny-em.ttf", WithUnitsPerEm("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16));
    std::string error;
    FontFamily bomb;
    bomb.regular = FontFace::Load(dir / "tiny-em.ttf", 0, error);
    ASSERT_TRUE(bomb.regular) << error;
    ASSERT_EQ(bomb.regular->unitsPerEm(), 16);
    TextSettings s;
    s.fontSize = 100;
    s.font = FontChain::WithFallback(bomb);
    const auto r = LayoutText("HW", s, 1e9f, 1e9f);
    ASSERT_EQ(r.glyphs.size(), 2u);
    ASSERT_EQ(r.glyphs[0].face, bomb.regular.get());

    // WHEN its glyphs are drawn
    LogCapture log;
    const int width0 = RasterizeGlyph(r.glyphs[0]).width;
    const int width1 = RasterizeGlyph(r.glyphs[1]).width;

    // THEN no bitmap is made for them, and the font is named once
    EXPECT_EQ(width0, 0);
    EXPECT_EQ(width1, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].message.rfind("The font 'tiny-em.ttf' has glyphs too large to draw (glyph ", 0), 0u)
        << log.Lines()[0].message;

    // and the glyphs of the unchanged font at the largest size are drawn
    TextSettings largest;
    largest.fontSize = kMaxFontSize;
    const auto big = LayoutText("HW", largest, 1e9f, 1e9f);
    ASSERT_EQ(big.glyphs.size(), 2u);
    EXPECT_GT(RasterizeGlyph(big.glyphs[0]).height, kMaxFontSize / 2);
    EXPECT_GT(RasterizeGlyph(big.glyphs[1]).width, kMaxFontSize / 2);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace taleon
