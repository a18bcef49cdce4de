#pragma once
// The app configuration document: what /get_app_cliente answers for one app. The keys and their
// types are what the game's mediation controller reads; placements come out grouped by kind
// (banner, interstitial, incentivado, nativo) and numbered from 1 within each kind, and every
// placement id ends in "-" and that number, which is how the client finds its slot.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// The configuration object of app `appId` (without the one-element array the endpoint wraps it
// in), nothing when there is no such app, or why the database could not answer.
engine::Result<std::optional<nlohmann::ordered_json>> appConfiguration(Database& db,
                                                                       std::int64_t appId);

// The body /get_app_cliente answers for app `appId`: its configuration object wrapped in a
// one-element array, as text; nothing when there is no such app.
engine::Result<std::optional<std::string>> appConfigurationAnswer(Database& db, std::int64_t appId);

engine::Result<bool> appExists(Database& db, std::int64_t appId);

// A document as the server sends it: compact, and a byte that is not UTF-8 (seed text, operator
// data) replaced rather than thrown over.
std::string documentText(const nlohmann::ordered_json& document);

}  // namespace adserver
