#pragma once
// A UI text widget: the text it shows and how it is set (font, size, line
// spacing, wrapping, alignment, rich text, colour). Its rectangle belongs to
// its rectangle transform; the layout operations take the rectangle's size.
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/text/TextLayout.h"

namespace taleon {

class Text final : public CloneableComponent<Text> {
public:
    std::string text;
    FontChainRef font;  // none: the default chain (DejaVu Sans, then Noto Sans CJK)
    float fontSize = 14;  // pixels per em
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Color color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};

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

    // How many leading raw characters of `candidate` this widget shows in a
    // rectangle of width x height pixels with its own settings.
    TextFit Fit(std::string_view candidate, float width, float height) const {
        return MeasureTextFit(candidate, Settings(), width, height);
    }

    // The layout of the widget's own text in a rectangle of width x height
    // pixels, what a renderer draws. Kept until the text, a setting or the
    // size changes; the reference is valid until the next call.
    const TextLayoutResult& Layout(float width, float height) {
        TextSettings settings = Settings();
        if (!cache_ || cache_->text != text || cache_->width != width || cache_->height != height ||
            cache_->settings != settings) {
            cache_.reset();
            TextLayoutResult result = LayoutText(text, settings, width, height);
            cache_.emplace(Cached{text, std::move(settings), width, height, std::move(result)});
        }
        return cache_->result;
    }

private:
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

}  // namespace taleon
