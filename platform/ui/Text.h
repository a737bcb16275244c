#pragma once
// A UI text widget: the text it shows and how it is set (font, size, line
// spacing, wrapping, alignment, rich text, colour). Its rectangle belongs to
// its rectangle transform; the layout operations take the rectangle's size.
//
// A text is laid out in canvas units, the units of its font size and of its
// rectangle's offsets: the pager, the project check and the renderers all
// lay it out in LayoutBox(), and a renderer scales the laid-out result by the
// canvas scale. So what is measured to fit is what is drawn, on any screen.
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/text/TextLayout.h"

namespace taleon {

class Text final : public CloneableComponent<Text> {
public:
    std::string text;
    FontChainRef font;  // none: the default chain (DejaVu Sans, then Noto Sans CJK)
    float fontSize = 14;  // canvas units per em (pixels where the canvas scale is 1)
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Color color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    // A caption that must show whole (a button's, whose text a translation
    // makes longer): the font shrinks, down to half of fontSize, until the
    // whole text fits the box it is laid out in (Layout). Fit measures at
    // fontSize as it stands.
    bool bestFit = false;
    // An outline around every glyph, `outlineWidth` canvas units wide (0:
    // none), and a drop shadow of the text (outline included) moved by
    // `shadowOffset` canvas units, x to the right and y down (a colour of no
    // alpha: none). The renderers draw them; the layout never measures them.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    Vector2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0};
    // The name of the story's text style the loader gave it (game.json's
    // "style"); empty: none. The style's parts are in the fields above.
    std::string style;

    std::string_view KindName() const override { return "Text"; }

    TextSettings Settings() const {
        TextSettings s;
        s.font = font;
        s.fontSize = fontSize;
        s.fontStyle = fontStyle;
        s.lineSpacing = lineSpacing;
        s.richText = supportRichText;
        s.alignment = alignment;
        s.horizontalOverflow = horizontalOverflow;
        s.verticalOverflow = verticalOverflow;
        s.color = color;
        return s;
    }

    // The size of the box the text is laid out in, in canvas units: its
    // rectangle transform's size (RectTransform::Size). None without a
    // rectangle transform.
    std::optional<Vector2> LayoutBox() const;

    // How many leading raw characters of `candidate` this widget shows in a
    // box of width x height canvas units with its own settings.
    TextFit Fit(std::string_view candidate, float width, float height) const {
        return MeasureTextFit(candidate, Settings(), width, height);
    }

    // The layout of the widget's own text in a box of width x height canvas
    // units, what a renderer draws (scaled to pixels). Kept until the text, a setting or the
    // size changes; the reference is valid until the next call.
    const TextLayoutResult& Layout(float width, float height) {
        TextSettings settings = Settings();
        if (bestFit) settings.fontSize = BestFitSize(width, height);
        if (!cache_ || cache_->text != text || cache_->width != width || cache_->height != height ||
            cache_->settings != settings) {
            cache_.reset();
            TextLayoutResult result = LayoutText(text, settings, width, height);
            cache_.emplace(Cached{text, std::move(settings), width, height, std::move(result)});
        }
        return cache_->result;
    }

private:
    // The largest size from fontSize down to half of it, in steps of a
    // twentieth, at which the whole text fits the box.
    float BestFitSize(float width, float height) const;
    struct Cached {
        std::string text;
        TextSettings settings;
        float width, height;
        TextLayoutResult result;
    };
    // Never copied: a clone lays itself out.
    struct Cache : std::optional<Cached> {
        Cache() = default;
        Cache(const Cache&) : std::optional<Cached>() {}
        Cache& operator=(const Cache&) {
            reset();
            return *this;
        }
    };
    Cache cache_;
};

// The texts shown under `object` (its active descendants' enabled text
// widgets, markup left out), in tree order, joined by spaces: a widget's
// caption as a terminal lists it or a reader says it.
std::string CaptionOf(const GameObject& object);

}  // namespace taleon
