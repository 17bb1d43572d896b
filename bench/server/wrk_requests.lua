-- wrk script for the cases of zentiro_load: POSTs of the bodies in a requests file (one
-- "COOKIE<TAB>BODY" line each, taken in turn), or GETs; optionally every Nth request one of a
-- second file's instead. Thread i talks to port i of WRK_PORTS ("8028" or "8028,8029"). Prints
-- one line as zentiro_load does: requests per second, p50, p99 and p99.9 in milliseconds, and
-- bad answers (errors, statuses other than 200, bodies not starting with EXPECT).
--
--   WRK_PORTS=8028,8029 wrk -t2 -c32 -d5s -s wrk_requests.lua http://127.0.0.1:8028/PATH -- \
--       READS.req|- EXPECT [WRITES.req EVERY]

local function load(file)
    local lines = {}
    if not file or file == "-" then
        return lines
    end
    for line in io.lines(file) do
        local cookie, body = line:match("^([^\t]*)\t(.*)$")
        if body then
            local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
            if cookie ~= "" then
                headers["Cookie"] = cookie
            end
            lines[#lines + 1] = wrk.format("POST", nil, headers, body)
        end
    end
    return lines
end

local threads = {}

function setup(thread)
    threads[#threads + 1] = thread
    thread:set("id", #threads)
    local ports = {}
    for port in (os.getenv("WRK_PORTS") or ""):gmatch("%d+") do
        ports[#ports + 1] = port
    end
    if #ports > 0 then
        thread.addr = wrk.lookup(wrk.host, ports[(#threads - 1) % #ports + 1])[1]
    end
end

local reads, writes, every, expect, count

function init(args)
    reads = load(args[1])
    if #reads == 0 then
        reads = { wrk.format("GET") }
    end
    expect = args[2] or ""
    writes = load(args[3])
    every = tonumber(args[4] or "0")
    -- Threads start at different places in the lists.
    count = id * 7
    bad = 0
end

function request()
    count = count + 1
    if every > 0 and #writes > 0 and count % every == 0 then
        return writes[count % #writes + 1]
    end
    return reads[count % #reads + 1]
end

function response(status, headers, body)
    if status ~= 200 or body:sub(1, #expect) ~= expect then
        bad = bad + 1
    end
end

function done(summary, latency, requests)
    local errors = summary.errors
    local failed = errors.connect + errors.read + errors.write + errors.status + errors.timeout
    for _, thread in ipairs(threads) do
        failed = failed + (thread:get("bad") or 0)
    end
    io.write(string.format("%.0f %.2f %.2f %.2f %d\n", summary.requests / (summary.duration / 1e6),
        latency:percentile(50) / 1000, latency:percentile(99) / 1000,
        latency:percentile(99.9) / 1000, failed))
end
