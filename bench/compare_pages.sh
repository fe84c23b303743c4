#!/usr/bin/env bash
# Regenerates one generated site with two builds and compares every page and
# the progress page.
#
#   bench/compare_pages.sh OLD_BUILD NEW_BUILD [ARTICLES] [NEW_SERVE_OPTIONS...]
#
# OLD_BUILD and NEW_BUILD are build folders holding `orvopro`; NEW_BUILD also
# `regen_bench`, whose --keep makes the site (the demo site grown by ARTICLES,
# default 2000). Each build gets a copy of the site with its pages removed,
# serves it with `orvopro serve` on loopback and regenerates it through a real
# "Ref" request. The publishing times in the pages are masked; everything else
# must be the same bytes. Exits 0 when both runs wrote the same files.
set -euo pipefail

old_build=$(realpath "$1")
new_build=$(realpath "$2")
articles=${3:-2000}
shift $(($# < 3 ? $# : 3))
work=$(mktemp -d /tmp/orvo-compare-XXXXXX)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$new_build/regen_bench" "$articles" --keep "$work/made" >/dev/null
for side in old new; do
  cp -a "$work/made/site" "$work/$side"
  find "$work/$side/public" -type f -not -path '*/admin/*' -not -name site.css -delete
done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Regenerates categories 2 and 3 (those regen_bench fills) with every page kind.
regenerate() {
  local build=$1 site=$2 out=$3
  shift 3
  local port
  port=$(free_port)
  "$build/orvopro" serve "$site" --port "$port" --server-name bench.example "$@" \
    2>"$out.serve.log" &
  local pid=$!
  servers+=("$pid")
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/admin/index.htm" && break
    sleep 0.1
  done
  local base="http://127.0.0.1:$port"
  curl -s -o /dev/null -c "$out.cookies" -H 'Host: bench.example' \
    --data 'UserName=admin&UserPassword=bench%20password' "$base/admin/login"
  curl -s -b "$out.cookies" -H 'Host: bench.example' -H 'Sec-Fetch-Site: same-origin' \
    "$base/admin/news/NewsSave.asp?result=Ref&CategoryID=2&CategoryID=3&reType=12345" >"$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

regenerate "$old_build" "$work/old" "$work/old.progress"
start=$(date +%s.%N)
regenerate "$new_build" "$work/new" "$work/new.progress" "$@"
end=$(date +%s.%N)

mask() { sed -E -i 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/<time>/g' "$@"; }
for side in old new; do
  find "$work/$side/public" -type f -not -path '*/admin/*' -print0 | xargs -0 -r sed -E -i \
    -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/<time>/g' \
    -e 's|<lastBuildDate>[^<]*|<lastBuildDate>|'
  mask "$work/$side.progress"
done

pages=$(find "$work/new/public" -type f -not -path '*/admin/*' | wc -l)
if diff -r -q "$work/old/public" "$work/new/public" >"$work/diff.txt" &&
  cmp -s "$work/old.progress" "$work/new.progress"; then
  printf 'same: %d files and the progress page (%d bytes); the new build took %.1f s\n' \
    "$pages" "$(stat -c %s "$work/new.progress")" "$(echo "$end - $start" | bc)"
  exit 0
fi
echo "different:"
head -20 "$work/diff.txt"
cmp "$work/old.progress" "$work/new.progress" || true
exit 1
