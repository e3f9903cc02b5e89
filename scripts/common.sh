# Shared by the install and test scripts: configure and build one tree.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

configure_and_build() { # build_dir build_type [extra cmake args...] -- targets...
    local dir="$1" type="$2"; shift 2
    local cmake_args=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")

    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
        export CCACHE_SLOPPINESS=time_macros
    fi

    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "${cmake_args[@]}"
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
    else
        cmake --build "$dir" --parallel "$jobs"
    fi
}
