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
# The window check needs a display: without one, a virtual X server runs for the length of the tests.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  displayfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$displayfile"' EXIT
  for _ in $(seq 1 50); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  if [ -s "$displayfile" ]; then
    export DISPLAY=":$(head -n1 "$displayfile")"
  else
    echo "test.sh: Xvfb did not start; the window check will be skipped" >&2
  fi
fi
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
tested=$SECONDS
# The large battle is played to its end only in an optimised build (under the sanitizers without
# optimisation one battle takes over an hour): its suite's executable is built there, and each die
# is played in a process of its own.
release="${RELEASE_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=ON
cmake --build "$release" -j "$jobs" --target game_shell_tests
optimised=$SECONDS
# Each battle logs megabytes: a die's log is kept beside the build and shown, without its info and
# debug lines, only when the die fails.
shards=3
pids=()
for shard in $(seq 0 $((shards - 1))); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard BUNDLE_DIR="$root/bundle" \
    "$release/game_shell_tests" --gtest_filter='*LargeBattleToItsEnd*' >"$release/large-battle-$shard.log" 2>&1 &
  pids+=($!)
done
for shard in $(seq 0 $((shards - 1))); do
  if ! wait "${pids[$shard]}"; then
    status=1
    echo "test.sh: the large battle failed; its log without info and debug lines:"
    grep -v -e ' info : ' -e ' debug : ' "$release/large-battle-$shard.log" | tail -n 200 || true
  fi
done
echo "test.sh: build $((built - started)) s, tests $((tested - built)) s on $jobs jobs," \
  "the optimised build $((optimised - tested)) s, the large battle $((SECONDS - optimised)) s"
exit $status
