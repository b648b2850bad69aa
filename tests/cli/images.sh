#!/usr/bin/env bash
# read, write, create, convert and swap on image files, files given as drives,
# and a loop device.
set -u
. "$TESTS_DIR/support/cli_lib.sh"

bytes() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }  # FILE OFFSET COUNT -> hex
size() { stat -c %s "$1"; }
same() { cmp -s "$1" "$2" && echo same || echo differ; }
# Even bytes of a file (the halved sectors of HDF 256), or a halved file expanded.
halve() { python3 -c "import sys; d=open('$1','rb').read(); sys.stdout.buffer.write(d[0::2])"; }
expand() { python3 -c "import sys; d=open('$1','rb').read()[$2:]; sys.stdout.buffer.write(bytes(b for x in d for b in (x, 0)))"; }

src="$work/src.img"
head -c $((400 * 512)) /dev/urandom > "$src"

# read: one chunk and 44 single sectors from sector 5, in each format
out=$("$CLI" read "$src" "$work/r.img" --start 5 --count 300); expect_eq "read raw exit" 0 $?
expect_eq "read raw status" "300 sectors copied from drive into file of 153600 bytes." "$out"
dd if="$src" of="$work/expect" bs=512 skip=5 count=300 status=none
expect_eq "read raw data" same "$(same "$work/expect" "$work/r.img")"

out=$("$CLI" read "$src" "$work/r.hdf" --start 5 --count 300 --format hdf --chs 63,16,300)
expect_eq "read hdf status" "300 sectors copied from drive into file of 153728 bytes." "$out"
expect_eq "hdf signature, flag, offset" "52532d4944451a10008000" "$(bytes "$work/r.hdf" 0 11)"
expect_eq "hdf cylinders" "2c01" "$(bytes "$work/r.hdf" 24 2)"
expect_eq "hdf heads" "1000" "$(bytes "$work/r.hdf" 28 2)"
expect_eq "hdf sectors per track" "3f00" "$(bytes "$work/r.hdf" 34 2)"
expect_eq "hdf sectors per card unchanged" "0300" "$(bytes "$work/r.hdf" 36 2)"
expect_eq "hdf serial" "    vexa  made      " "$(dd if="$work/r.hdf" bs=1 skip=42 count=20 status=none)"
tail -c +129 "$work/r.hdf" > "$work/r.hdf.data"
expect_eq "read hdf data" same "$(same "$work/expect" "$work/r.hdf.data")"
# Without --format the name decides, in any case: ".Hdf" is an HDF, ".hdf.gz" too.
for name in r.Hdf r.HDF.gz; do
  "$CLI" read "$src" "$work/$name" --start 5 --count 300 > /dev/null
  case $name in *.gz) gzip -dc "$work/$name" > "$work/named" ;; *) cp "$work/$name" "$work/named" ;; esac
  expect_eq "$name is an hdf" "52532d4944451a" "$(bytes "$work/named" 0 7)"
done

out=$("$CLI" read "$src" "$work/r256.hdf" --start 5 --count 300 --format hdf256 --swap)
expect_eq "read hdf256 status" "300 sectors copied from drive into file of 76928 bytes." "$out"
expect_eq "hdf256 flag" "01" "$(bytes "$work/r256.hdf" 8 1)"
halve "$work/expect" > "$work/expect.half"; tail -c +129 "$work/r256.hdf" > "$work/r256.data"
expect_eq "hdf256 keeps low bytes unswapped" same "$(same "$work/expect.half" "$work/r256.data")"

out=$("$CLI" read "$src" "$work/rs.img" --start 5 --count 300 --swap)
dd if="$src" of="$work/expect.swab" bs=512 skip=5 count=300 conv=swab status=none
expect_eq "read swap data" same "$(same "$work/expect.swab" "$work/rs.img")"

out=$("$CLI" read "$src" "$work/empty.hdf" --count 0 --format hdf)
expect_eq "read nothing into hdf" "0 sectors copied from drive into file of 128 bytes." "$out"
expect_eq "read nothing size" 128 "$(size "$work/empty.hdf")"
out=$("$CLI" read "$src" "$work/all.img"); expect_eq "read whole file by default" same "$(same "$src" "$work/all.img")"

# read errors: past the end of the medium, no such drive, the medium itself as OUT
out=$("$CLI" read "$src" "$work/past.img" --start 390 --count 20 2>"$work/err"); expect_eq "read past end exit" 1 $?
expect_eq "read past end message" "Error: Read error at sector 400" "$(cat "$work/err")"
expect_eq "read past end status" "10 sectors copied from drive into file of 5120 bytes." "$out"
expect_eq "read past end file" 5120 "$(size "$work/past.img")"
RETRODISK_DRIVES="$src" "$CLI" read drive:3 "$work/none.img" 2>"$work/err"; expect_eq "no drive exit" 1 $?
expect_eq "no drive messages" "Admin ?: Access to drive denied
Error: Save file failed." "$(cat "$work/err")"
expect_eq "no drive no file" no "$([ -e "$work/none.img" ] && echo yes || echo no)"
cp "$src" "$work/keep.img"
"$CLI" read "$work/keep.img" "$work/keep.img" 2>/dev/null; expect_eq "same file exit" 1 $?
expect_eq "same file kept" same "$(same "$src" "$work/keep.img")"
"$CLI" read "$work/missing.img" "$work/x.img" 2>"$work/err"; expect_eq "missing medium exit" 1 $?
expect_eq "missing medium message" "Error: File open failed.
$work/missing.img: No such file or directory" "$(cat "$work/err")"

