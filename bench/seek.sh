#!/usr/bin/env bash
# The lost-partition search over a 4 GiB image held in the page cache, against
# dd bs=1M reading the same image (best of N runs each).
# The image is sparse-ish: holes, 512 MiB of random data spread over it, and two
# small FAT16 volumes the search must find (it skips only their 16 MiB each).
# Usage: bench/seek.sh [path of retrodisk-cli] [runs]
set -eu
cli=${1:-build/retrodisk-cli}
runs=${2:-3}
command -v mkfs.fat >/dev/null || { echo "mkfs.fat missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

img="$work/disk.img"
truncate -s 4G "$img"
for i in $(seq 0 15); do  # 32 MiB of noise every 256 MiB
  head -c 33554432 /dev/urandom | dd of="$img" bs=1M seek=$((i * 256 + 64)) conv=notrunc status=none
done
for at in 2048 4194304; do  # volumes at 1 MiB and at 2 GiB
  rm -f "$work/vol"
  mkfs.fat -F 16 -C "$work/vol" 16384 >/dev/null
  dd if="$work/vol" of="$img" bs=512 seek=$at conv=notrunc status=none
done
cat "$img" > /dev/null  # into the page cache

now() { date +%s.%N; }
best() {  # COMMAND...: the fastest of $runs runs, in seconds
  local fastest=
  for _ in $(seq "$runs"); do
    local t0 t1 t
    t0=$(now); "$@" > "$work/out"; t1=$(now)
    t=$(echo "$t1 - $t0" | bc)
    if [ -z "$fastest" ] || [ "$(echo "$t < $fastest" | bc)" = 1 ]; then fastest=$t; fi
  done
  echo "$fastest"
}

seek=$(best "$cli" seek "$img")
echo "rows found:"; sed 's/^/  /' "$work/out"
dd_time=$(best dd if="$img" of=/dev/null bs=1M status=none)
printf '%-28s %8.3f s\n' "retrodisk-cli seek" "$seek" "dd bs=1M" "$dd_time"
printf '%-28s %8.2f (target: at most 1.5)\n' "seek / dd" "$(echo "$seek / $dd_time" | bc -l)"
