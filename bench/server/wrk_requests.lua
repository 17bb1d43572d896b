-- wrk script for the cases of zentiro_load, configured by the environment (wrk decides at load
-- time whether a script makes each request itself, which costs it time per request, so only
-- the cases that need it do):
--   WRK_PORTS   "8028" or "8028,8029": thread i talks to port i
--   WRK_READS   a requests file, one "COOKIE<TAB>BODY" line each, POSTed in turn; unset: GET
--   WRK_WRITES  a second such file, WRK_EVERY=N: every Nth request is one of its lines instead
--   WRK_STATUS  the status every answer must have (default 200)
-- Prints one line as zentiro_load does: requests per second, p50, p99 and p99.9 in
-- milliseconds, and bad answers (failed connections, reads, writes, time-outs, and answers of
-- another status when that is 200; zentiro_load checks the bodies of the same requests).
--
--   WRK_PORTS=8028 WRK_READS=top.req wrk -t2 -c32 -d5s -s wrk_requests.lua http://127.0.0.1:8028/club

local function load(file)
    local lines = {}
    if not file or file == "" then
        return lines
    end
    for line in io.lines(file) do
        local cookie, body = line:match("^([^\t]*)\t(.*)$")
        if body then
            local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
            if cookie ~= "" then
                headers["Cookie"] = cookie
            end
            lines[#lines + 1] = { headers = headers, body = body }
        end
    end
    return lines
end

local reads = load(os.getenv("WRK_READS"))
local writes = load(os.getenv("WRK_WRITES"))
local every = tonumber(os.getenv("WRK_EVERY") or "0")
local status = tonumber(os.getenv("WRK_STATUS") or "200")

if #reads == 1 and (every == 0 or #writes == 0) then
    -- One request, made once by wrk itself.
    wrk.method = "POST"
    wrk.body = reads[1].body
    wrk.headers = reads[1].headers
elseif #reads > 0 then
    local made = {}
    for i, r in ipairs(reads) do
        made[i] = wrk.format("POST", nil, r.headers, r.body)
    end
    local madeWrites = {}
    for i, w in ipairs(writes) do
        madeWrites[i] = wrk.format("POST", nil, w.headers, w.body)
    end
    local count = 0
    function request()
        count = count + 1
        if every > 0 and #madeWrites > 0 and count % every == 0 then
            return madeWrites[count % #madeWrites + 1]
        end
        return made[count % #made + 1]
    end
end

local threads = {}

function setup(thread)
    threads[#threads + 1] = thread
    local ports = {}
    for port in (os.getenv("WRK_PORTS") or ""):gmatch("%d+") do
        ports[#ports + 1] = port
    end
    if #ports > 0 then
        thread.addr = wrk.lookup(wrk.host, ports[(#threads - 1) % #ports + 1])[1]
    end
end

function done(summary, latency, requests)
    local errors = summary.errors
    local failed = errors.connect + errors.read + errors.write + errors.timeout
    if status == 200 then
        failed = failed + errors.status
    end
    io.write(string.format("%.0f %.2f %.2f %.2f %d\n", summary.requests / (summary.duration / 1e6),
        latency:percentile(50) / 1000, latency:percentile(99) / 1000,
        latency:percentile(99.9) / 1000, failed))
end
