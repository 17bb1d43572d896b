#pragma once
// Sound from memory through SDL2 audio: returns at once, a new sound cuts off the one still
// playing; without an audio device everything is silent and nothing fails.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plays a WAVE file image held in memory.
void PlayWave(const QByteArray& waveFile);
// Plays the WAVE resource of that name (throws ResourceError when it is missing).
void PlayResourceSound(const QString& name);
void StopSound();

// Names passed to PlayResourceSound since the last clear, so tests can see what was started.
QStringList StartedSounds();
void ClearStartedSounds();
// Test switch: no device is opened at all.
void SetSoundMuted(bool muted);

// Whether an audio device has been opened (never while muted, nor without a device).
bool SoundDeviceOpen();
// Bytes of converted sound still waiting in the device's queue; 0 without a device.
unsigned QueuedSoundBytes();
