#!/usr/bin/env bash
# Configures and builds the project in build/ (or $BUILD_DIR). Uses ccache when present.
# BUILD_TARGET names one target to build (the start command builds only the client);
# without it everything is built: the client, the tools, the tests and the benchmarks.
# ZORL_WERROR=ON makes warnings errors (CI sets it). ZORL_DEBUG_INFO=lines builds with
# line tables only and =none without debug information (CI: lines). ZORL_SANITIZE
# names sanitizers to build with, ZORL_OPTIMIZE an optimisation level over the build
# type's, ZORL_TEST_OPTIMIZE one for the test and benchmark programs' own files, and
# ZORL_UNITY=ON compiles each target in unity batches, ZORL_CTEST_BY_SUITE (ON unless
# set OFF) makes each GoogleTest suite one CTest test, ZORL_LINKER names the linker and
# ZORL_BENCH_COMPILE_ONLY=ON compiles the benchmarks without linking them (.ci/run
# sets all seven). The suites of the started client share one client across their
# tests, in their order, so one test of them alone (ZORL_CTEST_BY_SUITE=OFF) may not
# stand.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Paths under the checkout's parent are hashed relative, so sibling checkouts share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
options=(-DZORL_WERROR="${ZORL_WERROR:-OFF}" -DZORL_DEBUG_INFO="${ZORL_DEBUG_INFO:-}"
    -DZORL_SANITIZE="${ZORL_SANITIZE:-}" -DZORL_OPTIMIZE="${ZORL_OPTIMIZE:-}"
    -DZORL_TEST_OPTIMIZE="${ZORL_TEST_OPTIMIZE:-}" -DCMAKE_UNITY_BUILD="${ZORL_UNITY:-OFF}"
    -DZORL_CTEST_BY_SUITE="${ZORL_CTEST_BY_SUITE:-ON}" -DZORL_LINKER="${ZORL_LINKER:-}"
    -DZORL_BENCH_COMPILE_ONLY="${ZORL_BENCH_COMPILE_ONLY:-OFF}")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "${options[@]}" "$@" >/dev/null
target=()
if [[ -n "${BUILD_TARGET:-}" ]]; then target=(--target "$BUILD_TARGET"); fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${target[@]}"
