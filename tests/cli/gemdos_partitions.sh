#!/usr/bin/env bash
# partitions, seek, write-pt, restore-pt and extract-partition on disks made by
# parted, sfdisk and mkfs.fat.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in parted sfdisk mkfs.fat; do command -v $tool >/dev/null || { echo "no $tool"; exit 77; }; done

# "start count" of parted's partitions (the extended container left out), one per line.
parted_ranges() {
  parted -sm "$1" unit s print 2>/dev/null | awk -F: 'NR > 2 && $1 != 0 { sub(/s$/, "", $2); sub(/s$/, "", $4); print $2, $4 }'
}
rows_ranges() { cut -f2,3 | tr '\t' ' '; }
# A FAT16 volume of $3 KiB made by mkfs.fat, placed at sector $2 of $1.
put_fat() {
  rm -f "$work/vol"
  mkfs.fat -F 16 -C "$work/vol" "$3" >/dev/null 2>&1
  dd if="$work/vol" of="$1" bs=512 seek="$2" conv=notrunc status=none
}

# An Atari disk: two primaries (GEM and BGM) and an XGM chain of three.
atari="$work/atari.img"
truncate -s 300M "$atari"
parted -s "$atari" mklabel atari mkpart primary fat16 1MiB 17MiB mkpart primary fat16 17MiB 100MiB \
  mkpart extended 100MiB 290MiB mkpart logical fat16 101MiB 140MiB mkpart logical fat16 141MiB 160MiB \
  mkpart logical fat16 161MiB 200MiB 2>/dev/null
expect_eq "parted made GEM, BGM and XGM" "GEM BGM XGM" \
  "$(dd if="$atari" bs=1 skip=$((0x1C7)) count=3 status=none) $(dd if="$atari" bs=1 skip=$((0x1D3)) count=3 status=none) $(dd if="$atari" bs=1 skip=$((0x1DF)) count=3 status=none)"
out=$("$CLI" partitions "$atari")
expect_eq "atari rows" "$(printf '0\t2048\t32768\tPrimary: 16384 KB\n1\t34816\t169984\tPrimary: 84992 KB\n2\t206848\t79872\tExtended: 39936 KB\n3\t288768\t38912\tExtended: 19456 KB\n4\t329728\t79872\tExtended: 39936 KB')" "$out"
expect_eq "atari ranges as parted reads them" "$(parted_ranges "$atari")" "$(printf '%s\n' "$out" | rows_ranges)"

# The same disk stored byte-swapped, and as an HDF image opened as HDF.
dd if="$atari" of="$work/swapped.img" bs=1M conv=swab status=none
expect_eq "swapped disk lists the same" "$out" "$("$CLI" partitions "$work/swapped.img")"
{ printf 'RS-IDE\x1a\x10\x00\x80\x00'; head -c 117 /dev/zero; cat "$atari"; } > "$work/atari.hdf"
expect_eq "HDF steps over its header" "$out" "$("$CLI" partitions "$work/atari.hdf" --format hdf)"

# PC tables: primaries 06 and 04, an extended 0F chain with 0E, 06, 04, 0B (no row) and 06,
# and a 05 chain on a second disk.
pc="$work/pc.img"
truncate -s 200M "$pc"
sfdisk -q "$pc" >/dev/null 2>&1 <<SF
label: dos
${pc}1 : start=2048, size=20480, type=6
${pc}2 : start=22528, size=10240, type=4
${pc}3 : start=40960, type=f
${pc}5 : size=20480, type=e
${pc}6 : size=10240, type=6
${pc}7 : size=8192, type=4
${pc}8 : size=8192, type=b
${pc}9 : size=4096, type=6
SF
expect_eq "pc rows" "$(printf 'BigDOS prim.: 10240 KB\nDOS16 prim.: 5120 KB\nExt. BigDOS: 10240 KB\nExt. BigDOS: 5120 KB\nExt. DOS16: 4096 KB\nExt. BigDOS: 2048 KB')" \
  "$("$CLI" partitions "$pc" | cut -f4)"
expect_eq "pc ranges as sfdisk made them" \
  "$(sfdisk -d "$pc" | awk -F'[=,]' '/start=/ && $6 !~ /^ *(f|b)$/ { gsub(/ /, ""); print $2, $4 }')" \
  "$("$CLI" partitions "$pc" | rows_ranges)"
pc5="$work/pc5.img"
truncate -s 40M "$pc5"
printf 'label: dos\n%s1 : start=2048, size=4096, type=4\n%s2 : start=8192, type=5\n%s5 : size=4096, type=e\n' \
  "$pc5" "$pc5" "$pc5" | sfdisk -q "$pc5" >/dev/null 2>&1
expect_eq "05 chain" "$(printf 'DOS16 prim.: 2048 KB\nExt. BigDOS: 2048 KB')" "$("$CLI" partitions "$pc5" | cut -f4)"

