#pragma once
// The figures as text for a terminal (`maze-adserver --report`): impressions and clicks per
// campaign with a total line; then, when pages reported anything, the same counts per campaign,
// resource and placement, and per day in `zone`; then the apps' activations. Ids and names are
// made safe for the terminal and the columns line up by what it shows (terminal_text.hpp). The
// dashboard shows what the same queries give (dashboard.hpp).

#include <string>

#include "adserver/storage/database.hpp"
#include "adserver/storage/time_zone.hpp"
#include "engine/core/result.hpp"

namespace adserver {

engine::Result<std::string> report(Database& db, const TimeZone& zone = TimeZone());

}  // namespace adserver
