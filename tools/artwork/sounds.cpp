// The five sounds, synthesised. All are faded in and out (no clicks at the ends) and brought to
// the same loudness: the loudest 30 ms of each has the same RMS level.

#include "art.h"
#include "parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TargetRms = 0.17;

using Buffer = std::vector<double>;

// Rounds the duration to the nearest whole sample count, so every generator's loop length comes
// from the same conversion.
Buffer Silence(double seconds) {
    return Buffer(size_t(std::lround(seconds * SampleRate)), 0.0);
}

// Rescales the Hash value with times two minus one; a hash of 0.75, for example, becomes 0.5.
double Noise(size_t i, int seed) {
    return Hash(int(i), seed, 977) * 2.0 - 1.0;
}

// A note with a soft attack and exponential decay; partials as (ratio, amplitude).
void AddNote(Buffer& b, double start, double length, double freq, double amp,
             const std::vector<std::pair<double, double>>& partials, double attack, double decay,
             double vibrato = 0.0) {
    // The note is mixed into the buffer with +=, so overlapping notes sum, and the loop stops at
    // the buffer's end, which cuts off any note that runs past it.
    const size_t s0 = size_t(std::lround(start * SampleRate));
    const size_t n = size_t(std::lround(length * SampleRate));
    // Each partial keeps its own running phase, so vibrato changes the frequency without jumps in
    // the waveform.
    std::vector<double> phase(partials.size(), 0.0);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        const double t = double(i) / SampleRate;
        double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        // The last 30 ms ramp down linearly; for a 0.13 s note at t = 0.115, release is 0.015 /
        // 0.03 = 0.5.
        const double release = std::min(1.0, (length - t) / 0.03);
        env *= std::max(0.0, release);
        // Vibrato runs at 5.5 Hz, and its depth fades in over the first 0.25 s.
        const double f =
            freq * (1.0 + vibrato * std::sin(2 * Pi * 5.5 * t) * std::min(1.0, t / 0.25));
        double v = 0;
        for (size_t k = 0; k < partials.size(); ++k) {
            phase[k] += 2 * Pi * f * partials[k].first / SampleRate;
            v += std::sin(phase[k]) * partials[k].second;
        }
        b[s0 + i] += v * env * amp;
    }
}

void Finish(const QString& name, Buffer b) {
    // Fades against clicks.
    const size_t in = size_t(0.002 * SampleRate), out = size_t(0.012 * SampleRate);
    for (size_t i = 0; i < in && i < b.size(); ++i)
        b[i] *= 0.5 - 0.5 * std::cos(Pi * double(i) / in);
    for (size_t i = 0; i < out && i < b.size(); ++i)
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(Pi * double(i) / out);
    // Loudness: the loudest 30 ms window.
    const size_t win = size_t(0.03 * SampleRate);
    double loudest = 0;
    // The 30 ms windows advance by a sixth of their width, so they overlap and a peak between
    // window edges is still caught.
    for (size_t s = 0; s + win <= b.size(); s += win / 6) {
        double sum = 0;
        for (size_t i = s; i < s + win; ++i)
            sum += b[i] * b[i];
        loudest = std::max(loudest, std::sqrt(sum / win));
    }
    // Every sample, not only the loudest window, is scaled by the same gain.
    const double gain = TargetRms / loudest;
    for (double& v : b) {
        // The limiter never lets a magnitude reach 0.99. For example, 0.99 becomes 0.9 + 0.09 ·
        // tanh(1), which is about 0.9685.
        v *= gain;
        // Soft limit above 0.9.
        if (std::abs(v) > 0.9)
            v = std::copysign(0.9 + 0.09 * std::tanh((std::abs(v) - 0.9) / 0.09), v);
    }
    SaveWave(name, b);
}

Buffer Click() {
    Buffer b = Silence(0.055);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / SampleRate;
        b[i] = 0.9 * std::sin(2 * Pi * 2100 * t) * std::exp(-t / 0.009) +
               0.3 * std::sin(2 * Pi * 3700 * t) * std::exp(-t / 0.005) +
               0.7 * std::sin(2 * Pi * 640 * t) * std::exp(-t / 0.016) +
               0.25 * Noise(i, 1) * std::exp(-t / 0.0015);
    }
    return b;
}

