/*
 * Picks the campaigns an app may show with one SQL statement that does all the targeting, then
 * runs a second statement, prepared once, for the resources of each campaign found. Request values
 * are case-folded before they are bound. A database error at any step gives up the whole answer,
 * so a caller never gets a partial list.
 */
#include "adserver/campaign_catalogue.hpp"

#include "adserver/base/query_values.hpp"

namespace adserver {

using nlohmann::ordered_json;

engine::Result<ordered_json> campaignsFor(Database& db, const CampaignRequest& request,
                                          std::string_view pageBase) {
    using Campaigns = engine::Result<ordered_json>;
    const std::string plataforma = lowerAscii(request.plataforma);
    // Made an array explicitly: a default JSON value dumps as "null", while an empty array dumps
    // as "[]" and unpacks to no rows, so a campaign with categories then matches nothing.
    nlohmann::json categories = nlohmann::json::array();
    for (const auto& c : request.categorias) categories.push_back(lowerAscii(c));

    // The requested categories travel as one bound JSON array that the database unpacks, so a
    // list of any length stays a single statement.
    const bool pg = db.dialect() == Dialect::PostgreSQL;
    const std::string requested = pg ? "SELECT json_array_elements_text(CAST(?4 AS json))"
                                     : "SELECT value FROM json_each(?4)";
    // Campaigns come in the order they were inserted (SQLite keeps it in the rowid).
    const std::string inserted = pg ? "c.orden_alta" : "c.rowid";
    // Only the platform column is folded in SQL; stored countries, languages and categories are
    // compared as they are with the folded request values. Both day limits are inclusive, so a
    // campaign whose first and last day are today is offered.
    Statement st = db.prepare(R"sql(
        SELECT c.id, c.id_app, c.nombre FROM campanyas c
        WHERE c.activa = 1
          AND c.id_app <> ?1
          AND (NOT EXISTS (SELECT 1 FROM campanya_paises p WHERE p.campanya = c.id)
               OR EXISTS (SELECT 1 FROM campanya_paises p WHERE p.campanya = c.id AND p.pais = ?2))
          AND (NOT EXISTS (SELECT 1 FROM campanya_idiomas i WHERE i.campanya = c.id)
               OR EXISTS (SELECT 1 FROM campanya_idiomas i
                          WHERE i.campanya = c.id AND i.idioma = ?3))
          AND (NOT EXISTS (SELECT 1 FROM campanya_categorias k WHERE k.campanya = c.id)
               OR EXISTS (SELECT 1 FROM campanya_categorias k
                          WHERE k.campanya = c.id AND k.categoria IN ()sql" +
                              requested + R"sql()))
          AND EXISTS (SELECT 1 FROM recursos r
                      WHERE r.campanya = c.id AND lower(r.plataforma) = ?5)
          AND (c.starts_on IS NULL OR c.starts_on <= ?6)
          AND (c.ends_on IS NULL OR ?6 <= c.ends_on)
        ORDER BY )sql" + inserted +
                              ";");
    // The replace handler swaps malformed UTF-8 in a category for the replacement character; by
    // default dump() would throw.
    st.bind(1, request.appId)
        .bind(2, upperAscii(request.pais))
        .bind(3, lowerAscii(request.idioma))
        .bind(4, categories.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .bind(5, plataforma)
        .bind(6, request.today);
    if (!st.ok()) return Campaigns::failure(st.error());

    Statement resources = db.prepare(
        "SELECT id, url, tipo, plataforma FROM recursos "
        "WHERE campanya = ?1 AND lower(plataforma) = ?2 ORDER BY orden, id" +
        std::string(bytewise(db.dialect())) + ";");
    if (!resources.ok()) return Campaigns::failure(resources.error());

    ordered_json list = ordered_json::array();
    while (st.step()) {
        ordered_json campaign;
        const std::string id = st.text(0);
        campaign["_id"] = id;
        campaign["id_app"] = st.integer(1);
        campaign["nombre"] = st.text(2);
        ordered_json recursos = ordered_json::array();
        // The same statement serves each campaign, so its previous run is cleared before new
        // values are bound.
        resources.reset();
        resources.bind(1, id).bind(2, plataforma);
        while (resources.step()) {
            std::string url = resources.text(1);
            // The stored path brings its own slash, so pageBase should come without a trailing
            // one.
            if (url.starts_with('/')) url = std::string(pageBase) + url;
            ordered_json r;
            r["id"] = resources.text(0);
            r["url"] = std::move(url);
            r["tipo"] = resources.text(2);
            r["plataforma"] = resources.text(3);
            recursos.push_back(std::move(r));
        }
        if (!resources.ok()) return Campaigns::failure(resources.error());
        campaign["recursos"] = std::move(recursos);
        list.push_back(std::move(campaign));
    }
    // The loop also ends when a step fails, so only this check tells a complete list from a broken
    // one.
    if (!st.ok()) return Campaigns::failure(st.error());
    return Campaigns::success(std::move(list));
}

}  // namespace adserver
