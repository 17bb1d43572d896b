/*
 * Reads one game's World Top Ten rows, then its result count, each with its own success flag.
 */
#include "online/world_top_ten_table.h"

#include "online/service_session.h"

WorldTopTenTable ReadWorldTopTen(ServiceSession& session, std::int32_t game) {
    WorldTopTenTable table;
    table.rowsOk = session.WorldTopTenRead(game, table.rows);
    table.count = session.WorldTopTenCount(game, table.counted);
    return table;
}
