#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

namespace window {

// All bytes of the sound started last, indexed from 0; empty until the first
// sound. Written only by PlayResourceSound and ReleaseSoundData.
extern std::vector<BYTE> SoundData;

// Loads the "CUSTOM" resource intResourceId afresh and starts it, cutting
// off the sound before it; returns at once and reports nothing. Silent when
// there is no audio device or the resource is missing or unplayable.
void PlayResourceSound(std::int16_t intResourceId);

// For the program's end: stops any sound still playing, then releases
// SoundData.
void ReleaseSoundData();

} // namespace window
