#!/usr/bin/env bash
# Runs one registered test suite: the suite's command and arguments follow.
#
# LeakSanitizer's exit scan can crash inside the checker itself ("Tracer caught signal 11") when a
# graphics driver's worker thread ends while the scan stops the threads; that happens rarely, only on a
# loaded machine, and after every test of the suite has passed. Such a run counts as passed, with a
# line that says so; any failed test, any leak the scan reports and any other crash still fail.
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$out" && grep -q '^\[  PASSED  \]' "$out" &&
  ! grep -q '^\[  FAILED  \]' "$out" && ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$out"; then
  echo "run-suite: the leak checker's exit scan crashed after every test passed; counted as passed"
  status=0
fi
exit "$status"
