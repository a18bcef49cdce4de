#pragma once
// The campaign document: what /get_campanas_cliente answers, the house-ad campaigns one app may
// show. A campaign is offered when all of these hold:
//   - it is active and does not promote the requesting app itself;
//   - it lists no countries, or lists the requester's country (compared in upper case);
//   - it lists no languages, or lists the requester's language (compared in lower case);
//   - it lists no categories, or shares at least one with the categories the requester sent, so
//     a category-targeted campaign never reaches an app that sent no categories;
//   - it has at least one resource made for the requester's platform (compared in lower case);
//   - today (the maker's day) is not before its first day nor after its last, where it has them.
// Only the resources of that platform are listed. Campaigns come in the order of the seed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

struct CampaignRequest {
    std::int64_t appId = 0;
    std::string pais;
    std::string idioma;
    std::string plataforma;
    std::vector<std::string> categorias;
    std::string today;  // "YYYY-MM-DD", the maker's day
};

// The array of campaign entries ("_id", "id_app", "nombre", "recursos" of "id", "url", "tipo",
// "plataforma"). A resource url stored as "/path" is a page of this server and is written out as
// `pageBase` followed by the path; other urls are written as stored. Or why the database could
// not answer.
engine::Result<nlohmann::ordered_json> campaignsFor(Database& db, const CampaignRequest& request,
                                                    std::string_view pageBase);

}  // namespace adserver
