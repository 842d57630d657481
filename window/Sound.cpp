#include "window/Sound.h"

#include "platform/gui/MmSystem.h"
#include "platform/gui/Resources.h"

#include <utility>

namespace window {

std::vector<BYTE> SoundData;

void PlayResourceSound(std::int16_t intResourceId)
{
    std::vector<BYTE> bytes = LoadResData(intResourceId, "CUSTOM");
    sndPlaySoundA(bytes.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    // Only now, with the previous sound stopped, are its bytes released.
    SoundData = std::move(bytes);
}

void ReleaseSoundData()
{
    sndPlaySoundA(nullptr, 0);
    std::vector<BYTE>().swap(SoundData);
}

} // namespace window
