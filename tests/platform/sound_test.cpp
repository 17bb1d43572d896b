/*
 * Tests sound playback, both muted and through SDL's dummy audio driver. MakeWave builds PCM WAVE
 * files in memory. Muted playback only records the names of started resource sounds and never
 * opens a device. Unmuted playback converts each WAVE to the device format and queues it. A new
 * sound replaces the one still queued, bad WAVE data is ignored, and muting empties the queue at
 * once. The queued byte counts are compared against the converted sizes stored in the fixture.
 */
#include "platform/resources.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Writes the low bytes of v in little-endian order, as WAVE headers require.
void PutLe(QByteArray& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char(v >> (8 * i));
}

// A PCM WAVE file holding a square wave.
QByteArray MakeWave(int rate, int channels, int bits, int frames) {
    const int blockAlign = channels * bits / 8;
    QByteArray data;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // The level flips every 50 frames; 8-bit samples are unsigned around 128, and 16-bit
            // samples are signed at plus or minus 8000.
            const bool high = (f / 50) % 2 == 0;
            if (bits == 8)
                data += char(high ? 200 : 56);
            else
                PutLe(data, std::uint16_t(high ? 8000 : -8000), 2);
        }
    QByteArray out("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of WAVE, 24 of format chunk, 8 of
    // data header and the samples.
    PutLe(out, std::uint32_t(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, std::uint32_t(channels), 2);
    PutLe(out, std::uint32_t(rate), 4);
    // The byte rate is the sample rate times the bytes per frame, for example 44100 * 4 = 176400
    // for 16-bit stereo.
    PutLe(out, std::uint32_t(rate * blockAlign), 4);
    PutLe(out, std::uint32_t(blockAlign), 2);
    PutLe(out, std::uint32_t(bits), 2);
    out += "data";
    PutLe(out, std::uint32_t(data.size()), 4);
    return out + data;
}

class SoundRecordTest : public testing::Test {
protected:
    void SetUp() override { ClearStartedSounds(); }
    void TearDown() override { ClearStartedSounds(); }
};

TEST_F(SoundRecordTest, MutedSoundsAreRecordedWithoutOpeningADevice) {
    SetSoundMuted(true);
    PlayResourceSound(QStringLiteral("WZv2"));
    PlayResourceSound(QStringLiteral("wwin"));
    PlayWave(MakeWave(22050, 1, 8, 2205));
    // Only resource sounds are recorded, in the spelling asked for; the raw WAVE played here
    // leaves no entry.
    EXPECT_EQ(StartedSounds(), QStringList({QStringLiteral("WZv2"), QStringLiteral("wwin")}));
    EXPECT_FALSE(SoundDeviceOpen());
    EXPECT_EQ(QueuedSoundBytes(), 0u);
    ClearStartedSounds();
    EXPECT_TRUE(StartedSounds().isEmpty());
}

TEST_F(SoundRecordTest, MissingSoundThrowsAndIsNotRecorded) {
    EXPECT_THROW(PlayResourceSound(QStringLiteral("WZv9")), ResourceError);
    // The lookup throws before anything is recorded.
    EXPECT_TRUE(StartedSounds().isEmpty());
}

// The dummy driver is a device without hardware: sounds are converted and queued, and it
// plays them in real time.
class SoundDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // The driver is set before unmuting, because the device may only open once sounds are
        // unmuted.
        qputenv("SDL_AUDIODRIVER", "dummy");
        SetSoundMuted(false);
    }
    void TearDown() override { SetSoundMuted(true); }

    // 2 s at the device format: 44100 Hz, stereo, 16 bits.
    const QByteArray longSound = MakeWave(44100, 2, 16, 88200);
    // The long sound is already at the device format, so its queued size is its frames times 4
    // bytes.
    const unsigned longBytes = 88200 * 4;
    // 0.1 s of 8-bit mono at 22050 Hz: after conversion 4410 frames of 4 bytes.
    const QByteArray shortSound = MakeWave(22050, 1, 8, 2205);
    const unsigned shortBytes = 4410 * 4;
};

TEST_F(SoundDeviceTest, NewSoundCutsOffTheOneStillPlaying) {
    PlayWave(longSound);
    ASSERT_TRUE(SoundDeviceOpen());
    const unsigned afterLong = QueuedSoundBytes();
    EXPECT_LE(afterLong, longBytes);
    // The dummy device consumes in real time, so by now part of the 2 s may have played, but not
    // more than half.
    EXPECT_GT(afterLong, longBytes / 2);

    PlayWave(shortSound);
    const unsigned afterShort = QueuedSoundBytes();
    EXPECT_GT(afterShort, 0u);
    // Queueing the short sound drops what was left of the long one, so the queue holds at most the
    // 4410 converted frames.
    EXPECT_LE(afterShort, shortBytes);

    StopSound();
    EXPECT_EQ(QueuedSoundBytes(), 0u);
}

TEST_F(SoundDeviceTest, BadWaveDataIsIgnored) {
    PlayWave(longSound);
    ASSERT_TRUE(SoundDeviceOpen());
    const QByteArray cutHeader = shortSound.left(30);
    QByteArray notPcm = shortSound;
    // Byte 20 is the low byte of the format tag, after 12 bytes of RIFF header and the 8-byte
    // format chunk header.
    notPcm[20] = 0x55; // unknown encoding
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("RIFF"), cutHeader, notPcm, QByteArray(100, '\x7f')})
        PlayWave(bad);
    EXPECT_GT(QueuedSoundBytes(), longBytes / 2); // still the good sound

    PlayResourceSound(QStringLiteral("wzv1"));
    EXPECT_EQ(StartedSounds().value(0), QStringLiteral("wzv1"));
    EXPECT_GT(QueuedSoundBytes(), 0u); // the embedded sound is a WAVE the device takes
}

TEST_F(SoundDeviceTest, MutingSilencesAtOnce) {
    PlayWave(longSound);
    ASSERT_TRUE(SoundDeviceOpen());
    SetSoundMuted(true);
    // Muting empties the queue, and later PlayWave calls queue nothing while muted.
    EXPECT_EQ(QueuedSoundBytes(), 0u);
    PlayWave(longSound);
    EXPECT_EQ(QueuedSoundBytes(), 0u);
}

} // namespace
