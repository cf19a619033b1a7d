#!/usr/bin/env bash
# Says why each test the last CTest run in VEXEL_BUILD_DIR skipped was
# skipped: CTest names them, and the reason is in each one's output.
#
#   scripts/cross/skipped_tests.sh VEXEL_BUILD_DIR
set -euo pipefail

awk '/^\[ RUN      \] / { name = $4 }
     /: Skipped$/ { getline reason; print "  " name ": " reason }' \
  "$1/Testing/Temporary/LastTest.log" | sort | sed '1i Why the skipped tests were skipped:'
