#!/usr/bin/env python3
"""Writes a small Pelmor disk to stdout for the fuzz seeds.

Usage: pelmor_seed.py LAYOUT [snapshot]
LAYOUT: 16 (512-byte sectors, RAW), 8 (256-byte sectors, HDF 256 with header),
8drive (256-byte sectors in the low bytes of 512-byte drive sectors),
16big (512-byte sectors with big 1024-byte units, HDF with header).
Geometry: 4 sectors per track, 1 head. Area A at cylinder 1 with a program,
a code file and (with "snapshot") a 48K snapshot; area B after it, empty.
"""
import struct
import sys

layout = sys.argv[1]
with_snapshot = len(sys.argv) > 2
S = 256 if layout.startswith("8") else 512
spacing = 6 if S == 256 else 12
factor = 1
if layout == "16big":
    factor = 2
spt, heads = 4, 1
cyl = spt * heads
total_sectors = 112 if with_snapshot else 60
disk = bytearray(total_sectors * S)


def sector(n):
    return n * S


# Area table
areas = {0: (1, 2, 100 if with_snapshot else 40), 1: (27 if with_snapshot else 12, 1, 8)}
for a, (start, cat, units) in areas.items():
    e = a * spacing
    disk[e] = ord("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[a])
    struct.pack_into("<HBH", disk, e + 1, start, cat, units)
if S == 256:
    disk[0xDE:0xE0] = b"JR"
if factor > 1:
    if S == 256:
        disk[0xE0:0xE2] = b"BS"
    else:
        disk[0x1C0] = ord("B")
        disk[0x1C2] = ord("S")

unit_bytes = S * factor
files = [
    (3, b"hello code     ", bytes((i * 13) & 255 for i in range(300)), 32768, 0, 0),
    (0, b"prog           ", bytes(range(100)), 10, 100, 0),
]
if with_snapshot:
    ram = bytearray(49152)
    sp = 0xFE00
    ram[sp - 2 - 16384:sp - 16384] = b"L:"
    ram[sp - 16384 + 22:sp - 16384 + 24] = struct.pack("<H", 0x8000)
    files.append((3, b"snap           ", bytes(ram), 16384, 0, sp))

for a, (start, cat, units) in areas.items():
    first = start * cyl
    cat_units = (cat + factor - 1) // factor
    free = cat_units
    entries = files if a == 0 else []
    for k, (ftype, name, data, p1, p2, snap_sp) in enumerate(entries):
        n_units = (len(data) + unit_bytes - 1) // unit_bytes
        entry = struct.pack("<B15sHHHHBH5x", ftype, name, len(data) & 0xFFFF, p1, p2, free, n_units, snap_sp)
        at = sector(first) + S + 32 * k
        disk[at:at + 32] = entry
        d = sector(first) + free * unit_bytes
        disk[d:d + len(data)] = data
        free += n_units
    h = sector(first)
    struct.pack_into("<HHBBHB", disk, h, free, units, cat, disk[a * spacing], start, cat_units)

out = bytes(disk)
if layout == "8drive":
    spread = bytearray(len(out) * 2)
    spread[0::2] = out
    out = bytes(spread)
sys.stdout.buffer.write(out)
