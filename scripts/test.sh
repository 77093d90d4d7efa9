#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
build="${BUILD_DIR:-$root/build/test}"
jobs="${JOBS:-$(nproc)}"
started=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON -DTARVEL_TESTS=ON
cmake --build "$build" -j "$jobs"
built=$SECONDS
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"
# The window check needs a display: without one, a virtual X server runs for the length of the tests. The
# program's windows never open larger than the display, so it is as large as the largest window the
# checks open (1920 x 1080). It keeps running between clients (-noreset): a server that resets as its last
# client leaves refuses the next one that connects at that moment.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  displayfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$displayfile"' EXIT
  for _ in $(seq 1 50); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  if [ -s "$displayfile" ]; then
    export DISPLAY=":$(head -n1 "$displayfile")"
  else
    echo "test.sh: Xvfb did not start; the window checks fail under CI (CI=true) and skip elsewhere" >&2
  fi
elif [ -z "${DISPLAY:-}" ]; then
  echo "test.sh: Xvfb is missing (scripts/setup-deps.sh installs it); the window checks fail under CI (CI=true) and skip elsewhere" >&2
fi
status=0
# The large battle is played to its end over three dice, each in a process of its own, from this
# build (the game's code is optimised under the sanitizers). The dice start beside the suites at a
# lower priority, so they take the cores the suites leave idle, above all at the end of the run.
# Each battle logs megabytes: a die's log is kept beside the build and shown, without its info and
# debug lines, only when the die fails.
shards=3
pids=()
for shard in $(seq 0 $((shards - 1))); do
  TARVEL_LARGE_BATTLE=1 GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard BUNDLE_DIR="$root/bundle" \
    nice -n 10 "$root/scripts/run-suite.sh" "$build/game_shell_tests" --gtest_filter='*LargeBattleToItsEnd*' >"$build/large-battle-$shard.log" 2>&1 &
  pids+=($!)
done
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
tested=$SECONDS
for shard in $(seq 0 $((shards - 1))); do
  if ! wait "${pids[$shard]}"; then
    status=1
    echo "test.sh: the large battle failed; its log without info and debug lines:"
    grep -v -e ' info : ' -e ' debug : ' "$build/large-battle-$shard.log" | tail -n 200 || true
  fi
done
echo "test.sh: build $((built - started)) s, suites $((tested - built)) s on $jobs jobs," \
  "the large battle's last die $((SECONDS - tested)) s after them"
exit $status
