#!/usr/bin/env bash
# The checks and containers of the transfers against the tools that do the same
# job, side by side, best of ROUNDS interleaved rounds (root: loop devices):
#   write + verify to a loop device       vs the write alone         (target 2.1 x)
#   read with --sha256                    vs max(read, sha256sum)    (1.1 x)
#   read of a 90 % zero image (sparse)    vs dd conv=sparse          (1.0 x, du <= 12 %)
#   read to .zst                          vs dd | zstd -1 -T0        (1.1 x)
#   write of a .xz image to a loop device vs xz -dc | dd bs=128K     (1.1 x)
#   rescue read of a device with 100 bad sectors (FUSE fixture): map and data checked
#
#   bench/pipeline.sh [CLI]     CLI defaults to build/retrodisk-cli
#   ROUNDS=5 SIZE_MIB=1024 RESCUE_MIB=256 BENCH_DIR=/dev/shm FAULTY_FUSE=build/.../faulty_fuse
set -euo pipefail
cli=$(realpath "${1:-${CLI:-build/retrodisk-cli}}")
rounds=${ROUNDS:-5}
size_mib=${SIZE_MIB:-1024}
rescue_mib=${RESCUE_MIB:-256}
base=${BENCH_DIR:-/dev/shm}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "$base/retrodisk-pipeline.XXXXXX")
loop=""
cleanup() { [ -n "$loop" ] && losetup -d "$loop"; rm -rf "$dir"; }
trap cleanup EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
random=$dir/random.img     # card-like data: no two chunks alike
sparse=$dir/sparse.img     # 90 % zeros in whole chunks, the rest random
head -c $((size_mib << 20)) /dev/urandom > "$random"
truncate -s $((size_mib << 20)) "$sparse"
for ((mib = 0; mib < size_mib; mib += 10)); do
  dd if=/dev/urandom of="$sparse" bs=1M seek=$mib count=1 conv=notrunc status=none
done
# The .zst and .xz inputs are of the card-like sparse image (what cards hold).
xz -T0 -1 -kc "$sparse" > "$dir/sparse.img.xz"
truncate -s $((size_mib << 20)) "$dir/disk"
loop=$(losetup -f --show "$dir/disk")

declare -A best
run() {  # NAME COMMAND...: best elapsed milliseconds
  local name=$1; shift
  local t0 t1 ms
  t0=$(date +%s%N)
  "$@" > /dev/null 2> "$dir/err" || { cat "$dir/err" >&2; exit 1; }
  t1=$(date +%s%N)
  ms=$(((t1 - t0) / 1000000))
  if [ -z "${best[$name]:-}" ] || [ "$ms" -lt "${best[$name]}" ]; then best[$name]=$ms; fi
}
sh_run() { run "$1" bash -c "$2"; }

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds" >&2
  run write "$cli" write "$random" "$loop" --yes --no-verify
  run write_verify "$cli" write "$random" "$loop" --yes
  run read "$cli" read "$random" "$dir/out.img" --yes
  run sha256sum sha256sum "$dir/out.img"
  run read_sha "$cli" read "$random" "$dir/out.img" --sha256 "$dir/out.sha256" --yes
  run dd_sparse dd if="$sparse" of="$dir/dd.img" bs=128K conv=sparse status=none
  run read_sparse "$cli" read "$sparse" "$dir/sparse.out" --yes
  sh_run dd_zstd "dd if='$sparse' bs=128K status=none | zstd -1 -T0 -q > '$dir/dd.zst'"
  run read_zst "$cli" read "$sparse" "$dir/out.img.zst" --yes
  sh_run xz_dd "xz -dc '$dir/sparse.img.xz' | dd of='$loop' bs=128K status=none"
  run write_xz "$cli" write "$dir/sparse.img.xz" "$loop" --yes --no-verify
done

