#!/usr/bin/env bash
# Sets up, builds the client and the local test server, and starts the client against
# that server and the local test website (tests/support/test_site.py). The client's
# configuration folder is build/local-play/config, so the player's own settings and
# sign-in are left alone.
#
# Started again while the first one plays, it starts one more client against the same
# server and website, with a configuration folder of its own (build/local-play/config-2,
# then config-3, ...: the first one no client holds), so that two players can meet.
# The server and the website stop when the last of those clients has exited.
#
# The world (accounts, heroes, letters, guilds, market offers) is kept in
# build/local-play/world.json from one start to the next. GAME_MASTER=<name> makes the
# account of that sign-in name a game master.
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
mkdir -p "$run"
chmod 700 "$run"

# True while a client runs with this configuration folder: it holds the folder's lock.
in_use() {
    mkdir -p "$1/vessarine"
    ! flock -n "$1/vessarine/game.lock" true
}

# Another start's server and website, when both still run.
joining=0
if [[ -s "$run/site.pid" && -s "$run/server.pid" && -s "$run/site.port" && -s "$run/server.port" ]] &&
    kill -0 "$(cat "$run/site.pid")" 2>/dev/null && kill -0 "$(cat "$run/server.pid")" 2>/dev/null; then
    joining=1
fi

if ((joining)); then
    config="$run/config"
    for n in $(seq 2 99); do
        in_use "$config" || break
        config="$run/config-$n"
    done
    if in_use "$config"; then
        echo "start.sh: every configuration folder in $run is in use" >&2
        exit 1
    fi
else
    config="$run/config"
    rm -f "$run/site.port" "$run/server.port" "$run/site.pid" "$run/server.pid"
    accounts="$run/accounts.json"
    # The site signs players in and tells the store what is on sale; its request log
    # would hold the players' passwords, so none is kept.
    python3 - "$run/routes.json" "$accounts" "$root/data/assets/skins/catalog.json" <<'PY'
import json, sys
routes = {f"POST {path}": {"accounts": sys.argv[2]} for path in ("/game/password-sign-in", "/game/token/refresh")}
routes["GET /store/on-sale.json"] = {"on_sale": sys.argv[3]}
with open(sys.argv[1], "w") as f:
    json.dump(routes, f)
PY

    children=()
    stop_children() {
        for child in "${children[@]}"; do kill "$child" 2>/dev/null || true; done
        for child in "${children[@]}"; do wait "$child" 2>/dev/null || true; done
        rm -f "$run/site.pid" "$run/server.pid"
    }
    trap stop_children EXIT
    trap "exit 130" INT
    trap "exit 143" TERM

    python3 "$root/tests/support/test_site.py" --port-file "$run/site.port" --routes "$run/routes.json" \
        --log /dev/null >"$run/site.log" 2>&1 &
    children+=($!)
    echo $! >"$run/site.pid"
    server_options=(--accounts "$accounts" --port-file "$run/server.port" --save "$run/world.json")
    if [[ -n "${GAME_MASTER:-}" ]]; then server_options+=(--game-master "$GAME_MASTER"); fi
    "$build/tools/local_server" "${server_options[@]}" >"$run/server.log" 2>&1 &
    children+=($!)
    echo $! >"$run/server.pid"
    for _ in $(seq 1 300); do
        [[ -s "$run/site.port" && -s "$run/server.port" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$run/site.port" || ! -s "$run/server.port" ]]; then
        echo "start.sh: the local test server did not start (see $run/site.log and $run/server.log)" >&2
        exit 1
    fi
fi

# Points the client's settings at them, keeping whatever else was chosen there.
mkdir -p "$config/vessarine"
python3 - "$config/vessarine/settings.json" "$(cat "$run/site.port")" "$(cat "$run/server.port")" <<'PY'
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
echo "start.sh: settings and sign-in in $config"
echo "start.sh: sign in with any name and password; the first sign-in of a name makes its account"
if ((joining)); then
    exec env XDG_CONFIG_HOME="$config" "$build/vessarine-vevoze"
fi
status=0
XDG_CONFIG_HOME="$config" "$build/vessarine-vevoze" || status=$?
# Clients that joined later keep the server and the website until they exit too.
waiting=0
for other in "$run"/config "$run"/config-*; do
    [[ -d "$other" ]] || continue
    while in_use "$other"; do
        if ((!waiting)); then
            echo "start.sh: the other clients still play; the server stops when they exit"
            waiting=1
        fi
        sleep 1
    done
done
exit "$status"
