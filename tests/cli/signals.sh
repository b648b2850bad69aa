#!/usr/bin/env bash
# Ctrl-C, SIGTERM and SIGHUP: a question answered by them is Cancel (exit 3,
# nothing written); a transfer or get stops at its next safe point with exit 1
# and a status that says how far it got. The signal comes at a chosen point
# (a question on a pseudo-terminal, a byte faulty_fuse holds), never by timing.
# Also: unmount of a relative DIR and of a mount whose server was killed, get
# onto a full PC disk, and write-pt that finds nothing.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in mkfs.fat fsck.fat mcopy sfdisk python3 sha256sum; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
export MTOOLS_SKIP_CHECK=1
signal_at() { python3 "$TESTS_DIR/support/signal_at.py" "$@"; }
hash_of() { sha256sum < "$1" | cut -d' ' -f1; }
same() { cmp -s "$1" "$2" && echo same || echo differ; }
# Bytes FROM.. (COUNT of them) of a file, to compare ranges.
bytes() { tail -c +"$(($2 + 1))" "$1" | head -c "$3"; }

# A FAT16 superfloppy with three files; the image also serves as a plain card.
card="$work/card.img"
mkfs.fat -F 16 -C "$card" 16384 >/dev/null
for f in A B C; do head -c 300000 /dev/urandom > "$work/$f.BIN"; done
mcopy -i "$card" "$work/A.BIN" "$work/B.BIN" "$work/C.BIN" :: || { echo "mcopy failed"; exit 1; }
image="$work/image.img"
head -c $((8 << 20)) /dev/urandom > "$image"

# --- Questions on a terminal: the signal is Cancel, also when "y" follows ---
sfdisk -q "$work/table.img" <<< 'start=2048, size=4096, type=83' 2>/dev/null ||
  { truncate -s 4M "$work/table.img"; sfdisk -q "$work/table.img" <<< 'start=2048, size=4096, type=83'; }
head -c 512 "$work/table.img" > "$work/saved0.img"
while read -r sig name; do
  target=$card; [ "$name" = write-pt ] || [ "$name" = restore-pt ] && target=$work/table.img
  before=$(hash_of "$target")
  case $name in
    write) cmd=("$CLI" write "$image" "$card") ;;
    write-pt) cmd=("$CLI" write-pt "$target" --backup "$work/never.img") ;;
    restore-pt) cmd=("$CLI" restore-pt "$target" "$work/saved0.img") ;;
    read) cmd=("$CLI" read "$image" "$card") ;;
  esac
  out=$(signal_at "$sig" "text:[y/N]" --type y -- "${cmd[@]}")
  expect_eq "$name at the question, $sig: cancelled" 3 $?
  expect_contains "$name at the question, $sig: asked" "[y/N]" "$out"
  expect_eq "$name at the question, $sig: medium unchanged" "$before" "$(hash_of "$target")"
done <<'ROWS'
SIGINT write
SIGTERM write-pt
SIGHUP restore-pt
SIGINT read
ROWS
expect_eq "write-pt cancelled: no backup" no "$([ -e "$work/never.img" ] && echo yes || echo no)"
# Without a signal the terminal's "y" still agrees.
cp "$card" "$work/yes.img"
out=$(python3 - "$CLI" "$work/yes.img" "$image" <<'PY'
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "write", sys.argv[3], sys.argv[2], "--no-verify"])
seen = b""
while b"[y/N]" not in seen:
    seen += os.read(fd, 4096)
os.write(fd, b"y\n")
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
print(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
PY
)
expect_eq "typed y writes" 0 "$out"
expect_eq "typed y: written" same "$(cmp -s "$image" <(head -c $((8 << 20)) "$work/yes.img") && echo same)"

