#include "presenters/sdl/FrameThumbnail.h"

#include <algorithm>

#include "common/loadsave/LoadSaveController.h"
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
    const int height = std::max(1, kWidth * std::max(list_.height, 1) / std::max(list_.width, 1));
    canvas_.PaintScaled(list_, kWidth, height);
    std::string png, error;
    if (!canvas_.ok() || !canvas_.EncodePng(png, error, kCompression)) return {};
    return png;
}

std::shared_ptr<FrameThumbnail> FrameThumbnail::Install(World& world, AssetStore& assets) {
    LoadSaveController* saves = LoadSaveController::Instance();
    if (saves == nullptr) return nullptr;
    auto thumbnail = std::make_shared<FrameThumbnail>(world, assets);
    // The controller holds it weakly: once the presenter drops it, saves keep
    // no picture instead of drawing with a canvas that is gone.
    saves->thumbnailSource = [weak = std::weak_ptr<FrameThumbnail>(thumbnail)]() -> std::string {
        const std::shared_ptr<FrameThumbnail> t = weak.lock();
        return t ? t->Make() : std::string();
    };
    return thumbnail;
}

}  // namespace taleon
