#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it only asks
# apt for what is missing.
set -euo pipefail

packages=(
    juce-modules-source cmake g++ make pkg-config ninja-build ccache
    libgtest-dev libxsimd-dev libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    xvfb xauth
    # The end-to-end editor test: real X input, screenshots, and Debian's own Python to run it.
    xdotool x11-apps imagemagick python3
)
# The saved-state fuzzer (scripts/test.sh --fuzz) is built with clang and links libFuzzer.
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