Buffer Deal() {
    Buffer b = Silence(0.17);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / SampleRate;
        // The pitch glides from 780 Hz toward 260 Hz; at 18 ms it is about 451 Hz. The phase is
        // accumulated because the frequency keeps changing.
        const double f = 260 + 520 * std::exp(-t / 0.018);
        phase += 2 * Pi * f / SampleRate;
        const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.045);
        b[i] = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * env +
               0.12 * Noise(i, 2) * std::exp(-t / 0.004);
    }
    return b;
}

Buffer RunRemoved() {
    Buffer b = Silence(0.75);
    const std::vector<std::pair<double, double>> bell{
        {1, 1.0}, {2.76, 0.35}, {5.4, 0.12}, {2.0, 0.2}};
    const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
    // Notes start 65 ms apart and each runs to the 0.75 s end. The last starts at 0.195 s, lasts
    // 0.555 s, and has amplitude 0.35.
    for (int k = 0; k < 4; ++k)
        AddNote(b, 0.065 * k, 0.75 - 0.065 * k, notes[k], 0.5 - 0.05 * k, bell, 0.002, 0.18);
    // A soft airy sweep under the bells.
    double lp = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / SampleRate;
        // This one-pole low-pass on noise gets a larger coefficient over time, from 0.08 to about
        // 0.255 at 0.35 s, so the sweep grows brighter. The sine window rises and falls to zero by
        // 0.35 s, and the gate silences everything after that.
        lp += (Noise(i, 3) - lp) * (0.08 + 0.5 * t);
        b[i] += lp * 0.25 * std::sin(Pi * std::min(1.0, t / 0.35)) * (t < 0.35 ? 1.0 : 0.0);
    }
    return b;
}

Buffer Win() {
    Buffer b = Silence(1.7);
    const std::vector<std::pair<double, double>> brass{{1, 1.0},  {2, 0.62}, {3, 0.42}, {4, 0.28},
                                                       {5, 0.18}, {6, 0.1},  {7, 0.06}};
    const double run[4] = {392.0, 523.25, 659.25, 783.99};
    for (int k = 0; k < 4; ++k)
        AddNote(b, 0.12 * k, 0.13, run[k], 0.45, brass, 0.012, 0.5);
    // The chord starts at 0.5 s, just after the run's last note ends at 0.49 s, and it finishes at
    // 1.68 s, inside the 1.7 s buffer.
    for (double f : {523.25, 659.25, 783.99, 1046.5})
        AddNote(b, 0.5, 1.18, f, 0.3, brass, 0.02, 0.55, 0.006);
    return b;
}

Buffer Lost() {
    Buffer b = Silence(1.35);
    const std::vector<std::pair<double, double>> soft{{1, 1.0}, {2, 0.35}, {3, 0.15}, {4, 0.06}};
    const double notes[3] = {392.0, 369.99, 349.23};
    // Each note lasts 280 ms but starts 270 ms after the one before, so consecutive notes overlap
    // by 10 ms.
    for (int k = 0; k < 3; ++k)
        AddNote(b, 0.27 * k, 0.28, notes[k], 0.5, soft, 0.015, 0.6);
    // The final note starts at 0.81 s, which is three steps of 0.27 s, and it ends exactly at the
    // buffer's 1.35 s length.
    AddNote(b, 0.81, 0.54, 329.63, 0.5, soft, 0.015, 0.5, 0.012);
    return b;
}

} // namespace

void MakeSounds() {
    // Each sound is generated in full first, then passed to Finish, which fades it, levels it and
    // saves it under the given name.
    Finish("WZv1", RunRemoved());
    Finish("WZv2", Click());
    Finish("WZv3", Deal());
    Finish("WWin", Win());
    Finish("WWon", Lost());
}

} // namespace art
