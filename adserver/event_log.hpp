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

// The tally as a table for people, one campaign a line and a total line.
engine::Result<std::string> report(Database& db);

}  // namespace adserver
