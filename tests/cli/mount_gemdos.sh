#!/usr/bin/env bash
# mount of FAT16 partitions made by parted and mkfs.fat (a PC disk with two
# partitions, an Atari disk and its byte-swapped copy, a labelled superfloppy
# with long names written by mtools): ls -la, cat, cp, mkdir, rm, rmdir, mv, df
# through the mount, then mtools and fsck.fat -n on the medium.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
skip_unless_built mount "mount: mounting is not in this build" "$CLI" mount "$work/none.img" "$work"
[ -c /dev/fuse ] || { echo "skipped: /dev/fuse missing"; exit 77; }
for tool in fusermount3 findmnt mkfs.fat fsck.fat mcopy mdir parted python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
export TZ=UTC MTOOLS_SKIP_CHECK=1
mnt="$work/mnt"
mkdir -p "$mnt"
trap '"$CLI" unmount "$mnt" 2>/dev/null; rm -rf "$work"' EXIT

# What every volume holds before the mount (8.3 names, one long name).
src="$work/src"
mkdir -p "$src/GAMES/SUB"
head -c 5000 /dev/urandom > "$src/README.TXT"
head -c 150000 /dev/urandom > "$src/GAMES/BIG.PRG"
echo note > "$src/GAMES/SUB/NOTE.TXT"
echo long > "$src/Long File Name.txt"
echo other > "$src/Another long name.txt"
touch -d '1995-06-15 10:30:20' "$src/README.TXT"
# What goes in through the mount.
pc="$work/pc"
mkdir -p "$pc/tree/inner"
head -c 300000 /dev/urandom > "$pc/tree/my file.bin"
head -c 1 /dev/urandom > "$pc/tree/inner/tiny.tos"
: > "$pc/tree/zero.txt"
touch -d '2001-02-03 04:05:06' "$pc/tree/inner/tiny.tos"

outcome() { local err; err=$("$@" 2>&1 >/dev/null) && echo ok || echo "${err##*: }"; }
listing() { (cd "$1" && find . -printf '%P %s %y\n' | grep -v '^ ' | sort | paste -sd'|'); }

