#pragma once
// Rich-text markup of UI texts: <b>, <i>, <color=...> and <size=...> with
// their closing tags, in any letter case. Tags are read and not drawn; any
// other "<" is drawn as it stands. A closing tag ends the most recent open
// tag of its kind; one with no open partner is read and ignored; tags left
// open hold to the end of the text.
//
// The same family holds the pacing tags of dialogue lines, which change
// nothing that is drawn and are read by the typewriter (PaceTag below).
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

// A pacing tag of a dialogue line:
// - <w>: the typing stops there until the player presses (or auto mode's
//   delay passes);
// - <w=SECONDS>: the typing stops there for that long (a press goes on);
// - <nw>: the page goes on by itself once it is wholly shown;
// - <fast>: what comes before it shows at once, the typing starts there;
// - <cps=N> ... </cps>: the text between types at N characters a second;
//   <cps=*F> types at F times the pace it would have.
struct PaceTag {
    enum class Kind : std::uint8_t { Wait, Pause, NoWait, Fast, Speed, EndSpeed };
    Kind kind = Kind::Wait;
    float value = 0;        // seconds (Pause), characters a second or a factor (Speed)
    bool relative = false;  // Speed: `value` is a factor of the pace
    size_t byte = 0;        // where its "<" is in the raw text
    size_t end = 0;         // the byte after its ">"
};

// Reads the inside of a tag (the text between "<" and ">"). Pacing: the tag,
// true. Not a pacing tag's name: false, `problem` empty. A pacing tag's name
// with a value it cannot take ("w=soon", "cps=0", "nw=2"): false, and
// `problem` says what is wrong.
bool ReadPaceTag(std::string_view inside, PaceTag& tag, std::string& problem);

// The pacing tags of a text, in order (an empty list for most texts, and
// then no allocation).
std::vector<PaceTag> PaceTags(std::string_view text);

// The first malformed pacing tag of a text, said with the place it stands
// at ("the tag <w=soon> at character 12: ..."); empty when there is none.
std::string PaceTagProblem(std::string_view text);

// The text without its pacing tags (the line as the log shows it).
std::string WithoutPaceTags(std::string_view text);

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
