#include "platform/gui/MmSystem.h"

#include "platform/gui/WaveImage.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// SDL and the audio libraries it links (PulseAudio, ALSA, their codecs) are
// loaded when the device is first opened, on the opening thread, not by the
// program's own start: the window's first frame does not wait for them.
struct SdlCalls {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

template <typename F>
bool bind(void* library, const char* name, F& call)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

// SDL's calls once the library is loaded, or null when it cannot be; it is
// never unloaded. Loaded by the first caller, on whichever thread.
const SdlCalls* sdl()
{
    static const SdlCalls* const calls = []() -> const SdlCalls* {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        static SdlCalls loaded;
        const bool all = bind(library, "SDL_SetHint", loaded.SetHint)
            && bind(library, "SDL_InitSubSystem", loaded.InitSubSystem)
            && bind(library, "SDL_QuitSubSystem", loaded.QuitSubSystem)
            && bind(library, "SDL_OpenAudioDevice", loaded.OpenAudioDevice)
            && bind(library, "SDL_CloseAudioDevice", loaded.CloseAudioDevice)
            && bind(library, "SDL_PauseAudioDevice", loaded.PauseAudioDevice)
            && bind(library, "SDL_ClearQueuedAudio", loaded.ClearQueuedAudio)
            && bind(library, "SDL_QueueAudio", loaded.QueueAudio)
            && bind(library, "SDL_LockAudioDevice", loaded.LockAudioDevice)
            && bind(library, "SDL_UnlockAudioDevice", loaded.UnlockAudioDevice)
            && bind(library, "SDL_BuildAudioCVT", loaded.BuildAudioCVT)
            && bind(library, "SDL_ConvertAudio", loaded.ConvertAudio)
            && bind(library, "SDL_TLSCleanup", loaded.TLSCleanup);
        return all ? &loaded : nullptr;
    }();
    return calls;
}

// The device plays 16-bit mono at 11025 Hz, the format of the longer of the
// program's two sounds; any other image is converted to it before queueing.
constexpr int kDeviceRate = 11025;
constexpr Uint8 kDeviceChannels = 1;
// 256 frames (23 ms) per device buffer keeps the start of a sound prompt.
constexpr Uint16 kDeviceFrames = 256;

struct Player {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
};

Player& unreadyPlayer()
{
    static Player instance;
    return instance;
}

// The thread that startOpeningSoundDevice started; while it runs it alone
// touches the player. Never destroyed: a program that ends through exit()
// while it runs must not be stopped by a joinable thread's destructor.
std::thread& opening()
{
    static auto* instance = new std::thread;
    return *instance;
}

// The player, once an opening started in the background has ended.
Player& player()
{
    if (opening().joinable()) {
        opening().join();
    }
    return unreadyPlayer();
}

bool openDevice(Player& p)
{
    if (p.tried) {
        return p.device != 0;
    }
    p.tried = true;
    const SdlCalls* call = sdl();
    if (call == nullptr) {
        return false;
    }
    // The program owns its signals; SDL must not install handlers for them.
    call->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (call->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    want.samples = kDeviceFrames;
    // No allowed changes: SDL converts to the hardware, so the device runs at exactly this format.
    p.device = call->OpenAudioDevice(nullptr, 0, &want, &p.spec, 0);
    if (p.device == 0) {
        call->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    call->PauseAudioDevice(p.device, 0);
    return true;
}

void stopPlaying(const Player& p)
{
    if (p.device != 0) {
        sdl()->ClearQueuedAudio(p.device);
    }
}

// The image's samples in the device's format, or nothing when SDL cannot convert them.
bool toDeviceFormat(const platform::gui::WaveImage& wave, const SDL_AudioSpec& spec,
                    std::vector<Uint8>& out)
{
    const SDL_AudioFormat format = wave.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioCVT cvt;
    if (sdl()->BuildAudioCVT(&cvt, format, static_cast<Uint8>(wave.channels),
                          static_cast<int>(wave.samplesPerSec), spec.format, spec.channels,
                          spec.freq)
        < 0) {
        return false;
    }
    if (wave.samples.size() > static_cast<std::size_t>(SDL_MAX_SINT32 / cvt.len_mult)) {
        return false;
    }
    cvt.len = static_cast<int>(wave.samples.size());
    out.assign(static_cast<std::size_t>(cvt.len) * static_cast<std::size_t>(cvt.len_mult), 0);
    if (!wave.samples.empty()) {
        std::memcpy(out.data(), wave.samples.data(), wave.samples.size());
    }
    if (cvt.needed != 0) {
        cvt.buf = out.data();
        if (sdl()->ConvertAudio(&cvt) != 0) {
            return false;
        }
        out.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    return true;
}

} // namespace

namespace platform::gui {

bool openSoundDevice()
{
    return openDevice(player());
}

void startOpeningSoundDevice()
{
    Player& p = player();
    if (!p.tried) {
        opening() = std::thread([&p] {
            openDevice(p);
            // SDL keeps per-thread data (its error text) for threads it did
            // not create until told to release it.
            if (const SdlCalls* call = sdl()) {
                call->TLSCleanup();
            }
        });
    }
}

void closeSoundDevice()
{
    Player& p = player();
    if (p.device != 0) {
        sdl()->CloseAudioDevice(p.device);
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    }
    p = Player{};
}

} // namespace platform::gui

BOOL sndPlaySoundA(const void* pszSound, UINT fuSound)
{
    Player& p = player();
    stopPlaying(p);
    if (pszSound == nullptr || (fuSound & SND_MEMORY) == 0) {
        return pszSound == nullptr ? 1 : 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(pszSound);
    const std::size_t size = platform::gui::riffImageSize(bytes);
    if (size == 0) {
        return 0;
    }
    const auto wave = platform::gui::parseWave({bytes, size});
    if (!wave || !platform::gui::openSoundDevice()) {
        return 0;
    }
    std::vector<Uint8> pcm;
    if (!toDeviceFormat(*wave, p.spec, pcm)) {
        return 0;
    }
    // Under the device lock the audio thread sees either the old sound or
    // the new one from its first sample, never a mix.
    const SdlCalls* call = sdl();
    call->LockAudioDevice(p.device);
    call->ClearQueuedAudio(p.device);
    const int queued = call->QueueAudio(p.device, pcm.data(), static_cast<Uint32>(pcm.size()));
    call->UnlockAudioDevice(p.device);
    return queued == 0 ? 1 : 0;
}
