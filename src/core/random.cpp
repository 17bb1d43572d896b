/*
 * Keeps one process-wide 64-bit Mersenne Twister, seeded on first use from the clock mixed with
 * std::random_device, together with a fixed-seed flag and a queue of scripted values. Random hands
 * out scripted values first, in order, and draws from the engine only once the queue is empty.
 * Seed stops Reseed from changing the sequence until Unseed clears the flag.
 */
#include "core/random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine(
        static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(std::random_device{}()) << 32));
    return engine;
}
bool gFixed = false;
std::deque<int>& Scripted() {
    static std::deque<int> values;
    return values;
}
} // namespace

namespace Rng {

void Reseed() {
    if (gFixed)
        return;
    // Mix the clock with the engine's own state so two reseeds in the same tick still differ.
    std::uint64_t t = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    Engine().seed(t ^ Engine()());
}

void Seed(std::uint64_t seed) {
    gFixed = true;
    Engine().seed(seed);
}

void Unseed() {
    gFixed = false;
    Reseed();
}

int Random(int n) {
    // An n of 1, 0 or less returns 0 without taking a scripted value.
    if (n <= 1)
        return 0;
    auto& script = Scripted();
    if (!script.empty()) {
        int v = script.front();
        script.pop_front();
        // The double modulo keeps negative scripted values in range: v = -1 with n = 6 gives ((-1
        // % 6) + 6) % 6 = 5.
        return ((v % n) + n) % n;
    }
    std::uniform_int_distribution<int> dist(0, n - 1);
    return dist(Engine());
}

void Script(std::deque<int> values) {
    Scripted() = std::move(values);
}

void ClearScript() {
    Scripted().clear();
}

} // namespace Rng
