#!/usr/bin/env bash
# Runs one harness of a fuzz build for a while at low priority and appends its
# figures to build-fuzz/fuzz-log.tsv.
# Usage: fuzz/run.sh HARNESS SECONDS [BUILD_DIR]   (HARNESS without "_fuzz")
# FUZZ_RUNS=N stops the run after N executions if that comes before SECONDS.
# The log's columns: end time, harness, seconds run, executions, executions per
# second, clean or FINDING.
# A fuzz build: CXX=clang++ cmake -S . -B build-fuzz -DRETRODISK_FUZZ=ON \
#   -DRETRODISK_TESTS=OFF -DRETRODISK_GUI=OFF && cmake --build build-fuzz --target HARNESS_fuzz
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
seconds=$2
# Absolute, so that a checkout that removes and restores fuzz/ cannot pull the
# working folder away from a long run.
build=$(cd "${3:-$here/../build-fuzz}" && pwd)
work="$build/fuzz-work/$name"
# The seeds are copied too: the run reads them only at its start.
seeds="$work/seeds"
mkdir -p "$work/corpus" "$work/findings"
rm -rf "$seeds" && cp -r "$here/corpus/$name" "$seeds"
log="$work/run-$(date -u +%Y%m%dT%H%M%S).log"
# The working corpus grows outside the repository; the seeds and findings in
# fuzz/corpus are read only.
start=$(date +%s)
nice -n 19 "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs="$FUZZ_RUNS"} -print_final_stats=1 \
  -rss_limit_mb=1024 -timeout=60 -artifact_prefix="$work/findings/" \
  "$work/corpus" "$seeds" > "$log" 2>&1 && status=clean || status=FINDING
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$name" "$(( $(date +%s) - start ))" "${runs:-?}" "${rate:-?}" "$status" \
  | tee -a "$build/fuzz-log.tsv"
