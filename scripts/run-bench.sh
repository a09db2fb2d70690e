#!/usr/bin/env bash
# Runs every benchmark and ends with one "figure NAME VALUE UNIT target TARGET" line per figure.
set -uo pipefail
build="$1"
list="$build/bench/benches.txt"
out="$(mktemp)"
status=0
if [ -f "$list" ]; then
  while read -r bin; do
    [ -n "$bin" ] || continue
    echo "== $(basename "$bin")"
    "$bin" </dev/null 2>&1 | tee -a "$out" || status=1
  done < "$list"
fi
echo
grep -E '^figure ' "$out" || true
rm -f "$out"
exit $status
