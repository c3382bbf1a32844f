#!/usr/bin/env bash
# Sets up, builds and runs every test. Headless: without a DISPLAY it starts its
# own X server (xvfb-run), and sound goes to SDL's dummy driver unless a test
# asks for another.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$build"
jobs="$(nproc)"
run=(ctest --output-on-failure -j "$jobs" --timeout 300 "$@")
# -noreset: by default the X server resets when its last client leaves, and a
# window opened during the reset fails ("Failed to open display").
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${run[@]}"
fi
exec "${run[@]}"
