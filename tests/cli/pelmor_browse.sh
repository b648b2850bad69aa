#!/usr/bin/env bash
# pelmor areas, ls and export on Pelmor disks of both layouts, with and without
# big sectors, as RAW, HDF and HDF 256 files and as drives; exported tapes are
# checked with tzxlist and snapshots with snapdump.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
command -v tzxlist >/dev/null && command -v snapdump >/dev/null || { echo "fuse-emulator-utils missing"; exit 77; }
"$MAKE_PELMOR_DISK" cli "$work" || { echo "cannot write the Pelmor disks"; exit 1; }

# form: how the disk is reached; disk file form; --format given
declare -A disk_form=([raw]=raw [hdf]=hdf [hdf256]=hdf256 [drive8]=drive8 [drive16]=raw)
declare -A format=([raw]=raw [hdf]=hdf [hdf256]=hdf256 [drive8]=raw [drive16]=raw)

for form in raw hdf hdf256 drive8 drive16; do
  for big in "" --big; do
    name="$form${big:+ big}"
    img="$work/${disk_form[$form]}${big:+-big}.img"
    medium=$img
    drives=""
    case $form in drive*) medium=drive:0; drives=$img ;; esac
    run() { RETRODISK_DRIVES="$drives" "$CLI" pelmor "$1" "$medium" "${@:2}" --format "${format[$form]}" --chs 4,2,50; }
    eight=no; case $form in hdf256|drive8) eight=yes ;; esac

    # The area rows
    if [ -n "$big" ]; then a="A:  60 KB"; b="B:  10 KB"
    elif [ $eight = yes ]; then a="A:  57 KB"; b="B:  2 KB"
    else a="A:  115 KB"; b="B:  5 KB"; fi
    expect_eq "$name areas" "$a|$b" "$(run areas | head -2 | paste -sd'|')"
    expect_eq "$name 36 rows" 36 "$(run areas | wc -l)"

    # The catalogue rows and the space line
    if [ -n "$big" ]; then space="Used: 56 KB, Free: 3 KB"
    elif [ $eight = yes ]; then space="Used: 55 KB, Free: 1 KB"
    else space="Used: 55 KB, Free: 58 KB"; fi
    expect_eq "$name ls" "SCREEN           C 16384,6912
run me           B 10   ,300
SNAP             C 16384,49152
$space" "$(run ls A)"
    expect_eq "$name empty area" "Used: 0 KB, Free: 4 KB" "$(run ls B | sed 's/Free: [0-9]* KB/Free: 4 KB/')"

    # Export: two tape files and a snapshot
    out="$work/out$form$big"; mkdir -p "$out"
    expect_eq "$name export" "1 TAP, 1 Z80/bin file saved." "$(run export A:0 "A:run me" A:SNAP --to "$out")"
    expect_eq "$name export files" "SCREEN.tap SNAP.z80" "$(ls "$out" | paste -sd' ')"
    tape=$(tzxlist "$out/SCREEN.tap")
    expect_eq "$name tape checksums" "4" "$(printf '%s\n' "$tape" | grep -c '(PASS)')"
    expect_contains "$name tape code header" 'Bytes: "SCREEN    " SCREEN$  16384, 6912' "$tape"
    expect_contains "$name tape program header" 'Program: "run me    " LINE 10' "$tape"
    expect_eq "$name snapshot registers" "PC:  0x2726|SP:  0x5B18|AF:  0x2524|AF': 0x2120|BC:  0x1F1E|BC': 0x1918|DE:  0x1D1C|DE': 0x1716|HL:  0x1B1A|HL': 0x1514|IX:  0x1312|IY:  0x1110|I:   0x3F|R:   0x37|IFF1:   1|IFF2:   1|IM:     1" \
      "$(snapdump "$out/SNAP.z80" | grep -E '^(PC|SP|AF|AF'"'"'|BC|BC'"'"'|DE|DE'"'"'|HL|HL'"'"'|IX|IY|I|R|IFF1|IFF2|IM):' | paste -sd'|')"

    # --bin: the raw files; the snapshot's is its 48 KB RAM image
    bin="$work/bin$form$big"; mkdir -p "$bin"
    expect_eq "$name export --bin" "0 TAP, 3 Z80/bin file saved." "$(run export A:0 A:1 A:2 --bin --to "$bin")"
    expect_eq "$name bin sizes" "6912 300 49152" \
      "$(stat -c %s "$bin/SCREEN.bin" "$bin/run me.bin" "$bin/SNAP.bin" | paste -sd' ')"
    expect_eq "$name bin snapshot is the z80's memory" "$(tail -c 49152 "$out/SNAP.z80" | sha1sum)" \
      "$(sha1sum < "$bin/SNAP.bin")"
    expect_eq "$name bin data" "$(sha1sum < "$work/screen.bin")" "$(sha1sum < "$bin/SCREEN.bin")"
  done
done

