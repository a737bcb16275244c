#include "platform/ui/Text.h"

#include "platform/text/RichText.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

std::optional<Vector2> Text::LayoutBox() const {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    if (rt == nullptr) return std::nullopt;
    return rt->Size();
}

std::string CaptionOf(const GameObject& object) {
    std::string out;
    for (const GameObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        if (const auto* t = child->GetComponent<Text>(); t && t->enabled() && !t->text.empty())
            out += (out.empty() ? "" : " ") + ShownText(t->text, t->supportRichText);
        const std::string below = CaptionOf(*child);
        if (!below.empty()) out += (out.empty() ? "" : " ") + below;
    }
    return out;
}

}  // namespace taleon
