# Checks of exported ZX snapshots (sourced after cli_lib.sh).
# Registers as snapdump prints them (R and the interrupt mode are not kept).
registers() { snapdump "$1" | grep -E "^(PC|SP|AF|AF'|BC|BC'|DE|DE'|HL|HL'|IX|IY|I|IFF1):" | paste -sd'|'; }
# same_ram Z80 SNA BELOW: "same" when the RAM of an exported (uncompressed
# version 1) .z80 equals the .sna's, apart from the BELOW bytes under the
# snapshot's SP (0x6000) that hold the register block and the stack marker.
same_ram() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
z80 = open(sys.argv[1], 'rb').read()[30:]
sna = open(sys.argv[2], 'rb').read()[27:]
skip = range(0x6000 - int(sys.argv[3]) - 0x4000, 0x6000 - 0x4000)
diff = [a for a in range(49152) if a not in skip and z80[a] != sna[a]]
print('same' if len(z80) == 49152 and not diff else 'differs at %d places' % len(diff))
PY
}
