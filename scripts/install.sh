#!/usr/bin/env bash
# Installs what the build needs, builds VELK in Release and installs VELK.vst3 into ~/.vst3.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$root/scripts/setup.sh"
configure_and_build "$root/build/release" Release -DVELK_BUILD_TESTS=OFF -- VELK_VST3 VELK_Standalone

bundle="$root/build/release/VELK_artefacts/Release/VST3/VELK.vst3"
target_dir="${HOME}/.vst3"
mkdir -p "$target_dir"
rm -rf "$target_dir/VELK.vst3"
cp -R "$bundle" "$target_dir/"
echo "Installed the VST3 plug-in to $target_dir/VELK.vst3"
echo "Standalone application: $root/build/release/VELK_artefacts/Release/Standalone/VELK"
