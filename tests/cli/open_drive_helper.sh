#!/usr/bin/env bash
# retrodisk-open-drive run directly (as root): the descriptor it hands back works,
# and everything but a listed whole disk that is not the system's is refused.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
[ "$(id -u)" = 0 ] || { echo "note: needs root; skipped"; exit 77; }

head -c 1048576 /dev/urandom > "$work/card.img"
loop=$(losetup -f --show "$work/card.img" 2>/dev/null) || { echo "note: losetup impossible here; skipped"; exit 77; }
mnt="$work/mnt"
mkdir -p "$mnt"
trap 'umount "$mnt" 2>/dev/null; losetup -d "$loop"; [ -n "${other:-}" ] && losetup -d "$other"; rm -rf "$work"' EXIT
cp "$work/card.img" "$work/other.img"
other=$(losetup -f --show "$work/other.img")

# ask DEVICE MODE [ACTION]: runs the helper with a socket as standard input and
# prints "exit N" and what the action did with the descriptor received.
ask() {
  python3 - "$HELPER" "$@" <<'PY'
import os, socket, subprocess, sys
helper, device, mode = sys.argv[1:4]
action = sys.argv[4] if len(sys.argv) > 4 else ""
ours, theirs = socket.socketpair()
child = subprocess.Popen([helper, device, mode], stdin=theirs, stderr=subprocess.PIPE)
theirs.close()
try:
    _, fds, _, _ = socket.recv_fds(ours, 1, 1)
except OSError:
    fds = []
err = child.stderr.read().decode()
code = child.wait()
print("exit", code, "fds", len(fds))
sys.stderr.write(err)
if fds and action == "read":
    print("sector0", os.pread(fds[0], 512, 0).hex())
if fds and action == "write":
    os.pwrite(fds[0], b"W" * 512, 512)
    os.fsync(fds[0])
PY
}
sector0=$(head -c 512 "$work/card.img" | od -An -v -tx1 | tr -d ' \n')

out=$(RETRODISK_DRIVES="$work/x:$loop" ask "$loop" read read 2>&1)
expect_contains "read: descriptor comes back" "exit 0 fds 1" "$out"
expect_contains "read: sector 0 through it" "sector0 $sector0" "$out"
out=$(RETRODISK_DRIVES="$loop" ask "$loop" write write 2>&1)
expect_contains "write: descriptor comes back" "exit 0 fds 1" "$out"
expect_eq "write: sector 1 written through it" "$(printf 'W%.0s' $(seq 512))" "$(dd if="$work/card.img" bs=512 skip=1 count=1 status=none)"

# Refusals: exit 1, a message, no descriptor.
refused() {  # NAME MESSAGE DRIVES DEVICE [MODE]
  local out
  out=$(RETRODISK_DRIVES="$3" ask "$4" "${5:-read}" 2>&1)
  expect_contains "$1: refused" "exit 1 fds 0" "$out"
  expect_contains "$1: message" "$2" "$out"
}
refused "regular file" "$work/card.img is not a block device." "$work/card.img" "$work/card.img"
refused "not in the list" "$other is not in the drive list." "$loop" "$other"
refused "missing path" "$work/none: no such device." "$work/none" "$work/none"
root_source=$(findmnt -n -o SOURCE /)
if [ -b "$root_source" ]; then
  root_disk=/dev/$(lsblk -n -o PKNAME "$root_source" 2>/dev/null | head -1)
  [ "$root_disk" = /dev/ ] && root_disk=$root_source
  refused "system disk" "$root_disk holds the running system." "$root_disk" "$root_disk"
else
  echo "note: / is not on a block device here; system disk case skipped"
fi
mkfs.ext2 -q -F "$other" >/dev/null 2>&1 && mount "$other" "$mnt" &&
  refused "mounted disk" "Drive in use: $other is mounted on $mnt. Unmount it first." "$other" "$other" write
# Under pkexec (or setuid) the caller's list is not believed: only the system's counts.
# A loop device without a file is in no system list.
free=$(losetup -f)
expect_contains "free loop listed by root" "exit 0 fds 1" "$(RETRODISK_DRIVES="$free" ask "$free" read 2>&1)"
refused_pkexec=$(PKEXEC_UID=1000 RETRODISK_DRIVES="$free" ask "$free" read 2>&1)
# Another test running beside this one may have taken the free device meanwhile,
# which puts it in the system's list: then this case shows nothing.
if [ -e "/sys/block/${free#/dev/}/loop/backing_file" ]; then
  echo "note: $free was taken by another program meanwhile; pkexec case skipped"
else
  expect_contains "list ignored under pkexec" "$free is not in the drive list." "$refused_pkexec"
fi

# Wrong usage: exit 2.
"$HELPER" >/dev/null 2>&1; expect_eq "no arguments" 2 $?
RETRODISK_DRIVES="$loop" "$HELPER" "$loop" rw </dev/null >/dev/null 2>&1; expect_eq "bad mode" 2 $?
RETRODISK_DRIVES="$loop" "$HELPER" "$loop" read </dev/null >/dev/null 2>&1; expect_eq "input not a socket" 2 $?
finish
