#!/usr/bin/env python3
"""Writes a small Pelmor disk for the command-line tests.

usage: make_pelmor_disk.py DIR
Writes DIR/FORM.img and DIR/FORM-big.img (big sectors) for every FORM, and
DIR/screen.bin, the data of the first file.
FORM: raw (16-bit layout, plain sectors), hdf (16-bit, 128-byte header),
      hdf256 (8-bit, header and 256-byte sectors), drive8 (8-bit layout in the
      even bytes of 512-byte sectors, as on a drive).
Geometry 4 sectors x 2 heads (8 sectors per cylinder), 400 medium sectors.
Area A (cylinder 1, 230 units, or 60 with big sectors) holds two code files
and a snapshot whose register block lies at 0x5B00 and holds the bytes
0x10..0x27 (interrupts 0xFF, I 0x3F); areas B (cylinder 40) and C (cylinder 45)
are empty, 10 units each.
"""
import struct
import sys

def make(out, form, big):
    eight = form in ("hdf256", "drive8")
    S = 256 if eight else 512
    factor = (4 if eight else 2) if big else 1
    unit = S * factor
    spacing = 6 if eight else 12
    CYL = 8
    disk = bytearray(400 * S)

    def sector(n):
        return n * S

    def set_area(i, letter, cyl, cat_sectors, units):
        e = i * spacing
        disk[e:e + 6] = struct.pack("<cHBH", letter.encode(), cyl, cat_sectors, units)
        cat_units = -(-cat_sectors // factor)
        h = sector(cyl * CYL)
        disk[h:h + 9] = struct.pack("<HHBcHB", cat_units, units, cat_sectors, letter.encode(), cyl, cat_units)

    def add_file(cyl, slot, name, ftype, p1, p2, data, sp=0):
        h = sector(cyl * CYL)
        first = struct.unpack_from("<H", disk, h)[0]
        units = -(-len(data) // unit)
        start = sector(cyl * CYL + first * factor)
        disk[start:start + len(data)] = data
        e = h + S + 32 * slot
        disk[e:e + 27] = struct.pack("<B15sHHHHBH", ftype, name.ljust(15).encode(), len(data), p1, p2, first, units, sp)
        struct.pack_into("<H", disk, h, first + units)


    if eight:
        disk[0xDE:0xE0] = b"JR"
        if big:
            disk[0xE0:0xE2] = b"BS"
    elif big:
        disk[0x1C0] = ord("B")
        disk[0x1C2] = ord("S")
    set_area(0, "A", 1, 2, 230 if factor == 1 else 60)
    set_area(1, "B", 40, 2, 10)
    set_area(2, "C", 45, 2, 10)
    add_file(1, 0, "SCREEN", 3, 16384, 32768, bytes((i * 7 + 1) & 255 for i in range(6912)))
    add_file(1, 1, "run me", 0, 10, 300, bytes((i * 5 + 3) & 255 for i in range(300)))
    ram = bytearray((i * 3) & 255 for i in range(49152))
    block = 0x5B00 - 0x4000
    ram[block - 2:block] = b"L:"
    ram[block:block + 24] = bytes(range(0x10, 0x28))
    ram[block + 18] = 0xFF
    ram[block + 19] = 0x3F
    add_file(1, 2, "SNAP", 3, 16384, 0, bytes(ram), 0x5B00)

    header = b"RS-IDE\x1a\x10" + bytes([1 if eight else 0]) + b"\x80\x00" + bytes(117)
    with open(out, "wb") as f:
        if form == "raw":
            f.write(disk)
        elif form == "drive8":
            wide = bytearray(len(disk) * 2)
            wide[0::2] = disk
            f.write(wide)
        else:
            f.write(header + disk)


folder = sys.argv[1]
for form in ("raw", "hdf", "hdf256", "drive8"):
    make(f"{folder}/{form}.img", form, False)
    make(f"{folder}/{form}-big.img", form, True)
with open(f"{folder}/screen.bin", "wb") as f:
    f.write(bytes((i * 7 + 1) & 255 for i in range(6912)))
