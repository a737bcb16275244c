/*
 * Finds the box and the shrunken font size a text widget is laid out with, and joins the visible
 * texts below an object into one caption.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/text/RichText.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

std::optional<Vector2> Text::LayoutBox() const {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    if (rt == nullptr) return std::nullopt;
    return rt->Size();
}

float Text::BestFitSize(float width, float height) const {
    TextSettings settings = Settings();
    // Below a fontSize of 10 the 0.5 minimum applies: 8 is tried at 8, 7.5 and so on down to 4.5.
    const float step = std::max(fontSize / 20, 0.5f);
    for (float size = fontSize; size > fontSize / 2; size -= step) {
        settings.fontSize = size;
        if (MeasureTextFit(text, settings, width, height).complete) return size;
    }
    // Half size is returned without being measured, so the text may still overflow.
    return fontSize / 2;
}

std::string CaptionOf(const GameObject& object) {
    std::string out;
    for (const GameObject* child : object.children()) {
        // An inactive child drops its whole subtree, while a disabled Text loses only its own
        // words.
        if (!child->activeSelf()) continue;
        if (const auto* t = child->GetComponent<Text>(); t && t->enabled() && !t->text.empty())
            out += (out.empty() ? "" : " ") + ShownText(t->text, t->supportRichText);
        const std::string below = CaptionOf(*child);
        if (!below.empty()) out += (out.empty() ? "" : " ") + below;
    }
    return out;
}

}  // namespace taleon
