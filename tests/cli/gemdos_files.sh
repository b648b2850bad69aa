#!/usr/bin/env bash
# ls, get, put and mkdir on FAT16 volumes made by mkfs.fat: superfloppies with
# logical sectors of 512 to 4096 bytes, the Atari variant, partitions of a PC
# and an Atari table, and a byte-swapped copy; checked with mtools and fsck.fat.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in mkfs.fat fsck.fat mcopy mdir mmd sfdisk python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
export TZ=UTC MTOOLS_SKIP_CHECK=1

# The files every volume starts with (8.3 upper-case names, as the browser shows them).
src="$work/src"
mkdir -p "$src/GAMES/SUB"
head -c 5000 /dev/urandom > "$src/README.TXT"
: > "$src/EMPTY.DAT"
head -c 150000 /dev/urandom > "$src/GAMES/BIG.PRG"
echo note > "$src/GAMES/SUB/NOTE.TXT"
touch -d '1995-06-15 10:30:20' "$src/README.TXT"
# Files the tests add.
pc="$work/pc"
mkdir -p "$pc"
head -c 300000 /dev/urandom > "$pc/my file.bin"
head -c 1 /dev/urandom > "$pc/tiny.tos"
cp "$pc/tiny.tos" "$pc/TINY.tos"
: > "$pc/zero.txt"
touch -d '2001-02-03 04:05:06' "$pc/tiny.tos"
# A file and a folder that mtools stores under long names (VFAT entries, attribute
# 0x0F, in front of the short entry BESTOF~1.TXT and ATARID~1).
lfn="$work/lfn"
mkdir -p "$lfn"
echo "best of" > "$lfn/Best of Atari.txt"


# Files only: relative path, size, last-write time (folders get the time of copying).
file_times() { (cd "$1" && find . -type f -printf '%P %s %T@\n' | sort); }

