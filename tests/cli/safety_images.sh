#!/usr/bin/env bash
# Mistakes with image files and a loop device. Each row runs a command, expects its
# exit status and a line of its output, and compares the SHA-256 of every file
# (and the loop device) before and after: nothing changes unless the row names
# what may.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
cd "$work" || exit 1

loop="" ro=""
cleanup() {
  [ -n "$loop" ] && losetup -d "$loop"
  [ -n "$ro" ] && { blockdev --setrw "$ro"; losetup -d "$ro"; }
  cd /; rm -rf "$work"
}
trap cleanup EXIT

# A card with an RS-IDE header, its RAW form, a short and an empty file, and
# an image with 100 bytes past its last whole sector.
head -c $((64 * 512)) /dev/urandom > card.raw
"$CLI" convert card.raw card.hdf --chs 32,2,1 > /dev/null
head -c $((20 * 512)) /dev/urandom > small.img
head -c $((300 * 512 + 100)) /dev/urandom > tail.img
: > empty.img
cp card.raw keep.img
head -c $((400 * 512)) /dev/zero > backing.img
head -c 512 /dev/zero > noread.img; chmod 000 noread.img
head -c $((500 * 512)) /dev/urandom > big.img

if loop=$(losetup -f --show backing.img 2>/dev/null); then :; else loop=""; echo "note: no loop device, loop rows skipped"; fi
export RETRODISK_DRIVES="$loop"

snapshot() {  # hashes of every file and the loop device
  { for f in *; do [ -f "$f" ] && [ -r "$f" ] && sha256sum "$f"; done
    [ -n "$loop" ] && sha256sum "$loop"; } 2>/dev/null
}

# row NAME EXIT EXPECTED-LINE CHANGES -- COMMAND...: CHANGES lists the files the
# row may change ("-": none).
row() {
  local name=$1 want_exit=$2 want_line=$3 changes=$4; shift 5
  local before after rc
  before=$(snapshot)
  "$@" > out.txt 2> err.txt < /dev/null; rc=$?
  after=$(snapshot)
  expect_eq "$name: exit" "$want_exit" "$rc"
  [ -n "$want_line" ] && expect_contains "$name: says" "$want_line" "$(cat out.txt err.txt)"
  local kept_before kept_after
  kept_before=$(printf '%s\n' "$before" | grep -v -E " (out.txt|err.txt|${changes})\$")
  kept_after=$(printf '%s\n' "$after" | grep -v -E " (out.txt|err.txt|${changes})\$")
  expect_eq "$name: nothing else changed" "$kept_before" "$kept_after"
}

#   name                         exit  says                                                  may change
# Formats are read from the header.
row "write hdf as raw"              1 "card.hdf holds an RS-IDE header: it is HDF, not RAW." - -- \
  "$CLI" write card.hdf small.img --format raw --yes
row "write raw as hdf"              1 "card.raw has no RS-IDE header: it is RAW, not HDF." - -- \
  "$CLI" write card.raw small.img --format hdf --yes
row "write hdf as hdf256"           1 "card.hdf stores 512-byte sectors: it is HDF, not HDF 256." - -- \
  "$CLI" write card.hdf small.img --format hdf256 --yes
row "convert against header"        1 "it is HDF, not RAW." - -- "$CLI" convert card.hdf x.hdf --format raw
row "identify names the format"     0 "format: hdf" - -- "$CLI" identify card.hdf
row "identify names the type"       0 "medium_type: 0 (unknown)" - -- "$CLI" identify card.raw
row "write hdf without --format"    0 "written to file. 44 sectors of the image were left out." small.img -- \
  "$CLI" write card.hdf small.img --yes
expect_eq "write hdf skips the header" "$(head -c $((20 * 512)) card.raw | sha256sum)" "$(sha256sum < small.img)"
row "forced format"                 0 "written to file." small.img -- \
  "$CLI" write card.hdf small.img --format raw --force-format --yes
expect_eq "forced writes the header as data" "$(head -c $((20 * 512)) card.hdf | sha256sum)" "$(sha256sum < small.img)"
row "swap keeps the header"         0 "64 sectors swapped L-H into file of 32896 bytes." swapped.hdf -- \
  "$CLI" swap card.hdf swapped.hdf
expect_eq "swapped header" "$(head -c 128 card.hdf | sha256sum)" "$(head -c 128 swapped.hdf | sha256sum)"
expect_eq "swapped sectors" "$(tail -c +129 card.hdf | dd conv=swab status=none | sha256sum)" \
  "$(tail -c +129 swapped.hdf | sha256sum)"
rm -f swapped.hdf x.hdf