# Superfloppies: a FAT boot sector at sector 0, 512- and 1024-byte logical sectors.
mkfs.fat -F 16 -C "$work/sf512.img" 16384 >/dev/null 2>&1
mkfs.fat -F 16 -S 1024 -C "$work/sf1024.img" 16384 >/dev/null 2>&1
mkfs.fat -F 16 -C "$work/sfbig.img" 65536 >/dev/null 2>&1
expect_eq "superfloppy 512" "$(printf '0\t0\t32768\tDOS16 part. 16384 KB')" "$("$CLI" partitions "$work/sf512.img")"
expect_eq "superfloppy 1024" "$(printf '0\t0\t32768\tDOS16 part. 16384 KB')" "$("$CLI" partitions "$work/sf1024.img")"
expect_eq "superfloppy with a 32-bit total" "$(printf '0\t0\t131072\tBIGDOS part. 65536 KB')" "$("$CLI" partitions "$work/sfbig.img")"

# Seek on the Atari disk with mkfs.fat volumes, after its table entries were wiped.
put_fat "$atari" 2048 16384
put_fat "$atari" 34816 84992
put_fat "$atari" 206848 39936
dd if="$atari" of="$work/sector0.orig" bs=512 count=1 status=none
dd if=/dev/zero of="$atari" bs=1 seek=$((0x1C6)) count=48 conv=notrunc status=none
dd if="$atari" of="$work/sector0.wiped" bs=512 count=1 status=none
expect_eq "wiped table lists nothing" "" "$("$CLI" partitions "$atari")"
expect_eq "seek rows" "$(printf '2048  16 MB\n34816  83 MB\n206848  39 MB')" "$("$CLI" seek "$atari")"
expect_eq "seek over the first sectors only" "2048  16 MB" "$("$CLI" seek "$atari" --count 34816)"

# write-pt: backup of the old sector 0, then a table parted reads with the same starts and sizes.
out=$("$CLI" write-pt "$atari" --backup "$work/backup.img" --yes)
expect_eq "write-pt exit" 0 $?
expect_eq "write-pt rows" "$(printf '0\t2048\t32768\tPrimary: 16384 KB\n1\t34816\t169984\tPrimary: 84992 KB\n2\t206848\t79872\tPrimary: 39936 KB')" "$out"
expect_eq "backup holds the old sector 0" "$(od -An -tx1 "$work/sector0.wiped")" "$(od -An -tx1 "$work/backup.img")"
expect_eq "parted reads the new table" "$(printf '2048 32768\n34816 169984\n206848 79872')" "$(parted_ranges "$atari")"

# restore-pt refuses the wiped sector (no table, no boot sector) and keeps the new table;
# it puts a recognisable saved sector 0 back byte for byte.
before=$(head -c 512 "$atari" | od -An -tx1)
"$CLI" restore-pt "$atari" "$work/backup.img" --yes > "$work/restored.txt" 2>/dev/null
expect_eq "restore-pt of the wiped sector refused" 1 $?
expect_eq "new table kept" "$before" "$(head -c 512 "$atari" | od -An -tx1)"
"$CLI" restore-pt "$atari" "$work/sector0.orig" --yes > "$work/restored.txt"
expect_eq "original table back" "$(printf '2048 32768\n34816 169984\n206848 79872\n288768 38912\n329728 79872')" \
  "$(rows_ranges < "$work/restored.txt")"
err=$("$CLI" restore-pt "$atari" "$work/missing.img" 2>&1 >/dev/null)
expect_eq "restore-pt of a missing file" "1 Error: File open failed.
$work/missing.img: No such file or directory" "$? $err"

# extract-partition equals dd of the same range, swapped with --swap.
out=$("$CLI" extract-partition "$atari" --partition 2 "$work/p2.img")
expect_eq "extract hands back the range" "206848 79872" "$out"
dd if="$atari" of="$work/p2.dd" bs=512 skip=206848 count=79872 status=none
cmp -s "$work/p2.img" "$work/p2.dd"; expect_eq "extract equals dd" 0 $?
"$CLI" extract-partition "$atari" --partition 0 "$work/p0.img" --swap >/dev/null
dd if="$atari" of="$work/p0.dd" bs=512 skip=2048 count=32768 conv=swab status=none
cmp -s "$work/p0.img" "$work/p0.dd"; expect_eq "swapped extract equals dd conv=swab" 0 $?
err=$("$CLI" extract-partition "$atari" --partition 7 "$work/p7.img" 2>&1 >/dev/null)
expect_eq "no such partition" "1 extract-partition: no partition 7 (the medium lists 5)" "$? $err"

# A drive above 4000000 sectors asks first; without --yes and a terminal the answer is Cancel.
truncate -s 2100M "$work/big.img"
cp "$work/sector0.orig" "$work/s0" && dd if="$work/s0" of="$work/big.img" conv=notrunc status=none
err=$(RETRODISK_DRIVES="$work/big.img" "$CLI" partitions drive:0 2>&1 >/dev/null </dev/null)
expect_eq "large drive question" "3 Warning!: Probably PC disk!" "$? $err"
out=$(RETRODISK_DRIVES="$work/big.img" "$CLI" partitions drive:0 --yes)
expect_eq "large drive with --yes" "$(printf '0\t2048\t32768\tPrimary: 16384 KB')" "$(printf '%s\n' "$out" | head -1)"

# A medium that cannot be opened for writing is refused as the window refuses it.
chmod a-w "$pc5"
if [ ! -w "$pc5" ]; then
  err=$("$CLI" partitions "$pc5" 2>&1 >/dev/null)
  expect_eq "read-only medium" "1 Admin ?: Access to drive denied" "$? $err"
fi
finish
