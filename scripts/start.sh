#!/usr/bin/env bash
# Sets up, builds the client and the local test server, and starts the client against
# that server and the local test website (tests/support/test_site.py); both stop when
# the client exits. Their configuration folder is build/local-play/config, so the
# player's own settings and sign-in are left alone.
#
# LOCAL_SERVER=0 builds and starts the client alone, with the player's own settings:
# server_host, server_port and site_url in ~/.config/vessarine/settings.json name the
# real server and website.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
BUILD_TARGET=vessarine-vevoze bash "$root/scripts/build.sh"
if [[ "${LOCAL_SERVER:-1}" == "0" ]]; then
    exec "$build/vessarine-vevoze"
fi
BUILD_TARGET=local_server bash "$root/scripts/build.sh"

run="$build/local-play"
mkdir -p "$run/config/vessarine"
chmod 700 "$run"
rm -f "$run/site.port" "$run/server.port"
accounts="$run/accounts.json"
# The site signs players in; its request log would hold their passwords, so none is kept.
python3 - "$run/routes.json" "$accounts" <<'PY'
import json, sys
routes = {f"POST {path}": {"accounts": sys.argv[2]} for path in ("/game/password-sign-in", "/game/token/refresh")}
with open(sys.argv[1], "w") as f:
    json.dump(routes, f)
PY

children=()
stop_children() {
    for child in "${children[@]}"; do kill "$child" 2>/dev/null || true; done
    for child in "${children[@]}"; do wait "$child" 2>/dev/null || true; done
}
trap stop_children EXIT
trap "exit 130" INT
trap "exit 143" TERM

python3 "$root/tests/support/test_site.py" --port-file "$run/site.port" --routes "$run/routes.json" \
    --log /dev/null >"$run/site.log" 2>&1 &
children+=($!)
"$build/tools/local_server" --accounts "$accounts" --port-file "$run/server.port" >"$run/server.log" 2>&1 &
children+=($!)
for _ in $(seq 1 300); do
    [[ -s "$run/site.port" && -s "$run/server.port" ]] && break
    sleep 0.1
done
if [[ ! -s "$run/site.port" || ! -s "$run/server.port" ]]; then
    echo "start.sh: the local test server did not start (see $run/site.log and $run/server.log)" >&2
    exit 1
fi

# Points the client's settings at them, keeping whatever else was chosen there.
python3 - "$run/config/vessarine/settings.json" "$(cat "$run/site.port")" "$(cat "$run/server.port")" <<'PY'
import json, os, sys
path, site_port, server_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
try:
    with open(path) as f:
        settings = json.load(f)
    if not isinstance(settings, dict):
        settings = {}
except (OSError, ValueError):
    settings = {}
settings.update({"server_host": "127.0.0.1", "server_port": server_port,
                 "site_url": f"http://127.0.0.1:{site_port}", "find_server": False})
with open(path + ".tmp", "w") as f:
    json.dump(settings, f, indent=2)
os.rename(path + ".tmp", path)
PY
echo "start.sh: local test server on 127.0.0.1:$(cat "$run/server.port"), website on http://127.0.0.1:$(cat "$run/site.port")"
echo "start.sh: sign in with any name and password; the first sign-in of a name makes its account"
XDG_CONFIG_HOME="$run/config" "$build/vessarine-vevoze"
