#pragma once
// The World Top Ten of one game as its view shows it: the rows, then the number of results
// sent, read one after the other.

#include "core/world_top_ten.h"

#include <cstdint>

class ServiceSession;

struct WorldTopTenTable {
    bool rowsOk = false;
    WorldTopTenRows rows;
    bool counted = false;
    std::int32_t count = 0;
};

WorldTopTenTable ReadWorldTopTen(ServiceSession& session, std::int32_t game);
