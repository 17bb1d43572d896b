#!/usr/bin/env bash
# Throughput and latency of zentiro-server's hot requests on each storage backend: SQLite (one
# process), PostgreSQL with one server process, and PostgreSQL with two server processes on one
# database; nginx serving a file of the top-ten answer's size as the machine's ceiling.
#
#   bench/server/run_bench.sh [BUILD_DIR]
#
# Cases (closed loop, BENCH_CONNECTIONS=32 keep-alive connections, BENCH_SECONDS=5 each): the
# club top-ten read, the Zarns read of a logged-in member, and Zarns transfers (each connection
# the session of one of BENCH_PAYERS=32 members, who pay each other in pairs); then the public
# web pages beside them: the club page, the World Top Ten page, a member's page and the page of
# a nick nobody has (a 404 that must cost what a hit costs). With two processes the
# connections alternate between them. PostgreSQL is a throwaway cluster from scripts/services
# with its default, durable settings. Prints requests per second, p50 and p99 latency.
# Targets: PostgreSQL reads' p50 within 2x of SQLite's, p99 under 20 ms, PostgreSQL transfers
# per second at least SQLite's.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
server=$build_dir/server/zentiro-server
load=$build_dir/bench/server/zentiro_load
seconds=${BENCH_SECONDS:-5}
connections=${BENCH_CONNECTIONS:-32}
payers=${BENCH_PAYERS:-32}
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
    # The setup makes dozens of accounts from one address, past the per-address allowance.
    "$server" --listen "127.0.0.1:$port" --data "$2" ${3:+--database "$3"} --accounts 0 \
        >"$work/$1.log" 2>&1 &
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
    # Payers pay each other in pairs: transfers of different pairs touch different members.
    for i in $(seq 1 "$payers"); do
        nick=Payer$i
        next=Payer$((((i - 1) ^ 1) + 1))
        post -d "nick=$nick&pw=secret1&city=Kazan&country1=Russia&country2=1-001&sex=W&email=q$i@mail.ru&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$base/club" >/dev/null
        "$server" admin credit "${store[@]}" "$nick" 1000000000 >/dev/null
        cookie=$(post -D - -o /dev/null -d "nick=$nick&pw=secret1&label0=0" "$base/club" |
            sed -n 's/^Set-Cookie: \([^;]*\).*/\1/Ip' | tr -d '\r')
        printf '%s\tnick=%s&labelzarnsave=0&R04=1\n' "$cookie" "$next" >>"$work/transfer.req"
    done
    for i in $(seq 1 12); do
        post -d "gid=28&nick=Player$i&city=Kazan&country=1-001&score=$((i * 100))&R7=M&R8=2.2&R9=%23&R10=%23*" "$base/wtt" >/dev/null
    done
    local top_ten
    top_ten=$(post -d 'vextakon=0' "$base/club")
    [[ $(grep -o '\*' <<<"$top_ten" | wc -l) -eq 10 ]] || { echo "top ten not filled: $top_ten" >&2; exit 1; }
    printf '%s' "$top_ten" >"$work/topten.txt"
    curl -sf "$base/web/club" >"$work/club.html"
}

rows=()
# measure CONFIG PORTS: the three cases.
measure() {
    local config=$1 ports=$2 result
    result=$("$load" --ports "$ports" --connections "$connections" --seconds "$seconds" \
        --body 'vextakon=0' --expect '$1 ')
    rows+=("$config|top-ten read|$result")
    result=$("$load" --ports "$ports" --connections "$connections" --seconds "$seconds" \
        --requests "$work/zarns.req" --expect '$')
    rows+=("$config|Zarns read|$result")
    result=$("$load" --ports "$ports" --connections "$connections" --seconds "$seconds" \
        --requests "$work/transfer.req" --expect 'ok')
    rows+=("$config|Zarns transfer|$result")
}

