#!/usr/bin/env bash
# Runs the CI entry (or another command) on a loaded machine, to check that no test
# depends on how fast frames come: the command is pinned to a few cores and busy
# loops run on those same cores beside it, so that it gets about half of each.
#
#   bash scripts/stress_ci.sh [--cores 0,1] [--loops-per-core 1] [--clone DIR] [--no-cache] [command ...]
#
# --cores          the cores the command may use (taskset's list form); default 0,1
# --loops-per-core busy loops on each of those cores; default 1
# --clone DIR      runs in a fresh clone of this checkout's HEAD made at DIR (which
#                  must not exist), as CI runs on a clean clone
# --no-cache       builds without ccache, as a cold CI machine does
# command          default .ci/run (the README's test command, then the format check)
#
# The command's output goes to standard output; the script ends with the command's
# exit status and prints the wall time it took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores="0,1"
loops=1
clone=""
cache=1
while (($#)); do
    case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --loops-per-core) loops="$2"; shift 2 ;;
    --clone) clone="$2"; shift 2 ;;
    --no-cache) cache=0; shift ;;
    --) shift; break ;;
    -*) echo "stress_ci: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
command=("$@")
if ((${#command[@]} == 0)); then command=(.ci/run); fi

for tool in taskset; do
    command -v "$tool" >/dev/null || { echo "stress_ci: $tool is missing (util-linux)" >&2; exit 2; }
done

where="$root"
if [[ -n "$clone" ]]; then
    [[ -e "$clone" ]] && { echo "stress_ci: $clone exists already" >&2; exit 2; }
    git clone -q --no-local "$root" "$clone"
    git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
    where="$clone"
fi
if ((cache == 0)); then export CCACHE_DISABLE=1; fi

# The cores named, one a line: "0-2,5" gives 0 1 2 5.
expand_cores() {
    local part from to
    IFS=',' read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ "$part" == *-* ]]; then
            from="${part%-*}" to="${part#*-}"
            seq "$from" "$to"
        else
            echo "$part"
        fi
    done
}

busy=()
stop_busy() {
    if ((${#busy[@]})); then kill "${busy[@]}" 2>/dev/null || true; fi
    wait 2>/dev/null || true
}
trap stop_busy EXIT
for core in $(expand_cores "$cores"); do
    for ((i = 0; i < loops; ++i)); do
        taskset -c "$core" bash -c 'while :; do :; done' &
        busy+=("$!")
    done
done
echo "stress_ci: ${#busy[@]} busy loops on cores $cores; running ${command[*]} in $where"

start=$(date +%s)
status=0
(cd "$where" && taskset -c "$cores" "${command[@]}") || status=$?
took=$(($(date +%s) - start))
printf 'stress_ci: exit %d after %d min %d s\n' "$status" $((took / 60)) $((took % 60))
exit "$status"
