#!/usr/bin/env bash
# The 8.3 names that put, mkdir and the mount store for the names people have
# (UTF-8 and Latin-1 names, leading and extra dots, spaces, names that differ in
# case or meet as 8.3): each is a name fsck.fat takes and mdir lists, and the
# command says what it stored; a name that cannot be stored is refused before
# anything is written. Also a put killed while the second file's data is
# written: the first file is whole on the medium and a later put leaves it so.
set -u
. "$TESTS_DIR/support/cli_lib.sh"
for tool in mkfs.fat fsck.fat mdir mtype sha256sum; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
export TZ=UTC MTOOLS_SKIP_CHECK=1 LC_ALL=C

# A superfloppy of one-sector clusters whose data area starts at 81 KiB.
new_volume() { rm -f "$1"; mkfs.fat -F 16 -s 1 -R 2 -C "$1" 8192 >/dev/null; }
sum() { sha256sum < "$1" | cut -d' ' -f1; }
listed() { mdir -b -i "$1" "::$2" 2>/dev/null | sed 's|/$||; s|^.*/||' | sort | paste -sd' '; }

pc="$work/pc"
mkdir -p "$pc"
latin1=$(printf '\345.txt')  # å.txt in Latin-1: its first byte is FAT's "deleted" mark
for name in '山.txt' "$latin1" .profile v1.2.txt a.b.c 'my dir' readme.txt README.TXT \
            longfilename.txt longfilenam2.txt ...; do
  printf '%s' "$name" > "$pc/$name"
done
img="$work/names.img"

# put NAME: the stored name, what put says, and the bytes read back.
while IFS='|' read -r name stored said; do
  new_volume "$img"
  out=$("$CLI" put "$img" --partition 0 "$pc/$name" 2>&1)
  expect_eq "put $name: status" 0 $?
  expect_eq "put $name: listed" "$stored" "$(listed "$img" /)"
  expect_eq "put $name: said" "$said" "$(printf '%s\n' "$out" | grep ' stored as ')"
  expect_eq "put $name: bytes" "$name" "$(mtype -i "$img" "::$stored")"
  expect_eq "put $name: fsck.fat" "" "$(fsck_findings "$img")"
done <<EOF
山.txt|_.TXT|山.txt stored as _.TXT
$latin1|_.TXT|$latin1 stored as _.TXT
.profile|PROFILE|.profile stored as PROFILE
v1.2.txt|V12.TXT|v1.2.txt stored as V12.TXT
a.b.c|AB.C|a.b.c stored as AB.C
my dir|MY_DIR|my dir stored as MY_DIR
readme.txt|README.TXT|
EOF

# Names that meet on the volume are refused, naming the file; the medium is unchanged.
new_volume "$img"
"$CLI" put "$img" --partition 0 "$pc/readme.txt" "$pc/longfilename.txt" >/dev/null 2>&1
for name in README.TXT longfilenam2.txt; do
  before=$(sum "$img")
  err=$("$CLI" put "$img" --partition 0 "$pc/$name" 2>&1 >/dev/null)
  expect_eq "put $name over an 8.3 name taken: status and message" "1 $pc/$name: name already in Dir.: Name exists!" "$? $err"
  expect_eq "put $name over an 8.3 name taken: medium unchanged" "$before" "$(sum "$img")"
done
before=$(sum "$img")
err=$("$CLI" put "$img" --partition 0 "$pc/..." 2>&1 >/dev/null)
expect_eq "put of a name with nothing to store" "1 $pc/...: no 8.3 name can be made of it: Invalid filename!" "$? $err"
expect_eq "put of a name with nothing to store: medium unchanged" "$before" "$(sum "$img")"
expect_eq "names taken: listed" "LONGFILE.TXT README.TXT" "$(listed "$img" /)"

# mkdir NAME: the same rule for folders.
new_volume "$img"
while IFS='|' read -r name stored said; do
  out=$("$CLI" mkdir "$img" --partition 0 "$name" 2>&1)
  expect_eq "mkdir $name: status" 0 $?
  expect_eq "mkdir $name: said" "$said" "$(printf '%s\n' "$out" | grep ' stored as ')"
  expect_contains "mkdir $name: listed" "$stored" "$(listed "$img" /)"
done <<EOF
山|_|山 stored as _
.git|GIT|.git stored as GIT
v1.2|V1.2|
a.b.c|AB.C|a.b.c stored as AB.C
my dir|MY_DIR|my dir stored as MY_DIR
Games|GAMES|
EOF
expect_eq "mkdir: listed" "AB.C GAMES GIT MY_DIR V1.2 _" "$(listed "$img" /)"
expect_eq "mkdir: fsck.fat" "" "$(fsck_findings "$img")"
before=$(sum "$img")
for name in GAMES games; do
  err=$("$CLI" mkdir "$img" --partition 0 "$name" 2>&1 >/dev/null)
  expect_eq "mkdir $name again" "1 $name: name already in Dir.: Name exists!" "$? $err"
