#!/usr/bin/env bash
# Builds the asan-ci preset (build-asan-ci/: Debug, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, line tables only, no benchmarks, and
# of the tests only the files that hold suites it runs) and runs its suites: those
# that need neither a GL context nor the client executable (CTest labels "gl" and
# "client" left out) and those listed in SANITIZER_SUITES in CMakeLists.txt (label
# "sanitizers"). No X server is started: a suite that needs one here is mislabelled,
# or listed and needs one started here. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset asan-ci "${launcher[@]}" >/dev/null
jobs="${JOBS:-$(nproc)}"
cmake --build --preset asan-ci -j "$jobs"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
env -u DISPLAY ctest --preset asan-ci -j "$jobs" "$@"
