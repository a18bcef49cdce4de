#pragma once
// What house-ad pages report. A page whose address carries the event flag
// ("enviar_eventos=true") sends each event (its impression when it has loaded, a click on its
// call to action) with the tracking parameters it was given; we keep one row per event and
// count them per campaign in the report.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adserver/database.hpp"
#include "adserver/status.hpp"
#include "engine/core/result.hpp"

namespace adserver {

inline constexpr std::string_view kImpressionEvent = "impresion";
inline constexpr std::string_view kClickEvent = "click";
// The campaign the default pages report, which stand in when no campaign of the catalogue is
// shown.
inline constexpr std::string_view kDefaultPageCampaign = "CampanyaPorDefecto";

struct TrackingEvent {
    std::int64_t receivedMs = 0;  // milliseconds since 1970-01-01 UTC
    std::string evento;
    std::string idCampanya;
    std::string idRecurso;
    std::string appOrigen;
    std::string versionApp;
    std::string appDestino;
    std::string idUbicacion;
    std::string idioma;
    std::string pais;
    std::string plataforma;
    std::string idDispositivo;
};

// Whether pages may report events for `campanya`: a campaign of the catalogue, or the default
// pages' one. Events for any other id are refused, never stored.
engine::Result<bool> campaignReportable(Database& db, std::string_view campanya);

// Stores one event.
Status recordEvent(Database& db, const TrackingEvent& event);

struct CampaignTally {
    std::string campanya;
    std::string nombre;  // empty for ids outside the catalogue (the default pages' campaigns)
    std::int64_t impresiones = 0;
    std::int64_t clicks = 0;
};

// Every campaign of the catalogue (with zeros when nothing was reported) and every other
// campaign id that pages reported, ordered by campaign id.
engine::Result<std::vector<CampaignTally>> tallyByCampaign(Database& db);

struct ResourceTally {
    std::string campanya;
    std::string recurso;
    std::string ubicacion;  // the placement's id; empty when the page did not say
    std::int64_t impresiones = 0;
    std::int64_t clicks = 0;
};

// Every (campaign, resource, placement) that pages reported, ordered by those three.
engine::Result<std::vector<ResourceTally>> tallyByResource(Database& db);

// The tally as a table for a terminal, one campaign a line and a total line; then, when pages
// reported anything, the same counts per campaign, resource and placement. Ids and names are
// made safe for the terminal and the columns line up by what it shows (terminal_text.hpp).
engine::Result<std::string> report(Database& db);

}  // namespace adserver
