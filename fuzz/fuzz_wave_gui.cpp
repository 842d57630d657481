// Feeds arbitrary bytes to the WAVE reader: it must never read outside them,
// and a sound it accepts must lie wholly inside them.
#include "platform/gui/WaveImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto wave = platform::gui::parseWave({data, size});
    if (!wave) {
        return 0;
    }
    if (wave->samples.size() % wave->blockAlign != 0) {
        std::abort();
    }
    unsigned sum = 0;
    for (const std::uint8_t sample : wave->samples) {
        sum += sample;
    }
    volatile unsigned sink = sum;
    (void)sink;
    if (size >= 8 && platform::gui::riffImageSize(data) > size) {
        std::abort();
    }
    return 0;
}
