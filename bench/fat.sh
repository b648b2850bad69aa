#!/usr/bin/env bash
# get and put of a folder of 64 files (64 MiB) on a FAT16 volume with 2048-byte
# logical sectors, side by side with mcopy -s in the same run (best of N runs).
# Usage: bench/fat.sh [path of retrodisk-cli] [runs]
set -eu
cli=${1:-build/retrodisk-cli}
runs=${2:-3}
for tool in mkfs.fat mcopy; do command -v "$tool" >/dev/null || { echo "$tool missing"; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1

mkdir -p "$work/src/DATA"
for i in $(seq -w 1 64); do head -c 1048576 /dev/urandom > "$work/src/DATA/FILE$i.BIN"; done
files=("$work"/src/DATA/*)

fresh() {  # an empty volume: 2048-byte logical sectors, 4 per cluster, 200 MiB
  rm -f "$1"
  mkfs.fat -F 16 -S 2048 -s 4 -C "$1" 204800 >/dev/null
}
now() { date +%s.%N; }
best=()
measure() {  # NAME COMMAND... (the command runs after PREPARE, which is not timed)
  local name=$1; shift
  local fastest=
  for _ in $(seq "$runs"); do
    prepare
    sync
    local t0 t1
    t0=$(now); "$@" >/dev/null; t1=$(now)
    local t
    t=$(echo "$t1 - $t0" | bc)
    if [ -z "$fastest" ] || [ "$(echo "$t < $fastest" | bc)" = 1 ]; then fastest=$t; fi
  done
  printf '%-28s %8.3f s\n' "$name" "$fastest"
  best+=("$fastest")
}

# put: into an empty volume (a folder made first), both tools.
prepare_put_ours() { fresh "$work/put.img"; "$cli" mkdir "$work/put.img" --partition 0 DATA >/dev/null; }
prepare_put_mcopy() { fresh "$work/put.img"; mmd -i "$work/put.img" ::/DATA; }
prepare() { prepare_put_ours; }
measure "put (retrodisk-cli)" "$cli" put "$work/put.img" --partition 0 --dir DATA "${files[@]}"
prepare() { prepare_put_mcopy; }
measure "put (mcopy -s)" mcopy -s -i "$work/put.img" "${files[@]}" ::/DATA/

# get: the folder, recursively.
fresh "$work/get.img"
mcopy -s -i "$work/get.img" "$work/src/DATA" ::
prepare() { rm -rf "$work/out"; mkdir "$work/out"; }
measure "get (retrodisk-cli)" "$cli" get "$work/get.img" --partition 0 DATA --to "$work/out"
cmp -s "$work/out/DATA/FILE01.BIN" "$work/src/DATA/FILE01.BIN" || { echo "get gave other bytes"; exit 1; }
measure "get (mcopy -s)" mcopy -s -n -i "$work/get.img" ::/DATA "$work/out/"

printf 'put ratio %.2f, get ratio %.2f (retrodisk / mcopy; target <= 1.0)\n' \
  "$(echo "${best[0]} / ${best[1]}" | bc -l)" "$(echo "${best[2]} / ${best[3]}" | bc -l)"
