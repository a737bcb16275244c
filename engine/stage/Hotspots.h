#pragma once
// Clickable things on the stage: the hotspot objects of a shown overlay and
// the author's clickable objects. Both act on a click (press and release over
// the same collider) unless the click was handled already this frame or the
// pointer is over a UI element, which lies in front of the stage.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/story/TaleonAction.h"
#include "platform/core/Delegate.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Sprite.h"

namespace taleon {

// One hotspot of a shown overlay, on an object with its box collider and,
// when the hotspot has a hover image, a sprite renderer that shows while the
// pointer is over it. Made by the scene runner; never authored.
class TaleonHotspotObj final : public Component, public PointerHandler2D {
public:
    int32_t overlayIdent = 0;
    std::optional<TaleonHotspot> hs;  // a copy of the authored hotspot
    Delegate<int32_t, const TaleonHotspot*> onClick;
    Handle<SpriteRenderer> sr;  // the hover image, found on the first frame

    std::string_view KindName() const override { return "TaleonHotspotObj"; }

    void OnPointerEnter2D() override;
    void OnPointerExit2D() override;
    void OnPointerClick2D() override;

protected:
    void Start() override;
};

// An authored clickable object: a click on its object's collider performs
// the action list through the scene runner.
class TaleonClickObj final : public CloneableComponent<TaleonClickObj>, public PointerHandler2D {
public:
    std::vector<TaleonActionOptDef> actions;

    std::string_view KindName() const override { return "TaleonClickObj"; }
    void OnPointerClick2D() override;
};

}  // namespace taleon
