#!/usr/bin/env bash
# mount of Pelmor disks made by pelmor init (16-bit RAW, 8-bit HDF 256 with big
# sectors): the areas as folders, files read in their export form, ZX files
# copied in stored exactly as pelmor import stores them, rm as pelmor erase,
# mv refused, and the errors a shell sees.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
skip_unless_built mount "mount: mounting is not in this build" "$CLI" mount "$work/none.img" "$work"
[ -c /dev/fuse ] || { echo "skipped: /dev/fuse missing"; exit 77; }
for tool in fusermount3 python3 findmnt; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
mnt="$work/mnt" mnt2="$work/mnt2"
mkdir -p "$mnt" "$mnt2"
trap '"$CLI" unmount "$mnt" 2>/dev/null; "$CLI" unmount "$mnt2" 2>/dev/null; rm -rf "$work"' EXIT

# The PC files: a 48K .sna, a screen, a raw file, a tape with a program and a
# code block of the same name and a headerless block, a bad screen, a cut
# .z80, a .doc.
cat > "$work/make.py" <<'PY'
import struct, sys
out = sys.argv[1]
h = bytearray(27)
h[0] = 0x3F
struct.pack_into('<H', h, 23, 0x6000)
ram = bytearray((a * 7 + a // 256) & 0xFF for a in range(49152))
open(out + '/snap.sna', 'wb').write(h + ram)
# Half a download of a version 1 .z80 (PC 0x8000, SP 0x6000)
z = bytearray(30)
z[7], z[9] = 0x80, 0x60
open(out + '/cut.z80', 'wb').write(z + ram[:20000])
for i in range(1, 7):
    open(out + '/x%d.bin' % i, 'wb').write(bytes([i]) * 49152)
PY
python3 "$work/make.py" "$work"
python3 "$TESTS_DIR/support/zx_pc_files.py" "$work"

hdf256_file() {  # FILE SIZE: an HDF 256 image with its header
  { printf 'RS-IDE\x1a\x10\x01\x80\x00'; head -c 117 /dev/zero; } > "$1"
  truncate -s "$2" "$1"
}

# The error a command reported (its strerror text), or "ok".
outcome() { local err; err=$("$@" 2>&1 >/dev/null) && echo ok || echo "${err##*: }"; }

for form in raw hdf256-big; do
  img="$work/$form.img" ref="$work/$form-ref.img"
  case $form in
    raw) truncate -s $((32 * 8 * 60 * 512)) "$img"; big=; fmt=() ;;
    *) hdf256_file "$img" $((128 + 32 * 8 * 60 * 256)); big=--big-sectors; fmt=(--format hdf256) ;;
  esac
  "$CLI" pelmor init "$img" "${fmt[@]}" --chs 32,8,60 $big --yes >/dev/null || { expect_eq "$form init" 0 1; continue; }
  cp "$img" "$ref"
  pel() { "$CLI" pelmor "$1" "$2" "${@:3}" "${fmt[@]}" --chs 32,8,60; }

  "$CLI" mount "$img" "$mnt" "${fmt[@]}" 2>"$work/err"
  expect_eq "$form mount" 0 $?
  expect_eq "$form guessed geometry" "$("$CLI" pelmor guess "$ref" "${fmt[@]}" | tail -n 1) (guessed)" "$(cat "$work/err")"
  expect_eq "$form source and type" "$img fuse.retrodisk" "$(findmnt -n -o SOURCE,FSTYPE "$mnt")"
  expect_eq "$form areas" "0 1 2 3 4 5 6 7 8 9 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z" \
    "$(ls "$mnt" | paste -sd' ')"
  "$CLI" pelmor ls "$img" A "${fmt[@]}" --chs 32,8,60 >/dev/null 2>&1
  expect_eq "$form medium locked while mounted" 1 $?
  "$CLI" mount "$img" "$mnt2" "${fmt[@]}" --read-only >/dev/null 2>&1
  expect_eq "$form a second mount of a held medium fails" 1 $?

  # Copied in one by one, in the order the reference import takes them: to the
  # top folder, to the area of the name, to another area's folder.
  cp "$work/snap.sna" "$mnt/" && cp "$work/screen.scr" "$mnt/S/" && cp "$work/code.bin" "$mnt/B/" &&
    cp "$work/game.tap" "$mnt/G/"
  expect_eq "$form copies" 0 $?
  pel import "$ref" "$work/snap.sna" "$work/screen.scr" "$work/code.bin" "$work/game.tap" >/dev/null
  expect_eq "$form listing of S" "screen.tap 6937|snap.z80 49182" "$(cd "$mnt/S" && stat -c '%n %s' * | paste -sd'|')"
  expect_eq "$form B keeps nothing" "" "$(ls "$mnt/B")"
  expect_eq "$form tape blocks" "loader.tap 65|re1game.tap 525|hl1game.tap 125" \
    "$(stat -c '%n %s' "$mnt/L/"* "$mnt/R/"* "$mnt/H/"* | sed 's|.*/||' | paste -sd'|')"

  # Reading: the bytes pelmor export writes for the file alone.
  exp="$work/exp-$form"; mkdir -p "$exp"
  pel export "$ref" S:snap S:screen C:code --to "$exp" >/dev/null
  expect_eq "$form snapshot as exported" ok "$(cmp "$exp/snap.z80" "$mnt/S/snap.z80" && echo ok)"
  rm "$exp"/*.tap; pel export "$ref" S:screen --to "$exp" >/dev/null
  expect_eq "$form tape as exported" ok "$(cmp "$exp/screen.tap" "$mnt/S/screen.tap" && echo ok)"
  # The copy of a copied-out file goes back in as the same file (another name).
  cp "$mnt/C/code.tap" "$work/copy.tap"
  expect_eq "$form code tape" ok "$(cmp "$exp/../code.bin" <(tail -c +25 "$work/copy.tap" | head -c 3000) && echo ok)"

  # Errors, as a shell sees them.
  expect_eq "$form bad screen" "Invalid argument" "$(outcome cp "$work/bad.scr" "$mnt/")"
  expect_eq "$form cut snapshot" "Invalid argument" "$(outcome cp "$work/cut.z80" "$mnt/")"
  expect_eq "$form unknown kind" "Invalid argument" "$(outcome cp "$work/notes.doc" "$mnt/D/")"
  expect_eq "$form name taken" "File exists" "$(outcome cp "$work/code.bin" "$mnt/")"
  expect_eq "$form existing file" "File exists" "$(outcome cp "$work/copy.tap" "$mnt/C/code.tap")"
  expect_eq "$form no folders" "Operation not permitted" "$(outcome mkdir "$mnt/A/new")"
  expect_eq "$form areas stay" "Operation not permitted" "$(outcome rmdir "$mnt/Q")"
  expect_eq "$form not the last file" "Operation not permitted" "$(outcome rm "$mnt/S/snap.z80")"
  # Names come from the files' contents: no rename, and mv copies nothing away.
  expect_eq "$form mv refused, the file kept" "Operation not permitted|49182" \
    "$(outcome mv "$mnt/S/snap.z80" "$mnt/S/other.z80")|$(wc -c < "$mnt/S/snap.z80")"
  expect_eq "$form the last file" ok "$(outcome rm "$mnt/S/screen.tap")"
  expect_eq "$form no such file" "No such file or directory" "$(outcome rm "$mnt/S/screen.tap")"
  pel erase "$ref" S:screen >/dev/null
  full=ok
  for i in 1 2 3 4 5 6; do
    r=$(outcome cp "$work/x$i.bin" "$mnt/X/")
    [ "$r" = ok ] || { full=$r; break; }
    pel import "$ref" "$work/x$i.bin" >/dev/null
  done
  expect_eq "$form area full" "No space left on device" "$full"
  size=$("$CLI" pelmor areas "$ref" "${fmt[@]}" --chs 32,8,60 | head -n 1 | tr -dc 0-9)
  free=$(pel ls "$ref" A | tail -n 1 | sed 's/.*Free: //; s/ KB//')
  expect_eq "$form df of an empty area" "$size $free" "$(df --output=size,avail "$mnt/A" | tail -n 1 | xargs)"

  "$CLI" unmount "$mnt"
  expect_eq "$form unmount" 0 $?
  expect_eq "$form unmounted" "" "$(findmnt -n "$mnt")"
  # What the mount stored is what the imports and erases stored.
  expect_eq "$form same medium as pelmor import" ok "$(cmp "$ref" "$img" && echo ok)"
done

# Read-only: nothing goes in, the files still read.
"$CLI" mount "$work/raw.img" "$mnt" --read-only --chs 32,8,60
expect_eq "read-only mount" 0 $?
expect_eq "read-only refuses" "Read-only file system" "$(outcome cp "$work/code.bin" "$mnt/")"
expect_eq "read-only reads" 49182 "$(wc -c < "$mnt/S/snap.z80")"
"$CLI" mount "$work/raw.img" "$mnt2" >/dev/null 2>&1
expect_eq "no writing mount beside a reading one" 1 $?
"$CLI" unmount "$mnt"
"$CLI" unmount "$mnt" 2>/dev/null
expect_eq "unmount of no mount fails" 1 $?

finish
