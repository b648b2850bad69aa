#!/usr/bin/env bash
# What the transfers do beside copying: compressed images in and out, sparse
# reads, SHA-256 in the same pass, the read-back of a write and the rescue read
# of a device with failing sectors.
set -u
. "$TESTS_DIR/support/cli_lib.sh"

same() { cmp -s "$1" "$2" && echo same || echo differ; }

# A card-like image: data, then zeros (whole chunks), then data again.
img="$work/card.img"
head -c $((1024 * 512)) /dev/urandom > "$img"
head -c $((2048 * 512)) /dev/zero >> "$img"
head -c $((1024 * 512)) /dev/urandom >> "$img"

# Images compressed by the usual tools write the same bytes as the plain image.
gzip -kc "$img" > "$img.gz"; xz -kc "$img" > "$img.xz"; zstd -qc "$img" > "$img.zst"
bzip2 -kc "$img" > "$img.bz2"; (cd "$work" && zip -q card.zip card.img)
if ! built archive; then
  out=$("$CLI" read "$img" "$work/r.img.zst" 2>&1); expect_eq "zst not built: read exit" 1 $?
  expect_contains "zst not built: read says so" "$work/r.img.zst: zstd images are not in this build" "$out"
  expect_eq "zst not built: no file" no "$([ -e "$work/r.img.zst" ] && echo yes || echo no)"
fi
skip_unless_built archive "$img.xz: xz images are not in this build" "$CLI" identify "$img.xz"
target="$work/target.img"
make_target() { head -c $((5000 * 512)) /dev/zero > "$target"; }
make_target
"$CLI" write "$img" "$target" --yes > "$work/plain.out" 2>/dev/null; expect_eq "plain write exit" 0 $?
cp "$target" "$work/plain.target"
for f in "$img.gz" "$img.xz" "$img.zst" "$img.bz2" "$work/card.zip"; do
  make_target
  out=$("$CLI" write "$f" "$target" --yes 2>&1); expect_eq "write ${f##*.} exit" 0 $?
  expect_contains "write ${f##*.} verified" "verified: 4096 sectors" "$out"
  expect_contains "write ${f##*.} status" "2097152 bytes (4096 sectors ) written to file." "$out"
  expect_eq "write ${f##*.} bytes" same "$(same "$work/plain.target" "$target")"
done
out=$("$CLI" write "$img" "$target" --yes --no-verify 2>&1)
expect_eq "no-verify prints no count" "" "$(printf '%s' "$out" | grep verified)"

# identify and convert read through the container.
expect_contains "identify xz" "sectors: 4096" "$("$CLI" identify "$img.xz")"
"$CLI" convert "$img.zst" "$work/conv.hdf" --format raw --chs 32,8,16 > /dev/null; expect_eq "convert zst exit" 0 $?
tail -c +129 "$work/conv.hdf" > "$work/conv.data"
expect_eq "convert zst data" same "$(same "$img" "$work/conv.data")"

# The browsers need random access: they name the command that decompresses.
out=$("$CLI" partitions "$img.zst" 2>&1); expect_eq "partitions of .zst exit" 1 $?
expect_contains "partitions of .zst" "Error: Decompress the image first: zstd -d $img.zst" "$out"
out=$("$CLI" pelmor areas "$img.gz" 2>&1); expect_eq "pelmor of .gz exit" 1 $?
expect_contains "pelmor of .gz" "Error: Decompress the image first: gzip -dk $img.gz" "$out"

# Reads into compressed images decompress to the RAW read; the RAW read is sparse.
"$CLI" read "$img" "$work/r.img" > /dev/null; expect_eq "raw read exit" 0 $?
expect_eq "raw read data" same "$(same "$img" "$work/r.img")"
used=$(( $(stat -c %b "$work/r.img") * $(stat -c %B "$work/r.img") ))
expect_eq "sparse read holes" yes "$([ "$used" -le $(( $(stat -c %s "$img") * 55 / 100 )) ] && echo yes || echo "no ($used)")"
for z in gz xz zst; do
  "$CLI" read "$img" "$work/r.img.$z" --verify > "$work/z.out"; expect_eq "read $z exit" 0 $?
  expect_contains "read $z verified" "verified: 4096 sectors" "$(cat "$work/z.out")"
done
gzip -dc "$work/r.img.gz" > "$work/d"; expect_eq "gunzip" same "$(same "$work/r.img" "$work/d")"
xz -dc "$work/r.img.xz" > "$work/d"; expect_eq "unxz" same "$(same "$work/r.img" "$work/d")"
zstd -qdc "$work/r.img.zst" > "$work/d"; expect_eq "unzstd" same "$(same "$work/r.img" "$work/d")"
"$CLI" read "$img" "$work/forced" --compress xz > /dev/null
expect_eq "--compress xz" same "$(xz -dc "$work/forced" | cmp -s - "$img" && echo same)"

