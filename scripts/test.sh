#!/usr/bin/env bash
# Installs what the build needs, builds everything with the tests and runs them with ctest.
#   --asan   build and run under AddressSanitizer + UndefinedBehaviorSanitizer
#   --tsan   build and run under ThreadSanitizer
#   --fuzz   instead of the tests: build the saved-state fuzzer with clang in build/fuzz, replay its
#            seeds and kept crash inputs, then fuzz for FUZZ_SECONDS (default 60). Inputs that crash
#            or hang are written to tests/fuzz/regressions/, where they stay as regression cases.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitizer="" build_dir="$root/build/test" fuzz=0
for arg in "$@"; do
    case "$arg" in
        --asan) sanitizer=address build_dir="$root/build/asan" ;;
        --tsan) sanitizer=thread build_dir="$root/build/tsan" ;;
        --fuzz) fuzz=1 build_dir="$root/build/fuzz" ;;
        *) echo "usage: $0 [--asan|--tsan|--fuzz]" >&2; exit 2 ;;
    esac
done

if [ "$fuzz" -eq 1 ]; then
    bash "$root/scripts/setup.sh" --fuzz
    configure_and_build "$build_dir" RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_FUZZER=ON -- state_fuzzer
else
    bash "$root/scripts/setup.sh"
    configure_and_build "$build_dir" Debug -DVELK_BUILD_TESTS=ON -DVELK_SANITIZER="$sanitizer" --
fi

# Tests get a throwaway home so nothing touches the user's settings or presets.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"

cd "$build_dir"

if [ "$fuzz" -eq 1 ]; then
    ctest --output-on-failure
    fuzzer="$build_dir/tests/fuzz/state_fuzzer"
    seeds="$build_dir/fuzz-seeds" corpus="$build_dir/fuzz-corpus"
    rm -rf "$seeds" && mkdir -p "$corpus"
    "$fuzzer" -velk_write_seeds="$seeds"
    # New coverage goes to the first folder only, so the seeds and regressions stay as they are.
    "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -print_final_stats=1 \
        -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$root/tests/fuzz/regressions/" "$corpus" "$seeds" "$root/tests/fuzz/regressions"
    exit 0
fi

xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" --timeout 600
