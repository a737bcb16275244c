#include "platform/text/TextLayout.h"

#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <string>

#include "platform/text/LineBreak.h"

namespace taleon {

namespace {

// Widths and heights are compared with this much slack, so that a text
// measured to fit exactly is not cut by a rounding error.
constexpr float kSlack = 0.01f;
constexpr size_t kMaxMissing = 64;

bool IsHardBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Characters that take no glyph and no width (line breaks, C0/C1 controls).
bool IsControl(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0) || IsHardBreak(c); }

// Characters that may hang past the end of a line without counting.
bool IsHanging(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || IsHardBreak(c); }

// Invisible format characters: shaped with the font of their neighbour,
// never reported as missing.
bool IsIgnorable(char32_t c) {
    if (c < 0xAD) return false;
    return c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Marks and joiners stay with the font of the character they belong to.
bool SticksToPrevious(char32_t c) {
    if (IsIgnorable(c) || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;
    if (c < 0x300) return false;
    const auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Chinese, Japanese and Korean type has no italic: a slant is never made
// up for these characters (a face's own italic still draws them). Han,
// kana, bopomofo, hangul, their symbols, punctuation and full-width forms.
bool TakesNoSlant(char32_t c) {
    if (c < 0x1100) return false;
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1B000 && c <= 0x1B16F) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

float Clean(float v, float fallback) { return std::isnan(v) ? fallback : v; }

class Layouter {
public:
    // Starts a layout. The working buffers keep their capacity from one
    // layout to the next (the pager asks for many small ones).
    void Reset(std::string_view text, const TextSettings& settings, float width, float height, TextLayoutResult* out) {
        settings_ = &settings;
        chain_ = settings.font ? settings.font : FontChain::Default();
        width_ = std::max(0.0f, Clean(width, 0));
        height_ = std::max(0.0f, Clean(height, 0));
        wrap_ = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
        truncate_ = settings.verticalOverflow == VerticalWrapMode::Truncate;
        lineSpacing_ = std::clamp(Clean(settings.lineSpacing, 1), 0.0f, 100.0f);
        reader_ = RichTextReader(text, settings.richText, BaseStyle(settings));
        out_ = out;
        for (size_t style = 0; style < styleFaces_.size(); ++style) {
            styleFaces_[style].clear();
            for (const auto& family : chain_->families) {
                FontStyle synthetic;
                const FontFace* face = family.FaceFor(static_cast<FontStyle>(style), synthetic);
                styleFaces_[style].emplace_back(face, synthetic);
            }
        }
        chars_.clear();
        styles_.clear();
        styles_.push_back(reader_.style());
        seenVersion_ = reader_.styleVersion();
        exhausted_ = false;
        brks_.clear();
        brkValid_ = 0;
        pool_.clear();
        word_.clear();
        line_.clear();
        lineClusters_ = 0;
        lineFirstCp_ = 0;
        lineAscent_ = lineDescent_ = lineGap_ = 0;
        wordWidth_ = wordTrail_ = 0;
        overlong_ = false;
        penX_ = lineTrail_ = 0;
        y_ = contentBottom_ = 0;
        linesDone_ = 0;
        stopped_ = false;
        stopFit_ = {};
        if (out_) out_->font = chain_;
    }

    TextFit Run();

private:
    static TextStyle BaseStyle(const TextSettings& s) {
        TextStyle style;
        style.fontStyle = s.fontStyle;
        style.color = s.color;
        style.size = std::clamp(Clean(s.fontSize, 14), kMinFontSize, kMaxFontSize);
        return style;
    }

    struct Cluster {
        size_t cpBegin = 0, cpEnd = 0;  // visible characters it draws
        float advance = 0, x = 0;
        float ascent = 0, descent = 0, gap = 0;
        uint32_t glyphBegin = 0, glyphEnd = 0;  // in pool_
        bool hanging = false;
    };
    struct PendingGlyph {
        LaidOutGlyph glyph;  // x, y relative to the cluster's pen position and baseline
    };

    bool HasChar(size_t i);
    char BreakAfter(size_t i);
    void Pick(size_t i);
    void ShapePiece(size_t begin, size_t end);
    void AddToWord(const Cluster& c);
    void PlaceWord();
    void PlaceCluster(const Cluster& c);
    void Append(Cluster c);
    bool FinishLine();
    TextFit StopAt(size_t cp);

    const TextSettings* settings_ = nullptr;
    FontChainRef chain_;
    float width_ = 0, height_ = 0;
    bool wrap_ = true, truncate_ = true;
    float lineSpacing_ = 1;
    RichTextReader reader_{{}, false, {}};
    TextLayoutResult* out_ = nullptr;

    // The shown characters read so far, with what each one is drawn with.
    struct Char {
        char32_t code;
        uint32_t style;  // in styles_
        uint8_t flags;   // kMissing, kControl, synthetic style << 4
        const FontFace* face;
        size_t rawIndex, rawByte;
    };
    std::vector<Char> chars_;
    // For each font style, the face of each family of the chain that draws it.
    std::array<std::vector<std::pair<const FontFace*, FontStyle>>, 4> styleFaces_;
    static constexpr uint8_t kMissing = 1, kControl = 2;
    std::vector<TextStyle> styles_;
    uint32_t seenVersion_ = 0;
    bool exhausted_ = false;
    std::vector<char> brks_;
    std::vector<char32_t> breakText_;
    size_t brkValid_ = 0;

    std::vector<PendingGlyph> pool_;
    std::vector<Cluster> word_;
    // The line being filled: its clusters are kept only for a layout with
    // glyphs (a fit needs no more than their count, where the line starts
    // and its tallest metrics).
    std::vector<Cluster> line_;
    size_t lineClusters_ = 0, lineFirstCp_ = 0;
    float lineAscent_ = 0, lineDescent_ = 0, lineGap_ = 0;
    float wordWidth_ = 0, wordTrail_ = 0;
    bool overlong_ = false;  // the word being read is wider than a line
    float penX_ = 0, lineTrail_ = 0;
    float y_ = 0, contentBottom_ = 0;
    size_t linesDone_ = 0;
    bool stopped_ = false;
    TextFit stopFit_;
    std::u32string shapeText_;
};

bool Layouter::HasChar(size_t i) {
    while (i >= chars_.size()) {
        if (exhausted_) return false;
        RichTextReader::Character ch;
        if (!reader_.Next(ch)) {
            exhausted_ = true;
            return false;
        }
        if (reader_.styleVersion() != seenVersion_) {
            seenVersion_ = reader_.styleVersion();
            if (!(reader_.style() == styles_.back())) styles_.push_back(reader_.style());
        }
        chars_.push_back({ch.code, static_cast<uint32_t>(styles_.size() - 1), 0, nullptr, ch.rawIndex, ch.rawByte});
        Pick(chars_.size() - 1);
    }
    return true;
}

// Chooses the face that draws character i: the first family of the chain
// with a glyph for it; a mark takes the face of the character before it.
void Layouter::Pick(size_t i) {
    const char32_t c = chars_[i].code;
    const TextStyle& style = styles_[chars_[i].style];
    const FontFace* face = nullptr;
    FontStyle synthetic = FontStyle::Normal;
    uint8_t flags = 0;
    if (IsControl(c)) {
        flags = kControl;
        if (const auto& candidates = styleFaces_[static_cast<size_t>(style.fontStyle)]; !candidates.empty())
            std::tie(face, synthetic) = candidates.front();
    } else {
        const char32_t shaped = c == '\t' ? U' ' : c;
        if (SticksToPrevious(c) && i > 0 && !(chars_[i - 1].flags & kControl) && chars_[i - 1].face &&
            chars_[i - 1].style == chars_[i].style) {
            face = chars_[i - 1].face;
            synthetic = static_cast<FontStyle>(chars_[i - 1].flags >> 4);
        } else {
            const auto& candidates = styleFaces_[static_cast<size_t>(style.fontStyle)];
            for (const auto& [f, s] : candidates)
                if (f && f->GlyphIndex(shaped) != 0) {
                    face = f;
                    synthetic = s;
                    break;
                }
            if (!face) {
                if (!IsIgnorable(c)) flags |= kMissing;
                if (!candidates.empty()) std::tie(face, synthetic) = candidates.front();
            }
        }
    }
    if (TakesNoSlant(c))
        synthetic = static_cast<FontStyle>(static_cast<uint8_t>(synthetic) & ~static_cast<uint8_t>(FontStyle::Italic));
    chars_[i].face = face;
    chars_[i].flags = static_cast<uint8_t>(flags | (static_cast<uint8_t>(synthetic) << 4));
}

// The line break opportunity after character i. The rules decide a break
// from the characters before it and the one after it only, so the breaks
// of a prefix are those of the whole text except at its very end: the
// prefix read so far is extended (doubling) until it covers i with margin.
char Layouter::BreakAfter(size_t i) {
    while (i >= brkValid_) {
        if (!exhausted_) HasChar(std::max({chars_.size() * 2, i + 16, size_t{64}}) - 1);
        brks_.resize(chars_.size());
        breakText_.resize(chars_.size());
        for (size_t k = 0; k < chars_.size(); ++k) breakText_[k] = chars_[k].code;
        FindLineBreaks(breakText_, brks_.data());
        brkValid_ = exhausted_ ? chars_.size() : (chars_.size() > 2 ? chars_.size() - 2 : 0);
        if (exhausted_ && i >= brkValid_) return LINEBREAK_MUSTBREAK;
    }
    return brks_[i];
}

void Layouter::ShapePiece(size_t begin, size_t end) {
    const TextStyle& style = styles_[chars_[begin].style];
    const FontFace* face = chars_[begin].face;
    const FontStyle synthetic = static_cast<FontStyle>(chars_[begin].flags >> 4);
    const float size = style.size;
    float ascent = 0.8f * size, descent = -0.2f * size, gap = 0;
    if (face) {
        ascent = face->ascender() * size;
        descent = face->descender() * size;
        gap = face->lineGap() * size;
    }
    const auto base = [&](size_t b, size_t e) {
        Cluster c;
        c.cpBegin = b;
        c.cpEnd = e;
        c.ascent = ascent;
        c.descent = descent;
        c.gap = gap;
        c.hanging = IsHanging(chars_[b].code);
        c.glyphBegin = c.glyphEnd = static_cast<uint32_t>(pool_.size());
        return c;
    };
    if (chars_[begin].flags & kControl) {
        for (size_t i = begin; i < end; ++i) AddToWord(base(i, i + 1));
        return;
    }
    if (!face) {  // no font at all: a box of half an em per character
        for (size_t i = begin; i < end; ++i) {
            Cluster c = base(i, i + 1);
            c.advance = 0.5f * size;
            AddToWord(c);
        }
        return;
    }
    shapeText_.clear();
    for (size_t i = begin; i < end; ++i) shapeText_.push_back(chars_[i].code == '\t' ? U' ' : chars_[i].code);
    const std::span<const ShapedGlyph> glyphs = face->Shape(shapeText_);
    const float scale = size / static_cast<float>(face->unitsPerEm());
    const size_t n = end - begin;
    size_t g = 0, cpStart = 0;
    while (g < glyphs.size()) {
        size_t h = g;
        while (h < glyphs.size() && glyphs[h].cluster == glyphs[g].cluster) ++h;
        const size_t cpEnd = h < glyphs.size() ? std::clamp<size_t>(glyphs[h].cluster, cpStart + 1, n) : n;
        Cluster c = base(begin + cpStart, begin + cpEnd);
        float pen = 0;
        for (size_t k = g; k < h; ++k) {
            if (out_) {
                PendingGlyph p;
                p.glyph.face = face;
                p.glyph.glyph = glyphs[k].glyph;
                p.glyph.x = pen + static_cast<float>(glyphs[k].xOffset) * scale;
                p.glyph.y = -static_cast<float>(glyphs[k].yOffset) * scale;
                p.glyph.size = size;
                p.glyph.style = style.fontStyle;
                p.glyph.synthetic = synthetic;
                p.glyph.color = style.color;
                p.glyph.character = static_cast<uint32_t>(chars_[begin + std::min<size_t>(glyphs[k].cluster, n - 1)].rawIndex);
                pool_.push_back(p);
            }
            pen += static_cast<float>(glyphs[k].xAdvance) * scale;
        }
        c.advance = pen;
        c.glyphEnd = static_cast<uint32_t>(pool_.size());
        AddToWord(c);
        cpStart = cpEnd;
        g = h;
        if (cpStart >= n) break;
    }
    // Characters that HarfBuzz left without a cluster of their own (a run
    // whose glyphs stopped early) still belong to the text.
    if (cpStart < n) AddToWord(base(begin + cpStart, end));
}

void Layouter::AddToWord(const Cluster& c) {
    if (overlong_) {
        PlaceCluster(c);
        return;
    }
    word_.push_back(c);
    wordWidth_ += c.advance;
    wordTrail_ = c.hanging ? wordTrail_ + c.advance : 0;
    if (wrap_ && wordWidth_ - wordTrail_ > width_ + kSlack) {
        // Wider than a whole line: it starts on a line of its own and is
        // broken between its characters.
        overlong_ = true;
        if (lineClusters_ > 0 && !FinishLine()) return;
        std::vector<Cluster> word;
        word.swap(word_);
        wordWidth_ = wordTrail_ = 0;
        for (const auto& w : word) {
            if (stopped_) return;
            PlaceCluster(w);
        }
    }
}

void Layouter::PlaceWord() {
    if (word_.empty() || stopped_) return;
    if (wrap_ && lineClusters_ > 0 && penX_ + (wordWidth_ - wordTrail_) > width_ + kSlack && !FinishLine()) return;
    for (const auto& c : word_) Append(c);
    word_.clear();
    wordWidth_ = wordTrail_ = 0;
}

void Layouter::PlaceCluster(const Cluster& c) {
    if (stopped_) return;
    // A space may hang past the end of the line: no break before it.
    if (wrap_ && !c.hanging && lineClusters_ > 0 && penX_ + c.advance > width_ + kSlack && !FinishLine()) return;
    Append(c);
}

void Layouter::Append(Cluster c) {
    c.x = penX_;
    penX_ += c.advance;
    lineTrail_ = c.hanging ? lineTrail_ + c.advance : 0;
    if (lineClusters_++ == 0) lineFirstCp_ = c.cpBegin;
    lineAscent_ = std::max(lineAscent_, c.ascent);
    lineDescent_ = std::min(lineDescent_, c.descent);
    lineGap_ = std::max(lineGap_, c.gap);
    if (out_) line_.push_back(c);
}

TextFit Layouter::StopAt(size_t cp) {
    TextFit fit;
    if (linesDone_ > 0) {
        fit.characters = chars_[cp].rawIndex;
        fit.bytes = chars_[cp].rawByte;
    }
    return fit;
}

// Ends the line being filled. False (and the layout stops) when the line
// does not fit the height.
bool Layouter::FinishLine() {
    if (lineClusters_ == 0) return true;
    const float ascent = lineAscent_, descent = lineDescent_, gap = lineGap_;
    const float natural = ascent - descent;
    if (truncate_ && y_ + natural > height_ + kSlack) {
        stopped_ = true;
        stopFit_ = StopAt(lineFirstCp_);
        return false;
    }
    if (out_) {
        TextLine line;
        line.top = y_;
        line.baseline = y_ + ascent;
        line.height = (natural + gap) * lineSpacing_;
        line.width = penX_ - lineTrail_;
        const int anchor = static_cast<int>(settings_->alignment);
        const float horizontal = static_cast<float>(anchor % 3) * 0.5f;
        line.left = (width_ - line.width) * horizontal;
        line.firstGlyph = static_cast<uint32_t>(out_->glyphs.size());
        line.rawBegin = chars_[line_.front().cpBegin].rawIndex;
        line.rawEnd = chars_[line_.back().cpEnd - 1].rawIndex + 1;
        for (const auto& c : line_) {
            for (uint32_t k = c.glyphBegin; k < c.glyphEnd; ++k) {
                LaidOutGlyph g = pool_[k].glyph;
                g.x += line.left + c.x;
                g.y += line.baseline;
                out_->glyphs.push_back(g);
            }
            for (size_t i = c.cpBegin; i < c.cpEnd; ++i)
                if ((chars_[i].flags & kMissing) && out_->missing.size() < kMaxMissing &&
                    std::find(out_->missing.begin(), out_->missing.end(), chars_[i].code) == out_->missing.end())
                    out_->missing.push_back(chars_[i].code);
        }
        line.glyphCount = static_cast<uint32_t>(out_->glyphs.size()) - line.firstGlyph;
        out_->lines.push_back(line);
    }
    contentBottom_ = y_ + natural;
    y_ += (natural + gap) * lineSpacing_;
    ++linesDone_;
    line_.clear();
    lineClusters_ = 0;
    lineAscent_ = lineDescent_ = lineGap_ = 0;
    penX_ = lineTrail_ = 0;
    return true;
}

TextFit Layouter::Run() {
    size_t pos = 0;
    while (!stopped_ && HasChar(pos)) {
        // A piece: characters of one style and face, with no break
        // opportunity inside, short enough for the shaping cache.
        const size_t begin = pos;
        const bool control = chars_[begin].flags & kControl;
        size_t end = begin;
        char brk = LINEBREAK_NOBREAK;
        for (;;) {
            brk = BreakAfter(end);
            ++end;
            if (brk != LINEBREAK_NOBREAK || end - begin >= FontFace::kCachedLength || !HasChar(end)) break;
            if (chars_[end].style != chars_[begin].style || chars_[end].face != chars_[begin].face ||
                static_cast<bool>(chars_[end].flags & kControl) != control ||
                (chars_[end].flags >> 4) != (chars_[begin].flags >> 4))
                break;
            if (control) break;
        }
        ShapePiece(begin, end);
        pos = end;
        if (stopped_) break;
        if (brk != LINEBREAK_NOBREAK) {
            if (!overlong_) PlaceWord();
            overlong_ = false;
            if (!stopped_ && brk == LINEBREAK_MUSTBREAK && IsHardBreak(chars_[end - 1].code) && lineClusters_ > 0)
                FinishLine();
        }
    }
    if (!stopped_) PlaceWord();
    if (!stopped_) FinishLine();
    TextFit fit;
    if (stopped_) {
        fit = stopFit_;
    } else {
        fit.characters = reader_.rawCharacters();
        fit.bytes = reader_.rawBytes();
        fit.complete = true;
    }
    if (out_) {
        out_->fit = fit;
        const float vertical = static_cast<float>(static_cast<int>(settings_->alignment) / 3) * 0.5f;
        const float dy = (height_ - contentBottom_) * vertical;
        if (dy != 0) {
            for (auto& line : out_->lines) {
                line.top += dy;
                line.baseline += dy;
            }
            for (auto& g : out_->glyphs) g.y += dy;
        }
    }
    return fit;
}

}  // namespace

namespace {
Layouter& Engine() {
    thread_local Layouter engine;
    return engine;
}
}  // namespace

TextLayoutResult LayoutText(std::string_view text, const TextSettings& settings, float width, float height) {
    TextLayoutResult result;
    Layouter& engine = Engine();
    engine.Reset(text, settings, width, height, &result);
    engine.Run();
    return result;
}

TextFit MeasureTextFit(std::string_view text, const TextSettings& settings, float width, float height) {
    Layouter& engine = Engine();
    engine.Reset(text, settings, width, height, nullptr);
    return engine.Run();
}

}  // namespace taleon