# SHA-256 in the same pass is sha256sum's, and its file passes sha256sum -c.
for cmd in "read $img r.hdf --format hdf --chs 32,8,16" "write $img.xz $target --yes" "convert $img c.hdf --format raw --chs 32,8,16" "read $img r.img.zst --yes"; do
  set -- $cmd
  rm -f "$work/sum"  # an existing checksum file is replaced only after a question
  out=$(cd "$work" && "$CLI" $cmd --sha256 sum 2>&1); expect_eq "sha256 $1 $3 exit" 0 $?
  hashed=$([ "$1" = write ] && echo "$2" || echo "$3")
  expect_contains "sha256 $1 $3 value" "sha256: $(cd "$work" && sha256sum "$hashed" | cut -c1-64)" "$out"
  expect_eq "sha256 $1 $3 check" 0 "$(cd "$work" && sha256sum -c --quiet sum > /dev/null 2>&1; echo $?)"
done

# An image of unknown size (gzip) larger than the medium stops at its end, and says so.
head -c $((1000 * 512)) /dev/zero > "$work/small.img"
out=$("$CLI" write "$img.gz" "$work/small.img" --yes 2>&1); expect_eq "gz larger than medium exit" 1 $?
expect_contains "gz larger than medium message" "larger than the medium" "$out"
# Unanswered, the first question is printed and cancels.
out=$("$CLI" write "$img.gz" "$work/small.img" 2>&1 < /dev/null); expect_eq "gz size unknown cancelled" 3 $?
expect_eq "gz size unknown question" "Size unknown: The size of the image is unknown until it is read: the write stops at the end of the medium." "$out"
expect_eq "xz size known: no question" "Write to selected file!: Are you sure?" "$("$CLI" write "$img.xz" "$target" 2>&1 < /dev/null)"

# Rescue: a loop device whose reads fail in two ranges (FUSE under it).
if [ -n "${FAULTY_FUSE:-}" ]; then
  . "$TESTS_DIR/support/faulty_loop.sh"
  faulty_loop_start "$work/fuse" "$img" "$((300 * 512))+512,$((3000 * 512))+1536"
  status=$?
  if [ $status -eq 0 ]; then
    dev=$faulty_loop_device
    out=$("$CLI" read "$dev" "$work/x.img" 2>&1); expect_eq "plain read stops" 1 $?
    # Buffered, the kernel fails the whole 4 KiB page: its first sector is named.
    expect_contains "plain read stops at the page" "Read error at sector 296" "$out"
    out=$("$CLI" read "$dev" "$work/resc.hdf" --rescue --format hdf --chs 32,8,16 --start 100 --count 3900 2>&1)
    expect_eq "rescue exit" 1 $?
    expect_contains "rescue count" "4 unreadable sectors: 300, 3000-3002" "$out"
    expect_contains "rescue hint" "ddrescue -r3 -i 51200 -o 128 -s 1996800 $dev $work/resc.hdf $work/resc.hdf.map" "$out"
    expect_contains "rescue status" "3900 sectors copied from drive into file of 1996928 bytes." "$out"
    cp "$img" "$work/expect"
    dd if=/dev/zero of="$work/expect" bs=512 seek=300 count=1 conv=notrunc status=none
    dd if=/dev/zero of="$work/expect" bs=512 seek=3000 count=3 conv=notrunc status=none
    dd if="$work/expect" of="$work/expect.range" bs=512 skip=100 count=3900 status=none
    tail -c +129 "$work/resc.hdf" > "$work/resc.data"
    expect_eq "rescue data" same "$(same "$work/expect.range" "$work/resc.data")"
    expect_contains "map bad ranges" "0x00025800  0x00000200  -" "$(cat "$work/resc.hdf.map")"
    expect_contains "map bad ranges 2" "0x00177000  0x00000600  -" "$(cat "$work/resc.hdf.map")"
    # The hint, as a user runs it: ddrescue takes the map, retries, and leaves the header alone.
    head -c 128 "$work/resc.hdf" > "$work/header"
    ddrescue -r1 -i 51200 -o 128 -s 1996800 "$dev" "$work/resc.hdf" "$work/resc.hdf.map" > /dev/null 2>&1
    expect_eq "ddrescue accepts the map" 0 $?
    expect_eq "ddrescue keeps the header" same "$(head -c 128 "$work/resc.hdf" | cmp -s - "$work/header" && echo same)"
    tail -c +129 "$work/resc.hdf" > "$work/resc.data"
    expect_eq "ddrescue leaves the data" same "$(same "$work/expect.range" "$work/resc.data")"
    # Verified, the sectors left as zeros compare as zeros; compressed, the map is the same.
    out=$("$CLI" read "$dev" "$work/resc.img.zst" --rescue --verify 2>&1); expect_eq "rescue verify exit" 1 $?
    expect_contains "rescue verify" "verified: 4096 sectors" "$out"
    expect_contains "rescue to zst count" "4 unreadable sectors: 300, 3000-3002" "$out"
    expect_contains "rescue to zst no ddrescue" "ddrescue cannot retry into this image: it is compressed" "$out"
    expect_eq "rescue to zst data" same "$(zstd -qdc "$work/resc.img.zst" | cmp -s - "$work/expect" && echo same)"
  else
    echo "rescue skipped: no FUSE or loop device here"
  fi
fi
finish
