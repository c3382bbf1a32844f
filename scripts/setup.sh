#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Called by both of the README's commands; does nothing when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done < "$here/packages.txt"

if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup: these packages are missing; install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Extra set-up steps that other parts of the build need (fonts and the like)
# live in scripts/setup.d/ and run in name order.
if [[ -d "$here/setup.d" ]]; then
    for step in "$here"/setup.d/*.sh; do
        [[ -e "$step" ]] || continue
        bash "$step"
    done
fi
