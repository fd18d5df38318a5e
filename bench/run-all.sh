#!/usr/bin/env bash
# Runs every benchmark program of the build and prints one table of their figures.
set -euo pipefail
build=${1:-build}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
for program in "$build"/bench/sonvale-bench-*; do
  [[ -x "$program" ]] || continue
  echo "running $(basename "$program") ..." >&2
  "$program" | grep '^ROW|' >>"$rows" || status=1
done
{
  echo "benchmark|sonvale|reference|figure|target|met"
  cut -d'|' -f2- "$rows"
} | column -t -s'|'
exit $status
