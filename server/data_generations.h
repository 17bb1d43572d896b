#pragma once
// The kinds of data the public pages show. Every write of a kind raises its generation, so a
// page kept in memory knows it is out of date when a generation it was made from has moved.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zentiro {

enum class DataDomain : std::size_t {
    Members,     // accounts: who exists, how many
    Ratings,     // the club's game records
    Profiles,    // the members' profile texts
    WorldTopTen, // entries of every edition
    Statistics,  // usage counters
};
inline constexpr std::size_t kDataDomainCount = 5;

using DataStamp = std::array<std::uint64_t, kDataDomainCount>;

class DataGenerations {
public:
    void Bump(DataDomain domain) {
        counts_[static_cast<std::size_t>(domain)].fetch_add(1, std::memory_order_acq_rel);
    }
    DataStamp Now() const {
        DataStamp stamp{};
        for (std::size_t i = 0; i < kDataDomainCount; ++i)
            stamp[i] = counts_[i].load(std::memory_order_acquire);
        return stamp;
    }

private:
    std::array<std::atomic<std::uint64_t>, kDataDomainCount> counts_{};
};

} // namespace zentiro
