#!/usr/bin/env bash
# Throughput and latency of zentiro-server's hot requests on each storage backend: SQLite (one
# process), PostgreSQL with one server process, and PostgreSQL with two server processes on one
# database; nginx serving a file of the top-ten answer's size as the machine's ceiling.
#
#   bench/server/run_bench.sh [BUILD_DIR]
#
# Cases (closed loop, keep-alive connections, BENCH_SECONDS=5 each, with BENCH_CONNECTIONS="32
# 200" connections): the club top-ten read, the Zarns read of a logged-in member, and Zarns
# transfers (each connection the session of one of BENCH_PAYERS=32 members, who pay each other
# in pairs); two mixed cases of nine reads to one write, whose notices drop the read's kept
# answer in every process each time: World Top Ten reads and entries in the same game, and a
# payer's Zarns reads and transfers; then the public web pages beside them:
# the club page, the World Top Ten page, a member's page and the page of a nick nobody has (a
# 404 that must cost what a hit costs). With two processes the connections alternate between
# them. PostgreSQL is a throwaway cluster from scripts/services with its default, durable
# settings.
#
# Two load generators measure every read case: our own zentiro_load and wrk (Debian's package,
# with wrk_requests.lua for the bodies and cookies), both with two threads; where their figures
# disagree the summary says so. Transfers need one session per connection, which wrk cannot
# give, so only zentiro_load runs them. Prints requests per second, p50, p99 and p99.9 latency.
# BENCH_SERVER=PATH measures another zentiro-server binary (an older build, say) with the same
# cases.
#
# Targets: PostgreSQL with two processes: hot-read p50 within 1.5x of SQLite's and p99 under
# 10 ms; the mixed case on two processes at least half of SQLite's requests per second; the
# SQLite server's p99 within 2x of nginx's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
server=${BENCH_SERVER:-$build_dir/server/zentiro-server}
load=$build_dir/bench/server/zentiro_load
seconds=${BENCH_SECONDS:-5}
connection_counts=${BENCH_CONNECTIONS:-32 200}
first_count=${connection_counts%% *}
payers=${BENCH_PAYERS:-32}
wrk=$(command -v wrk || true)
[[ -n $wrk ]] || echo "wrk is not installed (apt-get install wrk): only zentiro_load measures" >&2
[[ -x $server ]] || { echo "build the zentiro-server target in $build_dir first" >&2; exit 1; }
[[ -x $load ]] || { echo "build the zentiro_load target in $build_dir first" >&2; exit 1; }

work=$(mktemp -d)
# The PostgreSQL cluster inside runs as "postgres" when this runs as root.
chmod 711 "$work"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    "$root/scripts/services" pg-stop "$work/pg" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
post() { curl -sf -H 'Content-Type: application/x-www-form-urlencoded' "$@"; }

# start_server NAME DATA_DIR [DATABASE]: sets port_NAME.
start_server() {
    local port
    port=$(free_port)
    # The setup makes dozens of accounts from one address, and the mixed case makes thousands
    # of World Top Ten entries: past the per-address allowances.
    "$server" --listen "127.0.0.1:$port" --data "$2" ${3:+--database "$3"} --accounts 0 \
        --world-top-ten-entries 0 >"$work/$1.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do curl -sf "http://127.0.0.1:$port/paths.txt" >/dev/null && break; sleep 0.05; done
    curl -sf "http://127.0.0.1:$port/paths.txt" >/dev/null || { cat "$work/$1.log" >&2; exit 1; }
    printf -v "port_$1" '%s' "$port"
}

stop_servers() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    pids=()
}

