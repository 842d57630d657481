#include "platform/gui/MmSystem.h"
#include "window/Sound.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// One PlayResourceSound call on an open device of SDL's dummy driver: the
// load of the resource, the stop of the sound before it and the start of
// the new one. Arg: the resource number.
void BM_PlayResourceSound(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!platform::gui::openSoundDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    const auto id = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        window::PlayResourceSound(id);
    }
    window::ReleaseSoundData();
    platform::gui::closeSoundDevice();
}

} // namespace

BENCHMARK(BM_PlayResourceSound)->Arg(101)->Arg(102)->Unit(benchmark::kMicrosecond);
