-- Impression events, each with an impression id of its own, and which of them were confirmed.
-- Run with as many connections as threads (wrk -t N -c N): then a thread's requests go one at a
-- time on one connection, so each answer belongs to the last request made. An id whose request
-- got no answer at all (the run ended, or the connection broke) is "unanswered": the server may
-- or may not have stored it. bench/adserver-load checks the database against these lists.
--
-- The ids are RUN-THREAD-N, RUN from the environment variable MAZE_RUN.

dofile(os.getenv("MAZE_LUA_DIR") .. "/figures.lua")

local threads = {}

function setup(thread)
    thread:set("prefix", os.getenv("MAZE_RUN") .. "-" .. #threads)
    table.insert(threads, thread)
end

sent = 0
confirmed = 0
refused = ""     -- ids answered with something else than 200, comma-separated
unanswered = ""  -- ids sent and never answered
waiting = nil    -- the id of the request on the wire

local query = "/publi/eventos?evento=impresion&id_campanya=crest-torre-bloques" ..
              "&id_recurso=tb-banner&id_ubicacion=B-1&id_impresion="

function request()
    if waiting then unanswered = unanswered .. waiting .. "," end
    sent = sent + 1
    waiting = prefix .. "-" .. sent
    return wrk.format("GET", query .. waiting)
end

function response(status, headers, body)
    if status == 200 then
        confirmed = confirmed + 1
    else
        refused = refused .. waiting .. ","
    end
    waiting = nil
end

function done(summary, latency, requests)
    figures.report(summary, latency)
    local total_sent, total_confirmed, refused_ids, unanswered_ids = 0, 0, "", ""
    for _, t in ipairs(threads) do
        total_sent = total_sent + t:get("sent")
        total_confirmed = total_confirmed + t:get("confirmed")
        refused_ids = refused_ids .. t:get("refused")
        unanswered_ids = unanswered_ids .. t:get("unanswered")
        local w = t:get("waiting")
        if w then unanswered_ids = unanswered_ids .. w .. "," end
    end
    io.write(string.format("sent %d\nconfirmed %d\n", total_sent, total_confirmed))
    io.write("refused_ids " .. refused_ids .. "\n")
    io.write("unanswered_ids " .. unanswered_ids .. "\n")
end
