#!/usr/bin/env bash
# The browsers' mistakes that must never cost a disk: each row runs a command,
# checks its exit status and message, and compares the SHA-256 of every medium
# and PC file of the work folder before and after (only what the row names may
# change).
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in mkfs.fat mcopy mdir mmd sfdisk setpriv sha256sum; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0
chmod 755 "$work"
cd "$work"

# A PC disk with one FAT16 partition at 2048 that holds mtools long names.
truncate -s 20M disk.img
printf 'label: dos\nstart=2048, size=30000, type=6\n' | sfdisk -q disk.img
mkfs.fat -F 16 --offset 2048 disk.img 15000 >/dev/null 2>&1
echo "long name" > 'Long File Name.txt'
mcopy -i disk.img@@1M 'Long File Name.txt' ::
mmd -i disk.img@@1M '::A Long Folder'
echo "pc file" > NEW.TXT
echo "readme" > README.TXT
truncate -s 5M big.bin
truncate -s 1M blank.img
dd if=disk.img of=sector0.bin bs=512 count=1 status=none
cp sector0.bin backup.bin
: > empty.tap
chmod 644 ./*

digest() { find . -type f ! -name '.*' -print0 | sort -z | xargs -0 sha256sum; }
# row NAME EXPECTED_STATUS MESSAGE CHANGED_FILES -- COMMAND...
row() {
  local name=$1 status=$2 message=$3 changed=$4
  shift 5
  local before after out rc
  before=$(digest)
  out=$("$@" 2>&1); rc=$?
  after=$(digest)
  expect_eq "$name: exit status" "$status" "$rc"
  [ -n "$message" ] && expect_contains "$name: message" "$message" "$out"
  local b a
  b=$(printf '%s\n' "$before" | grep -vE "  \./($changed)\$" || true)
  a=$(printf '%s\n' "$after" | grep -vE "  \./($changed)\$" || true)
  expect_eq "$name: nothing else changed" "$b" "$a"
}
nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# Read-only where reading is enough: a user who may only read the image.
row "partitions read-only" 0 "BigDOS" "-" -- nobody "$CLI" partitions disk.img
row "ls read-only" 0 "Used:" "-" -- nobody "$CLI" ls disk.img --partition 0
row "seek read-only" 0 "" "-" -- nobody "$CLI" seek disk.img --count 4096
row "put read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" put disk.img --partition 0 NEW.TXT
expect_contains "put read-only: reason" "disk.img: Permission denied" "$(nobody "$CLI" put disk.img --partition 0 NEW.TXT 2>&1)"
row "mkdir read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" mkdir disk.img --partition 0 GAMES
row "write-pt read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" write-pt disk.img --backup /tmp/none.bin --yes
row "restore-pt read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" restore-pt disk.img sector0.bin --yes

# Nothing found is said.
row "partitions blank" 0 "no partitions found" "-" -- "$CLI" partitions blank.img
row "seek blank" 0 "no partitions found" "-" -- "$CLI" seek blank.img
row "write-pt blank" 0 "nothing to write, sector 0 is as it was" "blank-backup.bin" -- "$CLI" write-pt blank.img --backup blank-backup.bin --yes

# Sector 0 is precious.
row "restore-pt 5 MB file" 1 "big.bin: 5242880 bytes" "-" -- "$CLI" restore-pt disk.img big.bin --yes
row "restore-pt text file" 1 "README.TXT: 7 bytes" "-" -- "$CLI" restore-pt disk.img README.TXT --yes
head -c 512 /dev/zero > zeros.bin
row "restore-pt 512 zero bytes" 1 "neither a partition table nor a boot sector" "-" -- "$CLI" restore-pt disk.img zeros.bin --yes
row "restore-pt missing file" 1 "nothere.bin: No such file" "-" -- "$CLI" restore-pt disk.img nothere.bin --yes
row "restore-pt no answer" 3 "Are you sure?" "-" -- "$CLI" restore-pt disk.img sector0.bin
row "restore-pt saved sector" 0 "" "disk.img" -- "$CLI" restore-pt disk.img sector0.bin --yes
row "write-pt existing backup" 1 "backup.bin: the backup file exists already" "-" -- "$CLI" write-pt disk.img --backup backup.bin --yes
row "write-pt no answer" 3 "Are you sure?" "-" -- "$CLI" write-pt disk.img --backup new-backup.bin

# Long names written by mtools are never rows, and survive put and mkdir.
out=$("$CLI" ls disk.img --partition 0)
expect_contains "ls shows the short name" "LONGFI~1.TXT" "$out"
if printf '%s' "$out" | grep -q "VOL"; then expect_eq "no long-name rows" "" "$out"; fi
row "put beside long names" 0 "NEW     .TXT" "disk.img" -- "$CLI" put disk.img --partition 0 NEW.TXT
row "mkdir beside long names" 0 "GAMES   .     DIR" "disk.img" -- "$CLI" mkdir disk.img --partition 0 GAMES
listing=$(mdir -i disk.img@@1M :: 2>&1)
expect_contains "mdir keeps the long file name" "Long File Name.txt" "$listing"
expect_contains "mdir keeps the long folder name" "A Long Folder" "$listing"
mkdir got
row "get skips long-name pieces" 0 "" "got/LONGFI~1.TXT" -- "$CLI" get disk.img --partition 0 LONGFI~1.TXT --to got
expect_eq "get copies the file" "long name" "$(cat got/LONGFI~1.TXT)"

# An existing PC file is replaced only with --overwrite; no temporary file stays.
echo "older" > got/NEW.TXT
row "get onto an existing file" 1 "NEW.TXT exists in the PC folder; give --overwrite" "-" -- "$CLI" get disk.img --partition 0 NEW.TXT --to got
row "get --overwrite" 0 "" "got/NEW.TXT" -- "$CLI" get disk.img --partition 0 NEW.TXT --to got --overwrite
expect_eq "get --overwrite replaced the file" "pc file" "$(cat got/NEW.TXT)"
expect_eq "no temporary files" "" "$(ls -A got | grep '^\.' || true)"

# Pelmor: the layout is checked against the medium, the geometry is guessed
# when none is given, and writes ask for write access.
truncate -s 10M pel.img
chmod 644 pel.img
row "init larger than the file" 1 "the medium holds 20480" "-" -- "$CLI" pelmor init pel.img --chs 32,8,10000 --yes
row "init that fits" 0 "" "pel.img" -- "$CLI" pelmor init pel.img --chs 32,8,80 --yes
row "ls guesses the geometry" 0 "geometry: 32 8 80 (guessed)" "-" -- "$CLI" pelmor ls pel.img A
row "ls with a wrong geometry" 1 "pelmor guess" "-" -- "$CLI" pelmor ls pel.img A --chs 32,16,40
# 63 x 16 sectors a cylinder is neither 17 nor 32 a track: taken as one head of 1008.
truncate -s $((63 * 16 * 20 * 512)) odd.img
chmod 644 odd.img
row "init of 63 x 16" 0 "" "odd.img" -- "$CLI" pelmor init odd.img --chs 63,16,20 --yes
row "ls guesses 1008 a cylinder" 0 "geometry: 1008 1 20 (guessed)" "-" -- "$CLI" pelmor ls odd.img A
row "areas read-only" 0 "A:" "-" -- nobody "$CLI" pelmor areas pel.img
row "import read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" pelmor import pel.img README.TXT
row "erase read-only" 1 "The medium is read-only" "-" -- nobody "$CLI" pelmor erase pel.img A:0
row "import of an empty file" 1 "empty.tap: the file is empty" "-" -- "$CLI" pelmor import pel.img empty.tap
printf 'ZX code' > code.bin
chmod 644 code.bin
row "import stores a file" 0 "code" "pel.img" -- "$CLI" pelmor import pel.img code.bin
mkdir saved
row "export" 0 "1 Z80/bin file saved." "saved/code.bin" -- "$CLI" pelmor export pel.img C:0 --bin --to saved
row "export onto an existing file" 1 "give --overwrite" "-" -- "$CLI" pelmor export pel.img C:0 --bin --to saved
row "export --overwrite" 0 "1 Z80/bin file saved." "saved/code.bin" -- "$CLI" pelmor export pel.img C:0 --bin --to saved --overwrite
expect_eq "no temporary export files" "" "$(ls -A saved | grep '^\.' || true)"

finish
