#!/usr/bin/env bash
# pelmor import of the files ZX Spectrum tools make: every .z80 flavour and the
# .szx snapconv writes of a 48K snapshot come back out with the same registers
# and memory, a Timex TC2048 one too; 128K snapshots are refused by name and not
# stored; cut and mistaken files are refused by name and leave the disk as it
# was; a .tzx from tapeconv or pasmo stores exactly what its .tap does; a
# screen with a +3DOS header is a screen.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
py=$(command -v python3) || { echo "python3 missing"; exit 77; }
for tool in snapconv snapdump tapeconv tzxlist zmakebas pasmo; do
  command -v $tool >/dev/null || { echo "$tool missing"; exit 77; }
done
keyboard=/usr/share/fuse/keyboard.scr
[ -f $keyboard ] || { echo "fuse-emulator-common missing"; exit 77; }

# A 48K .sna (SP 0x6000, PC 0x8765 on its stack) and a 128K one
cat > "$work/make.py" <<'PY'
import struct, sys
out = sys.argv[1]
h = bytearray(27)
h[0] = 0x3F
struct.pack_into('<8H', h, 1, 0x1514, 0x1716, 0x1918, 0x2120, 0x1B1A, 0x1D1C, 0x1F1E, 0x1110)
struct.pack_into('<H', h, 17, 0x1312)
h[19] = 4
struct.pack_into('<H', h, 21, 0x2524)
struct.pack_into('<H', h, 23, 0x6000)
h[25], h[26] = 1, 2
ram = bytearray((a // 6 * 7 + a // 256) & 0xFF for a in range(49152))
ram[20000:26000] = bytes(6000)
struct.pack_into('<H', ram, 0x6000 - 0x4000, 0x8765)
open(out + '/base.sna', 'wb').write(h + ram)
big = h + ram + bytes([0x00, 0x80, 0x10, 0x00])
for bank in (1, 3, 4, 6, 7): big += bytes([bank * 17]) * 16384
open(out + '/big.sna', 'wb').write(big)
PY
"$py" "$work/make.py" "$work"
mkdir -p "$work/in" "$work/out"
cp "$work/base.sna" "$work/in/a48.sna"
snapconv "$work/base.sna" "$work/in/bstd.z80" 2>/dev/null
snapconv -c "$work/base.sna" "$work/in/cpacked.z80" 2>/dev/null
snapconv -n "$work/base.sna" "$work/in/dplain.z80" 2>/dev/null
snapconv "$work/base.sna" "$work/in/fszx.szx" 2>/dev/null
snapconv -n "$work/base.sna" "$work/in/gplain.szx" 2>/dev/null
# The 55-byte additional header some emulators always write (port 1FFD last)
"$py" -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[30] = 55; d[86:86] = b"\0"; open(sys.argv[2], "wb").write(d)' \
  "$work/in/dplain.z80" "$work/in/elong.z80"
snapconv "$work/big.sna" "$work/big.z80" 2>/dev/null
snapconv -n "$work/big.sna" "$work/bigplain.z80" 2>/dev/null
snapconv "$work/big.sna" "$work/big.szx" 2>/dev/null

. "$TESTS_DIR/support/zx_snapshot_checks.sh"

new_disk() { rm -f "$1"; truncate -s $((32 * 8 * 60 * 512)) "$1"; "$CLI" pelmor init "$1" --chs 32,8,60 --yes >/dev/null; }
pel() { "$CLI" pelmor "$1" "$2" "${@:3}" --chs 32,8,60; }

# Snapshots: stored, and exported back with their registers and memory
disk="$work/snap.img"; new_disk "$disk"
skip_unless_built zx_library "Problem: TZX tapes and SZX snapshots are not in this build" \
  pel import "$disk" "$work/in/fszx.szx"
snaps="a48.sna bstd.z80 cpacked.z80 dplain.z80 elong.z80 fszx.szx gplain.szx"
out=$(cd "$work/in" && pel import "$disk" $snaps 2>"$work/err")
expect_eq "snapshots import exit" 0 $?
expect_eq "snapshots stored" "a48|bstd|cpacked|dplain|elong|fszx|gplain" "$(printf '%s\n' "$out" | sed 's/ *$//' | paste -sd'|')"
expect_eq "snapshots import quiet" "" "$(cat "$work/err")"
for f in $snaps; do
  name=${f%.*}
  area=$(printf '%s' "${name:0:1}" | tr a-z A-Z)
  pel export "$disk" "$area:$name" --to "$work/out" >/dev/null
  expect_eq "$f registers" "$(registers "$work/in/$f")" "$(registers "$work/out/$name.z80")"
  expect_eq "$f memory" same "$(same_ram "$work/out/$name.z80" "$work/base.sna" 26)"
done

# 128K snapshots: refused by their machine, nothing stored
before=$(sha1sum < "$disk")
pel import "$disk" "$work/big.sna" "$work/big.z80" "$work/bigplain.z80" "$work/big.szx" >"$work/names" 2>"$work/err"
expect_eq "128K import exit" 1 $?
expect_eq "128K nothing stored" "" "$(cat "$work/names")"
# A 128K .sna does not say which machine; libspectrum, and so snapconv, takes it for a Pentagon.
expect_eq "128K refusals" "Error: Not a 48K snapshot (ZX Spectrum 128K)!
$work/big.sna
Error: Not a 48K snapshot (Pentagon 128K)!
$work/big.z80
Error: Not a 48K snapshot (Pentagon 128K)!
$work/bigplain.z80
Error: Not a 48K snapshot (Pentagon 128K)!
$work/big.szx" "$(cat "$work/err")"
expect_eq "128K disk unchanged" "$before" "$(sha1sum < "$disk")"

# A Timex TC2048 snapshot holds the 48K machine's RAM: snapconv writes one from
# a .szx of that machine (machine id 8), and both are stored as 48K snapshots.
mkdir -p "$work/tc"
"$py" -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[6] = 8; open(sys.argv[2], "wb").write(d)' \
  "$work/in/fszx.szx" "$work/tc/tszx.szx"
snapconv "$work/tc/tszx.szx" "$work/tc/tc2048.z80" 2>/dev/null
expect_eq "TC2048 snapshot made" "machine: Timex TC2048" "$(snapdump "$work/tc/tc2048.z80" | grep '^machine:')"
new_disk "$disk"
out=$(cd "$work/tc" && pel import "$disk" tc2048.z80 tszx.szx 2>"$work/err")
expect_eq "TC2048 import exit" 0 $?
expect_eq "TC2048 stored" "tc2048|tszx" "$(printf '%s\n' "$out" | sed 's/ *$//' | paste -sd'|')"
expect_eq "TC2048 import quiet" "" "$(cat "$work/err")"
pel export "$disk" T:tc2048 T:tszx --to "$work/out" >/dev/null
for name in tc2048 tszx; do
  expect_eq "$name registers" "$(registers "$work/in/bstd.z80")" "$(registers "$work/out/$name.z80")"
  expect_eq "$name memory" same "$(same_ram "$work/out/$name.z80" "$work/base.sna" 26)"
done

# Cut and mistaken files: half a download of a .z80 and a .sna, a .z80 whose
# last page is missing, 41 bytes of text under a snapshot's name, and names of
# no ZX kind. Each is refused by name; nothing is stored, the disk is as it was.
mkdir -p "$work/bad"
head -c $(( $(stat -c %s "$work/in/bstd.z80") / 2 )) "$work/in/bstd.z80" > "$work/bad/half.z80"
head -c 24589 "$work/in/a48.sna" > "$work/bad/half.sna"
"$py" -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d[:len(d) - (3 + 16384)])' \
  "$work/in/dplain.z80" "$work/bad/twopages.z80"
printf 'Jet Set Willy - see the manual for keys.\n' > "$work/bad/jetset.z80"
expect_eq "text file of 41 bytes" 41 "$(stat -c %s "$work/bad/jetset.z80")"
for f in jetset.z8 hello.tap.bak screen.png; do cp "$work/in/a48.sna" "$work/bad/$f"; done
new_disk "$disk"
before=$(sha256sum < "$disk")
(cd "$work/bad" && pel import "$disk" half.z80 half.sna twopages.z80 jetset.z80) >"$work/names" 2>"$work/err"
expect_eq "damaged snapshots exit" 1 $?
expect_eq "damaged snapshots nothing stored" "" "$(cat "$work/names")"
expect_eq "damaged snapshots refusals" "File format error: Incorrect Z80 file!
half.z80
File format error: Incorrect SNA file!
half.sna
File format error: Incorrect Z80 file!
twopages.z80
File format error: Incorrect Z80 file!
jetset.z80" "$(cat "$work/err")"
expect_eq "damaged snapshots disk unchanged" "$before" "$(sha256sum < "$disk")"
(cd "$work/bad" && pel import "$disk" jetset.z8 hello.tap.bak screen.png) >"$work/names" 2>"$work/err"
expect_eq "no ZX kind exit" 1 $?
expect_eq "no ZX kind nothing stored" "" "$(cat "$work/names")"
expect_eq "no ZX kind reported" "jetset.z8: not a ZX file kind, skipped
hello.tap.bak: not a ZX file kind, skipped
screen.png: not a ZX file kind, skipped" "$(cat "$work/err")"
expect_eq "no ZX kind disk unchanged" "$before" "$(sha256sum < "$disk")"

# Tapes: a .tzx stores exactly what the .tap it was made from stores
printf '10 REM loader\n20 PRINT "HELLO"\n30 LOAD "" CODE\n' > "$work/prog.bas"
mkdir -p "$work/tap" "$work/tzx"
zmakebas -a 10 -n loader -o "$work/tap/prog.tap" "$work/prog.bas"
printf 'org 32768\nld a,2\nout (254),a\nret\ndefs 200,7\nend 32768\n' > "$work/code.asm"
# pasmo names the code block after its output path as given: the same for both
(cd "$work/tap" && pasmo --tapbas ../code.asm game.tap >/dev/null)
(cd "$work" && pasmo --tzxbas code.asm game.tap >/dev/null && mv game.tap tzx/game.tzx)
tapeconv "$work/tap/prog.tap" "$work/tzx/prog.tzx" 2>/dev/null
for form in tap tzx; do
  new_disk "$work/$form.img"
  out=$(cd "$work/$form" && pel import "$work/$form.img" prog.$form game.$form 2>"$work/err")
  expect_eq "$form import exit" 0 $?
  printf '%s\n' "$out" | sed 's/ *$//' | paste -sd'|' > "$work/$form.names"
  expect_eq "$form import quiet" "" "$(cat "$work/err")"
done
expect_eq "tap stored" "loader|re1game|game.tap" "$(cat "$work/tap.names")"
expect_eq "tzx stored as tap" "$(cat "$work/tap.names")" "$(cat "$work/tzx.names")"
expect_eq "tzx disk equals tap disk" "$(sha1sum < "$work/tap.img")" "$(sha1sum < "$work/tzx.img")"
# Half a download of a tape: the whole blocks before the cut are stored, the cut
# one is refused.
head -c $(( $(stat -c %s "$work/tap/game.tap") - 50 )) "$work/tap/game.tap" > "$work/bad/cut.tap"
new_disk "$disk"
pel import "$disk" "$work/bad/cut.tap" >"$work/names" 2>"$work/err"
expect_eq "cut tape exit" 1 $?
expect_eq "cut tape stores the whole blocks" "loader" "$(sed 's/ *$//' "$work/names" | paste -sd'|')"
expect_eq "cut tape refusal" "Problem: Faulty TAP file
$work/bad/cut.tap" "$(cat "$work/err")"
mkdir -p "$work/tapes"
pel export "$work/tzx.img" L:loader --to "$work/tapes" >/dev/null
expect_contains "exported tape lists" 'Program: "loader' "$(tzxlist "$work/tapes/loader.tap")"

# A .tzx with a block a .tap cannot carry: refused whole, naming the block
"$py" - "$work/tzx/prog.tzx" "$work/tone.tzx" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
tone = bytes([0x12]) + struct.pack('<HH', 2168, 3223)
open(sys.argv[2], 'wb').write(d[:10] + tone + d[10:])
PY
new_disk "$disk"
pel import "$disk" "$work/tone.tzx" >"$work/names" 2>"$work/err"
expect_eq "tone tzx exit" 1 $?
expect_eq "tone tzx nothing stored" "" "$(cat "$work/names")"
expect_eq "tone tzx refusal" "Problem: TZX block #0 (pure tone) cannot be stored!
$work/tone.tzx" "$(cat "$work/err")"

# Screens: fuse's keyboard screen, as it is and behind a +3DOS header
"$py" - "$keyboard" "$work/in/kplus3.scr" <<'PY'
import struct, sys
scr = open(sys.argv[1], 'rb').read()
h = bytearray(128)
h[0:11] = b'PLUS3DOS\x1a\x01\x00'
struct.pack_into('<I', h, 11, 128 + len(scr))
h[15] = 3
struct.pack_into('<HH', h, 16, len(scr), 16384)
h[127] = sum(h[:127]) & 0xFF
open(sys.argv[2], 'wb').write(h + scr)
PY
cp $keyboard "$work/in/keys.scr"
out=$(cd "$work/in" && pel import "$disk" keys.scr kplus3.scr 2>"$work/err")
expect_eq "screens stored" "keys|kplus3" "$(printf '%s\n' "$out" | sed 's/ *$//' | paste -sd'|')"
pel export "$disk" K:keys K:kplus3 --bin --to "$work/out" >/dev/null
expect_eq "screen bytes" "$(sha1sum < $keyboard)" "$(sha1sum < "$work/out/keys.bin")"
expect_eq "+3DOS screen bytes" "$(sha1sum < $keyboard)" "$(sha1sum < "$work/out/kplus3.bin")"

finish
