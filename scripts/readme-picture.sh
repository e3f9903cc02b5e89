#!/usr/bin/env bash
# Draws the editor at 100 % into docs/editor.png, the picture in README.md: builds the UI gallery
# (in build/gallery, or in the build folder given as the first argument) and keeps its editor item.
# Run it after changing the artwork or the editor's layout, and commit the picture.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="${1:-$root/build/gallery}"
configure_and_build "$build_dir" Debug -- velk-ui-gallery

# The gallery constructs the processor, which writes presets and settings under the home folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$root/docs"

HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
    "$build_dir/tools/velk-ui-gallery" "$scratch/gallery" > /dev/null
cp "$scratch/gallery/editor/editor.png" "$root/docs/editor.png"
echo "$root/docs/editor.png"
