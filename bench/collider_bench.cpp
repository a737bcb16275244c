// Per-frame cost of the pointer phase: hit test and hover events over a
// point-and-click scene.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/stage/Hotspots.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"

namespace taleon {
namespace {

// 100 hotspots (a 10 x 10 grid with hover images, under an overlay object,
// as the scene runner makes them) on the left half of a 1024 x 768 screen and
// 100 clickable objects on the right half. The pointer sweeps over both, so
// the hovered box changes on most frames.
void BM_PointerPhase(benchmark::State& state) {
    World world;
    Camera::Main(world).orthographicSize = 3.84f;  // 100 pixels per unit
    GameObject& overlay = world.CreateObject("Room");
    auto hover = std::make_shared<Sprite>();
    for (int i = 0; i < 100; ++i) {
        GameObject& o = world.CreateObject("Hotspot " + std::to_string(i + 1), &overlay);
        o.AddComponent<TaleonHotspotObj>();
        o.AddComponent<BoxCollider2D>().size = {0.5f, 0.7f};
        o.transform.localPosition = {-5.0f + 0.5f * static_cast<float>(i % 10), -3.5f + 0.7f * static_cast<float>(i / 10)};
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = hover;
        sr.SetEnabled(false);
    }
    GameObject& props = world.CreateObject("_GameObjects_");
    for (int i = 0; i < 100; ++i) {
        GameObject& o = world.CreateObject("Prop " + std::to_string(i + 1), &props);
        o.AddComponent<BoxCollider2D>().size = {0.45f, 0.65f};
        o.AddComponent<TaleonClickObj>();
        o.transform.localPosition = {0.2f + 0.5f * static_cast<float>(i % 10), -3.5f + 0.7f * static_cast<float>(i / 10)};
    }
    world.Step(1.0f / 60);  // every component starts
    ColliderPointer2D& pointer = ColliderPointer2D::Of(world);
    float t = 0;
    for (auto _ : state) {
        t += 0.37f;
        world.input().pointer = {512 + 500 * std::sin(t * 0.05f), 384 + 370 * std::cos(t * 0.13f)};
        pointer.Step(1.0f / 60);
        benchmark::DoNotOptimize(pointer.Hovered());
    }
    state.counters["colliders"] = static_cast<double>(pointer.ColliderCount());
}
BENCHMARK(BM_PointerPhase);

}  // namespace
}  // namespace taleon
