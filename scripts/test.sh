#!/usr/bin/env bash
# Installs what the build needs, builds everything with the tests and runs them with ctest, then
# runs the saved-state fuzzer for a bounded time.
#   --asan   build and run under AddressSanitizer + UndefinedBehaviorSanitizer
#   --tsan   build and run under ThreadSanitizer
#   --fuzz     only the saved-state fuzzer stage (which otherwise follows the suite)
#   --no-fuzz  only the suite
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mode=all sanitizer="" build_dir="$root/build/test"
for arg in "$@"; do
    case "$arg" in
        --asan) mode=suite sanitizer=address build_dir="$root/build/asan" ;;
        --tsan) mode=suite sanitizer=thread build_dir="$root/build/tsan" ;;
        --fuzz) mode=fuzz ;;
        --no-fuzz) mode=suite ;;
        *) echo "usage: $0 [--asan|--tsan|--fuzz|--no-fuzz]" >&2; exit 2 ;;
    esac
done

# Tests get a throwaway home so nothing touches the user's settings or presets.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"

run_suite() {
    bash "$root/scripts/setup.sh"
    configure_and_build "$build_dir" Debug -DVELK_BUILD_TESTS=ON -DVELK_SANITIZER="$sanitizer" --
    # Tall enough for the editor at 200 % (1024 x 1056) with the standalone's title and notification bars.
    (cd "$build_dir" && xvfb-run -a -s "-screen 0 1920x1400x24" ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

# The saved-state fuzzer, built with clang in its own tree: replays its seeds and the kept crash
# inputs, then fuzzes for FUZZ_SECONDS (default 60). New crash or hang inputs are written to
# tests/fuzz/regressions/, where they stay as regression cases.
run_fuzzer() {
    local fuzz_dir="$root/build/fuzz"
    bash "$root/scripts/setup.sh" --fuzz
    configure_and_build "$fuzz_dir" RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_FUZZER=ON -- state_fuzzer
    (cd "$fuzz_dir" && ctest --output-on-failure)

    local fuzzer="$fuzz_dir/tests/fuzz/state_fuzzer"
    local seeds="$fuzz_dir/fuzz-seeds" corpus="$fuzz_dir/fuzz-corpus"
    rm -rf "$seeds" && mkdir -p "$corpus"
    "$fuzzer" -velk_write_seeds="$seeds"
    # New coverage goes to the first folder only, so the seeds and regressions stay as they are.
    "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -print_final_stats=1 \
        -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$root/tests/fuzz/regressions/" \
        "$corpus" "$seeds" "$root/tests/fuzz/regressions"
}

case "$mode" in
    all) run_suite && run_fuzzer ;;
    suite) run_suite ;;
    fuzz) run_fuzzer ;;
esac
