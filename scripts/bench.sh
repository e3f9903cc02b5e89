#!/usr/bin/env bash
# Builds VELK and the benchmark in Release and prints how fast VELK runs, directly, as a VST3 and
# next to two open-source LV2 compressors (installed here if missing). Arguments go to velk-bench,
# e.g. --seconds 10 for a quicker, noisier run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$root/scripts/setup.sh"

peers=(ardour-lv2-plugins lsp-plugins-lv2)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing the benchmark's peers: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="$root/build/bench"
configure_and_build "$build_dir" Release -DVELK_BUILD_TESTS=ON -- velk-bench velk-bench-host VELK_VST3

"$build_dir/bench/velk-bench" "$@"
