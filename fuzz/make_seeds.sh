#!/usr/bin/env bash
# Rebuilds the seed inputs of the harnesses from small files made by the peer
# tools (parted, sfdisk, mkfs.fat, fuse-emulator-utils). Findings kept in the
# corpus folders are left alone. Usage: fuzz/make_seeds.sh [harness...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH="$PATH:/usr/sbin:/sbin"

seed() {  # seed HARNESS NAME  (input on stdin)
  mkdir -p "$here/corpus/$1"
  cat > "$here/corpus/$1/seed-$2"
}
sector() { dd if="$1" bs=512 skip="${2:-0}" count="${3:-1}" status=none; }
# HDF header (rev 1.0 or 1.1 with the data offset) in front of stdin.
hdf() {  # hdf HALVED OFFSET
  python3 -c '
import sys
halved, offset = int(sys.argv[1]), int(sys.argv[2])
h = bytearray(128)
h[0:7] = b"RS-IDE\x1a"; h[7] = 0x11 if offset != 128 else 0x10; h[8] = halved
h[9] = offset & 255; h[10] = offset >> 8
h[24] = 0xE8; h[25] = 3; h[28] = 16; h[34] = 63
sys.stdout.buffer.write(bytes(h) + bytes(max(0, offset - 128)) + sys.stdin.buffer.read())' "$1" "$2"
}
halve() { python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()[0::2])'; }
swap() { python3 -c '
import sys
b = bytearray(sys.stdin.buffer.read()); b[0::2], b[1::2] = b[1::2], b[0::2]
sys.stdout.buffer.write(bytes(b))'; }
pelmor() {  # an area table: letters A, B, C every STEP bytes
  python3 -c '
import sys
step = int(sys.argv[1]); s = bytearray(512)
for i, c in enumerate(b"ABC"): s[i * step] = c
if step == 6: s[0xDE:0xE2] = b"JRBS"
else: s[0x1C0] = ord("B"); s[0x1C2] = ord("S")
sys.stdout.buffer.write(bytes(s))' "$1"
}
plusidedos() {  # the PLUSIDEDOS table, spread over even bytes when $1 = 2
  python3 -c '
import sys
f = int(sys.argv[1]); s = bytearray(512); t = b"PLUSIDEDOS      " + bytes(16) + bytes([0xE8, 3, 16, 63])
for i, c in enumerate(t): s[i * f] = c
sys.stdout.buffer.write(bytes(s))' "$1"
}

# Small disks made by the peer tools.
truncate -s 64K atari.img
parted -s atari.img unit s mklabel atari mkpart primary fat16 2 5 mkpart primary fat16 6 9 \
  mkpart extended 10 30 mkpart logical fat16 12 14 mkpart logical fat16 16 19 \
  mkpart logical fat16 21 24 2>/dev/null
truncate -s 64K mbr.img
printf 'label: dos\nstart=1, size=20, type=6\nstart=21, size=100, type=5\nstart=23, size=30, type=6\nstart=60, size=40, type=e\n' \
  | sfdisk -q mbr.img >/dev/null
truncate -s 4M fat16.img
mkfs.fat -F 16 -s 1 -n SEED fat16.img >/dev/null

# FAT16 volumes with a folder tree and files, cut after their last used cluster
# (the boot sector still gives the full size): 512-byte sectors, and 2048-byte
# logical sectors as large Atari partitions have.
export MTOOLS_SKIP_CHECK=1
printf 'hello atari\n' > note.txt
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 37) & 255 for i in range(3000)))' > data.bin
fat_volume() {  # fat_volume FILE SECTORS LOGICAL_SECTOR KEEP_BYTES
  truncate -s $(($2 * 512)) "$1"
  mkfs.fat -F 16 -s 1 -S "$3" -r 64 -n SEED "$1" >/dev/null
  mmd -i "$1" ::GAMES ::GAMES/DEEP
  mcopy -i "$1" note.txt ::README.TXT
  mcopy -i "$1" data.bin ::GAMES/DATA.BIN
  mcopy -i "$1" note.txt ::GAMES/DEEP/NOTE.TXT
  truncate -s "$4" "$1"
}
fat_volume vol512.img 4200 512 $((55 * 512))
fat_volume vol2048.img 16800 2048 $((26 * 2048))

