#!/usr/bin/env bash
# Start-up benchmark, the game beside a bare Qt Widgets window (the floor) in one run, starts
# alternating: time from exec to the first mapped window and to its first frame drawn in
# full, the processor time used by then, and the memory (Rss, Pss, private) two seconds after
# the map; then the game screen two seconds after New Game (the intro clicked, New Game, the
# account window closed), its idle CPU with the clock running, and the game screen two
# seconds after a full game played to the end.
#
# The first frame is seen from outside: the watcher tracks the window's damage (the DAMAGE
# extension) and takes the moment the X server holds pixels for all of it, so any build can
# be measured unchanged. game_screen.py plays the game through the mouse, reading the board
# from the window's pixels.
#
#   bench/startup/run_bench.sh [BUILD] [RUNS]        (defaults: build, 7)
#   ZENTIRO_BENCH_GAME=/path/to/zentiro    measure another game executable (its folder must
#                                          hold the champions file)
#   ZENTIRO_BENCH_BEFORE=/path/to/zentiro  a second game measured in the same runs, such as
#                                          the build before a change (same folder rule)
#   ZENTIRO_BENCH_FULL_GAMES=N             full games per game executable (default 1; 0 for
#                                          none; each takes about a minute)
#   ZENTIRO_BENCH_SLOW_PATH_LIST=1         a listener on the path list's port that never
#                                          answers (only when that port is free)
#
# Runs under its own Xvfb; needs xvfb, xdotool, x11-apps (xwd), libx11-dev and
# libxdamage-dev. The games run from temporary copies with a temporary HOME, so nothing of the
# build or of the user's own data is touched.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-7}
full_games=${ZENTIRO_BENCH_FULL_GAMES:-1}

for tool in Xvfb xdotool xwd python3; do
    command -v "$tool" >/dev/null ||
        { echo "needs $tool (apt-get install xvfb xdotool x11-apps python3)" >&2; exit 2; }
done

cmake --build "$build" -j2 --target zentiro champions_file startup_bare_window >/dev/null
cmake --build "$build" --target startup_map_watch >/dev/null 2>&1 || {
    echo "the watcher needs the X11 and DAMAGE headers (apt-get install libx11-dev libxdamage-dev)" >&2
    exit 2
}
watch="$build/bench/startup/startup_map_watch"
[[ -x "$watch" ]] || { echo "the watcher needs libxdamage-dev (apt-get install libxdamage-dev)" >&2; exit 2; }
bare="$build/bench/startup/startup_bare_window"