# setup BASE DATA_DIR [DATABASE]: ten ranked members, a reader with Zarns, the payers; writes
# $work/zarns.req and $work/transfer.req.
setup() {
    local base=$1 i nick cookie next store=(--data "$2")
    [[ -n ${3:-} ]] && store+=(--database "$3")
    for i in $(seq 1 12); do
        nick=Player$i
        post -d "nick=$nick&pw=secret1&city=Kazan&country1=Russia&country2=1-001&sex=M&email=p$i@mail.ru&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$base/club" >/dev/null
        post -d "nick=$nick&pw=secret1&vextakon=1&vextabest=0&vextarating=1&vextaR1=0&vextaR2=0" "$base/club" >/dev/null
        post -d "nick=$nick&pw=secret1&vextakon=1&vextabest=$((i * 100))&vextarating=$((i * 100 + 1))&vextaR1=0&vextaR2=0" "$base/club" >/dev/null
    done
    "$server" admin credit "${store[@]}" Player1 500 >/dev/null
    cookie=$(post -D - -o /dev/null -d 'nick=Player1&pw=secret1&label0=0' "$base/club" |
        sed -n 's/^Set-Cookie: \([^;]*\).*/\1/Ip' | tr -d '\r')
    printf '%s\tnick=Player1&labelzarnread=0\n' "$cookie" >"$work/zarns.req"
    : >"$work/transfer.req"
    : >"$work/payer-read.req"
    # Payers pay each other in pairs: transfers of different pairs touch different members.
    for i in $(seq 1 "$payers"); do
        nick=Payer$i
        next=Payer$((((i - 1) ^ 1) + 1))
        post -d "nick=$nick&pw=secret1&city=Kazan&country1=Russia&country2=1-001&sex=W&email=q$i@mail.ru&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$base/club" >/dev/null
        "$server" admin credit "${store[@]}" "$nick" 1000000000 >/dev/null
        cookie=$(post -D - -o /dev/null -d "nick=$nick&pw=secret1&label0=0" "$base/club" |
            sed -n 's/^Set-Cookie: \([^;]*\).*/\1/Ip' | tr -d '\r')
        printf '%s\tnick=%s&labelzarnsave=0&R04=1\n' "$cookie" "$next" >>"$work/transfer.req"
        printf '%s\tnick=%s&labelzarnread=0\n' "$cookie" "$nick" >>"$work/payer-read.req"
    done
    for i in $(seq 1 12); do
        post -d "gid=28&nick=Player$i&city=Kazan&country=1-001&score=$((i * 100))&R7=M&R8=2.2&R9=%23&R10=%23*" "$base/wtt" >/dev/null
    done
    printf '\tvextakon=0\n' >"$work/topten.req"
    printf '\tgid=28\n' >"$work/wtt-read.req"
    printf '\tgid=28&nick=Mixer&city=Kazan&country=1-001&score=50&R7=M&R8=2.2&R9=%%23&R10=%%23*\n' \
        >"$work/wtt-entry.req"
    local top_ten
    top_ten=$(post -d 'vextakon=0' "$base/club")
    [[ $(grep -o '\*' <<<"$top_ten" | wc -l) -eq 10 ]] || { echo "top ten not filled: $top_ten" >&2; exit 1; }
    printf '%s' "$top_ten" >"$work/topten.txt"
    curl -sf "$base/web/club" >"$work/club.html"
}

rows=()
# ours CONFIG CASE CONNECTIONS PORTS ARGS...: one case through zentiro_load.
ours() {
    local config=$1 name=$2 count=$3 ports=$4 result
    shift 4
    result=$("$load" --ports "$ports" --connections "$count" --seconds "$seconds" "$@") || true
    rows+=("$config|$name|$count|ours|${result:-0 0 0 0 -}")
}

# viawrk CONFIG CASE CONNECTIONS PORTS PATH [REQUESTS [WRITES EVERY]]: the same through wrk
# (a GET without REQUESTS; WRK_STATUS=404 for a case answered so).
viawrk() {
    [[ -n $wrk ]] || return 0
    local config=$1 name=$2 count=$3 ports=$4 path=$5 result
    result=$(WRK_PORTS=$ports WRK_READS=${6:-} WRK_WRITES=${7:-} WRK_EVERY=${8:-0} \
        WRK_STATUS=${WRK_STATUS:-200} \
        "$wrk" -t2 -c"$count" -d"${seconds}s" -s "$here/wrk_requests.lua" \
        "http://127.0.0.1:${ports%%,*}$path" 2>/dev/null | tail -n 1) || true
    rows+=("$config|$name|$count|wrk|${result:-0 0 0 0 -}")
}

# measure CONFIG PORTS: the reads and the transfers at each connection count.
measure() {
    local config=$1 ports=$2 count
    for count in $connection_counts; do
        ours "$config" "top-ten read" "$count" "$ports" --body 'vextakon=0' --expect '$1 '
        viawrk "$config" "top-ten read" "$count" "$ports" /club "$work/topten.req"
        ours "$config" "Zarns read" "$count" "$ports" --requests "$work/zarns.req" --expect '$'
        viawrk "$config" "Zarns read" "$count" "$ports" /club "$work/zarns.req"
        ours "$config" "Zarns transfer" "$count" "$ports" --requests "$work/transfer.req" \
            --expect 'ok'
    done
}

