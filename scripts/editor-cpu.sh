#!/usr/bin/env bash
# What the editor costs while it sits open: velk-host runs the VST3 with audio (a programme-like signal, so
# the meters move) once without the editor and once with it open at 100 % and at 200 %, on a private Xvfb,
# and prints the CPU time each used over the same stretch, in % of one core (from /proc/<pid>/stat), for
# velk-host and for the X server. The editor's cost is the difference to the run without it.
#   scripts/editor-cpu.sh [--build-dir DIR] [--seconds N]
# Without --build-dir it builds velk-host and the VST3 in Release in build/cpu.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="" seconds=10 warmup=3
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build_dir="$(cd "$2" && pwd)"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR] [--seconds N]" >&2; exit 2 ;;
    esac
done

if [ -z "$build_dir" ]; then
    bash "$root/scripts/setup.sh"
    build_dir="$root/build/cpu"
    configure_and_build "$build_dir" Release -DVELK_BUILD_TESTS=ON -- velk-host VELK_VST3
fi

host="$(find "$build_dir/tools" -type f -name velk-host -perm -u+x | head -1)"
vst3="$(find "$build_dir/VELK_artefacts" -maxdepth 3 -type d -name VELK.vst3 | head -1)"
[ -x "$host" ] && [ -d "$vst3" ] || { echo "no velk-host or VELK.vst3 in $build_dir" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server, so nothing else draws while we measure; -displayfd reports the number it took.
Xvfb -displayfd 9 -screen 0 1920x1400x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # utime + stime; the name field has no spaces here

# measure <label> <percent> [velk-host options...]: prints "<label> <app %> <X server %>"
measure() {
    local label="$1" percent="$2"; shift 2
    local home="$work/home-$label"
    mkdir -p "$home/.config/zarnok"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="percent" val="%s"/>\n</PROPERTIES>\n' \
        "$percent" > "$home/.config/zarnok/Rescale-VELK.settings"

    HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        "$host" editor "$vst3" --seconds $((warmup + seconds + 2)) "$@" > "$work/$label.out" 2>&1 &
    local pid=$!

    sleep "$warmup"
    local app0 x0 app1 x1
    app0="$(cpu_ticks "$pid")" x0="$(cpu_ticks "$xvfb_pid")"
    sleep "$seconds"
    app1="$(cpu_ticks "$pid")" x1="$(cpu_ticks "$xvfb_pid")"
    wait "$pid" || { echo "velk-host failed:" >&2; cat "$work/$label.out" >&2; exit 1; }

    awk -v l="$label" -v a=$((app1 - app0)) -v x=$((x1 - x0)) -v t="$ticks_per_second" -v s="$seconds" \
        'BEGIN { printf "%-14s %6.2f %%   %6.2f %%\n", l, 100 * a / t / s, 100 * x / t / s }'
}

echo "CPU over ${seconds} s with audio running, % of one core ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
echo "               velk-host   X server"
measure no-editor 100 --no-editor
measure editor-100 100
measure editor-200 200
# Bypassed, the editor dims its lower part and must then sit as still as ever.
measure bypassed-100 100 --set-normalised bypassOn=1
measure bypassed-200 200 --set-normalised bypassOn=1