# write: into a file as a plain sector array, asking first
target="$work/target.img"
head -c $((1000 * 512)) /dev/zero | tr '\0' '\356' > "$target"; cp "$target" "$work/target.orig"
"$CLI" write "$work/r.img" "$target" --start 10 2>"$work/err" </dev/null; expect_eq "write unanswered exit" 3 $?
expect_eq "write question" "Write to selected file!: Are you sure?" "$(cat "$work/err")"
expect_eq "write unanswered untouched" same "$(same "$work/target.orig" "$target")"
out=$("$CLI" write "$work/r.img" "$target" --start 10 --yes); expect_eq "write exit" 0 $?
expect_eq "write status" "verified: 300 sectors
153600 bytes (300 sectors ) written to file." "$out"
dd if="$target" of="$work/back" bs=512 skip=10 count=300 status=none
expect_eq "write data" same "$(same "$work/r.img" "$work/back")"
expect_eq "write keeps what follows" "eeee" "$(bytes "$target" $((310 * 512)) 2)"
expect_eq "write keeps the size" $((1000 * 512)) "$(size "$target")"
out=$("$CLI" write "$work/r.img" "$target" --count 100 --yes)
expect_eq "write count limits" "verified: 100 sectors
51200 bytes (100 sectors ) written to file. 200 sectors of the image were left out." "$out"

out=$("$CLI" write "$work/r256.hdf" "$target" --format hdf256 --swap --yes)
expect_eq "write hdf256 status" "verified: 300 sectors
153600 bytes (300 sectors ) written to file." "$out"
expand "$work/r256.hdf" 128 > "$work/expanded"; dd if="$work/expanded" of="$work/expanded.swab" conv=swab status=none
head -c 153600 "$target" > "$work/back"
expect_eq "write hdf256 expanded and swapped" same "$(same "$work/expanded.swab" "$work/back")"
out=$("$CLI" write "$work/r.hdf" "$target" --format hdf --yes)
head -c 153600 "$target" > "$work/back"
expect_eq "write hdf skips the header" same "$(same "$work/r.img" "$work/back")"
"$CLI" write "$target" "$target" --yes 2>/dev/null; expect_eq "write onto itself exit" 1 $?

# create
out=$("$CLI" create "$work/c.raw" --chs 32,8,1); expect_eq "create raw status" "Image file of 131072 bytes created." "$out"
head -c 131072 /dev/zero > "$work/zeros"
expect_eq "create raw zeros" same "$(same "$work/zeros" "$work/c.raw")"
out=$("$CLI" create "$work/c.hdf" --chs 32,8,1 --format hdf); expect_eq "create hdf" "Image file of 131200 bytes created." "$out"
expect_eq "create hdf geometry" "01000000080000000002200003" "$(bytes "$work/c.hdf" 24 13)"
out=$("$CLI" create "$work/c256.hdf" --chs 32,8,1 --format hdf256)
expect_eq "create hdf256" "Image file of 65664 bytes created. 01" "$out $(bytes "$work/c256.hdf" 8 1)"
"$CLI" create "$work/c0.raw" --chs 0,8,1 2>/dev/null; expect_eq "create nothing refused" "2 no" "$? $([ -e "$work/c0.raw" ] && echo yes || echo no)"
"$CLI" create "$work/bad.raw" --chs 32,8 2>/dev/null; expect_eq "create bad chs" 2 $?
"$CLI" create "$work/no/dir.raw" --chs 1,1,1 2>/dev/null; expect_eq "create in missing folder" 1 $?

# convert RAW -> HDF -> RAW, and HDF 256 -> RAW
head -c $((2048 * 512)) /dev/urandom > "$work/c2048.img"
out=$("$CLI" convert "$work/c2048.img" "$work/c2048.hdf" --format raw --chs 63,16,2)
expect_eq "convert to hdf" "2048 sectors copied from img. file into file of 1 MB." "$out"
expect_eq "convert to hdf size" $((128 + 1048576)) "$(size "$work/c2048.hdf")"
expect_eq "convert header" "52532d4944451a1000" "$(bytes "$work/c2048.hdf" 0 9)"
expect_eq "convert header geometry" "0200" "$(bytes "$work/c2048.hdf" 24 2)"
out=$("$CLI" convert "$work/c2048.hdf" "$work/c2048.back" --format hdf)
expect_eq "convert back" same "$(same "$work/c2048.img" "$work/c2048.back")"
out=$("$CLI" convert "$work/r256.hdf" "$work/r256.raw" --format hdf256)
expect_eq "convert hdf256" "300 sectors copied from img. file into file of 0 MB." "$out"
expand "$work/r256.hdf" 128 > "$work/expanded"
expect_eq "convert hdf256 expands" same "$(same "$work/expanded" "$work/r256.raw")"
out=$("$CLI" convert "$work/r.hdf" "$work/short.raw" --format hdf --count 5000)
expect_eq "convert stops at the end" "300 sectors copied from img. file into file of 0 MB. 153600" "$out $(size "$work/short.raw")"
out=$("$CLI" convert "$work/c2048.hdf" "$work/x.img"); expect_eq "convert takes the format from the header" same "$(same "$work/c2048.img" "$work/x.img")"