# check_volume NAME IMAGE MTOOLS_IMAGE SECTOR_SIZE SECTORS_PER_CLUSTER [swap]
# MTOOLS_IMAGE is IMAGE@@OFFSET for a partition. With "swap" the checks also run
# on a byte-swapped copy, and the writes go to that copy. The root also holds
# long names written by mtools: they are no rows, and put and mkdir beside them
# keep them.
check_volume() {
  local name=$1 img=$2 mimg=$3 ss=$4 spc=$5 swapped=
  mcopy -s -m -i "$mimg" "$src"/* :: || { expect_eq "$name: mcopy" ok failed; return; }
  mcopy -i "$mimg" "$lfn/Best of Atari.txt" :: && mmd -i "$mimg" "::Atari Demos Folder" ||
    { expect_eq "$name: long names by mtools" ok failed; return; }
  if [ "${6:-}" = swap ]; then
    swapped="$work/$name.swapped"
    dd if="$img" of="$swapped" conv=swab status=none
  fi
  local listing usage free
  listing=$("$CLI" ls "$img" --partition 0)
  usage=$(printf '%s\n' "$listing" | tail -n 1)
  # Free KB as the browser counts it: clusters x sectors per cluster, halved, then scaled.
  free=$(mdir -i "$mimg" :: | sed -n 's/ bytes free//p' | tr -d ' ')
  free=$(( free / (ss * spc) * spc / 2 * (ss / 512) ))
  expect_eq "$name: root rows" "EMPTY   .DAT  0
GAMES   .     DIR
README  .TXT  5000
BESTOF~1.TXT  8
ATARID~1.     DIR" "$(printf '%s\n' "$listing" | sed '$d' | grep -v '^LABEL   \.     VOL$')"
  expect_eq "$name: free space" "Free: $free KB" "${usage##*  }"
  expect_eq "$name: folder rows" "NOTE    .TXT  5" "$("$CLI" ls "$img" --partition 0 --dir games/SUB | head -n 1)"

  local ours="$work/$name.get" theirs="$work/$name.mcopy"
  mkdir -p "$ours" "$theirs"
  "$CLI" get "$img" --partition 0 GAMES README.TXT EMPTY.DAT --to "$ours"
  expect_eq "$name: get status" 0 $?
  mcopy -s -m -n -i "$mimg" ::/GAMES ::/README.TXT ::/EMPTY.DAT "$theirs/"
  expect_eq "$name: get equals mcopy" "" "$(diff -r "$ours" "$theirs" 2>&1)"
  expect_eq "$name: times as mcopy's" "$(file_times "$theirs")" "$(file_times "$ours")"

  if [ -n "$swapped" ]; then
    expect_eq "$name: swapped copy lists alike" "$listing" "$("$CLI" ls "$swapped" --partition 0)"
    local sw="$work/$name.swget"
    mkdir -p "$sw"
    "$CLI" get "$swapped" --partition 0 GAMES --to "$sw"
    expect_eq "$name: swapped get" "" "$(diff -r "$sw/GAMES" "$theirs/GAMES" 2>&1)"
    img=$swapped  # the writes go to the swapped copy and are checked after swapping back
  fi
  local lfn_get="$work/$name.lfn"
  mkdir -p "$lfn_get"
  "$CLI" get "$img" --partition 0 BESTOF~1.TXT --to "$lfn_get"
  expect_eq "$name: get of a long-named file takes its short name" "BESTOF~1.TXT|best of" \
    "$(ls "$lfn_get")|$(cat "$lfn_get/BESTOF~1.TXT")"

  "$CLI" put "$img" --partition 0 --dir GAMES "$pc/my file.bin" "$pc/tiny.tos" "$pc/zero.txt" >/dev/null
  expect_eq "$name: put status" 0 $?
  "$CLI" mkdir "$img" --partition 0 --dir GAMES/SUB new.dir >/dev/null
  "$CLI" put "$img" --partition 0 --dir GAMES/SUB/NEW.DIR "$pc/tiny.tos" >/dev/null
  "$CLI" mkdir "$img" --partition 0 TOP >/dev/null
  "$CLI" put "$img" --partition 0 "$pc/zero.txt" >/dev/null
  if [ -n "$swapped" ]; then dd if="$swapped" of="$2" conv=swab status=none; fi
  local check=$2
  if [ "$mimg" != "$2" ]; then  # fsck.fat takes no offset: check a copy of the partition
    check="$work/$name.part"
    dd if="$2" of="$check" bs=512 skip=$(( ${mimg##*@@} / 512 )) status=none
  fi
  expect_eq "$name: fsck.fat finds nothing" "" "$(fsck_findings "$check")"
  local back="$work/$name.back"
  mkdir -p "$back"
  mcopy -n -m -i "$mimg" ::/GAMES/MY_FILE.BIN ::/GAMES/TINY.TOS ::/GAMES/ZERO.TXT ::/GAMES/SUB/NEW.DIR/TINY.TOS "$back/" 2>&1
  for f in MY_FILE.BIN:"my file.bin" TINY.TOS:tiny.tos ZERO.TXT:zero.txt; do
    cmp -s "$back/${f%%:*}" "$pc/${f#*:}"
    expect_eq "$name: mtools reads back ${f%%:*}" 0 $?
  done
  expect_eq "$name: file time kept" "$(stat -c %Y "$pc/tiny.tos")" "$(stat -c %Y "$back/TINY.TOS")"
  local root
  root=$(mdir -i "$mimg" ::)
  expect_contains "$name: new folder" "TOP" "$root"
  expect_contains "$name: file put beside the long names" "ZERO     TXT" "$root"
  expect_contains "$name: long file name kept" "Best of Atari.txt" "$root"
  expect_contains "$name: long folder name kept" "Atari Demos Folder" "$root"
}

# Superfloppies: logical sector size and sectors per cluster, size in KiB.
# Large clusters are made without aligning the root directory to a cluster (-a):
# aligned, it would exceed the 51200 bytes the browser holds.
for v in 512:4:32768 1024:2:32768 2048:2:65536 4096:1:65536 2048:32:300000:-a 512:128:300000:-a; do
  IFS=: read -r ss spc kib align <<< "$v"
  img="$work/sf_${ss}_${spc}.img"
  mkfs.fat -F 16 -S "$ss" -s "$spc" ${align:+"$align"} -n LABEL -C "$img" "$kib" >/dev/null 2>&1
  kind="DOS16 part. "; [ $((kib * 1024 / ss)) -ge 65536 ] && kind="BIGDOS part. "
  expect_contains "superfloppy $ss x $spc: listed" "	$kind" "$("$CLI" partitions "$img")"
  check_volume "sf-$ss-$spc" "$img" "$img" "$ss" "$spc"
done

# A root directory above 51200 bytes is refused with its reason.
img="$work/bigroot.img"
mkfs.fat -F 16 -S 2048 -s 32 -C "$img" 300000 >/dev/null 2>&1
expect_eq "big root refused" "Partition refused: A root directory of 65536 bytes: at most 51200 are allowed." \
  "$("$CLI" ls "$img" --partition 0 2>&1 >/dev/null)"

# Atari variant superfloppy (mkfs.fat picks 1024-byte logical sectors, 2 per cluster).
img="$work/atari_sf.img"
mkfs.fat -A -F 16 -C "$img" 65536 >/dev/null 2>&1
check_volume atari-sf "$img" "$img" "$(( $(od -An -tu2 -j11 -N2 "$img") ))" "$(( $(od -An -tu1 -j13 -N1 "$img") ))"

# A PC disk with one BigDOS partition at sector 2048.
img="$work/pc.img"
truncate -s 40M "$img"
printf 'label: dos\nstart=2048, size=65536, type=6\n' | sfdisk -q "$img" >/dev/null 2>&1
mkfs.fat -F 16 -S 1024 -s 2 --offset 1024 "$img" 32768 >/dev/null 2>&1
check_volume pc-part "$img" "$img@@1048576" 1024 2

# An Atari disk: a BGM entry at sector 8 holding an Atari-variant volume of
# 2048-byte logical sectors, and its byte-swapped copy.
img="$work/atari.img"
truncate -s 70M "$img"
mkfs.fat -A -F 16 -S 2048 -s 2 --offset 2 "$img" 65536 >/dev/null 2>&1
python3 -c "
import struct
with open('$img', 'r+b') as f:
    f.seek(0x1C6); f.write(b'\x01BGM' + struct.pack('>II', 8, 131072))"
check_volume atari-part "$img" "$img@@4096" 2048 2 swap

# Names are found by their stored 8.3 names only: a folder named like the volume
# label, and a file whose long name (VFAT entries, attribute 0x0F) mtools wrote.
img="$work/label.img"
mkfs.fat -F 16 -n GAMES -C "$img" 16384 >/dev/null 2>&1
mmd -i "$img" ::GAMES
mcopy -i "$img" "$src/README.TXT" ::GAMES/INSIDE.TXT
echo long > "$work/Long File Name.txt"
mcopy -i "$img" "$work/Long File Name.txt" ::
expect_eq "label-named folder: ls --dir" "INSIDE  .TXT  5000" "$("$CLI" ls "$img" --partition 0 --dir GAMES | head -n 1)"
mkdir -p "$work/label.get"
"$CLI" get "$img" --partition 0 GAMES --to "$work/label.get"
expect_eq "label-named folder: get status" 0 $?
cmp -s "$work/label.get/GAMES/INSIDE.TXT" "$src/README.TXT"
expect_eq "label-named folder: get copies its file" 0 $?
"$CLI" mkdir "$img" --partition 0 --dir games SUB >/dev/null
expect_contains "label-named folder: mkdir inside" "SUB" "$(mdir -b -i "$img" ::GAMES)"
"$CLI" get "$img" --partition 0 LONGFI~1.TXT --to "$work/label.get"
expect_eq "stored name of a long-named file" "long" "$(cat "$work/label.get/LONGFI~1.TXT")"
for name in "Long File Name.txt" NOPE; do
  err=$("$CLI" get "$img" --partition 0 "$name" --to "$work/label.get" 2>&1 >/dev/null)
  expect_eq "get $name: refused" "1 get: no file or folder $name in /" "$? $err"
done
err=$("$CLI" get "$img" --partition 0 --dir GAMES NOPE --to "$work/label.get" 2>&1 >/dev/null)
expect_eq "get in a folder names the folder" "1 get: no file or folder NOPE in /GAMES" "$? $err"
err=$("$CLI" ls "$img" --partition 0 --dir GAMES/NOPE 2>&1 >/dev/null)
expect_eq "ls --dir names the missing folder" "1 ls: no folder NOPE in /GAMES" "$? $err"
err=$("$CLI" put "$img" --partition 0 --dir NOPE "$pc/tiny.tos" 2>&1 >/dev/null)
expect_eq "put --dir names the missing folder" "1 put: no folder NOPE in /" "$? $err"
expect_eq "label folder still checks clean" "" "$(fsck_findings "$img")"

# Refusals on the command line.
img="$work/sf_512_4.img"
"$CLI" ls "$img" --partition 3 >/dev/null 2>&1
expect_eq "missing partition" 1 $?
"$CLI" ls "$img" --partition 0 --dir NOPE >/dev/null 2>&1
expect_eq "missing folder" 1 $?
"$CLI" get "$img" --partition 0 NOPE --to "$work" >/dev/null 2>&1
expect_eq "missing name" 1 $?
"$CLI" put "$img" --partition 0 "$pc/tiny.tos" >/dev/null
err=$("$CLI" put "$img" --partition 0 "$pc/TINY.tos" 2>&1 >/dev/null)
expect_eq "name taken: status" 1 $?
expect_eq "name taken: message" "$pc/TINY.tos: name already in Dir.: Name exists!" "$err"
# A file that cannot be read ends the batch: its reason is named and so is what was not stored.
printf 'first' > "$work/first.txt"; printf 'third' > "$work/third.bin"
err=$("$CLI" put "$img" --partition 0 "$work/first.txt" "$work/nothere.txt" "$work/third.bin" 2>&1 >/dev/null)
expect_eq "unreadable file: status" 1 $?
expect_contains "unreadable file: reason" "$work/nothere.txt: No such file or directory" "$err"
expect_contains "unreadable file: what was stored" "put: stopped after 1 of 3 files were stored" "$err"
expect_eq "unreadable file: the first is stored" "first" "$(mtype -i "$img" ::FIRST.TXT)"
err=$("$CLI" put "$img" --partition 0 "$work" 2>&1 >/dev/null)
expect_contains "a folder is no file" "$work: Is a directory" "$err"
err=$("$CLI" mkdir "$img" --partition 0 'a*b' 2>&1 >/dev/null)
expect_contains "forbidden character" "Invalid filename!" "$err"

finish
