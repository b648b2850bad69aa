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
finish() {
  echo "$passes checks passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit $?
}
