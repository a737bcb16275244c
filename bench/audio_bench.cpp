// Per-frame cost of the audio model with many playing sources.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioSource.h"

namespace taleon {
namespace {

void BM_StepPlayingSources(benchmark::State& state) {
    World world;
    auto clip = std::make_shared<AudioClip>();
    clip->duration = 2.5;  // looping: the sources wrap during the run
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& source = world.CreateObject("player").AddComponent<AudioSource>();
        source.loop = true;
        source.SetClip(clip);
        source.Play();
    }
    for (auto _ : state) world.Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepPlayingSources)->Arg(64);

// What a presenter does after each frame: list the playing sources and read
// what is heard of each.
void BM_ReadPlayingSources(benchmark::State& state) {
    World world;
    auto clip = std::make_shared<AudioClip>();
    clip->duration = 2.5;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& source = world.CreateObject("player").AddComponent<AudioSource>();
        source.loop = true;
        source.SetClip(clip);
        source.Play();
    }
    auto& audio = AudioSystem::Of(world);
    for (auto _ : state) {
        float sum = 0;
        for (AudioSource* s : audio.PlayingSources()) sum += s->EffectiveVolume() * s->panStereo();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPlayingSources)->Arg(64);

}  // namespace
}  // namespace taleon