# measure_mixed CONFIG PORTS: nine World Top Ten reads to one entry in the same game; and nine
# Zarns reads of a payer to one transfer of that payer's; at each connection count.
measure_mixed() {
    local config=$1 ports=$2 count
    for count in $connection_counts; do
        ours "$config" "mixed 9:1 Zarns" "$count" "$ports" --requests "$work/payer-read.req" \
            --writes "$work/transfer.req" --write-every 10 --expect '$' --expect-write 'ok'
        viawrk "$config" "mixed 9:1 Zarns" "$count" "$ports" /club "$work/payer-read.req" \
            "$work/transfer.req" 10
        ours "$config" "mixed 9:1 WTT" "$count" "$ports" --path /wtt --requests "$work/wtt-read.req" \
            --writes "$work/wtt-entry.req" --write-every 10 --expect '$'
        viawrk "$config" "mixed 9:1 WTT" "$count" "$ports" /wtt "$work/wtt-read.req" \
            "$work/wtt-entry.req" 10
    done
}

# measure_pages CONFIG PORTS: the public pages, answered from memory.
measure_pages() {
    local config=$1 ports=$2 name path
    for name in "club page" "World Top Ten page" "member page" "missing member"; do
        case $name in
        "club page") path=/web/club ;;
        "World Top Ten page") path=/web/wtt/28 ;;
        "member page") path='/web/member?nick=Player7' ;;
        "missing member") path='/web/member?nick=Nobody7' ;;
        esac
        ours "$config" "$name" "$first_count" "$ports" --get --path "$path" \
            --expect '<!DOCTYPE html>'
        if [[ $name == "missing member" ]]; then
            WRK_STATUS=404 viawrk "$config" "$name" "$first_count" "$ports" "$path"
        else
            viawrk "$config" "$name" "$first_count" "$ports" "$path"
        fi
    done
}

# --- SQLite, one process ---------------------------------------------------------------------
start_server sqlite "$work/sqlite"
setup "http://127.0.0.1:$port_sqlite" "$work/sqlite"
measure "SQLite, 1 process" "$port_sqlite"
measure_mixed "SQLite, 1 process" "$port_sqlite"
measure_pages "SQLite, 1 process" "$port_sqlite"
stop_servers

# --- PostgreSQL, one process and two ------------------------------------------------------------
uri=$("$root/scripts/services" pg-start "$work/pg")
start_server pg1 "$work/pgdata" "$uri"
setup "http://127.0.0.1:$port_pg1" "$work/pgdata" "$uri"
measure "PostgreSQL, 1 process" "$port_pg1"
measure_pages "PostgreSQL, 1 process" "$port_pg1"
start_server pg2 "$work/pgdata" "$uri"
measure "PostgreSQL, 2 processes" "$port_pg1,$port_pg2"
measure_mixed "PostgreSQL, 2 processes" "$port_pg1,$port_pg2"
stop_servers
# The same with commits that do not wait for the disk: SQLite's WAL mode with synchronous=NORMAL
# makes that trade too (a crash of the machine may lose the last commits, never half of one).
lazy_uri="$uri&options=-c%20synchronous_commit%3Doff"
start_server pg1 "$work/pgdata" "$lazy_uri"
start_server pg2 "$work/pgdata" "$lazy_uri"
ours "PostgreSQL, 2, no fsync wait" "Zarns transfer" "$first_count" "$port_pg1,$port_pg2" \
    --requests "$work/transfer.req" --expect 'ok'
connection_counts=$first_count measure_mixed "PostgreSQL, 2, no fsync wait" "$port_pg1,$port_pg2"
stop_servers

# --- nginx with a file of the top-ten answer's size ----------------------------------------------
nginx=$(command -v nginx || echo /usr/sbin/nginx)
if [[ -x $nginx ]]; then
    nginx_port=$(free_port)
    mkdir -p "$work/nginx/www" "$work/nginx/tmp"
    cp "$work/topten.txt" "$work/nginx/www/topten.txt"
    cp "$work/club.html" "$work/nginx/www/club.html"
    # nginx workers drop to an unprivileged user: they need to reach the file.
    chmod 711 "$work" "$work/nginx"
    chmod 755 "$work/nginx/www"
    chmod 644 "$work/nginx/www/topten.txt" "$work/nginx/www/club.html"
    cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/nginx/tmp;
    proxy_temp_path $work/nginx/tmp;
    fastcgi_temp_path $work/nginx/tmp;
    uwsgi_temp_path $work/nginx/tmp;
    scgi_temp_path $work/nginx/tmp;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/nginx/www;
    }
}
CONF
    "$nginx" -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>"$work/nginx/start.log" &
    pids+=($!)
    for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nginx_port/topten.txt" >/dev/null && break; sleep 0.05; done
    for count in $connection_counts; do
        ours "nginx, static file" "top-ten size" "$count" "$nginx_port" --get --path /topten.txt \
            --expect '$1 '
        viawrk "nginx, static file" "top-ten size" "$count" "$nginx_port" /topten.txt
    done
    ours "nginx, static file" "club page size" "$first_count" "$nginx_port" --get \
        --path /club.html --expect '<!DOCTYPE html>'
    viawrk "nginx, static file" "club page size" "$first_count" "$nginx_port" /club.html
    stop_servers
