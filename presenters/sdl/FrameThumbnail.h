#pragma once
// Pictures of the frame for the save slots, drawn by the presenter's own
// renderer: the game as the screen shows it at the moment of the save, but
// for the GUI's active screen and its confirm panel (the save screen it was
// made from), kWidth pixels wide and as tall as the screen's shape gives, as
// PNG.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/SdlImageDecoder.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {

class FrameThumbnail {
public:
    static constexpr int kWidth = 160;
    // zlib's fastest level: a save waits for the picture.
    static constexpr int kCompression = 1;

    // `world` and `assets` must outlive it.
    FrameThumbnail(World& world, AssetStore& assets)
        : world_(world), assets_(assets), canvas_(kWidth, kWidth * 3 / 4, assets) {}

    // The frame as the world shows it now, as the bytes of a PNG picture;
    // empty when it cannot be drawn.
    std::string Make();

    // Shows each slot's picture on the save and load screens: in the image
    // named "Picture" beside a slot's date label (LoadSave_DateTimeReader),
    // which is hidden while its slot has none. A presenter calls it each
    // frame before it draws; it decodes a picture again only after a save.
    void ShowSlotPictures();

    // Makes each save of the world's save controller keep a picture of the
    // frame (LoadSaveController::thumbnailSource) for as long as the
    // returned object lives; nullptr when the world has no save controller.
    static std::shared_ptr<FrameThumbnail> Install(World& world, AssetStore& assets);

private:
    World& world_;
    AssetStore& assets_;
    OffscreenCanvas canvas_;
    DrawList list_;
    std::uint64_t shownChanges_ = static_cast<std::uint64_t>(-1);  // the controller's changes() last shown
    std::map<std::int32_t, SpriteRef> pictures_;  // by slot, as last decoded
    std::uint64_t made_ = 0;  // pictures decoded so far: each gets a name of its own
    SdlImageDecoder decoder_;
};

}  // namespace taleon
