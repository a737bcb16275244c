// Cost of a frame of the window's picture: the model flattened into a draw
// list, and the list painted by the software renderer at 1280x720.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/assets/AssetStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {
namespace {

// The demo's busiest scene: a full-screen background, four characters
// (images with transparency), the dialogue panel with a line being typed
// out and six choice buttons with captions, in a world of 1280x720 pixels.
struct BusyStage {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("taleon-present-bench-" + std::to_string(::getpid()));
    World world;
    std::unique_ptr<AssetStore> assets;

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
        assets = std::make_unique<AssetStore>(folder);
        std::string error;
        const SpriteRef bg = assets->LoadSprite("bg.png", {}, error), chara = assets->LoadSprite("chara.png", {}, error);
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
        GameObject& gui = world.CreateObject("GUI");
        gui.AddComponent<Canvas>();
        auto rect = [](GameObject& o, Vector2 min, Vector2 max) {
            auto& rt = o.AddComponent<RectTransform>();
            rt.anchorMin = min;
            rt.anchorMax = max;
            rt.offsetMin = {};
            rt.offsetMax = {};
            return &rt;
        };
        GameObject& panel = world.CreateObject("DialoguePanel", &gui);
        rect(panel, {0.05f, 0.02f}, {0.95f, 0.3f});
        panel.AddComponent<Image>().color = {0.1f, 0.1f, 0.2f, 0.8f};
        GameObject& line = world.CreateObject("Text", &panel);
        rect(line, {0.03f, 0.05f}, {0.97f, 0.8f});
        dialogue = &line.AddComponent<Text>();
        dialogue->fontSize = 28;
        dialogue->color = {1, 1, 1, 1};
        for (int i = 0; i < 6; ++i) {
            GameObject& button = world.CreateObject("Button" + std::to_string(i + 1), &gui);
            const float y = 0.9f - 0.08f * static_cast<float>(i);
            rect(button, {0.35f, y - 0.06f}, {0.65f, y});
            button.AddComponent<Image>().color = {0.9f, 0.85f, 0.7f, 1};
            button.AddComponent<Button>();
            GameObject& caption = world.CreateObject("Text", &button);
            rect(caption, {0, 0}, {1, 1});
            auto& t = caption.AddComponent<Text>();
            t.text = "Choice number " + std::to_string(i + 1);
            t.fontSize = 22;
            t.alignment = TextAnchor::MiddleCenter;
        }
    }

    // The typewriter's next step: one more character of the line shows.
    void Type(size_t step) {
        const size_t shown = 1 + step % (kLine.size() - 1);
        dialogue->text.assign(kLine, 0, shown);
    }
    static constexpr std::string_view kLine =
        "Then you'll want the lighthouse. Follow the path past the nets, up the cliff, and mind the wind.";
    Text* dialogue = nullptr;
};

void BM_ModelToDrawList(benchmark::State& state) {
    BusyStage stage;
    DrawList list;
    size_t step = 0;
    for (auto _ : state) {
        stage.Type(step++);
        BuildDrawList(stage.world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_ModelToDrawList);

void BM_PaintFrameSoftware1280x720(benchmark::State& state) {
    BusyStage stage;
    DrawList list;
    BuildDrawList(stage.world, list);
    OffscreenCanvas canvas(1280, 720, *stage.assets);
    canvas.Paint(list);  // textures and glyphs are made once, outside the timing
    size_t step = 0;
    for (auto _ : state) {
        stage.Type(step++);
        BuildDrawList(stage.world, list);
        canvas.Paint(list);
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_PaintFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

// The same frame with every text outlined and shadowed (a text style's):
// each glyph is painted three times, the outline and the shadow from glyph
// images grown once and kept.
void BM_PaintOutlinedTextsSoftware1280x720(benchmark::State& state) {
    BusyStage stage;
    for (GameObject* root : stage.world.Roots()) {
        std::function<void(GameObject&)> dress = [&](GameObject& o) {
            if (Text* t = o.GetComponent<Text>()) {
                t->outlineWidth = 2;
                t->outlineColor = {0, 0, 0, 1};
                t->shadowOffset = {2, 2};
                t->shadowColor = {0, 0, 0, 0.5f};
            }
            for (GameObject* child : o.children()) dress(*child);
        };
        dress(*root);
    }
    DrawList list;
    BuildDrawList(stage.world, list);
    OffscreenCanvas canvas(1280, 720, *stage.assets);
    canvas.Paint(list);
    size_t step = 0;
    for (auto _ : state) {
        stage.Type(step++);
        BuildDrawList(stage.world, list);
        canvas.Paint(list);
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_PaintOutlinedTextsSoftware1280x720)->Unit(benchmark::kMillisecond);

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
