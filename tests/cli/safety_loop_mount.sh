#!/usr/bin/env bash
# One medium, one writer, also through a loop device: an image mounted as its
# file refuses a mount of the loop device over it (and the other way round) and a
# write to that device. A write-protected card mounts read-only and says so.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
[ -c /dev/fuse ] || { echo "skipped: /dev/fuse missing"; exit 77; }
skip_unless_built mount "mount: mounting is not in this build" "$CLI" mount "$work/none.img" "$work"
for tool in fusermount3 mkfs.fat parted losetup; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
img="$work/card.img" m1="$work/m1" m2="$work/m2"
mkdir -p "$m1" "$m2"
truncate -s 40M "$img"
parted -s "$img" mklabel msdos mkpart primary fat16 1MiB 33MiB 2>/dev/null
mkfs.fat -F 16 -n ONE --offset 2048 "$img" 32768 >/dev/null 2>&1
head -c $((64 * 512)) /dev/urandom > "$work/small.img"
loop=$(losetup -f --show "$img" 2>/dev/null) || { echo "skipped: no loop device"; exit 77; }
ro=""
trap '"$CLI" unmount "$m1" 2>/dev/null; "$CLI" unmount "$m2" 2>/dev/null; losetup -d "$loop";
      [ -n "$ro" ] && losetup -d "$ro"; rm -rf "$work"' EXIT
export RETRODISK_DRIVES="$loop"

"$CLI" mount "$img" "$m1" 2>/dev/null; expect_eq "file mounted" 0 $?
sync; before=$(sha256sum < "$img")
err=$("$CLI" mount "$loop" "$m2" --yes 2>&1); expect_eq "loop device over the mounted file: refused" 1 $?
expect_contains "loop device: the reason" "$loop: In use by another program" "$err"
err=$("$CLI" write "$work/small.img" drive:0 --yes 2>&1); expect_eq "write to the loop device: refused" 1 $?
expect_contains "write: the reason" "$loop: In use by another program" "$err"
expect_eq "the card is as it was" "$before" "$(sha256sum < "$img")"
"$CLI" unmount "$m1"

"$CLI" mount "$loop" "$m2" --yes 2>/dev/null; expect_eq "loop device mounted" 0 $?
err=$("$CLI" mount "$img" "$m1" 2>&1); expect_eq "file under the mounted loop device: refused" 1 $?
expect_contains "file: the reason" "In use by another program" "$err"
"$CLI" unmount "$m2"

# A write-protected card: mounted read-only, and cp and mkdir say so.
ro=$(losetup -r -f --show "$img") || { echo "note: no read-only loop device"; finish; }
err=$("$CLI" mount "$ro" "$m2" --yes 2>&1); expect_eq "write-protected card mounted" 0 $?
expect_contains "mounted read-only, said" "the medium is read-only (write-protected): mounted read-only" "$err"
echo hello > "$work/hello.txt"
expect_contains "cp into it" "Read-only file system" "$(cp "$work/hello.txt" "$m2/0 ONE/" 2>&1)"
expect_contains "mkdir in it" "Read-only file system" "$(mkdir "$m2/0 ONE/NEW" 2>&1)"
"$CLI" unmount "$m2"
err=$("$CLI" write "$work/small.img" "$ro" --yes 2>&1); expect_eq "write to a write-protected card" 1 $?
expect_contains "write: read-only, before any question" "Error: The medium is read-only
$ro: write-protected" "$err"
for cmd in "put drive:0 --partition 0 $work/hello.txt" "mkdir drive:0 --partition 0 NEWDIR" \
           "pelmor init drive:0 --chs 32,8,100 --yes"; do
  err=$(RETRODISK_DRIVES="$ro" "$CLI" $cmd 2>&1); expect_eq "${cmd%% *} to a write-protected card" 1 $?
  expect_contains "${cmd%% *}: read-only, with the reason" "Error: The medium is read-only
$ro: write-protected" "$err"
done
err=$(RETRODISK_DRIVES="$ro" "$CLI" pelmor init drive:0 --chs 32,8,100 --yes 2>&1)
expect_eq "pelmor init: said before the question" "" "$(printf '%s\n' "$err" | grep 'DATA LOSS DANGER' || true)"
expect_eq "write-protected card unchanged" "$before" "$(sha256sum < "$img")"
finish
