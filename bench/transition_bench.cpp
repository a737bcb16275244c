// Cost of painting a frame in the middle of a transition: the 1280x720
// background pixellating into the next one, with twenty characters on stage,
// painted by the software renderer; beside it the same frame with no
// transition, so that the two compare in one run.
//
// Figures (RelWithDebInfo, one run of both on the shared machine), medians
// of 3:
//   `uptime` 11:05, load average 27.89, 22.15, 20.48:
//     characters 300x600: pixellating 2.46 ms, resting 2.23 ms (x1.10)
//     characters 150x300: pixellating 1.00 ms, resting 0.85 ms (x1.18)
//   `uptime` 11:32, load average 7.06, 11.65, 15.53:
//     characters 300x600: pixellating 2.34 ms, resting 2.14 ms (x1.09)
//     characters 150x300: pixellating 0.99 ms, resting 0.86 ms (x1.16)
// The pixellation itself adds 0.15 to 0.2 ms; the rest is the characters'
// blending, which a resting frame pays as well.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/assets/AssetStore.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteTransition.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {
namespace {

struct TransitionStage {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("taleon-transition-bench-" + std::to_string(::getpid()));
    World world;
    std::unique_ptr<AssetStore> assets;
    SpriteRenderer* current = nullptr;
    SpriteRenderer* incoming = nullptr;

    static void WriteImage(const std::filesystem::path& file, int w, int h, bool figure, int seed) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Uint8* p = px + y * s->pitch + x * 4;
                const bool inside = !figure || (std::abs(x - w / 2) < w / 3 && y > h / 8);
                p[0] = static_cast<Uint8>(x * 255 / w);
                p[1] = static_cast<Uint8>(y * 255 / h);
                p[2] = static_cast<Uint8>(seed * 60);
                p[3] = inside ? 255 : 0;
            }
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
    }

    ~TransitionStage() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Characters `charaWidth` pixels wide, twice as high.
    TransitionStage(bool transition, int charaWidth) {
        std::filesystem::create_directories(folder);
        WriteImage(folder / "day.png", 1280, 720, false, 1);
        WriteImage(folder / "night.png", 1280, 720, false, 3);
        WriteImage(folder / "chara.png", charaWidth, 2 * charaWidth, true, 2);
        world.screen().width = 1280;
        world.screen().height = 720;
        Camera::Main(world).orthographicSize = 3.6f;
        assets = std::make_unique<AssetStore>(folder);
        std::string error;
        const SpriteRef chara = assets->LoadSprite("chara.png", {}, error);
        const auto layer = [&](const char* name, const char* image, int order) {
            auto& r = world.CreateObject(name).AddComponent<SpriteRenderer>();
            r.sprite = assets->LoadSprite(image, {}, error);
            r.sortingLayerName = "Background";
            r.sortingOrder = order;
            return &r;
        };
        current = layer("Background-0", "day.png", 0);
        incoming = layer("Background-1", "night.png", 1);
        if (transition) {
            TransitionLook look;
            look.kind = TransitionKind::Pixellate;
            for (SpriteRenderer* r : {current, incoming}) {
                auto& t = r->gameObject().AddComponent<SpriteTransition>();
                t.look = look;
                t.paired = true;
                t.screenFrame = true;
                t.leaving = r == current;
                if (r == current) t.driver = incoming;
            }
        } else {
            incoming->gameObject().SetActive(false);
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& o = world.CreateObject("Chara" + std::to_string(i));
            o.transform.localPosition = {-6.0f + 0.6f * static_cast<float>(i), -0.5f, 0};
            auto& r = o.AddComponent<SpriteRenderer>();
            r.sprite = chara;
            r.sortingLayerName = "Character";
            r.sortingOrder = 10 * i;
            r.flipX = i % 2 == 1;
        }
    }
};

// Each frame a step further through the transition: the alpha of the
// incoming layer walks over the whole of it, so the block size changes as
// it does on screen.
void PaintFrames(benchmark::State& state, bool transition) {
    TransitionStage stage(transition, static_cast<int>(state.range(0)));
    DrawList list;
    OffscreenCanvas canvas(1280, 720, *stage.assets);
    BuildDrawList(stage.world, list);
    canvas.Paint(list);  // textures are made once, outside the timing
    int step = 0;
    for (auto _ : state) {
        stage.incoming->color.a = static_cast<float>(step++ % 60) / 60.0f;
        BuildDrawList(stage.world, list);
        canvas.Paint(list);
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}

void BM_PaintPixellateTransition1280x720TwentyCharacters(benchmark::State& state) { PaintFrames(state, true); }
BENCHMARK(BM_PaintPixellateTransition1280x720TwentyCharacters)->Arg(300)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_PaintRestingFrame1280x720TwentyCharacters(benchmark::State& state) { PaintFrames(state, false); }
BENCHMARK(BM_PaintRestingFrame1280x720TwentyCharacters)->Arg(300)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
