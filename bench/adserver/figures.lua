-- wrk's summary as lines of "name value" on standard output, for bench/adserver-load to read:
-- answers, answers that were not 200, socket errors, the seconds it ran and the latency
-- percentiles in microseconds. Loaded by the other scripts, or alone for plain GETs.

local function report(summary, latency)
    local e = summary.errors
    io.write(string.format("answers %d\n", summary.requests))
    io.write(string.format("not_ok %d\n", e.status))
    io.write(string.format("socket_errors %d\n", e.connect + e.read + e.write + e.timeout))
    io.write(string.format("seconds %.3f\n", summary.duration / 1e6))
    for _, p in ipairs({50, 90, 99}) do
        io.write(string.format("p%d_us %d\n", p, latency:percentile(p)))
    end
end

figures = {report = report}

function done(summary, latency, requests)
    report(summary, latency)
end
