#pragma once
// Rich-text markup of UI texts: <b>, <i>, <color=...> and <size=...> with
// their closing tags, in any letter case. Tags are read and not drawn; any
// other "<" is drawn as it stands. A closing tag ends the most recent open
// tag of its kind; one with no open partner is read and ignored; tags left
// open hold to the end of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/text/Font.h"

namespace taleon {

struct TextStyle {
    FontStyle fontStyle = FontStyle::Normal;
    Color color;
    float size = 14;  // pixels per em
    bool operator==(const TextStyle&) const = default;
};

// Reads "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name ("red",
// "white", ... the usual web names), in any case, with optional quotes.
bool ParseColor(std::string_view text, Color& color);

// Font sizes of texts and of <size> tags are kept within these pixels.
inline constexpr float kMinFontSize = 1;
inline constexpr float kMaxFontSize = 500;

// The characters a text shows, its markup left out (with `richText`) and
// each line break read as a space: the text as a screen reader or a
// terminal says it.
std::string ShownText(std::string_view text, bool richText);

// Walks a text and gives its shown characters one by one, with their place
// in the raw text and the style they are drawn in. Characters are counted as
// utf8::Length counts them (an invalid byte is one character, read as U+FFFD).
class RichTextReader {
public:
    RichTextReader(std::string_view text, bool richText, const TextStyle& base);

    struct Character {
        char32_t code = 0;
        size_t rawIndex = 0;  // characters before it in the raw text
        size_t rawByte = 0;   // its byte offset in the raw text
    };
    // The next shown character; false at the end of the text.
    bool Next(Character& out);

    // The style of the character last read.
    const TextStyle& style() const { return style_; }
    // Counts the style changes so far (a caller compares it to see a change).
    uint32_t styleVersion() const { return styleVersion_; }
    // Raw characters and bytes read so far (the whole text once Next is false).
    size_t rawCharacters() const { return rawChar_; }
    size_t rawBytes() const { return pos_; }

private:
    bool TryTag();
    void Restyle();

    std::string_view text_;
    bool richText_;
    TextStyle base_, style_;
    size_t pos_ = 0, rawChar_ = 0;
    uint32_t styleVersion_ = 0;
    int boldDepth_ = 0, italicDepth_ = 0;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
};

}  // namespace taleon
