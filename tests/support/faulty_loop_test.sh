#!/usr/bin/env bash
# The failing-read fixture itself: a loop device over faulty_fuse fails exactly the
# chosen sectors when read directly, and reads every other sector as the image holds it.
source "$TESTS_DIR/support/cli_lib.sh"
source "$TESTS_DIR/support/faulty_loop.sh"

image=$work/card.img
head -c $((4096 * 512)) /dev/urandom > "$image"
# Sector 100, and sectors 2048-2050.
faulty_loop_start "$work/fuse" "$image" "51200+512,0x100000+1536"
status=$?
[ $status -eq 77 ] && { echo "skipped: no FUSE or loop device here"; exit 77; }
[ $status -eq 0 ] || { echo "FAIL: fixture did not start"; exit 1; }
dev=$faulty_loop_device

sector_reads() {  # SECTOR: "ok" when one direct read of it gives the image's bytes
  if dd if="$dev" of="$work/one" bs=512 skip="$1" count=1 iflag=direct status=none 2>/dev/null &&
     cmp -s "$work/one" <(dd if="$image" bs=512 skip="$1" count=1 status=none); then echo ok; else echo failed; fi
}
for s in 0 99 101 2047 2051 4095; do expect_eq "sector $s reads" ok "$(sector_reads $s)"; done
for s in 100 2048 2049 2050; do expect_eq "sector $s fails" failed "$(sector_reads $s)"; done

# A read past the errors with zeros in their place equals the image with those zeroed.
cp "$image" "$work/expect"
dd if=/dev/zero of="$work/expect" bs=512 seek=100 count=1 conv=notrunc status=none
dd if=/dev/zero of="$work/expect" bs=512 seek=2048 count=3 conv=notrunc status=none
dd if="$dev" of="$work/rescued" bs=512 iflag=direct conv=noerror,sync status=none 2>/dev/null
expect_eq "read past the errors" same "$(cmp -s "$work/expect" "$work/rescued" && echo same)"

# A buffered read fails the whole cached page around a bad sector.
expect_eq "buffered neighbour" failed \
  "$(dd if="$dev" of=/dev/null bs=512 skip=101 count=1 status=none 2>/dev/null && echo read || echo failed)"
finish
