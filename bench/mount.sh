#!/usr/bin/env bash
# cp -r of a folder of 64 files (64 MiB) out of and into a FAT16 partition
# mounted by retrodisk-cli mount, side by side with mcopy -s on the same image
# (best of N runs; mounting and unmounting are not timed, unmount of the copy
# in is: it returns once everything is stored).
# Usage: bench/mount.sh [path of retrodisk-cli] [runs]
set -eu
cli=${1:-build/retrodisk-cli}
runs=${2:-3}
for tool in mkfs.fat mcopy fusermount3; do command -v "$tool" >/dev/null || { echo "$tool missing"; exit 1; }; done
[ -c /dev/fuse ] || { echo "/dev/fuse missing"; exit 1; }
work=$(mktemp -d)
mnt="$work/mnt"
mkdir -p "$mnt"
trap '"$cli" unmount "$mnt" 2>/dev/null; rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1

mkdir -p "$work/src/DATA"
for i in $(seq -w 1 64); do head -c 1048576 /dev/urandom > "$work/src/DATA/FILE$i.BIN"; done

fresh() {  # an empty volume: 2048-byte logical sectors, 4 per cluster, 200 MiB
  rm -f "$1"
  mkfs.fat -F 16 -S 2048 -s 4 -C "$1" 204800 >/dev/null
}
now() { date +%s.%N; }
best=()
measure() {  # NAME COMMAND... (after PREPARE, which is not timed; then FINISH, which is)
  local name=$1; shift
  local fastest=
  for _ in $(seq "$runs"); do
    prepare
    sync
    local t0 t1 t
    t0=$(now); "$@" >/dev/null; finish; t1=$(now)
    t=$(echo "$t1 - $t0" | bc)
    cleanup
    if [ -z "$fastest" ] || [ "$(echo "$t < $fastest" | bc)" = 1 ]; then fastest=$t; fi
  done
  printf '%-28s %8.3f s\n' "$name" "$fastest"
  best+=("$fastest")
}

# Out: the folder, recursively, from one image.
fresh "$work/out.img"
mcopy -s -i "$work/out.img" "$work/src/DATA" ::
prepare() { rm -rf "$work/out"; mkdir "$work/out"; "$cli" mount "$work/out.img" "$mnt"; }
finish() { :; }
cleanup() { "$cli" unmount "$mnt"; }
measure "out (cp -r from the mount)" cp -r "$mnt/0/DATA" "$work/out/"
cmp -s "$work/out/DATA/FILE01.BIN" "$work/src/DATA/FILE01.BIN" || { echo "the mount gave other bytes"; exit 1; }
prepare() { rm -rf "$work/out"; mkdir "$work/out"; }
cleanup() { :; }
measure "out (mcopy -s)" mcopy -s -n -i "$work/out.img" ::/DATA "$work/out/"

# In: the folder into an empty volume.
prepare() { fresh "$work/in.img"; "$cli" mount "$work/in.img" "$mnt"; }
finish() { "$cli" unmount "$mnt"; }
measure "in (cp -r into the mount)" cp -r "$work/src/DATA" "$mnt/0/"
mcopy -n -i "$work/in.img" ::/DATA/FILE64.BIN "$work/check.bin"
cmp -s "$work/check.bin" "$work/src/DATA/FILE64.BIN" || { echo "the mount stored other bytes"; exit 1; }
prepare() { fresh "$work/in.img"; }
finish() { :; }
measure "in (mcopy -s)" mcopy -s -i "$work/in.img" "$work/src/DATA" ::
# The mount stores every file before its close returns; mcopy leaves that to the system.
finish() { sync "$work/in.img"; }
measure "in (mcopy -s, sync)" mcopy -s -i "$work/in.img" "$work/src/DATA" ::
# For scale: cp -r between two folders of the machine.
prepare() { rm -rf "$work/out"; mkdir "$work/out"; }
finish() { :; }
measure "cp -r, folder to folder" cp -r "$work/src/DATA" "$work/out/"

ratio() { echo "$1 / $2" | bc -l; }
printf 'out ratio %.2f, in ratio %.2f, in ratio to mcopy and sync %.2f (mount / mcopy; target <= 1.5)\n' \
  "$(ratio "${best[0]}" "${best[1]}")" "$(ratio "${best[2]}" "${best[3]}")" "$(ratio "${best[2]}" "${best[4]}")"