all=("$@")
pick() { local h=$1; [ ${#all[@]} -eq 0 ] && return 0; for a in "${all[@]}"; do [ "$a" = "$h" ] && return 0; done; return 1; }

if pick hdf_header; then
  # five bytes of file size (big-endian), then the header
  { printf '\x00\x00\x03\xe8\x80'; printf '' | hdf 1 128; } | seed hdf_header halved
  { printf '\x00\x00\x07\xd0\x80'; printf '' | hdf 0 128; } | seed hdf_header full
  { printf '\x00\x00\x00\x10\x00'; printf '' | hdf 0 512 | head -c 128; } | seed hdf_header rev11
  { printf '\xff\xff\xff\xff\xff'; printf '' | hdf 1 65535 | head -c 128; } | seed hdf_header rev11-far
fi

if pick recognition_drive; then
  sector atari.img | seed recognition_drive atari
  sector atari.img | swap | seed recognition_drive atari-swapped
  sector mbr.img | seed recognition_drive mbr
  sector fat16.img | seed recognition_drive fat16
  plusidedos 1 | seed recognition_drive plusidedos
  plusidedos 2 | seed recognition_drive plusidedos-8bit
  pelmor 12 | seed recognition_drive pelmor
  { pelmor 6 | head -c 256 | python3 -c '
import sys; b = sys.stdin.buffer.read(); o = bytearray(512); o[0::2] = b
sys.stdout.buffer.write(bytes(o))'; } | seed recognition_drive pelmor-8bit
fi

if pick recognition_image; then
  # first byte: 0 RAW, 1 HDF, 2 HDF 256; then the file
  { printf '\x00'; sector atari.img 0 3; } | seed recognition_image raw-atari
  { printf '\x00'; sector fat16.img 0 2; } | seed recognition_image raw-fat16
  { printf '\x01'; sector mbr.img 0 2 | hdf 0 128; } | seed recognition_image hdf-mbr
  { printf '\x02'; plusidedos 1 | halve | hdf 1 128; } | seed recognition_image hdf256-plusidedos
  { printf '\x02'; pelmor 6 | head -c 256 | hdf 1 128; } | seed recognition_image hdf256-pelmor
  { printf '\x01'; pelmor 12 | hdf 0 1024; } | seed recognition_image hdf-rev11-pelmor
fi

for h in fat_volume fat_extract; do
  pick $h || continue
  # flags: bit 0 swapped, bits 1-2 the partition's first sector
  { printf '\x00'; cat vol512.img; } | seed $h mkfs-512
  { printf '\x00'; cat vol2048.img; } | seed $h mkfs-2048
  { printf '\x01'; swap < vol512.img; } | seed $h mkfs-512-swapped
  { printf '\x02'; sector atari.img; cat vol512.img; } | seed $h mkfs-512-at-sector-1
done

if pick fat_add; then
  # flags: bit 0 swapped, bit 1 read fault, bits 2-3 first sector, bit 4 into a folder; fault position
  { printf '\x00\x00\x00\x00\x00'; cat vol512.img; } | seed fat_add mkfs-512
  { printf "\x30\x00\x00\x00\x00"; cat vol2048.img; } | seed fat_add mkfs-2048-folder-three-files
  { printf '\x11\x00\x00\x00\x00'; swap < vol512.img; } | seed fat_add mkfs-512-swapped-folder
  { printf '\x02\x00\x00\x04\x00'; cat vol512.img; } | seed fat_add mkfs-512-fat-unreadable
  { printf '\x12\x00\x00\x4e\x00'; cat vol512.img; } | seed fat_add mkfs-512-folder-unreadable
fi

if pick pelmor_disk; then
  # flags (bits 0-1 format, bit 2 drive, bit 3 all as .bin), heads, sectors per track, image
  # make_pelmor_disk is built with the tests (build/dev/tests/make_pelmor_disk by default).
  maker=${MAKE_PELMOR_DISK:-$here/../build/dev/tests/make_pelmor_disk}
  [ -x "$maker" ] || { echo "build make_pelmor_disk first, or set MAKE_PELMOR_DISK" >&2; exit 1; }
  pel() { "$maker" seed "$@"; }
  { printf '\x00\x01\x04'; pel 16; } | seed pelmor_disk raw-16bit
  { printf '\x02\x01\x04'; pel 8 | hdf 1 128; } | seed pelmor_disk hdf256-8bit
  { printf '\x06\x01\x04'; pel 8drive; } | seed pelmor_disk drive-8bit
  { printf '\x01\x01\x04'; pel 16big snapshot | hdf 0 128; } | seed pelmor_disk hdf-big-snapshot
  { printf '\x08\x01\x04'; pel 16 snapshot; } | seed pelmor_disk raw-snapshot-as-bin
fi

if pick zx_converters; then
  # first byte: 0 .scr, 1 .sna, 2 .z80, 3 raw binary, 4 .tap, 5 run-length data (+ 2 bytes of output size),
  # 6 .tzx, 7 .szx
  python3 - <<'PY'
import struct
ram = bytearray(49152)
for i in range(6144): ram[i] = (i * 7) & 255
for i in range(768): ram[6144 + i] = 0x38
ram[0x8000 - 16384:0x8000 - 16384 + 4] = bytes([0xF3, 0x18, 0xFE, 0x00])
sp = 0xFF00
ram[sp - 2 - 16384] = 0x01; ram[sp - 1 - 16384] = 0x80
hdr = bytearray(27); hdr[0] = 0x3F; struct.pack_into('<H', hdr, 23, sp - 2); hdr[25] = 1; hdr[26] = 7
open('s.sna', 'wb').write(bytes(hdr) + bytes(ram))
open('s.scr', 'wb').write(bytes(ram[:6912]))
def block(flag, data):
    b = bytes([flag]) + data; cs = 0
    for x in b: cs ^= x
    return struct.pack('<H', len(b) + 1) + b + bytes([cs])
code = bytes(range(200))
h = bytes([3]) + b'fuzzcode  ' + struct.pack('<HHH', len(code), 32768, 32768)
open('t.tap', 'wb').write(block(0, h) + block(0xff, code) + block(0xff, bytes(30)))
# a version 1 .z80, compressed, with the end mark
def rle(data):
    out = bytearray(); i = 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i] and j - i < 255: j += 1
        n = j - i
        if n >= 5 or (data[i] == 0xED and n >= 2): out += bytes([0xED, 0xED, n, data[i]]); i = j
        else:
            out.append(data[i])
            if data[i] == 0xED and i + 1 < len(data): out.append(data[i + 1]); i += 1
            i += 1
    return bytes(out)
v1 = bytearray(30); struct.pack_into('<H', v1, 6, 0x8000); struct.pack_into('<H', v1, 8, sp); v1[12] = 0x20
open('v1.z80', 'wb').write(bytes(v1) + rle(bytes(ram)) + b'\x00\xed\xed\x00')
open('rle.bin', 'wb').write(b'\x01\xed\xed\x05\x22\xed\x07\xed\xed\x00\x09')
PY
  snapconv s.sna v3.z80 2>/dev/null
  snapconv s.sna s.szx 2>/dev/null
  tapeconv t.tap t.tzx 2>/dev/null
  { printf '\x00'; cat s.scr; } | seed zx_converters scr
  { printf '\x01'; cat s.sna; } | seed zx_converters sna
  { printf '\x02'; cat v3.z80; } | seed zx_converters z80-v3-snapconv
  { printf '\x02'; cat v1.z80; } | seed zx_converters z80-v1-compressed
  { printf '\x03'; head -c 700 s.scr; } | seed zx_converters bin
  { printf '\x04'; cat t.tap; } | seed zx_converters tap
  { printf '\x05\x00\x20'; cat rle.bin; } | seed zx_converters rle
  { printf '\x06'; cat t.tzx; } | seed zx_converters tzx-tapeconv
  { printf '\x07'; cat s.szx; } | seed zx_converters szx-snapconv
fi

if pick partitions; then
  # flags: bits 0-1 medium type 0/1/11/13, bit 2 swapped, bit 3 Atari only, bit 4 rebuild sector 0
  # The volume placed where the tables say a partition starts, for the search to find.
  cp atari.img atari-vol.img && dd if=vol512.img of=atari-vol.img bs=512 seek=25 conv=notrunc status=none
  cp mbr.img mbr-vol.img && dd if=vol512.img of=mbr-vol.img bs=512 seek=23 conv=notrunc status=none
  { printf '\x12'; sector atari-vol.img 0 80; } | seed partitions parted-atari-rebuild
  { printf '\x16'; sector atari-vol.img 0 80 | swap; } | seed partitions parted-atari-swapped
  { printf '\x11'; sector mbr-vol.img 0 80; } | seed partitions sfdisk-mbr-rebuild
  { printf '\x03'; sector fat16.img 0 8; } | seed partitions mkfs-boot-sector
fi

if pick atari_fallback; then
  sector atari.img 0 24 | seed atari_fallback parted-atari-chain
  sector atari.img 0 1 | seed atari_fallback parted-atari-root
fi
