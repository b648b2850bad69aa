#!/usr/bin/env bash
# pelmor layout and pelmor init: the proposal against an independent
# recomputation, and new disks on RAW, HDF and HDF 256 files, files as drives
# and loop devices, read back byte by byte and through the browser.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
py=$(command -v /usr/bin/python3 || command -v python3) || { echo "python3 missing"; exit 77; }

# The layout recomputed from the share table, printed as `pelmor layout` prints it.
cat > "$work/oracle.py" <<'EOF'
import sys
SHARES = [60, 60, 40, 35, 30, 40, 35, 30, 10, 20, 20, 40, 45, 30, 10, 35, 10, 45,
          90, 60, 15, 30, 30, 10, 10, 10, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"

def plan(s, h, c, eight, big, data_at):
    if big:
        h, s, c = 8, 32, (h * s * c) // 256
    factor = (4 if eight else 2) if big else 1
    per_cyl, cap, free = h * s, 65536 * factor, max(c - data_at, 0)
    cyls, cats, carried = [], [], 0
    for share in SHARES:
        n = 0
        if per_cyl:
            n = share * free // 1000
            if n * per_cyl > cap:
                carried += n * per_cyl - (cap // per_cyl) * per_cyl
                n = cap // per_cyl
            else:
                carried += share * free * per_cyl // 1000 - n * per_cyl
                while carried >= per_cyl and (n + 1) * per_cyl <= cap:
                    n, carried = n + 1, carried - per_cyl
        cyls.append(n)
        cats.append(min(n * per_cyl // 244, 254))
    return per_cyl, c, factor, cyls, cats

def kb(n, eight):
    return int(n / (4 if eight else 2))  # toward zero

def text(s, h, c, eight, big, data_at):
    per_cyl, c, _, cyls, cats = plan(s, h, c, eight, big, data_at)
    out = ["%s - %5d KB  %4d" % (LETTERS[i], kb(cyls[i] * per_cyl, eight), cats[i] * (8 if eight else 16))
           for i in range(36)]
    place = per_cyl * c - data_at * per_cyl
    used = sum(cyls) * per_cyl
    out += ["total: %d KB" % kb(per_cyl * c, eight), "place: %d KB" % kb(place, eight),
            "sizes: %d" % kb(used, eight), "free: %d" % kb(place - used, eight)]
    return "\n".join(out)

if __name__ == "__main__":
    # Each argument "S H C EIGHT BIG DATA_AT" gives one layout; several are written
    # to files named after their position, one alone goes to standard output.
    cases = [list(map(int, a.split())) for a in sys.argv[1:]]
    if len(cases) == 1:
        s, h, c, eight, big, data_at = cases[0]
        print(text(s, h, c, eight == 1, big == 1, data_at))
    for n, (s, h, c, eight, big, data_at) in enumerate(cases if len(cases) > 1 else []):
        with open("expected.%d" % n, "w") as out:
            out.write(text(s, h, c, eight == 1, big == 1, data_at) + "\n")
EOF
oracle() { "$py" "$work/oracle.py" "$*"; }

# The worked example, to the digit.
out=$("$CLI" pelmor layout --chs 63,16,1000)
expect_eq "example A" "A - 29736 KB  3888" "$(echo "$out" | sed -n 1p)"
expect_eq "example S T U" "S - 32760 KB  4064|T - 32760 KB  4064|U - 17136 KB  2240" \
  "$(echo "$out" | sed -n '19,21p' | paste -sd'|')"
expect_eq "example totals" "total: 504000 KB|place: 503496 KB|sizes: 502992|free: 504" \
  "$(echo "$out" | tail -4 | paste -sd'|')"

# Other geometries, both layouts, with and without big sectors and a later data start.
cases=()
for geo in 63,16,1000 17,4,615 32,8,1 63,255,1024 1,243,50 63,15,16383 32,2,977 9,1,30000 0,16,100; do
  for fmt in 0 1; do for big in 0 1; do for at in 1 7; do
    cases+=("${geo//,/ } $fmt $big $at")
  done; done; done
done
(cd "$work" && "$py" oracle.py "${cases[@]}")
n=0
for case in "${cases[@]}"; do
  read -r s h c eight big at <<<"$case"
  flags=(--chs "$s,$h,$c" --data-at "$at"); [ "$eight" = 1 ] && flags+=(--format hdf256)
  [ "$big" = 1 ] && flags+=(--big-sectors)
  expect_eq "layout $case" "$(cat "$work/expected.$n")" "$("$CLI" pelmor layout "${flags[@]}")"
  n=$((n + 1))
done
expect_eq "data at 257 is 1" "$(oracle 63 16 1000 0 0 1)" "$("$CLI" pelmor layout --chs 63,16,1000 --data-at 257)"
expect_eq "data at 0 is 1" "$(oracle 63 16 1000 0 0 1)" "$("$CLI" pelmor layout --chs 63,16,1000 --data-at 0)"

# --area changes an area after the layout.
out=$("$CLI" pelmor layout --chs 63,16,1000 --area A=10,3 --area 9=0)
expect_eq "area A changed" "A -  5040 KB    48" "$(echo "$out" | sed -n 1p)"
expect_eq "area 9 keeps its catalogue" "9 -     0 KB   976" "$(echo "$out" | sed -n 36p)"
expect_eq "free after changes" "free: 32760" "$(echo "$out" | tail -1)"
for bad in "A=66" "A=1,255" "a=1" "A" "A=x" "AB=1"; do
  "$CLI" pelmor layout --chs 63,16,1000 --area "$bad" >/dev/null 2>&1
  expect_eq "bad --area $bad" 2 $?
done
"$CLI" pelmor layout >/dev/null 2>&1; expect_eq "layout needs --chs" 2 $?

# Decodes a written disk independently: prints "letter start cat units" per area,
# the markers, the copy in medium sector 2 and every catalogue header.
cat > "$work/decode.py" <<'EOF'
import sys
path, base, sector, step, per_cyl = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
def msector(n):
    start = base + n * sector * step
    return data[start:start + sector * step:step]
table = msector(0)
spacing = 6 if sector == 256 else 12
marks = "".join(chr(b) for b in table[216 if sector == 256 else 432:] if b)
print("marks", marks or "-", "copy", "same" if msector(2) == table else "differs")
for i in range(36):
    e = table[i * spacing:i * spacing + 6]
    start, cat, units = e[1] | e[2] << 8, e[3], e[4] | e[5] << 8
    h = msector(start * per_cyl)
    zero = all(b == 0 for k in range(1, cat) for b in msector(start * per_cyl + k))
    print(chr(e[0]), start, cat, units, "header", h[0] | h[1] << 8, h[2] | h[3] << 8, h[4], chr(h[5]),
          h[6] | h[7] << 8, h[8], "zero" if zero else "dirty")
EOF
# Expected decoding from the oracle's plan.
cat > "$work/expect.py" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from oracle import plan, LETTERS
s, h, c, eight, big = map(int, sys.argv[2:7])
per_cyl, c, factor, cyls, cats = plan(s, h, c, eight == 1, big == 1, 1)
marks = ("JR" if eight else "") + ("BS" if big else "")
print("marks", marks or "-", "copy", "same")
start = 1
for i in range(36):
    cat = cats[i] + 1
    units = min(cyls[i] * per_cyl // factor, 65535)
    cat_units = -(-cat // factor)
    # an area of no cylinders shares its place with the next: the later header wins
    j = i
    while j < 35 and cyls[j] == 0:
        j += 1
    hcat, hunits = cats[j] + 1, min(cyls[j] * per_cyl // factor, 65535)
    print(LETTERS[i], start, cat, units, "header", -(-hcat // factor), hunits, hcat, LETTERS[j], start,
          -(-hcat // factor), "zero")
    start += cyls[i]
EOF
expect_disk() {  # NAME FILE BASE SECTOR STEP S H C EIGHT BIG
  local per_cyl=$(($6 * $7))
  [ "${10}" = 1 ] && per_cyl=256
  expect_eq "$1" "$("$py" "$work/expect.py" "$work" "$6" "$7" "$8" "$9" "${10}")" \
    "$("$py" "$work/decode.py" "$2" "$3" "$4" "$5" "$per_cyl")"
}
hdf_file() {  # FILE HALVED SIZE
  { printf 'RS-IDE\x1a\x10'; printf "\\x$2"; printf '\x80\x00'; head -c 117 /dev/zero; } > "$1"
  truncate -s "$3" "$1"
}
# RAW: refused without --yes, then written
f="$work/disk.raw"; truncate -s $((63 * 16 * 200 * 512)) "$f"
"$CLI" pelmor init "$f" --chs 63,16,200 >/dev/null 2>"$work/err"
expect_eq "no --yes cancels" 3 $?
expect_eq "asked" "DATA LOSS DANGER!: Are you sure?" "$(cat "$work/err")"
expect_eq "nothing written" 0 "$(tr -d '\0' < "$f" | wc -c)"
out=$("$CLI" pelmor init "$f" --chs 63,16,200 --yes); expect_eq "raw init" 0 $?
expect_eq "init prints the layout" "$(oracle 63 16 200 0 0 1)" "$out"
expect_disk "raw disk" "$f" 0 512 1 63 16 200 0 0
expect_contains "raw recognised" "medium_type: 4" "$("$CLI" identify "$f")"
rows=$("$CLI" pelmor areas "$f" --chs 63,16,200)
expect_eq "browser lists 36 areas" 36 "$(echo "$rows" | grep -c ' KB')"
expect_eq "browser area sizes" \
  "$(oracle 63 16 200 0 0 1 | sed -n 1,36p | sed 's/^\(.\) - *\([0-9]*\) KB.*/\1 \2/')" \
  "$(echo "$rows" | head -36 | sed 's/^\(.\): *\([0-9]*\) KB.*/\1 \2/')"
# A: 11 cylinders (11088 sectors) with a catalogue of 46 sectors
expect_eq "empty catalogue A" "Used: 0 KB, Free: 5521 KB" "$("$CLI" pelmor ls "$f" A --chs 63,16,200 2>&1)"
expect_contains "empty catalogue 9" "Used: 0 KB, Free: " "$("$CLI" pelmor ls "$f" 9 --chs 63,16,200 2>&1)"

# HDF with big sectors (geometry 8 x 32 afterwards); HDF 256 in the 8-bit layout
f="$work/disk.hdf"; hdf_file "$f" 00 $((128 + 17 * 4 * 615 * 512))
"$CLI" pelmor init "$f" --format hdf --chs 17,4,615 --big-sectors --yes >/dev/null; expect_eq "hdf init" 0 $?
expect_disk "hdf big-sector disk" "$f" 128 512 1 17 4 615 0 1
# big sectors leave 8 heads of 32 sectors
expect_contains "guess after big sectors" "geometry: 32 8 163" "$("$CLI" pelmor guess "$f" --format hdf)"
# 1 KB units found from the marker, on the new geometry
rows=$("$CLI" pelmor areas "$f" --format hdf --chs 32,8,163)
expect_eq "big-sector browser sizes" \
  "$(oracle 17 4 615 0 1 1 | sed -n 1,36p | sed 's/^\(.\) - *\([0-9]*\) KB.*/\1 \2/')" \
  "$(echo "$rows" | head -36 | sed 's/^\(.\): *\([0-9]*\) KB.*/\1 \2/')"
f="$work/disk.hdf256"; hdf_file "$f" 01 $((128 + 17 * 4 * 615 * 256))
"$CLI" pelmor init "$f" --format hdf256 --chs 17,4,615 --yes >/dev/null; expect_eq "hdf256 init" 0 $?
expect_disk "hdf256 disk" "$f" 128 256 1 17 4 615 1 0
expect_contains "hdf256 recognised" "Pelmor DoS 8-bit" "$("$CLI" identify "$f" --format hdf256)"
# 68 sectors per cylinder: 17 sectors per track, 4 heads
expect_contains "guess finds the geometry" "geometry: 17 4 615" "$("$CLI" pelmor guess "$f" --format hdf256)"
rows=$("$CLI" pelmor areas "$f" --format hdf256 --chs 17,4,615)
expect_eq "hdf256 browser sizes" \
  "$(oracle 17 4 615 1 0 1 | sed -n 1,36p | sed 's/^\(.\) - *\([0-9]*\) KB.*/\1 \2/')" \
  "$(echo "$rows" | head -36 | sed 's/^\(.\): *\([0-9]*\) KB.*/\1 \2/')"

# A file as drive 0 in the 8-bit layout: medium bytes at the even offsets
f="$work/drive.img"; truncate -s $((17 * 4 * 615 * 512)) "$f"
RETRODISK_DRIVES="$f" "$CLI" pelmor init drive:0 --format hdf256 --chs 17,4,615 --big-sectors --yes >/dev/null
expect_eq "8-bit drive init" 0 $?
expect_disk "8-bit drive disk" "$f" 0 256 2 17 4 615 1 1
expect_eq "odd bytes carry nothing" 0 "$("$py" -c "d=open('$f','rb').read(512); print(sum(d[1::2]))")"
expect_contains "8-bit drive recognised" "Pelmor DoS 8-bit BigSect." "$(RETRODISK_DRIVES="$f" "$CLI" identify drive:0)"

# Refusals: nothing is written
f="$work/small.raw"; truncate -s 1M "$f"
"$CLI" pelmor init "$f" --chs 63,16,1000 --area A=61 --yes >/dev/null 2>"$work/err"
expect_eq "over the place refused" 1 $?
expect_contains "says by how much" "504 KB over the place for Pelmors" "$(cat "$work/err")"
"$CLI" pelmor init "$f" --chs 63,16,5 --data-at 5 --yes >/dev/null 2>"$work/err"
expect_eq "data at the end refused" 1 $?
expect_contains "data at message" "past the end of the disk" "$(cat "$work/err")"
expect_eq "refusals wrote nothing" 0 "$(tr -d '\0' < "$f" | wc -c)"
"$CLI" pelmor init "$work/none.raw" --chs 63,16,10 --yes >/dev/null 2>&1; expect_eq "missing file" 1 $?

# Loop devices: a drive written through the block layer, and one too small for the layout
truncate -s $((17 * 4 * 100 * 512)) "$work/loop.img"
if loop=$(losetup -f --show "$work/loop.img" 2>/dev/null); then
  RETRODISK_DRIVES="$loop" "$CLI" pelmor init drive:0 --chs 17,4,100 --yes >/dev/null; expect_eq "loop init" 0 $?
  losetup -d "$loop"
  expect_disk "loop disk" "$work/loop.img" 0 512 1 17 4 100 0 0
  truncate -s $((17 * 4 * 50 * 512)) "$work/short.img"
  loop=$(losetup -f --show "$work/short.img")
  RETRODISK_DRIVES="$loop" "$CLI" pelmor init drive:0 --chs 17,4,100 --yes >/dev/null 2>"$work/err"
  expect_eq "short drive refused" 1 $?
  expect_contains "short drive message" "The layout needs 6800 sectors; the medium holds 3400." "$(cat "$work/err")"
  losetup -d "$loop"
else
  echo "note: no loop device here; loop cases skipped"
fi
finish