sparse_used=$(du -k "$dir/sparse.out" | cut -f1)
cmp -s "$sparse" "$dir/sparse.out" || { echo "sparse read differs" >&2; exit 1; }
zstd -qdc "$dir/out.img.zst" | cmp -s - "$sparse" || { echo ".zst read differs" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l ? "met" : "MISSED") }'; }
row() {  # LABEL MS REFERENCE_LABEL REFERENCE_MS TARGET
  local r; r=$(ratio "$2" "$4")
  printf '| %-30s | %6.2f | %-28s | %6.2f | %5s | %-4s %s |\n' "$1" "$(awk -v m="$2" 'BEGIN{print m/1000}')" \
    "$3" "$(awk -v m="$4" 'BEGIN{print m/1000}')" "$r" "$5" "$(verdict "$r" "$5")"
}
sha_ref=$(( best[read] > best[sha256sum] ? best[read] : best[sha256sum] ))
echo
echo "$size_mib MiB in $(df --output=fstype "$base" | tail -n 1), best of $rounds rounds, load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Operation                      | Time s | Reference                    | Time s | Ratio | Target    |"
echo "|--------------------------------|--------|------------------------------|--------|-------|-----------|"
row "write + verify (loop device)" "${best[write_verify]}" "write --no-verify" "${best[write]}" 2.1
row "read --sha256" "${best[read_sha]}" "max(read, sha256sum)" "$sha_ref" 1.1
row "read 90 % zeros (sparse)" "${best[read_sparse]}" "dd conv=sparse" "${best[dd_sparse]}" 1.0
row "read to .zst" "${best[read_zst]}" "dd | zstd -1 -T0" "${best[dd_zstd]}" 1.1
row "write .xz (loop device)" "${best[write_xz]}" "xz -dc | dd bs=128K" "${best[xz_dd]}" 1.1
echo
echo "sparse read: $sparse_used KiB on disk of $((size_mib * 1024)) KiB ($(awk -v u="$sparse_used" -v s=$((size_mib * 1024)) 'BEGIN{printf "%.1f", 100*u/s}') %, target 12 %)"

# Rescue: 100 bad sectors in 20 ranges of 5 over the device, read through the FUSE fixture.
if [ -n "${FAULTY_FUSE:-}" ]; then
  . "$here/../tests/support/faulty_loop.sh"
  card=$dir/card.img
  head -c $((rescue_mib << 20)) /dev/urandom > "$card"
  sectors=$((rescue_mib * 2048))
  ranges=""; expect=""
  for ((i = 0; i < 20; ++i)); do
    first=$(( (i * 2 + 1) * sectors / 41 ))
    ranges+="${ranges:+,}$((first * 512))+2560"
    expect+=$(printf '0x%08X  0x%08X  -\n' $((first * 512)) 2560)$'\n'
  done
  faulty_loop_start "$dir/fuse" "$card" "$ranges"
  t0=$(date +%s%N)
  set +e
  "$cli" read "$faulty_loop_device" "$dir/rescued.img" --rescue --yes > "$dir/rescue.out" 2>&1
  status=$?
  set -e
  t1=$(date +%s%N)
  found=$(grep -E '  -$' "$dir/rescued.img.map" | sed -E 's/0x0*([0-9A-F])/0x\1/g')
  want=$(printf '%s' "$expect" | sed -E 's/0x0*([0-9A-F])/0x\1/g' | grep .)
  cp "$card" "$dir/expect.img"
  for r in ${ranges//,/ }; do dd if=/dev/zero of="$dir/expect.img" bs=512 seek=$(( ${r%+*} / 512 )) count=5 conv=notrunc status=none; done
  data=$(cmp -s "$dir/expect.img" "$dir/rescued.img" && echo identical || echo DIFFERENT)
  echo "rescue read of $rescue_mib MiB with 100 bad sectors: exit $status, $(( (t1 - t0) / 1000000 )) ms;" \
       "map $( [ "$found" = "$want" ] && echo "matches the bad ranges exactly" || echo "DIFFERS")," \
       "good sectors $data, bad ones zero; $(grep -o -m1 '[0-9]* unreadable sectors*' "$dir/rescue.out" | head -n 1)"
fi