work=$(mktemp -d)
xvfb_pid=
listener_pid=
cleanup() {
    local status=$?
    if [[ $status != 0 && -s "$work/programs.log" ]]; then
        echo "failed; the programs' last messages:" >&2
        tail -20 "$work/programs.log" >&2
    fi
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

# Each game from a copy in a folder of its own, as a portable copy would sit.
install_game() { # name source -> path of the copy
    mkdir -p "$work/$1/Zentiro"
    cp "$2" "$work/$1/Zentiro/zentiro"
    cp "$(dirname "$2")/Zentiro.clb" "$work/$1/Zentiro/"
    echo "$work/$1/Zentiro/zentiro"
}
names=(bare)
programs=("$bare")
if [[ -n "${ZENTIRO_BENCH_BEFORE:-}" ]]; then
    names+=(before)
    programs+=("$(install_game before "$ZENTIRO_BENCH_BEFORE")")
fi
names+=(game)
programs+=("$(install_game game "${ZENTIRO_BENCH_GAME:-$build/bin/zentiro}")")

mkdir -p "$work/home"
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

memory() { # pid -> "rss_kb pss_kb private_kb dirty_kb"
    awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {v += $2}
         /^Private_Dirty:/ {d = $2} END {print r, p, v, d}' "/proc/$1/smaps_rollup"
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
stop() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
}
window_of() { xdotool search --sync --onlyvisible --pid "$1" | head -1; }

# A game kept running after its start figures: driven to the game screen (and, for "full-game",
# through a whole game), its memory two seconds later; with "idle" also its CPU over 10 s.
game_screen() { # name program new-game|full-game [idle]
    local line pid window
    # The game keeps the watcher's output open: read its one line, not to the end.
    read -r line < <("$watch" -k -r 2000 -- "$2" 2>>"$work/programs.log")
    [[ $3 == new-game ]] && echo "$line" >>"$work/$1.start"
    pid=${line##*pid=}
    window=$(window_of "$pid")
    python3 "$here/game_screen.py" "$window" "$pid" "$3" 2>>"$work/games.log"
    sleep 2
    memory "$pid" >>"$work/$1.$3"
    if [[ -n "${4:-}" ]]; then
        local before after
        before=$(cpu_ticks "$pid")
        sleep 10
        after=$(cpu_ticks "$pid")
        echo "$((after - before))" >"$work/$1.idle"
    fi
    stop "$pid"
}

# One unmeasured start of each fills the page cache.
for program in "${programs[@]}"; do
    "$watch" -- "$program" >/dev/null 2>>"$work/programs.log"
done
for name in "${names[@]}"; do
    : >"$work/$name.start"
done
for i in $(seq "$runs"); do
    for k in "${!names[@]}"; do
        if [[ ${names[$k]} == bare ]]; then
            "$watch" -- "${programs[$k]}" >>"$work/bare.start" 2>>"$work/programs.log"
        else
            idle=
            [[ $i == "$runs" ]] && idle=idle
            game_screen "${names[$k]}" "${programs[$k]}" new-game $idle
        fi
    done
done
# Full games last: a good score changes the champions file the later starts would read.
for _ in $(seq "$full_games"); do
    for k in "${!names[@]}"; do
        [[ ${names[$k]} == bare ]] && continue
        game_screen "${names[$k]}" "${programs[$k]}" full-game
    done
done

python3 - "$work" "$(getconf CLK_TCK)" "${names[@]}" <<'PY'
import os, statistics, sys
work, hz, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
med = statistics.median

def starts(name):
    rows = []
    for line in open(os.path.join(work, name + ".start")):
        if line.strip():
            rows.append(dict(field.split("=") for field in line.split()))
    return rows

def memories(name, kind):
    path = os.path.join(work, f"{name}.{kind}")
    if not os.path.exists(path):
        return []
    return [[int(v) / 1024 for v in line.split()] for line in open(path) if line.strip()]

data = {name: starts(name) for name in names}
games = [n for n in names if n != "bare"]
print(f"runs: {len(data['bare'])} starts of each, alternating; medians")
print(f"{'':34}" + "".join(f"{n:>12}" for n in names) +
      "".join(f"{n + '/bare':>14}" for n in games))

def row(label, values):
    cells = "".join(f"{'-' if v is None else f'{v:.1f}':>12}" for v in values)
    base = values[0]
    ratios = "".join(f"{'-' if v is None or not base else f'{v / base:.2f}':>14}"
                     for v in values[1:])
    print(f"{label:34}{cells}{ratios}")

def median_of(name, key, scale=1.0):
    values = [float(r[key]) for r in data[name] if float(r[key]) >= 0]
    return med(values) * scale if values else None

for label, key, scale in [
        ("start to map, ms", "map_ms", 1), ("start to first frame, ms", "paint_ms", 1),
        ("CPU by the map, ms", "map_cpu_ms", 1), ("CPU by the first frame, ms", "paint_cpu_ms", 1),
        ("Rss 2 s after the map, MB", "rss_kb", 1 / 1024),
        ("Pss 2 s after the map, MB", "pss_kb", 1 / 1024),
        ("private 2 s after the map, MB", "private_kb", 1 / 1024),
        ("private dirty 2 s after the map, MB", "dirty_kb", 1 / 1024)]:
    row(label, [median_of(n, key, scale) for n in names])
for n in games:
    at_map = sum(r["curl_at_map"] == "1" for r in data[n])
    later = sum(r["curl_later"] == "1" for r in data[n])
    print(f"{n}: libcurl mapped at the map in {at_map} of {len(data[n])} starts, "
          f"2 s later in {later}")
for kind, label in [("new-game", "after New Game"), ("full-game", "after a full game")]:
    for n in games:
        rows = memories(n, kind)
        if rows:
            rss, pss, private, dirty = (med(column) for column in zip(*rows))
            print(f"{n}: game screen 2 s {label} (n={len(rows)}): Rss {rss:.1f} MB, "
                  f"Pss {pss:.1f} MB, private {private:.1f} MB, private dirty {dirty:.1f} MB")
print("each start, ms to map / first frame: " + "; ".join(
    n + " " + ", ".join(f"{float(r['map_ms']):.0f}/{float(r['paint_ms']):.0f}" for r in data[n])
    for n in names))
for n in games:
    path = os.path.join(work, n + ".idle")
    if os.path.exists(path):
        ticks = int(open(path).read())
        print(f"{n}: game screen idle CPU (clock running, 10 s): {100.0 * ticks / hz / 10:.2f} %")
PY
if [[ -s "$work/games.log" ]]; then
    sed 's/^/  /' "$work/games.log"
fi
