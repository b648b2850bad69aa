#!/usr/bin/env bash
# What sector 0 holds on disks made by the usual tools, and their byte-swapped
# copies: identify's medium type and the partition list.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in atari-hd-image parted sfdisk mkfs.fat; do command -v $tool >/dev/null || { echo "no $tool"; exit 77; }; done

type_of() { "$CLI" identify "$1" | sed -n 's/^medium_type: \([0-9]*\).*/\1/p'; }
swapped_copy() { dd if="$1" of="$1.sw" bs=1M conv=swab status=none; }

# atari-hd-image: a PC boot record (one type 06 entry at sector 1) whose boot code
# holds a media byte 0xF8 but no FAT parameter block.
atari-hd-image 32 "$work/hatari.img" >/dev/null 2>&1
truncate -s 64M "$work/atari.img"
parted -s "$work/atari.img" mklabel atari mkpart primary fat16 1MiB 30MiB 2>/dev/null
truncate -s 64M "$work/msdos.img"
parted -s "$work/msdos.img" mklabel msdos mkpart primary fat16 1MiB 30MiB 2>/dev/null
truncate -s 64M "$work/sfdisk.img"
printf 'label: dos\nstart=2048, size=40000, type=6\n' | sfdisk -q "$work/sfdisk.img" >/dev/null 2>&1
mkfs.fat -A -F 16 -C "$work/whole.img" 32768 >/dev/null 2>&1
for f in hatari atari msdos sfdisk whole; do swapped_copy "$work/$f.img"; done

# Its one partition as sfdisk reads it (the other entries are empty).
hatari_entry=$(sfdisk -d "$work/hatari.img" | awk -F'[=,]' '/start=/ && $6 !~ /^ *0$/ { gsub(/ /, ""); print $2, $4 }')
hatari_start=${hatari_entry% *}
hatari_size=${hatari_entry#* }

# name | medium_type | partitions (start count text)
while IFS='|' read -r name type rows; do
  expect_eq "$name: medium_type" "$type" "$(type_of "$work/$name")"
  expect_eq "$name: partitions" "$(printf "$rows")" "$("$CLI" partitions "$work/$name" 2>/dev/null | cut -f2-)"
done <<TABLE
hatari.img|1|$hatari_start\t$hatari_size\tBigDOS prim.: $((hatari_size / 2)) KB
hatari.img.sw|0|
atari.img|11|2048\t59392\tPrimary: 29696 KB
atari.img.sw|11|2048\t59392\tPrimary: 29696 KB
msdos.img|1|2048\t59392\tBigDOS prim.: 29696 KB
msdos.img.sw|0|
sfdisk.img|1|2048\t40000\tBigDOS prim.: 20000 KB
sfdisk.img.sw|0|
whole.img|13|0\t65536\tDOS16 part. 32768 KB
whole.img.sw|0|
TABLE

# The volume of the atari-hd-image disk opens: its root folder lists without error.
expect_eq "atari-hd-image volume opens" "0" "$("$CLI" ls "$work/hatari.img" --partition 0 >/dev/null 2>&1; echo $?)"

# put and get on it, checked by mtools at the partition's offset and by fsck.fat
# on a copy of the partition (it takes no offset). The tool's volume runs one
# sector past its table entry and carries a label fsck.fat notes: the copy runs to
# the disk's end, and put must add no finding to those of the fresh disk.
if command -v mdir >/dev/null && command -v fsck.fat >/dev/null; then
  partition_findings() {
    dd if="$work/hatari.img" of="$work/hatari.part" bs=512 skip="$hatari_start" status=none
    fsck.fat -n "$work/hatari.part" 2>&1 | grep -v -e '^fsck.fat ' -e ' files, [0-9]*/[0-9]* clusters'
  }
  fresh_findings=$(partition_findings)
  printf 'hello from the PC\n' > "$work/NOTE.TXT"
  "$CLI" put "$work/hatari.img" --partition 0 "$work/NOTE.TXT" >/dev/null
  expect_eq "atari-hd-image put status" 0 $?
  expect_eq "atari-hd-image file seen by mtools" "::/NOTE.TXT" \
    "$(mdir -b -i "$work/hatari.img@@$((hatari_start * 512))" :: 2>&1)"
  expect_eq "atari-hd-image file read by mtools" "hello from the PC" \
    "$(mtype -i "$work/hatari.img@@$((hatari_start * 512))" ::NOTE.TXT 2>&1)"
  mkdir -p "$work/hatari.get"
  "$CLI" get "$work/hatari.img" --partition 0 NOTE.TXT --to "$work/hatari.get" >/dev/null
  expect_eq "atari-hd-image get returns the file" "" "$(cmp "$work/NOTE.TXT" "$work/hatari.get/NOTE.TXT" 2>&1)"
  expect_eq "atari-hd-image fsck.fat after put" "$fresh_findings" "$(partition_findings)"
fi

finish
