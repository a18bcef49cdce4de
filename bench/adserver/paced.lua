-- Plain GETs at a set pace: each connection waits MAZE_DELAY_MS milliseconds after an answer
-- before its next request, so C connections make about C / (delay + latency) requests a second.
-- wrk measures the latency of each request from when it is sent.

dofile(os.getenv("MAZE_LUA_DIR") .. "/figures.lua")

local pause = tonumber(os.getenv("MAZE_DELAY_MS"))

function delay()
    return pause
end
