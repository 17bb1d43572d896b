#!/usr/bin/env bash
# Throughput of zentiro-server's hot requests against nginx serving a static file of the same
# size as the top-ten answer (the practical ceiling of this machine).
#
#   bench/server/run_bench.sh [BUILD_DIR]
#
# wrk on loopback, 2 threads, 32 connections, 10 s per case: the club top-ten read, the Zarns
# read of a logged-in member, a World Top Ten entry, and nginx. Prints requests per second,
# p99 latency and the ratio to nginx. Target: reads at half of nginx or better, p99 < 10 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${1:-$here/../../build}" && pwd)
server=$build_dir/server/zentiro-server
duration=${BENCH_DURATION:-10s}
[[ -x $server ]] || { echo "build the zentiro-server target in $build_dir first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing" >&2; exit 1; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
server_pid= nginx_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# One thread per wrk connection and two spare: more only adds runnable threads on few cores.
# --- zentiro-server with ten ranked members ---------------------------------------------
port=$(free_port)
"$server" --listen "127.0.0.1:$port" --data "$work/data" --threads "${BENCH_THREADS:-34}" >"$work/server.log" 2>&1 &
server_pid=$!
base=http://127.0.0.1:$port
for _ in $(seq 100); do curl -sf "$base/paths.txt" >/dev/null && break; sleep 0.05; done

post() { curl -sf -H 'Content-Type: application/x-www-form-urlencoded' "$@"; }
for i in $(seq 1 12); do
    nick=Player$i
    post -d "nick=$nick&pw=secret1&city=Kazan&country1=Russia&country2=1-001&sex=M&email=p$i@mail.ru&dater=15.12.2026&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$base/club" >/dev/null
    post -d "nick=$nick&pw=secret1&vextakon=1&vextabest=0&vextarating=1&vextaR1=0&vextaR2=0" "$base/club" >/dev/null
    post -d "nick=$nick&pw=secret1&vextakon=1&vextabest=$((i * 100))&vextarating=$((i * 100 + 1))&vextaR1=0&vextaR2=0" "$base/club" >/dev/null
done
"$server" admin credit --data "$work/data" Player1 500 >/dev/null
cookie=$(post -D - -o /dev/null -d 'nick=Player1&pw=secret1&label0=0' "$base/club" |
    sed -n 's/^Set-Cookie: \([^;]*\).*/\1/Ip' | tr -d '\r')
top_ten=$(post -d 'vextakon=0' "$base/club")
[[ $(grep -o '\*' <<<"$top_ten" | wc -l) -eq 10 ]] || { echo "top ten not filled: $top_ten" >&2; exit 1; }
[[ $(post -H "Cookie: $cookie" -d 'nick=Player1&labelzarnread=0' "$base/club") == '$500$' ]] ||
    { echo "Zarns read of the logged-in member failed" >&2; exit 1; }

# --- nginx with a file of the top-ten answer's size ---------------------------------------
nginx_port=$(free_port)
mkdir -p "$work/nginx/www" "$work/nginx/tmp"
printf '%s' "$top_ten" >"$work/nginx/www/topten.txt"
# nginx workers drop to an unprivileged user: they need to reach the file.
chmod 711 "$work" "$work/nginx"
chmod 755 "$work/nginx/www"
chmod 644 "$work/nginx/www/topten.txt"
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
nginx_pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nginx_port/topten.txt" >/dev/null && break; sleep 0.05; done

# --- wrk ----------------------------------------------------------------------------------
lua() { # body [cookie]
    printf 'wrk.method = "POST"\nwrk.body = "%s"\n' "$1"
    printf 'wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"\n'
    printf 'wrk.headers["User-Agent"] = "ZentiroBench"\n'
    if [[ -n ${2:-} ]]; then
        printf 'wrk.headers["Cookie"] = "%s"\n' "$2"
    fi
}
lua 'vextakon=0' >"$work/topten.lua"
lua 'nick=Player1&labelzarnread=0' "$cookie" >"$work/zarns.lua"
lua 'gid=28&nick=Bench&city=Kazan&country=1-001&score=1520&R7=M&R8=2.2&R9=%23&R10=%23*' >"$work/entry.lua"

declare -A rps p99
run() { # name url [script]
    local out
    out=$(wrk -t2 -c32 -d"$duration" --latency ${3:+-s "$3"} "$2")
    if grep -q 'Non-2xx' <<<"$out"; then
        echo "$1: error answers" >&2
        echo "$out" >&2
        exit 1
    fi
    rps[$1]=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p99[$1]=$(awk '$1 == "99%" {print $2}' <<<"$out")
}
run nginx "http://127.0.0.1:$nginx_port/topten.txt"
run "top-ten read" "$base/club" "$work/topten.lua"
run "Zarns read" "$base/club" "$work/zarns.lua"
run "World Top Ten entry" "$base/wtt" "$work/entry.lua"

printf '\n%-22s %12s %10s %10s\n' "case" "requests/s" "p99" "vs nginx"
for name in "top-ten read" "Zarns read" "World Top Ten entry" nginx; do
    ratio=$(awk -v a="${rps[$name]}" -v b="${rps[nginx]}" 'BEGIN { printf "%.2f", a / b }')
    printf '%-22s %12s %10s %10s\n' "$name" "${rps[$name]}" "${p99[$name]}" "$ratio"
done
echo "(top-ten answer: ${#top_ten} bytes; target: reads >= 0.50 of nginx, p99 < 10ms;"
echo " one-minute load average at the end: $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores)"
