# Shared helpers of the command-line tests (sourced).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
expect_eq() {  # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then passes=$((passes + 1)); else
    failures=$((failures + 1)); printf 'FAIL %s\n  expected: [%s]\n  actual:   [%s]\n' "$1" "$2" "$3"; fi
}
expect_contains() {  # NAME NEEDLE HAYSTACK
  if printf '%s' "$3" | grep -qF -- "$2"; then passes=$((passes + 1)); else
    failures=$((failures + 1)); printf 'FAIL %s\n  missing: [%s]\n  in: %s\n' "$1" "$2" "$3"; fi
}
# fsck.fat -n output without its banner, summary and the label notes that the
# Atari variant's fresh volumes already carry: what is left is a finding.
fsck_findings() {  # IMAGE
  fsck.fat -n "$1" 2>&1 | grep -v -i -e '^fsck.fat ' -e 'label' -e 'Auto-' -e 'Leaving filesystem unchanged' \
    -e ' files, [0-9]*/[0-9]* clusters' -e '^$'
}
finish() {
  echo "$passes checks passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit $?
}
