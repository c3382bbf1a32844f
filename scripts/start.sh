#!/usr/bin/env bash
# Sets up, builds the client (its own target only: no tests, tools or benchmarks)
# and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
BUILD_TARGET=vessarine-vevoze bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/vessarine-vevoze"
