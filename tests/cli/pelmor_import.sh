#!/usr/bin/env bash
# pelmor import, erase and guess on disks made by pelmor init, in both layouts
# with and without big sectors, as RAW and HDF 256 files and as a drive:
# snapshots made by snapconv go in and come back out as .z80 files that
# snapdump reads with the same registers and memory.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
py=$(command -v python3) || { echo "python3 missing"; exit 77; }
command -v snapconv >/dev/null && command -v snapdump >/dev/null || { echo "fuse-emulator-utils missing"; exit 77; }

# The PC files: a 48K .sna (SP 0x6000, PC 0x8765 on its stack), the .z80
# snapconv makes of another one, a screen, a raw file and a tape.
cat > "$work/make.py" <<'PY'
import struct, sys
out = sys.argv[1]
def sna(seed):
    h = bytearray(27)
    h[0] = 0x3F                                   # I
    struct.pack_into('<8H', h, 1, 0x1514, 0x1716, 0x1918, 0x2120, 0x1B1A, 0x1D1C, 0x1F1E, 0x1110)
    struct.pack_into('<H', h, 17, 0x1312)         # IX
    h[19] = 4                                     # IFF2
    struct.pack_into('<H', h, 21, 0x2524)         # AF
    struct.pack_into('<H', h, 23, 0x6000)         # SP
    h[25], h[26] = 1, 2
    ram = bytearray((a // 6 * seed + a // 256) & 0xFF for a in range(49152))
    struct.pack_into('<H', ram, 0x6000 - 0x4000, 0x8765)
    return h + ram
open(out + '/snap.sna', 'wb').write(sna(7))
open(out + '/shot.sna', 'wb').write(sna(11))
PY
"$py" "$work/make.py" "$work"
"$py" "$TESTS_DIR/support/zx_pc_files.py" "$work"
snapconv "$work/shot.sna" "$work/shot.z80" 2>/dev/null
snapconv "$work/snap.sna" "$work/snap-ref.z80" 2>/dev/null

. "$TESTS_DIR/support/zx_snapshot_checks.sh"

hdf256_file() {  # FILE SIZE: an HDF 256 image with its header
  { printf 'RS-IDE\x1a\x10\x01\x80\x00'; head -c 117 /dev/zero; } > "$1"
  truncate -s "$2" "$1"
}

for form in raw raw-big hdf256 hdf256-big drive8; do
  img="$work/$form.img"
  medium=$img drives="" format=raw big=""
  case $form in
    raw*) truncate -s $((32 * 8 * 60 * 512)) "$img" ;;
    *) format=hdf256; hdf256_file "$img" $((128 + 32 * 8 * 60 * 256)) ;;
  esac
  case $form in *-big) big=--big-sectors ;; esac
  if [ $form = drive8 ]; then truncate -s $((32 * 8 * 60 * 512)) "$img"; medium=drive:0; drives=$img; fi
  run() { RETRODISK_DRIVES="$drives" "$CLI" pelmor "$1" "$medium" "${@:2}" --format $format; }
  run init --chs 32,8,60 $big --yes >/dev/null || { expect_eq "$form init" 0 1; continue; }

  out=$(cd "$work" && run import snap.sna shot.z80 screen.scr code.bin game.tap --chs 32,8,60 2>"$work/err")
  expect_eq "$form import exit" 0 $?
  expect_eq "$form stored names" "snap           |shot           |screen         |code           |loader         |re1game        |hl1game        " \
    "$(printf '%s\n' "$out" | paste -sd'|')"
  expect_eq "$form import quiet" "" "$(cat "$work/err")"
  expect_eq "$form area S" "snap             C 16384,49152
shot             C 16384,49152
screen           C 16384,6912" "$(run ls S --chs 32,8,60 | head -3)"
  expect_eq "$form area L" "loader           B 10   ,40" "$(run ls L --chs 32,8,60 | head -1)"
  expect_eq "$form area R" "re1game          C 30000,500" "$(run ls R --chs 32,8,60 | head -1)"
  expect_eq "$form area H" "hl1game          C 16384,100" "$(run ls H --chs 32,8,60 | head -1)"
  expect_eq "$form area C" "code             C 25000,3000" "$(run ls C --chs 32,8,60 | head -1)"

  # Snapshots come back with their registers and memory
  exp="$work/exp-$form"; mkdir -p "$exp"
  run export S:snap --to "$exp" --chs 32,8,60 >/dev/null
  expect_eq "$form sna registers" "$(registers "$work/snap-ref.z80")" "$(registers "$exp/snap.z80")"
  expect_eq "$form sna memory" same "$(same_ram "$exp/snap.z80" "$work/snap.sna" 24)"
  run export S:shot --to "$exp" --chs 32,8,60 >/dev/null
  expect_eq "$form z80 registers" "$(registers "$work/shot.z80")" "$(registers "$exp/shot.z80")"
  expect_eq "$form z80 memory" same "$(same_ram "$exp/shot.z80" "$work/shot.sna" 24)"
  run export S:screen C:code R:0 --bin --to "$exp" --chs 32,8,60 >/dev/null
  expect_eq "$form screen bytes" "$(sha1sum < "$work/screen.scr")" "$(sha1sum < "$exp/screen.bin")"
  expect_eq "$form raw bytes" "$(sha1sum < "$work/code.bin")" "$(sha1sum < "$exp/code.bin")"
  expect_eq "$form tape bytes" 500 "$(stat -c %s "$exp/re1game.bin")"

  # Refusals: a bad screen, a name that exists, a name of no ZX kind
  run import "$work/bad.scr" "$work/snap.sna" "$work/notes.doc" --chs 32,8,60 >/dev/null 2>"$work/err"
  expect_eq "$form refusal exit" 1 $?
  expect_eq "$form refusals" "File format error: Incorrect SCR file!|$work/bad.scr|snap           : Name already exists!|notes.doc: not a ZX file kind, skipped" \
    "$(paste -sd'|' < "$work/err")"

  # Erase: only the last file of an area
  out=$(run erase S:snap S:screen S:shot --chs 32,8,60 2>"$work/err")
  expect_eq "$form erase line" "2 files erased." "$out"
  expect_eq "$form erase refusal" "snap           : Not last file!" "$(cat "$work/err")"
  expect_eq "$form erase left" "snap             C 16384,49152" "$(run ls S --chs 32,8,60 | head -n -1)"
done

# The guess on disks laid out with other geometries
for chs in 17,4,300:"68 guess... |geometry: 17 4 300" 63,16,40:"1008 guess... |geometry: 1008 1 40"; do
  img="$work/guess.img"; rm -f "$img"
  IFS=, read -r s h c <<< "${chs%%:*}"
  truncate -s $((s * h * c * 512)) "$img"
  "$CLI" pelmor init "$img" --chs "$s,$h,$c" --yes >/dev/null
  expect_eq "guess $s x $h" "${chs#*:}" "$("$CLI" pelmor guess "$img" | paste -sd'|')"
  read -r _ gs gh gc <<< "$("$CLI" pelmor guess "$img" | tail -1)"
  expect_contains "guessed $s x $h reads the catalogue" "Free:" "$("$CLI" pelmor ls "$img" A --chs "$gs,$gh,$gc" 2>&1)"
done
"$CLI" pelmor guess "$work/notes.doc" >/dev/null 2>&1; expect_eq "guess on no disk fails" 1 $?

finish
