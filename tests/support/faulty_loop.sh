#!/usr/bin/env bash
# A loop device whose reads fail with EIO in chosen byte ranges: faulty_fuse serves
# IMAGE as DIR/mnt/disk, and a loop device sits over that file, so the failures
# come through the kernel's block layer as a failing card's do. Read it with
# O_DIRECT (dd iflag=direct) to see single sectors fail; buffered reads fail whole
# 4 KiB pages.
#
# Run:     faulty_loop.sh start DIR IMAGE RANGES   prints the loop device
#          faulty_loop.sh stop DIR
# Sourced: faulty_loop_start DIR IMAGE RANGES      sets faulty_loop_device; the
#          device and the mount go at the script's exit (an EXIT trap set before
#          sourcing still runs).
# RANGES:  "POS+SIZE,POS+SIZE..." in bytes of IMAGE, or "-". FAULTY_FUSE names the
#          faulty_fuse program. Status 77 when this machine cannot do it (not
#          root, no /dev/fuse, no free loop device).

faulty_loop_start() {  # DIR IMAGE RANGES
  local dir=$1 image=$2 ranges=$3 device
  if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || [ ! -x "${FAULTY_FUSE:-}" ] || ! command -v losetup >/dev/null; then
    echo "faulty_loop: needs root, /dev/fuse, losetup and FAULTY_FUSE" >&2
    return 77
  fi
  mkdir -p "$dir/mnt" || return 1
  _faulty_loop_dirs+=("$dir")
  "$FAULTY_FUSE" "$image" "$ranges" "$dir/mnt" || { echo "faulty_loop: mount failed" >&2; return 77; }
  # Direct I/O from the loop device where it can; the file system answers every
  # read by itself anyway (no cache of its own).
  if ! device=$(losetup --direct-io=on -f --show "$dir/mnt/disk" 2>/dev/null) &&
     ! device=$(losetup -f --show "$dir/mnt/disk"); then
    faulty_loop_stop "$dir"
    echo "faulty_loop: no loop device" >&2
    return 77
  fi
  echo "$device" > "$dir/loop"
  faulty_loop_device=$device
}

faulty_loop_stop() {  # DIR
  local dir=$1 tries
  if [ -f "$dir/loop" ]; then
    losetup -d "$(cat "$dir/loop")" 2>/dev/null
    rm -f "$dir/loop"
  fi
  mountpoint -q "$dir/mnt" 2>/dev/null || return 0
  # The loop device lets go of the file asynchronously: a few tries, then a lazy unmount.
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    fusermount3 -u "$dir/mnt" 2>/dev/null && return 0
    sleep 0.1
  done
  fusermount3 -u -z "$dir/mnt"
}

_faulty_loop_dirs=()
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    start) [ $# -eq 4 ] || exit 2; faulty_loop_start "$2" "$3" "$4" || exit $?; echo "$faulty_loop_device" ;;
    stop) [ $# -eq 2 ] || exit 2; faulty_loop_stop "$2" ;;
    *) echo "usage: faulty_loop.sh start DIR IMAGE RANGES | stop DIR" >&2; exit 2 ;;
  esac
else
  # The EXIT trap set before: `trap -p` prints it as  trap -- 'COMMAND' EXIT.
  _faulty_loop_command_of() { eval "set -- $1"; printf '%s' "${3:-}"; }
  _faulty_loop_previous_exit=$(_faulty_loop_command_of "$(trap -p EXIT)")
  _faulty_loop_at_exit() {
    local dir
    for dir in "${_faulty_loop_dirs[@]}"; do faulty_loop_stop "$dir"; done
    eval "$_faulty_loop_previous_exit"
  }
  trap _faulty_loop_at_exit EXIT
  trap 'exit 130' INT TERM
fi