done
err=$("$CLI" mkdir "$img" --partition 0 ... 2>&1 >/dev/null)
expect_eq "mkdir ..." "1 ...: no 8.3 name can be made of it: Invalid filename!" "$? $err"
expect_eq "mkdir refusals: medium unchanged" "$before" "$(sum "$img")"

# A put killed (SIGXFSZ, as abruptly as a pulled card) at the first write of the
# second file's data, which lies past the file size limit: the first file is
# stored whole, and the next put does not take its clusters.
new_volume "$img"
head -c 3000 /dev/urandom > "$pc/first.txt"  # clusters 2 to 7: up to 84 KiB
head -c 100000 /dev/urandom > "$pc/second.bin"
head -c 200000 /dev/urandom > "$pc/third.bin"
{ (ulimit -f 84; exec "$CLI" put "$img" --partition 0 "$pc/first.txt" "$pc/second.bin") >/dev/null 2>&1; } 2>/dev/null
expect_eq "put killed in the second file: ended by the signal" 153 $?
expect_eq "put killed in the second file: fsck.fat" "" "$(fsck_findings "$img")"
expect_eq "put killed in the second file: listed" "FIRST.TXT" "$(listed "$img" /)"
"$CLI" put "$img" --partition 0 "$pc/third.bin" >/dev/null
expect_eq "the next put: status and listing" "0 FIRST.TXT THIRD.BIN" "$? $(listed "$img" /)"
expect_eq "the next put: first file unchanged" "$(sum "$pc/first.txt")" "$(mtype -i "$img" ::FIRST.TXT | sha256sum | cut -d' ' -f1)"
expect_eq "the next put: third file whole" "$(sum "$pc/third.bin")" "$(mtype -i "$img" ::THIRD.BIN | sha256sum | cut -d' ' -f1)"
expect_eq "the next put: fsck.fat" "" "$(fsck_findings "$img")"

# The mount: files take the same names; a folder name must read back as given,
# since the system looks the new folder up by it at once.
if built mount && [ -c /dev/fuse ] && command -v fusermount3 >/dev/null; then
  mnt="$work/mnt"
  mkdir -p "$mnt"
  trap '"$CLI" unmount "$mnt" 2>/dev/null; rm -rf "$work"' EXIT
  outcome() { local err; err=$("$@" 2>&1 >/dev/null) && echo ok || echo "${err##*: }"; }
  new_volume "$img"
  "$CLI" mount "$img" "$mnt" >/dev/null
  p="$mnt/0"
  expect_eq "mount: cp 山.txt" ok "$(outcome cp "$pc/山.txt" "$p/")"
  expect_eq "mount: cp Latin-1 name onto the same 8.3 name" "File exists" "$(outcome cp "$pc/$latin1" "$p/")"
  expect_eq "mount: cp v1.2.txt" ok "$(outcome cp "$pc/v1.2.txt" "$p/")"
  expect_eq "mount: cp .profile" "Invalid argument" "$(outcome cp "$pc/.profile" "$p/")"
  free_before=$(df --output=avail "$p" | tail -n 1)
  expect_eq "mount: mkdir 'my dir'" "Invalid argument" "$(outcome mkdir "$p/my dir")"
  expect_eq "mount: mkdir 山" "Invalid argument" "$(outcome mkdir "$p/山")"
  expect_eq "mount: mkdir a.b.c" "Invalid argument" "$(outcome mkdir "$p/a.b.c")"
  expect_eq "mount: refused folders take no space" "$free_before" "$(df --output=avail "$p" | tail -n 1)"
  expect_eq "mount: mkdir v1.2" ok "$(outcome mkdir "$p/v1.2")"
  renamed() { python3 -c 'import errno, os, sys
try:
    os.rename(sys.argv[1], sys.argv[2]); print("ok")
except OSError as e:
    print(errno.errorcode[e.errno])' "$@"; }
  expect_eq "mount: mv to 'my dir'" EINVAL "$(renamed "$p/V1.2" "$p/my dir")"
  expect_eq "mount: mv to a.b" ok "$(outcome mv "$p/V12.TXT" "$p/a.b")"
  expect_eq "mount: listing" "A.B V1.2 _.TXT" "$(ls "$p" | sort | paste -sd' ')"
  "$CLI" unmount "$mnt"
  expect_eq "mount: listed by mdir" "A.B V1.2 _.TXT" "$(listed "$img" /)"
  expect_eq "mount: fsck.fat" "" "$(fsck_findings "$img")"
else
  echo "mount rows skipped: no FUSE"
fi

finish
