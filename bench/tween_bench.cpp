// Per-frame cost of the tween phase with many running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"

namespace taleon {
namespace {

// Long enough that no tween ends during a run.
constexpr float kForever = 1e9f;

TweenOptions Forever(Ease ease) {
    TweenOptions o;
    o.duration = kForever;
    o.ease = ease;
    return o;
}

// Float tweens without a target: the cost of the tween layer itself.
void BM_StepFloatTweens(benchmark::State& state) {
    World world;
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<float> values(count);
    auto& tweens = TweenManager::Of(world);
    for (size_t i = 0; i < count; ++i) {
        float* v = &values[i];
        tweens.To({}, [v] { return *v; }, [v](float x) { *v = x; }, 1, Forever(Ease::InOutQuad));
    }
    for (auto _ : state) {
        world.Step(1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepFloatTweens)->Arg(1000);

// Alpha tweens on sprite renderers: the frame with its components, each
// tween checking that its target lives.
void BM_StepAlphaTweens(benchmark::State& state) {
    World world;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& r = world.CreateObject("sprite").AddComponent<SpriteRenderer>();
        TweenAlpha(r, 0, Forever(static_cast<Ease>(1 + i % 35)));
    }
    for (auto _ : state) world.Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepAlphaTweens)->Arg(1000);

}  // namespace
}  // namespace taleon
