#include "platform/sound.h"

#include "platform/resources.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <dlfcn.h>

namespace {

// SDL and the sound libraries under it are loaded at the first sound, not at start: most of
// a start never plays one before the first window, and loading them costs time and memory.
struct SdlFunctions {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;

    // False when the library or one of its functions is missing: the program stays silent.
    bool Load() {
        void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        bool all = true;
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            all = all && function != nullptr;
        };
        find(SetHint, "SDL_SetHint");
        find(InitSubSystem, "SDL_InitSubSystem");
        find(QuitSubSystem, "SDL_QuitSubSystem");
        find(OpenAudioDevice, "SDL_OpenAudioDevice");
        find(CloseAudioDevice, "SDL_CloseAudioDevice");
        find(PauseAudioDevice, "SDL_PauseAudioDevice");
        find(RWFromConstMem, "SDL_RWFromConstMem");
        find(LoadWAV_RW, "SDL_LoadWAV_RW");
        find(FreeWAV, "SDL_FreeWAV");
        find(BuildAudioCVT, "SDL_BuildAudioCVT");
        find(ConvertAudio, "SDL_ConvertAudio");
        find(ClearQueuedAudio, "SDL_ClearQueuedAudio");
        find(QueueAudio, "SDL_QueueAudio");
        find(GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
        // The library stays loaded for the rest of the run, as a linked one would.
        return all;
    }
};

struct Player {
    bool muted = false;
    bool initTried = false;
    bool initDone = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    QStringList started;
    SdlFunctions sdl;

    ~Player() {
        if (device != 0)
            sdl.CloseAudioDevice(device);
        if (initDone)
            sdl.QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the device on first use; a failure is final and leaves the program silent.
    bool Ready() {
        if (muted)
            return false;
        if (initTried)
            return device != 0;
        initTried = true;
        if (!sdl.Load())
            return false;
        // Ctrl+C and SIGTERM must keep closing the program, not become SDL quit events.
        sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zentiro");
        if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        initDone = true;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // No changes allowed: SDL adapts to the hardware, we convert every sound to `want`.
        device = sdl.OpenAudioDevice(nullptr, 0, &want, &spec, 0);
        if (device == 0)
            return false;
        sdl.PauseAudioDevice(device, 0);
        return true;
    }
};

Player& ThePlayer() {
    static Player player;
    return player;
}

} // namespace

void PlayWave(const QByteArray& waveFile) {
    Player& p = ThePlayer();
    if (!p.Ready())
        return;
    SDL_RWops* rw = p.sdl.RWFromConstMem(waveFile.constData(), int(waveFile.size()));
    if (!rw)
        return;
    SDL_AudioSpec source{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!p.sdl.LoadWAV_RW(rw, 1, &source, &samples, &length))
        return;

    SDL_AudioCVT cvt{};
    int built = p.sdl.BuildAudioCVT(&cvt, source.format, source.channels, source.freq,
                                    p.spec.format, p.spec.channels, p.spec.freq);
    if (built < 0) {
        p.sdl.FreeWAV(samples);
        return;
    }
    const Uint8* data = samples;
    Uint32 dataLength = length;
    Uint8* converted = nullptr;
    if (built > 0) {
        converted = static_cast<Uint8*>(std::malloc(size_t(length) * cvt.len_mult));
        if (!converted) {
            p.sdl.FreeWAV(samples);
            return;
        }
        std::memcpy(converted, samples, length);
        cvt.buf = converted;
        cvt.len = int(length);
        if (p.sdl.ConvertAudio(&cvt) != 0) {
            std::free(converted);
            p.sdl.FreeWAV(samples);
            return;
        }
        data = converted;
        dataLength = Uint32(cvt.len_cvt);
    }
    // A new sound cuts off whatever is still playing.
    p.sdl.ClearQueuedAudio(p.device);
    p.sdl.QueueAudio(p.device, data, dataLength);
    std::free(converted);
    p.sdl.FreeWAV(samples);
}

void PlayResourceSound(const QString& name) {
    QByteArray bytes = ResourceBytes(name, ResourceKind::Wave);
    // Only the latest names are kept: a long session must not grow this list without end.
    QStringList& started = ThePlayer().started;
    if (started.size() >= 1000)
        started.removeFirst();
    started << name;
    PlayWave(bytes);
}

void StopSound() {
    Player& p = ThePlayer();
    if (p.device != 0)
        p.sdl.ClearQueuedAudio(p.device);
}

QStringList StartedSounds() {
    return ThePlayer().started;
}

void ClearStartedSounds() {
    ThePlayer().started.clear();
}

void SetSoundMuted(bool muted) {
    Player& p = ThePlayer();
    p.muted = muted;
    if (muted)
        StopSound();
}

bool SoundDeviceOpen() {
    return ThePlayer().device != 0;
}

unsigned QueuedSoundBytes() {
    Player& p = ThePlayer();
    return p.device != 0 ? p.sdl.GetQueuedAudioSize(p.device) : 0;
}
