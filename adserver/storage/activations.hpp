#pragma once
// App activations, as the apps' analytics SDK reports them (one each time an app starts): we keep
// one row per activation and count them per app and version in the report.
//
//   GET /analitica/activacion?id=APP&version=V

#include <cstdint>
#include <string>
#include <vector>

#include "adserver/storage/database.hpp"
#include "adserver/storage/status.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// Stores one activation of app `appId` at version `version`.
Status recordActivation(Database& db, std::int64_t receivedMs, std::int64_t appId,
                        const std::string& version);

struct ActivationTally {
    std::int64_t appId = 0;
    std::string nombre;  // the app's name, empty for an app the server does not know
    std::string version;
    std::int64_t activaciones = 0;
};

// Every app and version that reported, by app id and version.
engine::Result<std::vector<ActivationTally>> tallyActivations(Database& db);

}  // namespace adserver
