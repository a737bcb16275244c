#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace taleon {

std::optional<Vector2> Text::LayoutBox() const {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    if (rt == nullptr) return std::nullopt;
    return rt->Size();
}

}  // namespace taleon
