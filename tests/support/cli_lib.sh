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
# True unless this build is without FEATURE (archive, zx_library, mount: the
# features optional libraries bring, MISSING_FEATURES from the build).
built() {  # FEATURE
  case " ${MISSING_FEATURES:-} " in *" $1 "*) return 1 ;; esac
}
# In a build without FEATURE, COMMAND must fail with MESSAGE; the script then
# stops as skipped, since the rest of it needs the feature.
skip_unless_built() {  # FEATURE MESSAGE COMMAND...
  built "$1" && return 0
  local feature=$1 message=$2 out rc
  shift 2
  out=$("$@" 2>&1); rc=$?
  expect_eq "$feature not built: exit" 1 "$rc"
  expect_contains "$feature not built: message" "$message" "$out"
  [ "$failures" -eq 0 ] || finish
  echo "$feature is not in this build: skipped"
  exit 77
}
