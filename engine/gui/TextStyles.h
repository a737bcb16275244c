#pragma once
// Named text styles (TaleonTextStyle) put on text widgets: a character's
// name and lines in the dialogue panel, and GUI texts that name a style.
#include "engine/story/StoryTypes.h"
#include "platform/ui/Text.h"

namespace taleon {

// What a style may change of a text widget, to keep a widget's own look
// and give it back once a line without a style shows.
struct TextLook {
    FontChainRef font;
    float fontSize = 14;
    Color color;
    float outlineWidth = 0;
    Color outlineColor;
    Vector2 shadowOffset;
    Color shadowColor;
    bool operator==(const TextLook&) const = default;
};

TextLook LookOf(const Text& text);
void SetLook(Text& text, const TextLook& look);

// Gives `text` what `style` sets (its font once the loader read it, size,
// colour, outline and shadow); what it leaves out stays as the text has it.
// A colour that does not read is left out (the load reports it).
void ApplyTextStyle(Text& text, const TaleonTextStyle& style);

// The colours a style gives an outline and a shadow it names none for.
inline constexpr Color kStyleOutlineColor{0, 0, 0, 1};
inline constexpr Color kStyleShadowColor{0, 0, 0, 0.5f};

}  // namespace taleon
