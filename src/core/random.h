#pragma once
// The one random source: well seeded, uniform without modulo bias; tests seed or script it.

#include <cstdint>
#include <deque>

namespace Rng {

void Reseed();                 // from the high-resolution clock (no-op while a fixed seed is set)
void Seed(std::uint64_t seed); // deterministic from now on: later Reseed calls are ignored
void Unseed();                 // back to clock seeding
int Random(int n);             // uniform 0..n-1
void Script(std::deque<int> values); // the next draws return these (each taken mod n)
void ClearScript();

} // namespace Rng
