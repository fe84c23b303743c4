#!/usr/bin/env bash
# Runs one browser test against a fresh demo instance served on 127.0.0.1.
#   tests/browser/run.sh ORVOPRO WORK_FOLDER TEST.mjs [--bare]
# With --bare a second instance, made without the demo, is served too; the
# test finds it in ORVO_BARE_URL and its database in ORVO_BARE_DB (a file, or
# a PostgreSQL address).
# With --admin-origin a second instance serves its console only at
# http://console.test:PORT (a name the browser takes for 127.0.0.1), its public
# pages at ORVO_CONSOLE_URL; the test finds the console in ORVO_CONSOLE_ADMIN
# and the site folder, to put pages in, in ORVO_CONSOLE_SITE.
# With ORVO_TEST_ENGINE=postgresql each instance keeps its site in a database
# of its own on the test server ORVO_TEST_PG, dropped at the end.
# WORK_FOLDER (in the build folder) keeps playwright-core between runs, and
# holds the server's log and the test's screenshots.
set -euo pipefail
orvopro="$(realpath "$1")"
mkdir -p "$2"
work="$(cd "$2" && pwd)"
test="$3"
here="$(cd "$(dirname "$0")" && pwd)"

node_major="$(node -p 'process.versions.node.split(".")[0]')"
if [ "$node_major" -lt 20 ]; then
  echo "the browser test needs Node.js 20 or later; this is $(node --version)" >&2
  exit 1
fi

# playwright-core as the lock file pins it, installed again only when that changes.
stamp="$(cat "$here/package.json" "$here/package-lock.json" | sha256sum | cut -d' ' -f1)"
if [ "$(cat "$work/node_modules/.orvo-stamp" 2>/dev/null)" != "$stamp" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$stamp" >"$work/node_modules/.orvo-stamp"
fi
# Beside node_modules, so that their imports find playwright-core.
cp "$here"/*.mjs "$work/"

pg_server=""
if [ "${ORVO_TEST_ENGINE:-sqlite}" = postgresql ]; then
  pg_server="${ORVO_TEST_PG:?ORVO_TEST_ENGINE=postgresql needs the test server in ORVO_TEST_PG}"
fi

instance="$(mktemp -d)"
servers=()
databases=()
cleanup() {
  for server in "${servers[@]}"; do
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  for db in "${databases[@]}"; do
    psql "$pg_server" -qc "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null || true
  done
  rm -rf "$instance"
}
trap cleanup EXIT

# new_database NAME: an empty database on the test server; sets `database`
# to its address.
new_database() {
  local db="orvo_browser_${1}_$$_${#databases[@]}"
  psql "$pg_server" -qc "CREATE DATABASE $db" >/dev/null
  databases+=("$db")
  database="${pg_server%/*}/$db"
}

# The demo's pages name the address they are served at, so the port is chosen
# first; should another program take it meanwhile, the next try takes another.
free_port() {
  node -e 'const s = require("net").createServer();
           s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}
password="browser-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"

# start NAME [INIT OPTIONS...]: makes the instance $instance/NAME and serves
# it; sets `port`. Its log is $work/NAME.log.
start() {
  local name="$1" server="" log="$work/$1.log"
  shift
  for _ in 1 2 3 4 5; do
    port="$(free_port)"
    rm -rf "${instance:?}/$name"
    local on=()
    if [ -n "$pg_server" ]; then
      new_database "$name"
      on=(--database "$database")
    fi
    "$orvopro" init "$instance/$name" "$@" "${on[@]}" --admin-password "$password" \
      --address "127.0.0.1:$port" >/dev/null
    local serve_on=()
    if [ -n "$admin_alias" ]; then
      serve_on=(--admin-origin "http://$admin_alias:$port" --server-name "127.0.0.1:$port")
    fi
    "$orvopro" serve "$instance/$name" --host 127.0.0.1 --port "$port" "${serve_on[@]}" 2>"$log" &
    server=$!
    for _ in $(seq 300); do
      grep -q "orvopro: serving" "$log" && break
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q "orvopro: serving" "$log"; then
      servers+=("$server")
      return 0
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  echo "the server of $name did not start:" >&2
  cat "$log" >&2
  exit 1
}

admin_alias=""
start server --demo
demo_port="$port"
# The demo's database, for steps that put in rows no screen of theirs writes.
export ORVO_DEMO_DB="${database:-$instance/server/data/news.db}"
# The console test also makes a site from nothing, on an instance without the demo.
if [ "${4:-}" = "--bare" ]; then
  start bare
  export ORVO_BARE_URL="http://127.0.0.1:$port"
  export ORVO_BARE_DB="${database:-$instance/bare/data/news.db}"
fi

if [ "${4:-}" = "--admin-origin" ]; then
  admin_alias=console.test
  start console
  admin_alias=""
  export ORVO_CONSOLE_URL="http://127.0.0.1:$port"
  export ORVO_CONSOLE_ADMIN="http://console.test:$port"
  export ORVO_CONSOLE_SITE="$instance/console/public"
fi

rm -rf "$work/screenshots"
# The demo's site folder, for steps that set the age of its pages.
export ORVO_SITE_ROOT="$instance/server/public"
# The program and the demo's instance, for steps that run `orvopro user`.
export ORVO_BIN="$orvopro" ORVO_INSTANCE="$instance/server"
ORVO_PASSWORD="$password" node "$work/$test" "http://127.0.0.1:$demo_port" "$work/screenshots"