# exercise NAME IMAGE MTOOLS_IMAGE TOP_FOLDER [SWAPPED_COPY]
# The mount writes to SWAPPED_COPY when given; it is swapped back for the checks.
exercise() {
  local name=$1 img=$2 mimg=$3 top=$4 medium=${5:-$2}
  mcopy -s -m -i "$mimg" "$src"/* :: || { expect_eq "$name: mcopy" ok failed; return; }
  [ "$medium" != "$img" ] && "$CLI" swap "$img" "$medium" >/dev/null
  "$CLI" mount "$medium" "$mnt"
  expect_eq "$name: mount" 0 $?
  expect_eq "$name: source and type" "$medium fuse.retrodisk" "$(findmnt -n -o SOURCE,FSTYPE "$mnt")"
  expect_eq "$name: top folder" "$top" "$(ls "$mnt" | head -n 1)"
  local p="$mnt/$top"
  expect_eq "$name: what mtools wrote" "ANOTHE~1.TXT 6 f|GAMES 0 d|GAMES/BIG.PRG 150000 f|GAMES/SUB 0 d|GAMES/SUB/NOTE.TXT 5 f|LONGFI~1.TXT 5 f|README.TXT 5000 f" \
    "$(listing "$p")"
  expect_eq "$name: file bytes" ok "$(cmp "$src/GAMES/BIG.PRG" "$p/games/big.prg" && echo ok)"
  expect_eq "$name: stored time" "$(stat -c %Y "$src/README.TXT")" "$(stat -c %Y "$p/README.TXT")"
  expect_eq "$name: the number alone names the partition" 5000 "$(wc -c < "$mnt/0/README.TXT")"

  cp -r "$pc/tree" "$p/GAMES/" && cp -p "$pc/tree/inner/tiny.tos" "$p/GAMES/tree/inner/kept.tos"
  expect_eq "$name: cp -r in" 0 $?
  mkdir "$p/GAMES/new.dir" && cp "$pc/tree/inner/tiny.tos" "$p/GAMES/new.dir/"
  expect_eq "$name: mkdir and cp" 0 $?
  expect_eq "$name: 8.3 names" "INNER 0 d|INNER/KEPT.TOS 1 f|INNER/TINY.TOS 1 f|MY_FILE.BIN 300000 f|ZERO.TXT 0 f" "$(listing "$p/GAMES/TREE")"
  expect_eq "$name: read back" "$(sha1sum < "$pc/tree/my file.bin")" "$(cat "$p/GAMES/TREE/MY_FILE.BIN" | sha1sum)"
  expect_eq "$name: ls -la" "drwxr-xr-x .|drwxr-xr-x ..|drwxr-xr-x INNER|-rw-r--r-- MY_FILE.BIN 300000|-rw-r--r-- ZERO.TXT 0" \
    "$(LC_ALL=C ls -la "$p/GAMES/TREE" | awk 'NR > 1 { print $1, $NF ($1 ~ /^-/ ? " " $5 : "") }' | paste -sd'|')"
  expect_eq "$name: time kept by cp -p" "$(stat -c %Y "$pc/tree/inner/tiny.tos")" "$(stat -c %Y "$p/GAMES/TREE/INNER/KEPT.TOS")"
  rm "$p/LONGFI~1.TXT" && rm "$p/GAMES/SUB/NOTE.TXT" && rmdir "$p/GAMES/SUB"
  expect_eq "$name: rm and rmdir" 0 $?

  expect_eq "$name: name taken" "File exists" "$(outcome cp "$pc/tree/zero.txt" "$p/GAMES/TREE/")"
  expect_eq "$name: 8.3 name taken" "File exists" "$(outcome cp "$pc/tree/zero.txt" "$p/readme.txt")"
  expect_eq "$name: folder taken" "File exists" "$(outcome mkdir "$p/games")"
  expect_eq "$name: no 8.3 folder name" "Invalid argument" "$(outcome mkdir "$p/averylongname")"
  expect_eq "$name: no FAT name" "Invalid argument" "$(outcome cp "$pc/tree/zero.txt" "$p/.hidden")"
  expect_eq "$name: folder not empty" "Directory not empty" "$(outcome rmdir "$p/GAMES/TREE")"
  expect_eq "$name: nothing there" "No such file or directory" "$(outcome rm "$p/NOPE.TXT")"
  # mv renames in place and moves between folders of the partition; the data stays.
  local big_time
  big_time=$(stat -c %Y "$p/GAMES/BIG.PRG")
  expect_eq "$name: mv within a folder" "ok|OTHER.TXT" \
    "$(outcome mv "$p/ANOTHE~1.TXT" "$p/other.txt")|$(ls "$p" | grep -e ANOTHE -e OTHER)"
  mv "$p/GAMES/BIG.PRG" "$p/GAMES/huge.prg" && mv "$p/GAMES/HUGE.PRG" "$p/"
  expect_eq "$name: mv to another folder" "ok|$big_time|" \
    "$(cmp "$src/GAMES/BIG.PRG" "$p/HUGE.PRG" && echo ok)|$(stat -c %Y "$p/HUGE.PRG")|$(ls "$p/GAMES" | grep -i -e big -e huge)"
  expect_eq "$name: mv of a folder" "ok|TINY.TOS" "$(outcome mv "$p/GAMES/new.dir" "$p/moved.dir")|$(ls "$p/MOVED.DIR")"
  expect_eq "$name: mv onto a name taken" "File exists|5000 150000" \
    "$(outcome mv "$p/README.TXT" "$p/huge.prg")|$(wc -c < "$p/README.TXT") $(wc -c < "$p/HUGE.PRG")"
  expect_eq "$name: mv to its own 8.3 name keeps the file" "ok|5000" \
    "$(outcome mv "$p/README.TXT" "$p/readme.txt")|$(wc -c < "$p/README.TXT")"
  local free
  free=$(df -B1 --output=avail "$p" | tail -n 1)
  "$CLI" unmount "$mnt"
  expect_eq "$name: unmount" 0 $?

  [ "$medium" != "$img" ] && dd if="$medium" of="$img" conv=swab status=none
  local check=$img
  if [ "$mimg" != "$img" ]; then
    check="$work/$name.part"
    dd if="$img" of="$check" bs=512 skip=$(( ${mimg##*@@} / 512 )) status=none
  fi
  expect_eq "$name: fsck.fat finds nothing" "" "$(fsck_findings "$check")"
  expect_eq "$name: free space as mtools counts it" "$free" "$(mdir -i "$mimg" :: | sed -n 's/ bytes free//p' | tr -d ' ')"
  local back="$work/$name.back"
  mkdir -p "$back"
  mcopy -s -m -n -i "$mimg" ::/GAMES/TREE "$back/"
  expect_eq "$name: mcopy reads back" ok "$(cmp "$pc/tree/my file.bin" "$back/TREE/MY_FILE.BIN" &&
    cmp "$pc/tree/inner/tiny.tos" "$back/TREE/INNER/TINY.TOS" && cmp "$pc/tree/zero.txt" "$back/TREE/ZERO.TXT" && echo ok)"
  expect_eq "$name: mcopy sees the time" "$(stat -c %Y "$pc/tree/inner/tiny.tos")" "$(stat -c %Y "$back/TREE/INNER/KEPT.TOS")"
  expect_eq "$name: the rest as mdir lists it" "::/HUGE.PRG|::/MOVED.DIR/TINY.TOS|::/OTHER.TXT|::/README.TXT" \
    "$(mdir -/ -b -i "$mimg" :: | grep -v TREE | grep -v '/$' | sort | paste -sd'|')"
}

# A PC disk from parted: partition 0 labelled ONE, a small partition 1 without a label.
img="$work/pc.img"
truncate -s 40M "$img"
parted -s "$img" mklabel msdos mkpart primary fat16 1MiB 33MiB mkpart primary fat16 33MiB 37MiB 2>/dev/null
mkfs.fat -F 16 -n ONE --offset 2048 "$img" 32768 >/dev/null 2>&1
mkfs.fat -F 16 -s 1 --offset 67584 "$img" 4096 >/dev/null 2>&1
exercise pc "$img" "$img@@1048576" "0 ONE"

# Both partitions show; no room in the small one leaves it as it was.
"$CLI" mount "$img" "$mnt"
expect_eq "pc: both partitions" "0 ONE|1" "$(ls "$mnt" | paste -sd'|')"
head -c 5000000 /dev/urandom > "$work/big.bin"
expect_eq "pc: no room" "No space left on device" "$(outcome cp "$work/big.bin" "$mnt/1/")"
expect_eq "pc: nothing left of it" "" "$(ls "$mnt/1")"
expect_eq "pc: df of a partition" "$(mdir -i "$img@@34603008" :: | sed -n 's/ bytes free//p' | tr -d ' ')" \
  "$(df -B1 --output=avail "$mnt/1" | tail -n 1 | tr -d ' ')"
# A shell's redirection (open, move to standard output, close, then write) and touch.
echo hello > "$mnt/1/shell.txt" && touch "$mnt/1/touched.dat"
expect_eq "pc: redirection and touch" "hello|0" "$(cat "$mnt/1/SHELL.TXT")|$(find "$mnt/1" -iname touched.dat -printf %s)"
# Between partitions mv copies and removes, as between file systems.
expect_eq "pc: mv to the other partition" "ok|hello|" \
  "$(outcome mv "$mnt/1/SHELL.TXT" "$mnt/0/")|$(cat "$mnt/0/SHELL.TXT")|$(ls "$mnt/1" | grep SHELL)"
# A file being written is stored when its writer closes it, not when a reader looks in.
expect_eq "pc: read while written" "one|one two" "$(python3 -c "
import sys
w = open(sys.argv[1] + '/new.txt', 'w'); w.write('one\n'); w.flush()
print(open(sys.argv[1] + '/new.txt').read().strip())
w.write('two\n'); w.close()
print(' '.join(open(sys.argv[1] + '/NEW.TXT').read().split()))" "$mnt/1" | paste -sd'|')"
# A file being written moves once it is stored.
expect_eq "pc: mv of a file being written" "busy|x" "$(python3 -c "
import errno, os, sys
w = open(sys.argv[1] + '/busy.txt', 'w'); w.write('x'); w.flush()
try:
    os.rename(sys.argv[1] + '/busy.txt', sys.argv[1] + '/other.txt'); print('renamed')
except OSError as e:
    print('busy' if e.errno == errno.EBUSY else e.strerror)
w.close()
print(open(sys.argv[1] + '/BUSY.TXT').read())" "$mnt/1" | paste -sd'|')"
"$CLI" unmount "$mnt"
dd if="$img" of="$work/small.part" bs=512 skip=67584 status=none
expect_eq "pc: small partition clean" "" "$(fsck_findings "$work/small.part")"

# An Atari disk (BGM entry at sector 8, Atari-variant volume of 2048-byte
# sectors) written through its byte-swapped copy.
img="$work/atari.img"
truncate -s 70M "$img"
mkfs.fat -A -F 16 -S 2048 -s 2 --offset 2 "$img" 65536 >/dev/null 2>&1
python3 -c "
import struct
with open('$img', 'r+b') as f:
    f.seek(0x1C6); f.write(b'\x01BGM' + struct.pack('>II', 8, 131072))"
exercise atari-swapped "$img" "$img@@4096" 0 "$work/atari.swapped"

# A superfloppy with a label: a folder named like the label is a folder.
img="$work/sf.img"
mkfs.fat -F 16 -n GAMES -C "$img" 32768 >/dev/null
exercise superfloppy "$img" "$img" "0 GAMES"

# A folder of more entries than the browser's list shows (long names take three each).
many="$work/many.img"
mkfs.fat -F 16 -C "$many" 16384 >/dev/null
mkdir -p "$work/many/MANY"
for i in $(seq 1 200); do echo "$i" > "$work/many/MANY/A file with a long name $i.txt"; done
mcopy -s -i "$many" "$work/many/MANY" ::
"$CLI" mount "$many" "$mnt"
expect_eq "many: every file shows" 200 "$(ls "$mnt/0/MANY" | wc -l)"
expect_eq "many: every file reads" 20100 "$(cat "$mnt/0/MANY/"* | paste -sd+ | bc)"
"$CLI" unmount "$mnt"

# A drive above 4000000 sectors asks first, as the browsers do; without --yes
# and a terminal the answer is Cancel and nothing is mounted.
truncate -s 2100M "$work/big.img"
dd if="$many" of="$work/big.img" conv=notrunc status=none
err=$(RETRODISK_DRIVES="$work/big.img" "$CLI" mount drive:0 "$mnt" 2>&1 </dev/null)
expect_eq "large drive question" "3 Warning!: Probably PC disk!" "$? $err"
expect_eq "large drive: not mounted" "" "$(findmnt -n "$mnt")"
RETRODISK_DRIVES="$work/big.img" "$CLI" mount drive:0 "$mnt" --yes 2>/dev/null
expect_eq "large drive with --yes" 200 "$(ls "$mnt/0/MANY" | wc -l)"
"$CLI" unmount "$mnt"
rm -f "$work/big.img"

# Read-only: nothing changes, everything reads.
sum=$(sha1sum < "$img")
"$CLI" mount "$img" "$mnt" --read-only
expect_eq "read-only: refused" "Read-only file system" "$(outcome cp "$pc/tree/zero.txt" "$mnt/0/")"
expect_eq "read-only: rm refused" "Read-only file system" "$(outcome rm "$mnt/0/README.TXT")"
expect_eq "read-only: mv refused" "Read-only file system" "$(outcome mv "$mnt/0/README.TXT" "$mnt/0/OTHER.TXT")"
expect_eq "read-only: reads" 5000 "$(wc -c < "$mnt/0/README.TXT")"
"$CLI" unmount "$mnt"
expect_eq "read-only: medium unchanged" "$sum" "$(sha1sum < "$img")"

finish
