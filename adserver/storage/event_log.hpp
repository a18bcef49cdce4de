#pragma once
// What house-ad pages report. A page whose address carries the event flag
// ("enviar_eventos=true") sends each event (its impression when it has loaded, a click on its
// call to action) with the tracking parameters it was given; we keep one row per event and
// count them per campaign in the report. The app gives every page it shows an impression id
// ("id_impresion"): an event that arrives again with the same id and kind (a retry) is kept once.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adserver/storage/database.hpp"
#include "adserver/storage/status.hpp"
#include "adserver/storage/time_zone.hpp"
#include "engine/core/result.hpp"

namespace adserver {

inline constexpr std::string_view kImpressionEvent = "impresion";
inline constexpr std::string_view kClickEvent = "click";
// The campaign the default pages report, which stand in when no campaign of the catalogue is
// shown.
inline constexpr std::string_view kDefaultPageCampaign = "CampanyaPorDefecto";
// The game names its built-in default banner's campaign so; its events count under the default
// pages' campaign.
inline constexpr std::string_view kDefaultBannerCampaign = "defecto";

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
    std::string idImpresion;  // empty: the client sent none, and every such event is kept
};

// Stores the events in one statement; one already stored (same impression id and kind) is not
// stored again. Run it inside a transaction to keep all or none.
Status recordEvents(Database& db, std::span<const TrackingEvent> events);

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

struct PlacementTally {
    std::string ubicacion;  // empty for the pages that did not say
    std::int64_t impresiones = 0;
    std::int64_t clicks = 0;
};

// The resource tally summed per placement, ordered by placement id.
std::vector<PlacementTally> byPlacement(const std::vector<ResourceTally>& resources);

struct DayTally {
    std::string dia;  // "YYYY-MM-DD" in the zone asked for
    std::int64_t impresiones = 0;
    std::int64_t clicks = 0;
};

// Every day, as `zone` counts days, on which pages reported anything, in order. The database
// counts per quarter of an hour (UTC), which every zone's midnight falls on; the quarters go to
// their days here.
engine::Result<std::vector<DayTally>> tallyByDay(Database& db, const TimeZone& zone);

}  // namespace adserver
