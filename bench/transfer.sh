#!/usr/bin/env bash
# Whole-process comparison of the image transfers with dd and cp, side by side on
# one image held in the page cache (tmpfs by default). Every operation runs ROUNDS
# times, interleaved with its reference, and the best time counts: on a shared
# machine the best run is the one least disturbed by others.
#
#   bench/transfer.sh [CLI]      CLI defaults to build/retrodisk-cli
#   ROUNDS=5 SIZE_MIB=1024 BENCH_DIR=/dev/shm
set -euo pipefail
cli=$(realpath "${1:-${CLI:-build/retrodisk-cli}}")
rounds=${ROUNDS:-5}
size_mib=${SIZE_MIB:-1024}
base=${BENCH_DIR:-/dev/shm}
[ -x /usr/bin/time ] || scripts/install-deps.sh --test
dir=$(mktemp -d "$base/retrodisk-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT

image=$dir/image.img
target=$dir/target.img
out=$dir/out
head -c $((size_mib << 20)) /dev/urandom > "$image"
cp "$image" "$target"
"$cli" read "$image" "$dir/image.hdf" --format hdf --yes > /dev/null
"$cli" read "$image" "$dir/image256.hdf" --format hdf256 --yes > /dev/null
cylinders=$((size_mib * 2048 / 256))

declare -A best peak
# run NAME COMMAND...: the command's elapsed milliseconds and peak resident KiB.
run() {
  local name=$1; shift
  rm -f "$out"
  local t0 t1 ms kib
  t0=$(date +%s%N)
  /usr/bin/time -f %M -o "$dir/rss" "$@" > /dev/null 2> "$dir/err" || { cat "$dir/err" >&2; exit 1; }
  t1=$(date +%s%N)
  ms=$(((t1 - t0) / 1000000))
  kib=$(tail -n 1 "$dir/rss")
  if [ -z "${best[$name]:-}" ] || [ "$ms" -lt "${best[$name]}" ]; then best[$name]=$ms; fi
  if [ -z "${peak[$name]:-}" ] || [ "$kib" -gt "${peak[$name]}" ]; then peak[$name]=$kib; fi
  rm -f "$out"
}

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds" >&2
  run dd dd if="$image" of="$out" bs=128K status=none
  run cp cp "$image" "$out"
  run read_raw "$cli" read "$image" "$out" --yes
  run read_hdf "$cli" read "$image" "$out" --format hdf --yes
  run read_hdf256 "$cli" read "$image" "$out" --format hdf256 --yes
  run read_swap "$cli" read "$image" "$out" --swap --yes
  run dd_notrunc dd if="$image" of="$target" bs=128K conv=notrunc status=none
  run write_raw "$cli" write "$image" "$target" --yes --no-verify
  run write_hdf "$cli" write "$dir/image.hdf" "$target" --format hdf --yes --no-verify
  run write_hdf256 "$cli" write "$dir/image256.hdf" "$target" --format hdf256 --yes --no-verify
  run write_swap "$cli" write "$image" "$target" --swap --yes --no-verify
  run dd_zero dd if=/dev/zero of="$out" bs=128K count=$((size_mib * 8)) status=none
  run create "$cli" create "$out" --chs 32,8,$cylinders --yes
done

# row NAME LABEL REFERENCE TARGET_RATIO
row() {
  local name=$1 label=$2 ref=$3 limit=$4 ratio verdict
  ratio=$(awk -v a="${best[$name]}" -v b="${best[$ref]}" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l ? "met" : "MISSED") }')
  [ "$limit" = - ] && verdict=""
  [ "$limit" = - ] && limit=""
  printf '| %-26s | %6.2f | %5s x %-10s | %-11s | %7d |\n' "$label" \
    "$(awk -v m="${best[$name]}" 'BEGIN { print m / 1000 }')" "$ratio" "$ref" "$limit $verdict" \
    $((${peak[$name]} / 1024))
}

echo
echo "$size_mib MiB image in $(df --output=fstype "$base" | tail -n 1), best of $rounds rounds"
echo
echo "| Operation                  | Time s | Ratio to           | Target      | RSS MiB |"
echo "|----------------------------|--------|--------------------|-------------|---------|"
row dd "dd bs=128K" dd -
row cp "cp" dd -
row read_raw "read to RAW" dd 1.05
row read_hdf "read to HDF" dd 1.05
row read_hdf256 "read to HDF 256" dd 1.3
row read_swap "read to RAW --swap" dd 1.3
row dd_notrunc "dd bs=128K conv=notrunc" dd_notrunc -
row write_raw "write RAW back" dd_notrunc 1.05
row write_hdf "write HDF back" dd_notrunc 1.05
row write_hdf256 "write HDF 256 back" dd_notrunc 1.3
row write_swap "write RAW --swap back" dd_notrunc 1.3
row dd_zero "dd if=/dev/zero bs=128K" dd_zero -
row create "create RAW" dd_zero 1.0
