#!/usr/bin/env bash
# The headless build's program at work: it links no window library, says so when asked for its
# windows, and calculates the flue sample unattended from a folder of its own; and the tests of the
# headless build that differ from the full build's pass: the program run without its windows beside
# it, the installation without the desktop's files, and the manual's commands on the program this
# build makes, and every discipline's unattended cycle (the other test programs compile the same
# sources and run as the full build's do).
#
#   scripts/check-headless.sh <headless build folder>
set -euo pipefail

BUILD="${1:?usage: check-headless.sh <headless build folder>}"
PROGRAM="$(cd "$BUILD/app" && pwd)/Tovra3D"
SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "check-headless: $*" >&2
  exit 1
}

[ -x "$PROGRAM" ] || fail "$PROGRAM was not built"
if ldd "$PROGRAM" | grep -Eq 'libwx_|libgtk|libGL\.|libX11'; then
  fail "the headless program links a window library: $(ldd "$PROGRAM" | grep -E 'libwx_|libgtk|libGL\.|libX11')"
fi
[ ! -e "$BUILD/app/Tovra3DWindows" ] || fail "the headless build made the window program"

# Asked for its windows, it says they are not built (status 1), with or without a display.
set +e
"$PROGRAM" --open x.tovra > "$WORK/open.txt" 2>&1
status=$?
set -e
[ "$status" -eq 1 ] || fail "Tovra3D --open ended with status $status instead of 1"
grep -q "window layer is not built" "$WORK/open.txt" || fail "Tovra3D --open did not say why: $(cat "$WORK/open.txt")"

# One unattended run, the project named from the current folder as a shell user types it.
mkdir -p "$WORK/Projects"
cp "$SOURCE/Projects/FlueSystemFull.tovra" "$WORK/Projects/"
(cd "$WORK" && "$PROGRAM" /cc Projects/FlueSystemFull.tovra) || fail "the flue sample failed: $(cat "$WORK/Projects/FlueSystemFull.log" 2>/dev/null | tail -5)"
[ -s "$WORK/Projects/FlueSystemFull-CALC.json" ] || fail "no FlueSystemFull-CALC.json beside the project"
grep -q '"passed": true' "$WORK/Projects/FlueSystemFull-CALC.json" || fail "the flue sample's case did not pass"

# The tests that are built otherwise without the window layer.
TESTS="$BUILD/tests/app/test_app"
[ -x "$TESTS" ] || fail "$TESTS was not built"
"$TESTS" --gtest_filter='ProgramRun.*:InstalledRun.*:Manuals/ManualCommands.*:Disciplines/WholeCycleRun.*' > "$WORK/tests.txt" 2>&1 ||
  fail "the headless build's tests failed: $(grep -E '^\[  FAILED|Failure' -A3 "$WORK/tests.txt" | head -40)"
echo "check-headless: the headless build configures, builds its program and tests, calculates the flue sample" \
  "and passes $(grep -Eo '^\[  PASSED  \] [0-9]+' "$WORK/tests.txt" | grep -Eo '[0-9]+$') tests of its own"