# A revision 1.1 header may place sector 0 past its own 128 bytes (here at 256).
head -c 128 card.hdf > card11.hdf
printf '\021' | dd of=card11.hdf bs=1 seek=7 conv=notrunc status=none      # revision 1.1
printf '\000\001' | dd of=card11.hdf bs=1 seek=9 conv=notrunc status=none  # data offset 256
head -c 128 /dev/zero >> card11.hdf; cat card.raw >> card11.hdf
row "write hdf 1.1 from its offset"  0 "44 sectors of the image were left out." small.img -- \
  "$CLI" write card11.hdf small.img --yes
expect_eq "hdf 1.1 sectors" "$(head -c $((20 * 512)) card.raw | sha256sum)" "$(sha256sum < small.img)"
rm -f card11.hdf

# Compressed images: the header is read through the decompressor; a size the
# container does not state is asked about and the write stops at the medium's end.
if command -v xz > /dev/null && built archive; then
  xz -kc card.hdf > card.hdf.xz
  row "write hdf.xz without --format" 0 "44 sectors of the image were left out." small.img -- \
    "$CLI" write card.hdf.xz small.img --yes
  expect_eq "hdf.xz skips the header" "$(head -c $((20 * 512)) card.raw | sha256sum)" "$(sha256sum < small.img)"
  row "write hdf.xz as raw"         1 "card.hdf.xz holds an RS-IDE header: it is HDF, not RAW." - -- \
    "$CLI" write card.hdf.xz small.img --format raw --yes
  rm -f card.hdf.xz
fi
gzip -kc card.hdf > card.hdf.gz
row "write hdf.gz unanswered"       3 "Size unknown: The size of the image is unknown" - -- \
  "$CLI" write card.hdf.gz small.img
row "write hdf.gz past the end"     1 "The image is larger than the medium: written up to the medium's end." small.img -- \
  "$CLI" write card.hdf.gz small.img --yes
expect_eq "hdf.gz skips the header" "$(head -c $((20 * 512)) card.raw | sha256sum)" "$(sha256sum < small.img)"
gzip -kc card.raw > keep.img.gz
row "compressed output unanswered"  3 "keep.img.gz exists: replace it?" - -- "$CLI" read small.img keep.img.gz
row "compressed output with --yes"  0 "20 sectors copied" keep.img.gz -- "$CLI" read small.img keep.img.gz --yes
expect_eq "compressed output holds the source" "$(sha256sum < small.img)" "$(gzip -dc keep.img.gz | sha256sum)"
rm -f card.hdf.gz keep.img.gz

# A question answered by --yes is still said.
row "--yes says the question"       0 "Write to selected file!: Are you sure?" small.img -- \
  "$CLI" write card.raw small.img --yes

# Sizes are checked before the first byte.
row "larger image unanswered"       3 "20 sectors will be written, 280 sectors of the image left out." - -- \
  "$CLI" write tail.img small.img
row "empty image"                   1 "empty.img holds no whole sector: nothing was written." - -- \
  "$CLI" write empty.img small.img --yes
row "target of 0 sectors"           1 "The target range holds no sector: nothing was written." - -- \
  "$CLI" write card.raw small.img --count 0 --yes
row "tail bytes reported"           0 "100 bytes after the last whole sector were left out" t.img -- \
  "$CLI" read tail.img t.img
rm -f t.img

# An output is never its own source, never emptied by an empty source, and
# replaced only after a question.
row "read empty into keep"          1 "The source is empty: nothing was written." - -- \
  "$CLI" read empty.img keep.img --yes
row "existing output unanswered"    3 "keep.img exists: replace it?" - -- "$CLI" read small.img keep.img
row "range past the source's end"   1 "Read error at sector 100" - -- "$CLI" read small.img keep.img --start 100 --yes
row "convert onto itself"           1 "Source and result are the same file." - -- "$CLI" convert card.raw card.raw --yes
row "existing output with --yes"    0 "20 sectors copied" keep.img -- "$CLI" read small.img keep.img --yes
cp card.raw keep.img

# Geometry values outside their fields, sizes the PC disk cannot hold.
row "create 0 sectors"              2 "sectors per track 0 is not in 1..255" - -- "$CLI" create c.img --chs 0,0,0
row "create wrapped cylinders"      2 "cylinders 4294967297 is not in 1..65535" - -- "$CLI" create c.img --chs 1,1,4294967297
row "create huge heads"             2 "heads 99999999 is not in 1..255" - -- "$CLI" create c.img --chs 255,99999999,1
row "create not a number"           2 "cylinders x is not in 1..65535" - -- "$CLI" create c.img --chs 32,8,x
row "read geometry past the header" 2 "sectors per track 1008 is not in 1..255" - -- "$CLI" read small.img r.hdf --chs 1008,1,40
row "create beyond free space"      1 "The disk is too full for the image" - -- "$CLI" create c.img --chs 255,255,65535
row "create existing unanswered"    3 "keep.img exists: replace it?" - -- "$CLI" create keep.img --chs 1,1,1

