#!/bin/bash
# Sums what the GoogleTest programs of the last CTest run say they ran: the headless programs run
# their tests a part at a time, so CTest's own count is of processes, not of tests. The whole-program
# runs in shuffled order repeat tests counted already and are left out.
# usage: scripts/count-tests.sh [build folder]
log=${1:-build}/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "count-tests: no $log (run ctest first)" >&2; exit 1; }
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; processes++; repeat = name ~ /shuffled/ }
  repeat { next }
  /^\[==========\] [0-9]+ tests? from .* ran\./ { ran += $2 }
  /^\[  SKIPPED \] [0-9]+ tests?, listed below/ { skipped += $4 }
  /^\[  FAILED  \] [0-9]+ tests?, listed below/ { failed += $4 }
  END {
    printf "GoogleTest: %d tests run in %d CTest tests (%d skipped, %d failed)\n", ran, processes, skipped, failed
  }' "$log"
