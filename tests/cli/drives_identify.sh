#!/usr/bin/env bash
# drives and identify on image files, files given as drives, and a loop device.
set -u
. "$TESTS_DIR/support/cli_lib.sh"

# sector0 NAME: writes a 1 MiB RAW image whose sector 0 holds one kind of table.
put() { printf "$3" | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none; }
make_raw() {
  local f="$work/$1.img"
  truncate -s 1M "$f"
  case "$1" in
    gemdos) put "$f" 0x1C7 'GEM' ;;
    gemdos_sw) put "$f" 0x1C6 'G\0ME' ;;
    fat16) mkfs.fat -F 16 -C "$f.tmp" 16384 >/dev/null 2>&1 && head -c 512 "$f.tmp" | dd of="$f" conv=notrunc status=none; rm -f "$f.tmp" ;;
    mbr) printf 'label: dos\nstart=64, type=6\n' | sfdisk -q "$f" >/dev/null 2>&1 ;;
    plusidedos) put "$f" 0 'PLUSIDEDOS      '; put "$f" 32 '\x10\x00\x04\x20' ;;
    plusidedos8) local i=0; for c in P L U S I D E D O S ' ' ' ' ' ' ' ' ' ' ' '; do put "$f" $((2*i)) "$c"; i=$((i+1)); done
                 put "$f" 64 '\x10'; put "$f" 66 '\x00'; put "$f" 68 '\x04'; put "$f" 70 '\x20' ;;
    pelmor16) put "$f" 0 'A'; put "$f" 12 'B'; put "$f" 24 'C'; put "$f" 0x1C0 'B'; put "$f" 0x1C2 'S' ;;
    pelmor8) put "$f" 0 'A'; put "$f" 12 'B'; put "$f" 24 'C'; put "$f" 0x1BC 'J'; put "$f" 0x1BE 'R'
             put "$f" 0x1C0 'B'; put "$f" 0x1C2 'S' ;;
  esac
  echo "$f"
}

# An HDF of the RAW image: the 128-byte header, then the sectors (halved for hdf256).
make_hdf() {
  local raw=$1 out=$2 halved=$3
  { printf 'RS-IDE\x1a\x10'; printf "\\x$halved"; printf '\x80\x00'; head -c 117 /dev/zero; } > "$out"
  if [ "$halved" = "01" ] && [ "${4:-}" != plain ]; then
    python3 -c "import sys; d=open('$raw','rb').read(); sys.stdout.buffer.write(d[0::2])" >> "$out"
  else
    cat "$raw" >> "$out"
  fi
}

holds() { "$CLI" identify "$@" | sed -n 's/^holds: //p'; }

# Drive variant (files as drives): every kind of sector 0.
declare -A drive_text=(
  [gemdos]="GemDos" [gemdos_sw]="GemDos SW" [fat16]="FAT16 part." [mbr]="DOS mbr"
  [plusidedos]="PLUSIDEDOS      " [plusidedos8]="PLUSIDEDOS 256 byte sect"
  [pelmor16]="Pelmor DoS BigSect." [pelmor8]="Pelmor DoS 8-bit BigSect.")
for kind in "${!drive_text[@]}"; do
  f=$(make_raw "$kind")
  expect_eq "drive $kind" "${drive_text[$kind]}" "$(RETRODISK_DRIVES="$f" holds drive:0)"
done
f=$(make_raw pelmor8)
out=$(RETRODISK_DRIVES="$f" "$CLI" identify drive:0)
expect_contains "8-bit drive switches to hdf256" "format: hdf256" "$out"
expect_contains "drive size" "sectors: 2048" "$out"
expect_contains "drive type" "medium_type: 4" "$out"
f=$(make_raw plusidedos)
expect_contains "plusidedos geometry" "geometry: 32 4 16" "$(RETRODISK_DRIVES="$f" "$CLI" identify drive:0)"
f=$(make_raw gemdos_sw)
expect_contains "swapped flag" "swapped: yes" "$(RETRODISK_DRIVES="$f" "$CLI" identify drive:0)"

