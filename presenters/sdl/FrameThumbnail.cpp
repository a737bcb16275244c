/*
 * Draws small PNG pictures of the world for saves and puts the stored ones back on the slot
 * screens. Install hands the save controller a callback that reaches Make when a picture is
 * wanted. In the other direction, ShowSlotPictures fetches a slot's PNG from the controller,
 * decodes it into a sprite and keeps that by slot until the controller's change count moves.
 */
#include "presenters/sdl/FrameThumbnail.h"

#include <algorithm>

#include <functional>

#include "common/loadsave/LoadSaveController.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "platform/ui/Widgets.h"
#include "engine/gui/TaleonGUI.h"

namespace taleon {

std::string FrameThumbnail::Make() {
    // The game as it was under the screen the save was made from (the save
    // screen, the question whether to save over a slot).
    const GameObject* screens[2] = {};
    if (const TaleonGUI* gui = TaleonGUI::Instance) {
        screens[0] = gui->activePanel.Get();
        screens[1] = gui->confirmPanel.Get();
    }
    BuildDrawList(world_, list_, screens);
    // Keeps the frame's shape in whole pixels: a 1920 x 1080 list gives 160 * 1080 / 1920 = 90.
    // The inner bounds prevent a division by zero, the outer one a height of 0 for a very wide
    // frame.
    const int height = std::max(1, kWidth * std::max(list_.height, 1) / std::max(list_.width, 1));
    canvas_.PaintScaled(list_, kWidth, height);
    std::string png, error;
    if (!canvas_.ok() || !canvas_.EncodePng(png, error, kCompression)) return {};
    return png;
}

void FrameThumbnail::ShowSlotPictures() {
    LoadSaveController* saves = LoadSaveController::Instance();
    if (saves == nullptr) return;
    const bool changed = saves->changes() != shownChanges_;
    shownChanges_ = saves->changes();
    if (changed) pictures_.clear();
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // Slots under an inactive object are passed over, so their pictures are not decoded until
        // they are first seen active.
        if (!o.activeInHierarchy()) return;
        if (const auto* reader = o.GetComponent<LoadSave_DateTimeReader>(); reader != nullptr && o.parent() != nullptr) {
            GameObject* picture = o.parent()->FindChild("Picture");
            Image* image = picture != nullptr ? picture->GetComponent<Image>() : nullptr;
            if (image != nullptr) {
                // The entry is made before decoding, so a slot with no picture or a damaged one
                // stays in the map without a sprite and is not tried again each frame.
                auto [at, fresh] = pictures_.try_emplace(reader->slot);
                if (fresh) {
                    const std::string png = saves->ThumbnailForSlot(reader->slot);
                    ImagePixels pixels;
                    std::string error;
                    if (!png.empty() && decoder_.DecodeBytes(png, pixels, error))
                        at->second = assets_.AddImage("<the picture of slot " + std::to_string(reader->slot) + ", " +
                                                          std::to_string(++made_) + ">",
                                                      std::move(pixels), {}, error);
                }
                image->sprite = at->second;
                image->preserveAspect = true;
                // The walk finds a slot by its date label, not by this object, so a picture hidden
                // here can be shown again later.
                picture->SetActive(at->second != nullptr);
            }
        }
        for (GameObject* child : o.children()) walk(*child);
    };
    for (GameObject* root : world_.Roots()) walk(*root);
}

std::shared_ptr<FrameThumbnail> FrameThumbnail::Install(World& world, AssetStore& assets) {
    LoadSaveController* saves = LoadSaveController::Instance();
    if (saves == nullptr) return nullptr;
    auto thumbnail = std::make_shared<FrameThumbnail>(world, assets);
    // The controller holds it weakly: once the presenter drops it, saves keep
    // no picture instead of drawing with a canvas that is gone.
    saves->thumbnailSource = [weak = std::weak_ptr<FrameThumbnail>(thumbnail)]() -> std::string {
        // The locked pointer keeps the object alive until Make has returned.
        const std::shared_ptr<FrameThumbnail> t = weak.lock();
        return t ? t->Make() : std::string();
    };
    return thumbnail;
}

}  // namespace taleon
