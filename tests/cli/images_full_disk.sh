#!/usr/bin/env bash
# The image commands on a PC disk that fills up: each stops with the sector it
# could not write and exits 1; an HDF result cut short keeps the header it was
# given first, so that the sectors it holds stay usable as an image.
# The disk is a file size limit (with SIGXFSZ ignored, writes past it fail as on
# a full disk).
set -u
. "$TESTS_DIR/support/cli_lib.sh"

bytes() { od -v -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }  # FILE OFFSET COUNT -> hex
hdf_header() { "$CLI" create "$work/h.hdf" --chs 32,8,10 --format hdf > /dev/null; bytes "$work/h.hdf" 0 128; rm -f "$work/h.hdf"; }
header=$(hdf_header)
full() { (trap '' XFSZ; ulimit -f 200; "$@"); }  # 204800 bytes per file

src="$work/src.img"
head -c $((1000 * 512)) /dev/urandom > "$src"

# Header 128 bytes, then 204672 bytes of sectors: sector 399 is cut.
out=$(full "$CLI" create "$work/new.hdf" --chs 32,8,10 --format hdf 2>"$work/err"); expect_eq "create exit" 1 $?
expect_eq "create message" "Error: Write error at sector 399
$work/new.hdf: File too large" "$(cat "$work/err")"
expect_eq "create status" "Image file of 204800 bytes created." "$out"
expect_eq "create keeps its header" "$header" "$(bytes "$work/new.hdf" 0 128)"

out=$(full "$CLI" read "$src" "$work/r.hdf" --format hdf --chs 32,8,10 2>"$work/err"); expect_eq "read exit" 1 $?
expect_eq "read message" "Error: Write error at sector 399
$work/r.hdf: File too large" "$(cat "$work/err")"
expect_eq "read status" "399 sectors copied from drive into file of 204800 bytes." "$out"
expect_eq "read keeps its header" "$header" "$(bytes "$work/r.hdf" 0 128)"
expect_eq "read sectors before the cut" "$(bytes "$src" 0 204288)" "$(bytes "$work/r.hdf" 128 204288)"

out=$(full "$CLI" convert "$src" "$work/c.hdf" --format raw --chs 32,8,10 2>"$work/err"); expect_eq "convert exit" 1 $?
expect_eq "convert message" "Error: Write error at sector 399
$work/c.hdf: File too large" "$(cat "$work/err")"
expect_eq "convert status" "399 sectors copied from img. file into file of 0 MB." "$out"
expect_eq "convert keeps its header" "$header" "$(bytes "$work/c.hdf" 0 128)"

out=$(full "$CLI" swap "$src" "$work/s.img" 2>"$work/err"); expect_eq "swap exit" 1 $?
expect_eq "swap message" "Error: Write error at sector 400
$work/s.img: File too large" "$(cat "$work/err")"
expect_eq "swap status" "400 sectors swapped L-H into file of 204800 bytes." "$out"

# The same commands with room to spare end well.
out=$("$CLI" convert "$src" "$work/c.hdf" --format raw --chs 32,8,10 --yes); expect_eq "convert with room exit" 0 $?
expect_eq "convert with room header" "52532d494445" "$(bytes "$work/c.hdf" 0 6)"

finish