# File variant on RAW, HDF and HDF 256 images.
declare -A file_text=(
  [gemdos]="GemDos" [gemdos_sw]="GemDos SW" [fat16]="FAT16 part." [mbr]="DOS mbr"
  [plusidedos]="PLUSIDEDOS      " [pelmor16]="Pelmor DoS 16-bit BigSect.")
for kind in "${!file_text[@]}"; do
  f=$(make_raw "$kind")
  expect_eq "raw $kind" "${file_text[$kind]}" "$(holds "$f")"
  make_hdf "$f" "$work/$kind.hdf" 00
  expect_eq "hdf $kind" "${file_text[$kind]}" "$(holds "$work/$kind.hdf" --format hdf)"
done
# An 8-bit Pelmor disk as HDF 256: the table at 6-byte spacing in halved sectors.
f="$work/p8.raw"; truncate -s 64K "$f"
put "$f" 0 'A'; put "$f" 12 'B'; put "$f" 24 'C'; put "$f" 0x1C0 'B'; put "$f" 0x1C2 'S'
make_hdf "$f" "$work/p8.hdf" 01
out=$("$CLI" identify "$work/p8.hdf")  # the halved flag gives hdf256
expect_contains "hdf256 pelmor" "holds: Pelmor DoS 8-bit BigSect." "$out"
expect_contains "hdf256 format" "format: hdf256" "$out"
expect_contains "hdf256 sectors" "sectors: 128" "$out"
f=$(make_raw plusidedos); make_hdf "$f" "$work/pi.hdf" 01 plain
expect_eq "plusidedos halved" "PLUSIDEDOS 256 byte sect" "$(holds "$work/pi.hdf")"
"$CLI" identify "$work/pi.hdf" --format hdf 2>"$work/err" >/dev/null; expect_eq "hdf against the halved flag exit" 1 $?
expect_contains "hdf against the halved flag" "stores 256-byte sectors: it is HDF 256, not HDF." "$(cat "$work/err")"
expect_contains "forced format" "format: hdf" "$("$CLI" identify "$work/pi.hdf" --format hdf --force-format)"
expect_contains "format from the header" "format: hdf" "$("$CLI" identify "$work/gemdos.hdf")"
expect_contains "medium type named" "medium_type: 11 (Atari)" "$("$CLI" identify "$work/gemdos.hdf")"

# drives: rows of files and a missing drive
f=$(make_raw gemdos)
rows=$(RETRODISK_DRIVES="$f:$work/missing" "$CLI" drives)
expect_eq "ten rows" "10" "$(echo "$rows" | wc -l)"
expect_contains "file drive row" "0: 2048 sectors = 1 MB" "$rows"
expect_contains "missing drive row" "1:  - - - -" "$rows"

# A loop device as a drive
if loop=$(losetup -f --show "$(make_raw gemdos)" 2>/dev/null); then
  rows=$(RETRODISK_DRIVES="$loop" "$CLI" drives)
  expect_contains "loop row" "0: 2048 sectors = 1 MB" "$rows"
  expect_eq "loop identify" "GemDos" "$(RETRODISK_DRIVES="$loop" holds drive:0)"
  losetup -d "$loop"
else
  echo "note: no loop device here; loop cases skipped"
fi

# Errors and usage
"$CLI" identify "$work/none.img" 2>"$work/err"; expect_eq "missing file exit" 1 $?
expect_eq "missing file message" "Error: File open failed.
$work/none.img: No such file or directory" "$(cat "$work/err")"
"$CLI" identify drive:x 2>/dev/null; expect_eq "bad drive exit" 1 $?
"$CLI" identify 2>/dev/null; expect_eq "usage exit" 2 $?
"$CLI" --version | grep -q retrodisk; expect_eq "version" 0 $?
finish