# The 8-bit disk on a real block device (a loop device) as drive 0
if loop=$(losetup -f --show "$work/drive8-big.img" 2>/dev/null); then
  expect_eq "loop areas" "A:  60 KB" "$(RETRODISK_DRIVES="$loop" "$CLI" pelmor areas drive:0 --chs 4,2,50 | head -1)"
  expect_eq "loop ls" "Used: 56 KB, Free: 3 KB" "$(RETRODISK_DRIVES="$loop" "$CLI" pelmor ls drive:0 A --chs 4,2,50 | tail -1)"
  mkdir -p "$work/loopout"
  expect_eq "loop export" "0 TAP, 1 Z80/bin file saved." \
    "$(RETRODISK_DRIVES="$loop" "$CLI" pelmor export drive:0 A:SNAP --bin --chs 4,2,50 --to "$work/loopout")"
  losetup -d "$loop"
  expect_eq "loop export data" "$(tail -c 49152 "$work/outdrive8--big/SNAP.z80" | sha1sum)" \
    "$(sha1sum < "$work/loopout/SNAP.bin")"
else
  echo "note: no loop device here; loop cases skipped"
fi

# A drive above 4000000 sectors asks first, as the window does before its browser;
# without --yes and a terminal the answer is Cancel.
big="$work/big-drive.img"
cp "$work/drive8-big.img" "$big" && truncate -s 2100M "$big"
err=$(RETRODISK_DRIVES="$big" "$CLI" pelmor areas drive:0 --chs 4,2,50 2>&1 >/dev/null </dev/null)
expect_eq "large drive question" "3 Warning!: Probably PC disk!" "$? $err"
expect_eq "large drive with --yes" "A:  60 KB" \
  "$(RETRODISK_DRIVES="$big" "$CLI" pelmor areas drive:0 --chs 4,2,50 --yes 2>/dev/null | head -1)"
rm -f "$big"

# Errors: usage, a missing medium, a missing file, an output that cannot be written
img="$work/raw.img"
"$CLI" pelmor ls "$img" Q1 --chs 4,2,50 >/dev/null 2>&1; expect_eq "bad area is usage" 2 $?
"$CLI" pelmor ls "$work/none.img" A >/dev/null 2>&1; expect_eq "missing medium" 1 $?
err=$("$CLI" pelmor export "$img" A:GONE --chs 4,2,50 --to "$work" 2>&1 >/dev/null); rc=$?
expect_eq "missing file" 1 $rc
expect_contains "missing file named" "A:GONE: no such file in area A" "$err"
"$CLI" pelmor export "$img" A:7 --chs 4,2,50 --to "$work" >/dev/null 2>&1; expect_eq "slot past the files" 1 $?
"$CLI" pelmor export "$img" GAME --chs 4,2,50 --to "$work" >/dev/null 2>&1; expect_eq "malformed file" 2 $?
blocked="$work/blocked"; mkdir -p "$blocked/SCREEN.tap"
out=$("$CLI" pelmor export "$img" A:0 A:2 --chs 4,2,50 --to "$blocked" 2>"$work/err"); rc=$?
expect_eq "blocked export goes on" "0 TAP, 1 Z80/bin file saved." "$out"
expect_eq "blocked export message" "Save error: Cannot write SCREEN.tap!" "$(cat "$work/err")"
expect_eq "blocked export fails" 1 $rc
# A geometry that puts the catalogues past the end of the medium is refused, not listed
err=$("$CLI" pelmor ls "$img" C --chs 4,20,50 2>&1 >/dev/null); rc=$?
expect_eq "unread catalogue fails" 1 $rc
expect_contains "unread catalogue message" "The catalogues cannot be read with the geometry 4 20 50" "$err"
# Areas of no cylinders (X, and Y of one catalogue sector) start where Z does:
# they list empty with their own size, and importing into X leaves Z's catalogue alone.
empty="$work/empty-areas.img"; truncate -s 4M "$empty"
ep() { "$CLI" pelmor "$1" "$empty" "${@:2}" --format raw --chs 32,4,64; }
ep init --area X=0,3 Z=1,3 --yes >/dev/null 2>&1
head -c 3000 /dev/urandom > "$work/zfile.bin"; cp "$work/zfile.bin" "$work/xfile.bin"
ep import "$work/zfile.bin" --yes >/dev/null 2>&1
expect_eq "0 KB area row" "X:  0 KB" "$(ep areas | sed -n 24p)"
expect_eq "0 KB area lists empty" "Used: 0 KB, Free: 0 KB" "$(ep ls X)"
expect_eq "0 KB area of one catalogue sector" "Used: 0 KB, Free: 0 KB" "$(ep ls Y)"
sum=$(sha1sum < "$empty")
err=$(ep import "$work/xfile.bin" --yes 2>&1 >/dev/null); rc=$?
expect_eq "import into a 0 KB area fails" 1 $rc
expect_contains "import into a 0 KB area says why" "No place in pelmor!" "$err"
expect_eq "import into a 0 KB area writes nothing" "$sum" "$(sha1sum < "$empty")"
ep erase X:0 --yes >/dev/null 2>&1; expect_eq "erase in a 0 KB area fails" 1 $?
expect_eq "the next area keeps its file" "zfile            C 25000,3000
Used: 3 KB, Free: 59 KB" "$(ep ls Z)"
finish
