#!/usr/bin/env bash
# Runs every benchmark target; each prints its cases and then the ratio of
# each case to the baseline measured beside it in the same run.
set -euo pipefail
build=$1
shopt -s nullglob
status=0
found=0
for b in "$build"/bench/bench_*; do
  [[ -x $b && -f $b ]] || continue
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_repetitions=5 || status=1
done
[[ $found == 1 ]] || echo "No benchmark targets were built."
exit $status
