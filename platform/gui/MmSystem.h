#pragma once

#include "platform/WinTypes.h"

// Stand-in for the Windows function that plays a WAVE sound, over SDL2's audio.

inline constexpr UINT SND_ASYNC = 0x0001;
inline constexpr UINT SND_NODEFAULT = 0x0002;
inline constexpr UINT SND_MEMORY = 0x0004;

// Stops the sound that is playing, if any, then with SND_MEMORY starts the
// RIFF WAVE image at pszSound, which must hold the whole image its RIFF
// header declares. The bytes are copied, so the caller may release them once
// the call has returned. The call never waits for the sound. A null pszSound
// only stops. Returns non-zero when the new sound was started; 0 (silently,
// nothing played in its place) when there is no audio device or the image is
// not PCM it can play. Without SND_MEMORY nothing is played: sounds are only
// taken from memory.
BOOL sndPlaySoundA(const void* pszSound, UINT fuSound);

namespace platform::gui {

// Opens the audio device, so that the first sound does not wait for it.
// sndPlaySoundA opens it on first use when this was not called. Returns
// whether a device is open; a failure is final until closeSoundDevice and is
// never reported otherwise.
bool openSoundDevice();

// Starts opening the audio device on a thread of its own and returns at
// once: opening it (loading SDL and the audio libraries it links, asking the
// sound servers for a device) can take a tenth of a second, which the
// window's start-up need not wait for. Every other function here, sndPlaySoundA included, first
// waits for that opening to end. Call it from the user-interface thread.
void startOpeningSoundDevice();

// Stops any sound, closes the device and shuts SDL's audio down (after an
// opening still under way has ended).
void closeSoundDevice();

} // namespace platform::gui