# swap
out=$("$CLI" swap "$src" "$work/sw.img" --start 10 --count 10)
expect_eq "swap status" "10 sectors swapped L-H into file of 5120 bytes." "$out"
dd if="$src" of="$work/expect" bs=512 skip=10 count=10 conv=swab status=none
expect_eq "swap data" same "$(same "$work/expect" "$work/sw.img")"
"$CLI" swap "$work/missing.img" "$work/sw2.img" 2>/dev/null; expect_eq "swap missing source" 1 $?

# Ctrl-C: whenever it lands, the status line tells what the file holds.
truncate -s 768M "$work/big.img"
# The signal is sent once the output file exists, so that it reaches the running
# copy and not a program still starting up on a busy machine.
"$CLI" read "$work/big.img" "$work/big.out" > "$work/status" 2>"$work/err" & pid=$!
for _ in $(seq 200); do [ -e "$work/big.out" ] && break; sleep 0.02; done
kill -INT "$pid" 2>/dev/null; wait "$pid"; rc=$?
sectors=$(sed -n 's/ sectors copied.*//p' "$work/status")
expect_eq "interrupted status honest" $((sectors * 512)) "$(size "$work/big.out")"
if [ "$rc" -ne 0 ]; then expect_eq "interrupted" "1 read: interrupted" "$rc $(cat "$work/err")"; fi
rm -f "$work/big.img" "$work/big.out"

# Drives: a file and a loop device given by RETRODISK_DRIVES
cp "$src" "$work/drive.img"
out=$(RETRODISK_DRIVES="$work/drive.img" "$CLI" read drive:0 "$work/d.img" --count 300)
expect_eq "file drive read" "300 sectors copied from drive into file of 153600 bytes." "$out"
out=$(RETRODISK_DRIVES="$work/drive.img" "$CLI" write "$work/r.img" drive:0 --start 50 --yes)
expect_eq "file drive write" "verified: 300 sectors
153600 bytes (300 sectors ) written to drive." "$out"
RETRODISK_DRIVES="$work/drive.img" "$CLI" write "$work/r.img" drive:0 2>"$work/err" </dev/null
expect_eq "drive question caption" "Write to drive 0: Are you sure?" "$(cat "$work/err")"

loop_device=""
cp "$src" "$work/loop.img"
if loop_device=$(losetup -f --show "$work/loop.img" 2>/dev/null); then
  trap 'losetup -d "$loop_device"; rm -rf "$work"' EXIT
  export RETRODISK_DRIVES="$loop_device"
  out=$("$CLI" read drive:0 "$work/l.hdf" --format hdf --chs 32,8,1)
  expect_eq "loop read status" "400 sectors copied from drive into file of 204928 bytes." "$out"
  tail -c +129 "$work/l.hdf" > "$work/l.data"
  expect_eq "loop read data" same "$(same "$src" "$work/l.data")"
  out=$("$CLI" write "$work/r.img" drive:0 --start 20 --swap --yes)
  expect_eq "loop write status" "verified: 300 sectors
153600 bytes (300 sectors ) written to drive." "$out"
  dd if="$loop_device" of="$work/back" bs=512 skip=20 count=300 status=none
  dd if="$work/r.img" of="$work/expect" conv=swab status=none
  expect_eq "loop write data" same "$(same "$work/expect" "$work/back")"
  # The range ends with the device: what does not fit is told before and after.
  out=$("$CLI" write "$work/r.img" drive:0 --start 250 --count 300 --yes 2>"$work/err"); expect_eq "loop write past end exit" 0 $?
  expect_eq "loop write past end status" "verified: 150 sectors
76800 bytes (150 sectors ) written to drive. 150 sectors of the image were left out." "$out"
  out=$("$CLI" read drive:0 "$work/l2.img" --start 100 --count 400 2>"$work/err")
  expect_eq "loop read past end" "Error: Read error at sector 400|300 sectors copied from drive into file of 153600 bytes." \
    "$(cat "$work/err")|$out"
  unset RETRODISK_DRIVES
else
  echo "note: losetup impossible here; loop cases skipped"
  [ "$failures" -eq 0 ] && exit 77
fi
finish
