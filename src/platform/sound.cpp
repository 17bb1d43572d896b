#include "platform/sound.h"

#include "platform/resources.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace {

struct Player {
    bool muted = false;
    bool initTried = false;
    bool initDone = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    QStringList started;

    ~Player() {
        if (device != 0)
            SDL_CloseAudioDevice(device);
        if (initDone)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the device on first use; a failure is final and leaves the program silent.
    bool Ready() {
        if (muted)
            return false;
        if (initTried)
            return device != 0;
        initTried = true;
        // Ctrl+C and SIGTERM must keep ending the program, not become SDL quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zentiro");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        initDone = true;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // No changes allowed: SDL adapts to the hardware, we convert every sound to `want`.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &spec, 0);
        if (device == 0)
            return false;
        SDL_PauseAudioDevice(device, 0);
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
    SDL_RWops* rw = SDL_RWFromConstMem(waveFile.constData(), int(waveFile.size()));
    if (!rw)
        return;
    SDL_AudioSpec source{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &source, &samples, &length))
        return;

    SDL_AudioCVT cvt{};
    int built = SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, p.spec.format,
                                  p.spec.channels, p.spec.freq);
    if (built < 0) {
        SDL_FreeWAV(samples);
        return;
    }
    const Uint8* data = samples;
    Uint32 dataLength = length;
    Uint8* converted = nullptr;
    if (built > 0) {
        converted = static_cast<Uint8*>(SDL_malloc(size_t(length) * cvt.len_mult));
        if (!converted) {
            SDL_FreeWAV(samples);
            return;
        }
        SDL_memcpy(converted, samples, length);
        cvt.buf = converted;
        cvt.len = int(length);
        if (SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(converted);
            SDL_FreeWAV(samples);
            return;
        }
        data = converted;
        dataLength = Uint32(cvt.len_cvt);
    }
    // A new sound cuts off whatever is still playing.
    SDL_ClearQueuedAudio(p.device);
    SDL_QueueAudio(p.device, data, dataLength);
    SDL_free(converted);
    SDL_FreeWAV(samples);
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
        SDL_ClearQueuedAudio(p.device);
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
    return p.device != 0 ? SDL_GetQueuedAudioSize(p.device) : 0;
}
