#!/usr/bin/env bash
# A drive that holds a mounted file system or the running system: marked in the
# list, never written, and the message names what holds it.
set -u
. "$TESTS_DIR/support/cli_lib.sh"

truncate -s 4M "$work/card.img"
loop=$(losetup -f --show "$work/card.img" 2>/dev/null) || { echo "note: losetup impossible here; skipped"; exit 77; }
mnt="$work/mnt"
mkdir -p "$mnt"
trap 'umount "$mnt" 2>/dev/null; losetup -d "$loop"; rm -rf "$work"' EXIT
mkfs.ext2 -q -F "$loop" >/dev/null 2>&1 || { echo "note: mkfs.ext2 failed; skipped"; exit 77; }
# Read-only, so that the file system itself writes nothing that the checks below could see.
mount -o ro "$loop" "$mnt" || { echo "note: mount impossible here; skipped"; exit 77; }
head -c 65536 /dev/urandom > "$work/image.img"

rows=$(RETRODISK_DRIVES="$loop" "$CLI" drives)
expect_eq "mounted drive is marked" "0: 8192 sectors = 4 MB (mounted)" "$(printf '%s\n' "$rows" | head -1)"

# The mounted file system's own pending writes land before the count is taken.
sync
before=$(sha256sum < "$work/card.img")
err=$(RETRODISK_DRIVES="$loop" "$CLI" write "$work/image.img" drive:0 --yes 2>&1 >/dev/null)
expect_eq "write to a mounted drive fails" 1 $?
expect_contains "message names the mount point" "Error: Drive in use: $loop is mounted on $mnt. Unmount it first." "$err"
expect_contains "write failure follows" "Error: Write to drive failed." "$err"
sync
expect_eq "mounted drive unchanged" "$before" "$(sha256sum < "$work/card.img")"

umount "$mnt"
expect_eq "unmounted drive has no marker" "0: 8192 sectors = 4 MB" "$(RETRODISK_DRIVES="$loop" "$CLI" drives | head -1)"
RETRODISK_DRIVES="$loop" "$CLI" write "$work/image.img" drive:0 --yes >/dev/null 2>&1
expect_eq "unmounted drive is written" 0 $?
expect_eq "written bytes" "$(head -c 65536 "$work/image.img" | sha256sum)" "$(head -c 65536 "$loop" | sha256sum)"

# The disk of the running system: marked, and refused before it is opened. The
# image is empty, so that even a wrong open would write nothing.
root_source=$(findmnt -n -o SOURCE /)
if [ -b "$root_source" ]; then
  root_disk=/dev/$(lsblk -n -o PKNAME "$root_source" 2>/dev/null | head -1)
  [ "$root_disk" = /dev/ ] && root_disk=$root_source
  expect_contains "system disk is marked" "(system)" "$(RETRODISK_DRIVES="$root_disk" "$CLI" drives | head -1)"
  head -c 512 /dev/zero > "$work/empty.img"  # one sector: an empty image is refused before the drive is opened
  err=$(RETRODISK_DRIVES="$root_disk" "$CLI" write "$work/empty.img" drive:0 --yes 2>&1 >/dev/null)
  expect_eq "write to the system disk fails" 1 $?
  expect_contains "system disk refused" "Error: $root_disk holds the running system. It is not written." "$err"
else
  echo "note: / is not on a block device here; system disk cases skipped"
fi
finish
