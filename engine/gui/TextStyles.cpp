/*
 * Saves, restores and restyles the look of a text widget. A style lays its set values over what
 * the widget has, so LookOf must run before ApplyTextStyle if SetLook is to bring the old look
 * back.
 */
#include "engine/gui/TextStyles.h"

#include "platform/text/RichText.h"

namespace taleon {

TextLook LookOf(const Text& text) {
    // The braces fill TextLook by position, so this order must match its fields.
    return {text.font,         text.fontSize,     text.color,      text.outlineWidth,
            text.outlineColor, text.shadowOffset, text.shadowColor};
}

void SetLook(Text& text, const TextLook& look) {
    text.font = look.font;
    text.fontSize = look.fontSize;
    text.color = look.color;
    text.outlineWidth = look.outlineWidth;
    text.outlineColor = look.outlineColor;
    text.shadowOffset = look.shadowOffset;
    text.shadowColor = look.shadowColor;
}

void ApplyTextStyle(Text& text, const TaleonTextStyle& style) {
    if (style.fontChain) text.font = style.fontChain;
    if (style.size > 0) text.fontSize = std::clamp(style.size, kMinFontSize, kMaxFontSize);
    if (!style.color.empty()) ParseColor(style.color, text.color);
    // An outline of zero leaves the widget's own in place, and the style's outlineColor is then
    // ignored.
    if (style.outline > 0) {
        text.outlineWidth = style.outline;
        text.outlineColor = kStyleOutlineColor;
        if (!style.outlineColor.empty()) ParseColor(style.outlineColor, text.outlineColor);
    }
    // One axis is enough: shadowX 2 with shadowY 0 gives the offset {2, 0}.
    if (style.shadowX != 0 || style.shadowY != 0) {
        text.shadowOffset = {style.shadowX, style.shadowY};
        text.shadowColor = kStyleShadowColor;
        if (!style.shadowColor.empty()) ParseColor(style.shadowColor, text.shadowColor);
    }
}

}  // namespace taleon