# measure_pages CONFIG PORTS: the public pages, answered from memory.
measure_pages() {
    local config=$1 ports=$2 result name path
    for name in "club page" "World Top Ten page" "member page" "missing member"; do
        case $name in
        "club page") path=/web/club ;;
        "World Top Ten page") path=/web/wtt/28 ;;
        "member page") path='/web/member?nick=Player7' ;;
        "missing member") path='/web/member?nick=Nobody7' ;;
        esac
        result=$("$load" --ports "$ports" --connections "$connections" --seconds "$seconds" \
            --get --path "$path" --expect '<!DOCTYPE html>')
        rows+=("$config|$name|$result")
    done
}

# --- SQLite, one process ---------------------------------------------------------------------
start_server sqlite "$work/sqlite"
setup "http://127.0.0.1:$port_sqlite" "$work/sqlite"
measure "SQLite, 1 process" "$port_sqlite"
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
stop_servers
# The same with commits that do not wait for the disk: SQLite's WAL mode with synchronous=NORMAL
# makes that trade too (a crash of the machine may lose the last commits, never half of one).
lazy_uri="$uri&options=-c%20synchronous_commit%3Doff"
start_server pg1 "$work/pgdata" "$lazy_uri"
start_server pg2 "$work/pgdata" "$lazy_uri"
result=$("$load" --ports "$port_pg1,$port_pg2" --connections "$connections" --seconds "$seconds" \
    --requests "$work/transfer.req" --expect 'ok')
rows+=("PostgreSQL, 2, no fsync wait|Zarns transfer|$result")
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
    result=$("$load" --ports "$nginx_port" --connections "$connections" --seconds "$seconds" \
        --get --path /topten.txt --expect '$1 ')
    rows+=("nginx, static file|top-ten size|$result")
    result=$("$load" --ports "$nginx_port" --connections "$connections" --seconds "$seconds" \
        --get --path /club.html --expect '<!DOCTYPE html>')
    rows+=("nginx, static file|club page size|$result")
    stop_servers
fi

# --- table --------------------------------------------------------------------------------------
printf '\n%-29s %-19s %11s %9s %9s %6s\n' "server" "case" "requests/s" "p50 ms" "p99 ms" "bad"
declare -A rps p50 p99
for row in "${rows[@]}"; do
    IFS='|' read -r config name result <<<"$row"
    read -r r a b bad <<<"$result"
    printf '%-29s %-19s %11s %9s %9s %6s\n' "$config" "$name" "$r" "$a" "$b" "$bad"
    rps["$config|$name"]=$r
    p50["$config|$name"]=$a
    p99["$config|$name"]=$b
done
echo
for name in "top-ten read" "Zarns read"; do
    for config in "PostgreSQL, 1 process" "PostgreSQL, 2 processes"; do
        awk -v n="$name" -v c="$config" -v a="${p50[$config|$name]}" -v b="${p50[SQLite, 1 process|$name]}" \
            -v p="${p99[$config|$name]}" 'BEGIN { printf "%s, %s: p50 %.2fx of SQLite'"'"'s (target <= 2), p99 %s ms (target < 20)\n", n, c, (b > 0 ? a / b : 0), p }'
    done
done
for config in "PostgreSQL, 1 process" "PostgreSQL, 2 processes" "PostgreSQL, 2, no fsync wait"; do
    awk -v c="$config" -v a="${rps[$config|Zarns transfer]}" -v b="${rps[SQLite, 1 process|Zarns transfer]}" \
        'BEGIN { printf "Zarns transfers, %s: %.2fx of SQLite'"'"'s per second (target >= 1)\n", c, (b > 0 ? a / b : 0) }'
done
for config in "SQLite, 1 process" "PostgreSQL, 1 process"; do
    awk -v c="$config" -v a="${rps[$config|club page]}" -v b="${rps[$config|top-ten read]}" \
        -v h="${p50[$config|member page]}" -v m="${p50[$config|missing member]}" \
        'BEGIN { printf "Pages, %s: club page %.2fx the top-ten read'"'"'s rate; p50 of a missing member %s ms beside a member'"'"'s %s ms\n", c, (b > 0 ? a / b : 0), m, h }'
done
echo "(${connections} connections, ${seconds} s per case; load generator, servers and database share"
echo " $(nproc) cores; one-minute load average at the end: $(cut -d' ' -f1 /proc/loadavg))"