# Messages name the file and the reason.
row "missing file"                  1 "missing.img: No such file or directory" - -- "$CLI" identify missing.img
row "folder as image"               1 "sub: not a regular file" - -- sh -c 'mkdir -p sub && "$0" write sub small.img --yes' "$CLI"
if [ "$(id -u)" -ne 0 ]; then
  row "unreadable file"             1 "noread.img: Permission denied" - -- "$CLI" read noread.img r.img
fi

# Two writers of one file: the second is refused while the first holds it.
exec 9> held.img; flock -x 9
row "second writer refused"         1 "held.img: In use by another program" - -- "$CLI" read small.img held.img --yes
exec 9>&-

# --sha256 FILE never names a file of the transfer nor a device, and replaces an
# existing FILE only after a question.
row "sha256 is the read's OUT"      1 "r.img cannot take the checksum: it is the image." - -- \
  "$CLI" read small.img r.img --sha256 r.img
row "sha256 is the read's medium"   1 "small.img cannot take the checksum: it is the medium." - -- \
  "$CLI" read small.img r.img --sha256 small.img
row "sha256 is write's IMAGE"       1 "card.raw cannot take the checksum: it is the image." - -- \
  "$CLI" write card.raw small.img --sha256 card.raw --yes
row "sha256 is write's medium"      1 "small.img cannot take the checksum: it is the medium." - -- \
  "$CLI" write card.raw small.img --sha256 ./small.img --yes
row "sha256 is convert's OUT"       1 "x.hdf cannot take the checksum: it is the result." - -- \
  "$CLI" convert card.raw x.hdf --sha256 x.hdf
row "sha256 is a device"            1 "/dev/null cannot take the checksum: it is a device." - -- \
  "$CLI" read small.img r.img --sha256 /dev/null
# OUT does not exist yet: other spellings of its name are still the image.
mkdir -p sub
row "sha256 is ./OUT"               1 "./r.img cannot take the checksum: it is the image." - -- \
  "$CLI" read small.img r.img --sha256 ./r.img
row "sha256 is OUT by its full name" 1 "cannot take the checksum: it is the image." - -- \
  "$CLI" read small.img r.img --sha256 "$PWD/r.img"
row "sha256 is sub/../OUT"          1 "r.hdf cannot take the checksum: it is the result." - -- \
  "$CLI" convert card.raw sub/../r.hdf --sha256 r.hdf
# A checksum file with no place is found before the card is touched.
row "sha256 folder missing, write"  1 "nodir/x.sha cannot be written: nothing was started." - -- \
  "$CLI" write card.raw small.img --sha256 nodir/x.sha --yes
row "sha256 folder missing, read"   1 "nodir/x.sha: No such file or directory" - -- \
  "$CLI" read small.img r.img --sha256 nodir/x.sha
rmdir sub
echo old > sum.txt
row "sha256 existing unanswered"    3 "sum.txt exists: replace it?" - -- "$CLI" read small.img r.img --sha256 sum.txt
row "sha256 existing with --yes"    0 "20 sectors copied" "r.img|sum.txt" -- \
  "$CLI" read small.img r.img --sha256 sum.txt --yes
expect_eq "sha256 file replaced" "$(sha256sum r.img)" "$(cat sum.txt)"
expect_eq "no temporary left" "" "$(ls | grep '^sum.txt.' || true)"
rm -f r.img sum.txt

# Damaged compressed images: a write says which sectors of the medium it wrote;
# a convert leaves no part of a result behind. Streams that do not state their
# size are read to their end.
head -c $((600 * 512)) /dev/urandom > target.img
gzip -c big.img > whole.img.gz
head -c $(( $(stat -c %s whole.img.gz) / 2 )) whole.img.gz > cut.img.gz
cp target.img target.before
row "write cut gz"                  1 "The image ended early: sectors 0 to" target.img -- \
  "$CLI" write cut.img.gz target.img --yes
last=$(sed -n 's/.*ended early: sectors 0 to \([0-9]*\) of .*/\1/p' err.txt)
expect_eq "cut gz: the sectors said were written" "$(head -c $(( (last + 1) * 512 )) big.img | sha256sum)" \
  "$(head -c $(( (last + 1) * 512 )) target.img | sha256sum)"