fi

# --- table --------------------------------------------------------------------------------------
printf '\n%-29s %-19s %5s %-5s %10s %8s %8s %8s %5s\n' "server" "case" "conns" "load" \
    "requests/s" "p50 ms" "p99 ms" "p99.9 ms" "bad"
declare -A rps p50 p99
for row in "${rows[@]}"; do
    IFS='|' read -r config name count gen result <<<"$row"
    read -r r a b c bad <<<"$result"
    printf '%-29s %-19s %5s %-5s %10s %8s %8s %8s %5s\n' "$config" "$name" "$count" "$gen" "$r" \
        "$a" "$b" "$c" "$bad"
    rps["$config|$name|$count|$gen"]=$r
    p50["$config|$name|$count|$gen"]=$a
    p99["$config|$name|$count|$gen"]=$b
done
echo
gens="ours"
[[ -n $wrk ]] && gens="ours wrk"
sqlite="SQLite, 1 process"
pg2="PostgreSQL, 2 processes"
for gen in $gens; do
    for count in $connection_counts; do
        for name in "top-ten read" "Zarns read"; do
            key="|$name|$count|$gen"
            awk -v n="$name" -v g="$gen" -v k="$count" -v a="${p50[$pg2$key]:-0}" \
                -v b="${p50[$sqlite$key]:-0}" -v p="${p99[$pg2$key]:-0}" 'BEGIN {
                r = (b > 0 ? a / b : 0)
                printf "%s, 2 processes, %s connections, %s: p50 %.2fx of SQLite'"'"'s (target <= 1.5: %s), p99 %s ms (target < 10: %s)\n",
                    n, k, g, r, (r <= 1.5 ? "met" : "missed"), p, (p < 10 ? "met" : "missed") }'
        done
        for name in "mixed 9:1 WTT" "mixed 9:1 Zarns"; do
            key="|$name|$count|$gen"
            for config in "$pg2" "PostgreSQL, 2, no fsync wait"; do
                [[ -n ${rps[$config$key]:-} ]] || continue
                awk -v n="$name" -v c="$config" -v g="$gen" -v k="$count" \
                    -v a="${rps[$config$key]:-0}" -v b="${rps[$sqlite$key]:-0}" 'BEGIN {
                    r = (b > 0 ? a / b : 0)
                    printf "%s, %s, %s connections, %s: %.2fx of SQLite'"'"'s requests per second (target >= 0.5: %s)\n",
                        n, c, k, g, r, (r >= 0.5 ? "met" : "missed") }'
            done
        done
        if [[ -n ${p99[nginx, static file|top-ten size|$count|$gen]:-} ]]; then
            awk -v g="$gen" -v k="$count" -v a="${p99[$sqlite|top-ten read|$count|$gen]:-0}" \
                -v b="${p99[nginx, static file|top-ten size|$count|$gen]:-0}" 'BEGIN {
                r = (b > 0 ? a / b : 0)
                printf "SQLite top-ten read p99, %s connections, %s: %.2fx of nginx'"'"'s (target <= 2: %s)\n",
                    k, g, r, (r <= 2 ? "met" : "missed") }'
        fi
    done
done
if [[ -n $wrk ]]; then
    # Where the two generators see the same case differently (p50 or p99 apart by more than
    # half, or requests per second by more than a third), the verdict depends on the tool.
    for row in "${rows[@]}"; do
        IFS='|' read -r config name count gen result <<<"$row"
        [[ $gen == ours ]] || continue
        key="$config|$name|$count"
        [[ -n ${rps[$key|wrk]:-} ]] || continue
        awk -v k="$config, $name, $count connections" -v r1="${rps[$key|ours]}" \
            -v r2="${rps[$key|wrk]}" -v a1="${p50[$key|ours]}" -v a2="${p50[$key|wrk]}" \
            -v b1="${p99[$key|ours]}" -v b2="${p99[$key|wrk]}" 'function apart(x, y, f) {
                return x > 0 && y > 0 && (x > f * y || y > f * x) }
            BEGIN {
                if (apart(r1, r2, 1.34) || apart(a1, a2, 1.5) || apart(b1, b2, 1.5))
                    printf "generators disagree: %s: ours %s/s p50 %s p99 %s, wrk %s/s p50 %s p99 %s\n",
                        k, r1, a1, b1, r2, a2, b2 }'
    done
fi
echo "(${seconds} s per case; load generators, servers and database share $(nproc) cores;"
echo " one-minute load average at the end: $(cut -d' ' -f1 /proc/loadavg))"
