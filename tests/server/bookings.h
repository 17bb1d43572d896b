#pragma once
// What a database that lost no half of any booking looks like: read from the database itself,
// after a kill, a restore or an upgrade.

#include <cstdint>
#include <string>

namespace zentiro::test {

// Every invariant a half-written transaction would break: the Zarns total is the payments
// (paidIn in all) plus the prizes, each balance is what its ledger says, no balance is
// negative, each prize has its rewarded entry and paid rated game, and each World Top Ten
// entry is counted once for its place.
void ExpectWholeBookings(const std::string& location, std::int64_t paidIn, const char* when);

} // namespace zentiro::test