expect_eq "cut gz: the rest is as it was" "$(tail -c +$(( (last + 1) * 512 + 1 )) target.before | sha256sum)" \
  "$(tail -c +$(( (last + 1) * 512 + 1 )) target.img | sha256sum)"
expect_contains "cut gz: the stream's reason" "cut.img.gz: the compressed data ends early" "$(cat err.txt)"
if built archive && command -v bzip2 > /dev/null; then
  bzip2 -c big.img > bad.img.bz2
  printf 'XXXXXXXX' | dd of=bad.img.bz2 bs=1 seek=$(( $(stat -c %s bad.img.bz2) / 2 )) conv=notrunc status=none
  row "write corrupt bz2"           1 "The image failed its check: " target.img -- \
    "$CLI" write bad.img.bz2 target.img --yes
  row "read corrupt bz2"            1 "The image failed its check" - -- "$CLI" read bad.img.bz2 out.img --yes
  expect_eq "read corrupt bz2 leaves no result" "no" "$([ -e out.img ] && echo yes || echo no)"
  rm -f bad.img.bz2
fi
row "convert cut gz"                1 "out.hdf was removed: the copy did not complete." - -- \
  "$CLI" convert cut.img.gz out.hdf --format raw --chs 50,10,1
expect_eq "convert cut gz leaves no result" "no" "$([ -e out.hdf ] && echo yes || echo no)"
# A compressed MEDIUM is read through its decompressor; a damaged one leaves no
# part of OUT behind (the compressed file is still there), a whole one is read whole.
row "read cut gz"                   1 "out.img was removed: the copy did not complete." - -- \
  "$CLI" read cut.img.gz out.img --yes
expect_contains "read cut gz: says why" "The image ended early" "$(cat err.txt)"
expect_contains "read cut gz: the stream's reason" "cut.img.gz: the compressed data ends early" "$(cat err.txt)"
expect_eq "read cut gz leaves no result" "no" "$([ -e out.img ] && echo yes || echo no)"
row "read whole gz"                 0 "500 sectors copied" out.img -- "$CLI" read whole.img.gz out.img --yes
expect_eq "read whole gz holds the image" "$(sha256sum < big.img)" "$(sha256sum < out.img)"
rm -f out.img
gzip -c card.hdf > card.hdf.gz
row "convert whole gz"              0 "64 sectors copied" out.img -- "$CLI" convert card.hdf.gz out.img
expect_eq "convert whole gz holds all" "$(sha256sum < card.raw)" "$(sha256sum < out.img)"
row "identify gz holding hdf"       0 "sectors: 64" - -- "$CLI" identify card.hdf.gz
row "identify gz holding raw"       0 "sectors: 500" - -- "$CLI" identify whole.img.gz
rm -f target.img target.before whole.img.gz cut.img.gz card.hdf.gz out.img

if [ -n "$loop" ]; then
  # The file behind a loop device and the device are one medium: a writer of
  # one is refused while the other is held.
  exec 8< backing.img; flock -x 8
  row "write loop while its file is held" 1 "$loop: In use by another program" - -- \
    "$CLI" write big.img "$loop" --yes
  exec 8<&-
  row "sha256 is the loop device"   1 "cannot take the checksum: it is the medium." - -- \
    "$CLI" read drive:0 r.img --sha256 "$loop"
  row "sha256 is the loop's backing file" 1 "backing.img cannot take the checksum: it is the medium." - -- \
    "$CLI" read "$loop" r.img --sha256 backing.img
  # A write-protected card (losetup -r, blockdev --setro): said before any question.
  for how in losetup blockdev; do
    if [ $how = losetup ]; then ro=$(losetup -r -f --show big.img) || continue
    else ro=$(losetup -f --show big.img) || continue; blockdev --setro "$ro"; fi
    row "write to a read-only card ($how)" 1 "The medium is read-only" - -- \
      env RETRODISK_DRIVES="$ro" "$CLI" write card.raw drive:0 --yes
    expect_contains "read-only card ($how): the reason" "$ro: write-protected" "$(cat err.txt)"
    expect_eq "read-only card ($how): no question" "" "$(grep 'Are you sure' err.txt)"
    # The kernel keeps a device's --setro past its detach: undone for the next user.
    blockdev --setrw "$ro"; losetup -d "$ro"; ro=""
  done
  row "read loop into its backing file" 1 "Source and result are the same file." - -- \
    "$CLI" read drive:0 backing.img --yes
  row "read loop device into its backing file" 1 "Source and result are the same file." - -- \
    "$CLI" read "$loop" backing.img --yes
  row "write larger image to loop"  0 "400 sectors ) written to drive. 100 sectors of the image were left out." \
    "$loop|backing.img" -- "$CLI" write big.img drive:0 --yes
fi
finish
