#!/usr/bin/env bash
# Runs the seeded monkey of the window walks (tests/*/tst_walk*) with fresh
# seeds for SECONDS (default 300), under AddressSanitizer and
# UndefinedBehaviorSanitizer: a build of only the walk programs in
# build-monkey/ (the same settings as scripts/test.sh --sanitize).
#
# Each round gives every window of the walks' tables a new seed. A failure
# (a crash, a sanitizer report, a file of another record changed, a record
# that no longer loads or saves back to its bytes, a file written outside the
# program folder) prints the seed and the events that led to it, and is kept
# in build-monkey/monkey-<program>-<seed>.log. To replay it:
#   WALK_SEEDS=<seed> WALK_STEPS=<steps> build-monkey/tests/<program> monkey
# then add the seed to the program's fixed seeds as a regression case.
# MONKEY_STEPS sets the events per window (default 150).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
steps=${MONKEY_STEPS:-150}
build=${MONKEY_BUILD_DIR:-$root/build-monkey}
programs=(tst_walkcardfile tst_walkkalvor)

"$root/scripts/setup.sh"

gen=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" -o -f "$build/build.ninja" ] && gen=(-G Ninja)
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_SANITIZE=ON \
  -DSUITE_WERROR=ON ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" demo_data

export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:new_delete_type_mismatch=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
# Every event is also printed as it is sent: a crash leaves its trail.
export WALK_STEPS=$steps WALK_TRACE=1

end=$((SECONDS + seconds))
rounds=0 events=0 failed=0
while [ $SECONDS -lt $end ]; do
  for p in "${programs[@]}"; do
    exe="$build/tests/$p"
    [ -x "$exe" ] || continue
    seed=$(( (RANDOM << 15 | RANDOM) + 1000 ))
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/monkey.XXXXXX")
    log="$build/monkey-$p-$seed.log"
    if TMPDIR=$tmp WALK_SEEDS=$seed "$exe" monkey >"$log" 2>&1; then
      n=$(grep -o 'monkey events: [0-9]*' "$log" | awk '{s+=$3} END {print s+0}')
      events=$((events + n))
      rm -f "$log"
    else
      failed=$((failed + 1))
      echo "== $p seed $seed FAILED (steps $steps): $log"
      echo "   replay: WALK_SEEDS=$seed WALK_STEPS=$steps $exe monkey"
      grep -E '^(FAIL!|   Loc:|==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -20 | sed 's/^/   /' || true
      # The last events before the failure, as they were sent.
      grep '^walk: ' "$log" | tail -40 | sed 's/^/   /' || true
    fi
    rm -rf "$tmp"
  done
  rounds=$((rounds + 1))
done
echo "monkey.sh: $rounds rounds, $events events, $failed failures"
[ $failed -eq 0 ]
