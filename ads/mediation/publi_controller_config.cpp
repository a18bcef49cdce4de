// The configuration step: the request to the ad server, the readers of its document and the two
// passes that apply it.

#include <cstdint>

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/json/json_document.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/url_encode.hpp"

namespace ads {

using engine::JsonNode;
using engine::Log;

namespace {

constexpr const char* kFailure =
    "aaa PubliController-170: Error leyendo los datos de la app, la partida sigue sin anuncios: ";

// A key the step cannot do without.
JsonNode required(JsonNode object, const char* key) {
    JsonNode node = object.member(key);
    if (node.isMissing()) throw DatosAppError(std::string("no \"") + key + "\"");
    return node;
}

std::string describe(const InUbicacion& u) {
    return "\"" + u.id.value_or("") + "\"";
}

}  // namespace

std::string PubliController::direccionDatosApp(std::string_view baseUrl) const {
    std::string base(baseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/get_app_cliente?id=" + std::to_string(idApp) +
           "&version=" + engine::urlEncode(versionApp) + "&user=admin";
}

engine::Routine PubliController::leerDatosApp() {
    if (!adServer.url) {
        Log::warning(std::string(kFailure) + "no ad server in this run (ad server setting off)");
        co_return;
    }
    engine::HttpRequest request;
    request.url = direccionDatosApp(*adServer.url);
    request.caFile = adServer.caFile;
    Log::info("aaa PubliController-165: Pidiendo los datos de la app: " + request.url);
    engine::Async<engine::HttpResponse> answer;
    runtime().http().get(std::move(request), [answer](engine::HttpResponse response) mutable {
        answer.resolve(std::move(response));
    });
    engine::HttpResponse response = co_await answer;
    if (!response.ok()) {
        Log::warning(std::string(kFailure) + "the request failed: " + response.error);
        co_return;
    }
    aplicarDatosApp(response.body);
}

bool PubliController::aplicarDatosApp(std::string_view body) {
    std::size_t received = 0;
    try {
        std::optional<std::string_view> inner = text::withoutOuterCharacters(body);
        if (!inner) throw DatosAppError("the body has fewer than two characters");
        engine::JsonDocument document = engine::JsonDocument::parse(*inner);
        if (!document.ok()) throw DatosAppError("the body is not JSON: " + document.error());
        JsonNode root = document.root();

        tiempoEntreInterstitials = root.member("tiempo_entre_inter").asInt(60);
        tiempos_entre_inters = GetIntArray(required(root, "tiempo_entre_inters"));
        categories = GetStringArray(required(root, "categories"));
        std::optional<std::vector<InUbicacion>> ubicaciones =
            GetUbicacionesFromJson(required(root, "ubicaciones"));
        if (!ubicaciones) throw DatosAppError("\"ubicaciones\" holds no placement");
        received = ubicaciones->size();

        asignarOrdenRedesEnUbicaciones(*ubicaciones);

        // Second pass: the placements themselves. The first pass has checked every kind and
        // index, so nothing here can fail half-way.
        for (const InUbicacion& u : *ubicaciones) {
            std::int32_t index = u.getIndiceUbicacion();
            std::optional<TablasTipo> tablas = tablasDeTipo(text::lowerCase(u.tipo.value_or("")));
            if (tablas && index >= 0 && std::size_t(index) < tablas->ubicaciones->size())
                (*tablas->ubicaciones)[std::size_t(index)] = u;
        }
    } catch (const std::exception& e) {
        Log::warning(std::string(kFailure) + e.what());
        return false;
    }
    Log::info("aaa PubliController-160: Datos de la app aplicados: " + std::to_string(received) +
              " ubicaciones");
    inicializarControladoresRedes();
    return true;
}

std::optional<IntList> PubliController::GetIntArray(JsonNode node) {
    if (node.isMissing()) throw DatosAppError("a required list of numbers is missing");
    if (node.childCount() == 0) return std::nullopt;
    IntList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asInt());
    if (list.size() == 1 && list[0] == 0) return std::nullopt;
    return list;
}

std::optional<StringList> PubliController::GetStringArray(JsonNode node) {
    if (node.isMissing()) throw DatosAppError("a required list of texts is missing");
    if (node.childCount() == 0) return std::nullopt;
    StringList list;
    for (const JsonNode& child : node.children()) list.push_back(child.asText());
    if (list.size() == 1 && list[0] == std::string()) return std::nullopt;
    return list;
}

std::optional<std::vector<InUbicacion>> PubliController::GetUbicacionesFromJson(JsonNode node) {
    if (node.isMissing()) throw DatosAppError("the list of placements is missing");
    if (node.childCount() == 0) return std::nullopt;
    std::vector<InUbicacion> list;
    for (const JsonNode& p : node.children()) {
        std::optional<std::string> id = p.member("id_ubicacion").asText("");
        std::optional<std::string> tipo = p.member("nombre_ubicacion").asText("");
        std::optional<std::string> resolucion = p.member("resolucion_ubicacion").asText("0x0px");
        std::string where = "placement \"" + id.value_or("") + "\": ";
        if (!resolucion) throw DatosAppError(where + "\"resolucion_ubicacion\" is null");
        std::string size = text::replaceAll(text::replaceAll(*resolucion, "px", ""), " ", "");
        std::vector<std::string> parts = text::split(size, 'x');
        if (parts.size() < 2)
            throw DatosAppError(where + "the resolution \"" + *resolucion + "\" has no \"x\"");
        std::optional<std::int32_t> width = text::parseInt32(parts[0]);
        std::optional<std::int32_t> heigth = text::parseInt32(parts[1]);
        if (!width || !heigth)
            throw DatosAppError(where + "the resolution \"" + *resolucion +
                                "\" is not WIDTHxHEIGHT in decimal");
        JsonNode redes = p.member("orden_redes");
        if (redes.isMissing()) throw DatosAppError(where + "no \"orden_redes\"");
        std::optional<StringList> orden = GetStringArray(redes);
        std::optional<std::string> descripcion = p.member("descripcion").asText("");
        bool ignorarTiempos = p.member("ignorarTiempos").asBool(false);
        list.emplace_back(std::move(id), std::move(tipo), *width, *heigth, std::move(orden),
                          std::move(descripcion), ignorarTiempos);
    }
    return list;
}

std::optional<PubliController::TablasTipo> PubliController::tablasDeTipo(std::string_view tipo) {
    if (tipo == "banner") return TablasTipo{&ordenBanners, &ubicacionesBanners};
    if (tipo == "interstitial") return TablasTipo{&ordenInters, &ubicacionesInters};
    if (tipo == "incentivado") return TablasTipo{&ordenIncentivados, &ubicacionesIncentivados};
    if (tipo == "nativo") return TablasTipo{&ordenNativos, &ubicacionesNativos};
    return std::nullopt;
}

void PubliController::asignarOrdenRedesEnUbicaciones(const std::vector<InUbicacion>& ubicaciones) {
    for (const InUbicacion& u : ubicaciones) {
        std::int32_t index = u.getIndiceUbicacion();
        if (!u.tipo) throw DatosAppError("placement " + describe(u) + ": no kind");
        std::string tipo = text::lowerCase(*u.tipo);
        std::optional<TablasTipo> tablas = tablasDeTipo(tipo);
        if (!tablas) continue;
        std::vector<std::optional<StringList>>* table = tablas->orden;
        if (index < 0 || std::size_t(index) >= table->size())
            throw DatosAppError("placement " + describe(u) + " names " + tipo + " slot " +
                                std::to_string(index) + ", but this app has " +
                                std::to_string(table->size()));
        (*table)[std::size_t(index)] = u.orden;
    }
}

}  // namespace ads
