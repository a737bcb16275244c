/*
 * Plays a script through a HeadlessRunner with two callbacks: one installs the thumbnail source on
 * the opened world, the other draws the world at a shot and writes it as a PNG. Both capture this
 * function's locals by reference, so they must not be called after it returns. The canvas and the
 * draw list are reused from shot to shot.
 */
#include "presenters/sdl/FrameRender.h"

#include <memory>
#include <ostream>

#include "content/GameProject.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/FrameThumbnail.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {

int RenderShots(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands, RunOptions options,
                const std::filesystem::path& outDir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        err << "error: " << outDir.string() << ": cannot make the output folder"
            << (ec ? ": " + ec.message() : std::string()) << '\n';
        return 1;
    }
    std::unique_ptr<OffscreenCanvas> canvas;
    DrawList list;
    bool failed = false;
    // Each save keeps a picture of the frame, drawn as the shots are.
    std::shared_ptr<FrameThumbnail> thumbnails;
    options.shot = [&](World& world, const std::string& name) {
        if (thumbnails) thumbnails->ShowSlotPictures();
        BuildDrawList(world, list);
        if (!canvas) {
            AssetStore* assets = GameProject::Assets();
            if (assets == nullptr) {
                err << "error: the game has no asset store to draw from\n";
                failed = true;
                return;
            }
            // The first list gives the size; Paint makes the surface anew when a later list has
            // another.
            canvas = std::make_unique<OffscreenCanvas>(list.width, list.height, *assets);
        }
        canvas->Paint(list);
        const std::filesystem::path file = outDir / (name + ".png");
        std::string error;
        if (!canvas->ok() || !canvas->SavePng(file, error)) {
            err << "error: " << (canvas->ok() ? error : canvas->error()) << '\n';
            failed = true;
            return;
        }
        out << "shot: " << file.string() << '\n';
    };
    options.opened = [&](World& world) {
        if (AssetStore* assets = GameProject::Assets()) thumbnails = FrameThumbnail::Install(world, *assets);
    };
    HeadlessRunner runner(out, err);
    const int status = runner.Run(game, commands, options);
    // The run's own status wins: 2 stays 2 even if a picture failed, while 0 with a failed picture
    // becomes 1.
    return status != 0 ? status : failed ? 1 : 0;
}

}  // namespace taleon
