#!/usr/bin/env bash
# Start-up benchmark: time from exec to the first mapped window and resident memory two
# seconds later, for the game and for a bare Qt Widgets window (the floor), side by side;
# then the game screen's idle CPU with the clock running.
#
#   bench/startup/run_bench.sh [BUILD] [RUNS]        (defaults: build, 7)
#   ZENTIRO_BENCH_GAME=/path/to/zentiro  measure another game executable (its folder must hold
#                                        the champions file)
#   ZENTIRO_BENCH_SLOW_PATH_LIST=1      a listener on the path list's port that never answers
#                                        (only when that port is free)
#
# Runs under its own Xvfb; needs xvfb, xdotool, x11-utils and libx11-dev (apt-get install
# xvfb xdotool x11-utils libx11-dev). The game runs from a temporary copy with a temporary
# HOME, so nothing of the build or of the user's own data is touched.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-7}

for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb xdotool x11-utils python3)" >&2; exit 2; }
done

cmake --build "$build" -j2 --target zentiro champions_file startup_bare_window >/dev/null
cmake --build "$build" --target startup_map_watch >/dev/null 2>&1 ||
    { echo "the map watcher needs the X11 headers (apt-get install libx11-dev)" >&2; exit 2; }
watch="$build/bench/startup/startup_map_watch"
bare="$build/bench/startup/startup_bare_window"
game_source=${ZENTIRO_BENCH_GAME:-$build/bin/zentiro}

work=$(mktemp -d)
xvfb_pid=
listener_pid=
cleanup() {
    [[ -n "$listener_pid" ]] && kill "$listener_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$display ]] && break
    sleep 0.05
done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR

# The game from a copy in a folder of its own, as a portable copy would sit.
mkdir -p "$work/games/Zentiro" "$work/home"
cp "$game_source" "$work/games/Zentiro/zentiro"
cp "$(dirname "$game_source")/Zentiro.clb" "$work/games/Zentiro/"
game="$work/games/Zentiro/zentiro"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

if [[ "${ZENTIRO_BENCH_SLOW_PATH_LIST:-}" == 1 ]]; then
    python3 - <<'PY' &
import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", 8028))
except OSError:
    raise SystemExit("port 8028 is taken: no slow listener")
s.listen(64)
held = []
while True:
    held.append(s.accept()[0])  # accepted, never answered
PY
    listener_pid=$!
    sleep 0.3
fi

measure() { # program -> "map_ms rss_kb cpu_ms"
    "$watch" -r 2000 -- "$1" |
        sed -E 's/map_ms=([0-9.]+) cpu_ms=([-0-9.]+) rss_kb=([0-9]+).*/\1 \3 \2/'
}

# One unmeasured start of each fills the page cache.
measure "$bare" >/dev/null
measure "$game" >/dev/null
: >"$work/bare.txt"
: >"$work/game.txt"
for i in $(seq "$runs"); do
    measure "$bare" >>"$work/bare.txt"
    measure "$game" >>"$work/game.txt"
done

# Idle CPU on the game screen with the clock running: intro clicked, New Game, the account
# window closed (the game then starts unrated).
read -r _ _ _ pid_field < <("$watch" -k -r 1500 -- "$game")
game_pid=${pid_field#pid=}
window=$(xdotool search --sync --onlyvisible --pid "$game_pid" | head -1)
xdotool mousemove --window "$window" 350 300 click 1
sleep 1
xdotool mousemove --window "$window" 85 207 click 1
sleep 1.5
xdotool key Escape
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
kill "$game_pid" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$game_pid" 2>/dev/null || true

python3 - "$work/bare.txt" "$work/game.txt" "$before" "$after" "$hz" <<'PY'
import statistics, sys
def load(path):
    rows = [line.split() for line in open(path) if line.strip()]
    return ([float(r[0]) for r in rows], [int(r[1]) / 1024 for r in rows],
            [float(r[2]) for r in rows])
bare_ms, bare_mb, bare_cpu = load(sys.argv[1])
game_ms, game_mb, game_cpu = load(sys.argv[2])
before, after, hz = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
print(f"runs: {len(game_ms)}")
print(f"{'':24}{'bare window':>14}{'game':>14}{'game/bare':>12}")
med = statistics.median
print(f"{'start to map, ms':24}{med(bare_ms):14.1f}{med(game_ms):14.1f}{med(game_ms)/med(bare_ms):12.2f}")
print(f"{'CPU used by the map, ms':24}{med(bare_cpu):14.1f}{med(game_cpu):14.1f}{med(game_cpu)/med(bare_cpu):12.2f}")
print(f"{'resident after 2 s, MB':24}{med(bare_mb):14.1f}{med(game_mb):14.1f}{med(game_mb)/med(bare_mb):12.2f}")
print("each run, ms (bare / game): " + ", ".join(f"{b:.0f}/{g:.0f}" for b, g in zip(bare_ms, game_ms)))
print(f"game screen idle CPU (clock running, 10 s): {100.0 * (after - before) / hz / 10:.2f} %")
PY
