#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 60) from its checked-in
# seeds, with its dictionary and its input size limit. New inputs go to a
# working corpus in the build folder; an input that fails is written to
# build/fuzz/artifacts/ (copy it into fuzz/reproducers/TARGET/ so that
# `make test` replays it from then on). Prints each target's executions.
set -euo pipefail
build=$1
seconds=${FUZZ_SECONDS:-60}
declare -A max_len=([experiment_file]=16384 [configuration]=12000 [numbers]=256)
mkdir -p "$build/artifacts"
status=0
for target in experiment_file configuration numbers; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "== fuzz_$target for ${seconds}s"
  log="$build/fuzz_$target.log"
  if ! "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
      -dict="fuzz/$target.dict" -max_len="${max_len[$target]}" \
      -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1; then
    status=1
    tail -n 30 "$log"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  echo "fuzz_$target: $runs executions, $rate per second"
done
exit $status
