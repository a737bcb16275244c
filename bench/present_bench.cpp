// Cost of a frame of the window's picture: the model flattened into a draw
// list, and the list painted by the software renderer at 1280x720.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/render/Camera.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {
namespace {

// A busy stage: a full-screen background and four characters (images
// with transparency), in a world of 1280x720 screen pixels.
struct BusyStage {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("taleon-present-bench-" + std::to_string(::getpid()));
    World world;
    std::vector<SpriteRef> sprites;

    static void WriteImage(const std::filesystem::path& file, int w, int h, bool figure) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Uint8* p = px + y * s->pitch + x * 4;
                const bool inside = !figure || (std::abs(x - w / 2) < w / 3 && y > h / 8);
                p[0] = static_cast<Uint8>(x * 255 / w);
                p[1] = static_cast<Uint8>(y * 255 / h);
                p[2] = 128;
                p[3] = inside ? 255 : 0;
            }
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
    }

    // The images are written for the run and removed with the stage.
    ~BusyStage() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    BusyStage() {
        std::filesystem::create_directories(folder);
        WriteImage(folder / "bg.png", 1280, 720, false);
        WriteImage(folder / "chara.png", 300, 600, true);
        world.screen().width = 1280;
        world.screen().height = 720;
        Camera::Main(world).orthographicSize = 3.6f;
        auto sprite = [&](const char* path, int w, int h) {
            auto s = std::make_shared<Sprite>();
            s->path = path;
            s->pixelWidth = w;
            s->pixelHeight = h;
            sprites.push_back(s);
            return s;
        };
        const SpriteRef bg = sprite("bg.png", 1280, 720), chara = sprite("chara.png", 300, 600);
        auto& back = world.CreateObject("Background").AddComponent<SpriteRenderer>();
        back.sprite = bg;
        back.sortingLayerName = "Background";
        for (int i = 0; i < 4; ++i) {
            GameObject& o = world.CreateObject("Chara" + std::to_string(i));
            o.transform.localPosition = {-4.5f + 3.0f * static_cast<float>(i), -0.5f, 0};
            auto& r = o.AddComponent<SpriteRenderer>();
            r.sprite = chara;
            r.sortingLayerName = "Character";
            r.sortingOrder = 10 * i;
            r.flipX = i % 2 == 1;
        }
    }
};

void BM_ModelToDrawList(benchmark::State& state) {
    BusyStage stage;
    DrawList list;
    for (auto _ : state) {
        BuildDrawList(stage.world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
}
BENCHMARK(BM_ModelToDrawList);

void BM_PaintFrameSoftware1280x720(benchmark::State& state) {
    BusyStage stage;
    DrawList list;
    BuildDrawList(stage.world, list);
    OffscreenCanvas canvas(1280, 720, stage.folder);
    canvas.Paint(list);  // textures are decoded once, outside the timing
    for (auto _ : state) canvas.Paint(list);
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_PaintFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

// A frame in which nothing moved: the list is built and found equal to the
// one on screen, and nothing is painted.
void BM_UnchangedFrame(benchmark::State& state) {
    BusyStage stage;
    DrawList shown, list;
    BuildDrawList(stage.world, shown);
    for (auto _ : state) {
        BuildDrawList(stage.world, list);
        benchmark::DoNotOptimize(list == shown);
    }
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace
}  // namespace taleon
