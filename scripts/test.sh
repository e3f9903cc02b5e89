#!/usr/bin/env bash
# Installs what the build needs, builds everything with the tests and runs them with ctest.
#   --asan   build and run under AddressSanitizer + UndefinedBehaviorSanitizer
#   --tsan   build and run under ThreadSanitizer
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitizer="" build_dir="$root/build/test"
for arg in "$@"; do
    case "$arg" in
        --asan) sanitizer=address build_dir="$root/build/asan" ;;
        --tsan) sanitizer=thread build_dir="$root/build/tsan" ;;
        *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
    esac
done

bash "$root/scripts/setup.sh"
configure_and_build "$build_dir" Debug -DVELK_BUILD_TESTS=ON -DVELK_SANITIZER="$sanitizer" --

# Tests get a throwaway home so nothing touches the user's settings or presets.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"

cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" --timeout 600