# --- Signals while a transfer or get runs, held at a byte by faulty_fuse ---
fuse_ok=no
if [ "$(id -u)" -eq 0 ] && [ -c /dev/fuse ] && [ -x "${FAULTY_FUSE:-}" ]; then fuse_ok=yes; fi
fuse_mounts=()
cleanup() {
  local m
  for m in "${fuse_mounts[@]}"; do fusermount3 -u -z "$m" 2>/dev/null; done
  [ -n "${small:-}" ] && umount "$small" 2>/dev/null
  [ -n "${mnt:-}" ] && { "$CLI" unmount "$mnt" 2>/dev/null; fusermount3 -u -z "$mnt" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
# serve NAME FILE HOLD_BYTE: FILE as $work/NAME/disk; the first access of the byte
# waits for $work/NAME.flag to go.
serve() {
  mkdir -p "$work/$1"
  "$FAULTY_FUSE" --hold "$3:$work/$1.flag" "$2" - "$work/$1" || return 1
  fuse_mounts+=("$work/$1")
}

if [ $fuse_ok = yes ]; then
  # write: the image's byte at 3 MiB is held; SIGTERM; the card holds the image's
  # sectors up to the cut and its own bytes after it.
  cp "$card" "$work/target.img"
  head -c $((8 << 20)) /dev/urandom >> "$work/target.img"
  cp "$work/target.img" "$work/target.before"
  serve wimg "$image" $((3 << 20)) || echo "FUSE mount failed"
  out=$(signal_at SIGTERM "file:$work/wimg.flag" -- "$CLI" write "$work/wimg/disk" "$work/target.img" --yes 2>&1)
  expect_eq "write stopped: exit" 1 $?
  expect_contains "write stopped: said" "write: interrupted" "$out"
  n=$(printf '%s\n' "$out" | sed -n 's/.*(\([0-9]*\) sectors ) written to file\./\1/p')
  expect_eq "write stopped: status names the sectors" yes "$([ -n "$n" ] && [ "$n" -gt 0 ] && [ "$n" -lt 16384 ] && echo yes)"
  n=${n:-0}
  expect_eq "write stopped: sectors before the cut" same \
    "$(cmp -s <(bytes "$image" 0 $((n * 512))) <(bytes "$work/target.img" 0 $((n * 512))) && echo same)"
  size=$(stat -c %s "$work/target.img")
  expect_eq "write stopped: the rest as it was" same \
    "$(cmp -s <(bytes "$work/target.before" $((n * 512)) $size) <(bytes "$work/target.img" $((n * 512)) $size) && echo same)"
  expect_eq "write stopped: no verify line" "" "$(printf '%s\n' "$out" | grep '^verified:')"

  # read: the source's byte at 3 MiB is held; SIGINT; OUT holds what the status says.
  serve rimg "$image" $((3 << 20)) || echo "FUSE mount failed"
  out=$(signal_at SIGINT "file:$work/rimg.flag" -- "$CLI" read "$work/rimg/disk" "$work/out.img" 2>&1)
  expect_eq "read stopped: exit" 1 $?
  expect_contains "read stopped: said" "read: interrupted" "$out"
  n=$(printf '%s\n' "$out" | sed -n 's/^\([0-9]*\) sectors copied from drive into file of .*/\1/p')
  expect_eq "read stopped: status names the sectors" yes "$([ -n "$n" ] && [ "$n" -gt 0 ] && [ "$n" -lt 16384 ] && echo yes)"
  n=${n:-0}
  expect_eq "read stopped: OUT holds them" "$((n * 512))" "$(stat -c %s "$work/out.img")"
  expect_eq "read stopped: OUT equal" same "$(cmp -s <(bytes "$image" 0 $((n * 512))) "$work/out.img" && echo same)"

  # get: B.BIN's data is held; SIGHUP; B.BIN (one run) completes, C.BIN is not begun.
  at=$(python3 -c 'import sys; print(open(sys.argv[1],"rb").read().find(open(sys.argv[2],"rb").read(4096)))' \
       "$card" "$work/B.BIN")
  card_hash=$(hash_of "$card")
  serve gcard "$card" "$at" || echo "FUSE mount failed"
  mkdir -p "$work/got"
  out=$(signal_at SIGHUP "file:$work/gcard.flag" -- "$CLI" get "$work/gcard/disk" --partition 0 \
        A.BIN B.BIN C.BIN --to "$work/got" 2>&1)
  expect_eq "get stopped: exit" 1 $?
  expect_eq "get stopped: status" "get: Interrupted: 2 files copied; C.BIN and what follows were not copied." "$out"
  expect_eq "get stopped: files" "A.BIN B.BIN" "$(ls -A "$work/got" | tr '\n' ' ' | sed 's/ $//')"
  expect_eq "get stopped: A whole" same "$(same "$work/A.BIN" "$work/got/A.BIN")"
  expect_eq "get stopped: B whole" same "$(same "$work/B.BIN" "$work/got/B.BIN")"
  expect_eq "get stopped: medium unchanged" "$card_hash" "$(hash_of "$card")"
  expect_eq "get stopped: fsck" "" "$(fsck_findings "$card")"

  # extract-partition: the card's byte at 8 MiB is held; SIGINT; the file holds what it says.
  serve pcard "$card" $((8 << 20)) || echo "FUSE mount failed"
  out=$(signal_at SIGINT "file:$work/pcard.flag" -- "$CLI" extract-partition "$work/pcard/disk" --partition 0 \
        "$work/part.img" 2>&1)
  expect_eq "extract-partition stopped: exit" 1 $?
  n=$(printf '%s\n' "$out" | sed -n 's/.*holds the first \([0-9]*\) sectors of the partition only\./\1/p')
  expect_eq "extract-partition stopped: status" yes "$([ -n "$n" ] && [ "$n" -gt 0 ] && [ "$n" -lt 32768 ] && echo yes)"
  n=${n:-0}
  expect_eq "extract-partition stopped: file equal" same \
    "$(cmp -s <(bytes "$card" 0 $((n * 512))) "$work/part.img" && echo same)"
else
  echo "held transfers skipped: no FUSE here"
fi

# --- get onto a full PC disk names the reason ---
small=$work/small
mkdir -p "$small"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
  out=$("$CLI" get "$card" --partition 0 B.BIN --to "$small" 2>&1)
  expect_eq "get to a full disk: exit" 1 $?
  expect_eq "get to a full disk: reason" "B.BIN
Error! No space left on device" "$out"
  expect_eq "get to a full disk: nothing left" "" "$(ls -A "$small")"
  umount "$small" && small=
else
  small=
  echo "full PC disk skipped: no tmpfs mount here"
fi

# --- write-pt that finds nothing prints the rows as they stand ---
cp "$card" "$work/floppy.img"
before=$(hash_of "$work/floppy.img")
out=$("$CLI" write-pt "$work/floppy.img" --backup "$work/backup0.img" --yes 2>/dev/null)
expect_eq "write-pt nothing found: exit" 0 $?
expect_eq "write-pt nothing found: rows" "$(printf '0\t0\t32768\tDOS16 part. 16384 KB')" "$out"
expect_eq "write-pt nothing found: sector 0 as it was" "$before" "$(hash_of "$work/floppy.img")"

# --- unmount: a relative DIR, and a mount whose server was killed ---
if [ "$(id -u)" -eq 0 ] && [ -c /dev/fuse ]; then
  mnt=$work/mnt
  mkdir -p "$mnt"
  cp "$card" "$work/m.img"
  if (cd "$work" && "$CLI" mount m.img mnt 2>/dev/null); then
    out=$(cd "$work" && "$CLI" unmount mnt 2>&1)
    expect_eq "unmount relative: exit" 0 $?
    expect_eq "unmount relative: gone" "" "$(findmnt -n "$mnt")"
    # A server in the foreground, killed: the mount stays behind, dead.
    (cd "$work" && exec "$CLI" mount -f m.img mnt 2>/dev/null) &
    server=$!
    while ! findmnt -n "$mnt" >/dev/null; do
      kill -0 "$server" 2>/dev/null || break
      sleep 0.01
    done
    kill -9 "$server"; wait "$server" 2>/dev/null
    expect_eq "killed server leaves a mount" yes "$(findmnt -n "$mnt" >/dev/null && echo yes)"
    out=$(cd "$work" && "$CLI" unmount mnt/ 2>&1)
    expect_eq "unmount of a dead mount: exit" 0 $?
    expect_contains "unmount of a dead mount: said" "its serving process had ended" "$out"
    expect_eq "unmount of a dead mount: gone" "" "$(findmnt -n "$mnt")"
    expect_eq "unmount of a dead mount: medium clean" "" "$(fsck_findings "$work/m.img")"
    out=$(cd "$work" && "$CLI" unmount mnt 2>&1)
    expect_eq "unmount again: not a mount" 1 $?
  else
    echo "unmount skipped: mount failed here"
  fi
  mnt=
else
  echo "unmount skipped: no FUSE here"
fi
finish
