#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/, seeds them from the demo data,
# fuzz/seeds/ and the kept corpus fuzz/corpus/, and runs each for SECONDS
# (default 60), one after the other (the build at low priority).
#
#   scripts/fuzz.sh [--update-corpus] [SECONDS]
#
# Inputs are at most FUZZ_MAX_LEN bytes (default 32 KB: the time an input
# takes grows with its size, and small ones keep each harness at hundreds of
# inputs a second; set it higher, e.g. 262144, for a run after large-input
# faults). Exits non-zero when any harness reports a crash, a leak, a hang
# (an input taking over 30 s; inputs read in well under a second, the margin
# is for a busy machine), a memory overrun (over 2 GB in all, or one
# allocation of over 64 MB: memory multiplied by the file) or any sanitizer
# report. The input that caused it is saved as
#   build-fuzz/findings/<harness>/<crash|leak|timeout|oom>-<hash>
# and can be replayed with  build-fuzz/fuzz/fuzz_<harness> <file>.
# Inputs that reached new code stay in build-fuzz/corpus/<harness>/ for the
# next run. FUZZ_ONLY="rtfreader mhtarchive" runs only the harnesses named.
# The summary gives each harness's speed in inputs per second.
#
# --update-corpus then merges the kept corpus, what the runs found and the
# demo seeds into a fresh, minimal set (libFuzzer -merge=1: the fewest inputs
# that reach the same code, each cut to FUZZ_CORPUS_MAX_LEN bytes, default
# 8192, none for what fuzz/seeds/ already reaches) and puts it in
# fuzz/corpus/<harness>/, which the normal test run replays
# (ctest -R fuzz_replay). Commit it when a run found something new.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
update=0
if [ "${1:-}" = --update-corpus ]; then update=1; shift; fi
seconds=${1:-60}
maxLen=${FUZZ_MAX_LEN:-32768}
corpusMaxLen=${FUZZ_CORPUS_MAX_LEN:-8192}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

"$root/scripts/setup.sh"

gen=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" -o -f "$build/build.ninja" ] && gen=(-G Ninja)
# A debug build at -O1: Qt's and the standard library's own checks stay on.
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" \
  -DSUITE_FUZZ=ON ${CMAKE_EXTRA:-} >/dev/null
nice cmake --build "$build" -j "$(nproc)" --target fuzzers demo_data

TIMEFORMAT='%U %S'
# A smaller quarantine than the default 256 MB, never handed back to the
# system (libFuzzer's -purge_allocator_interval=-1 below): fresh pages for
# every allocation cost more than the harnesses' own work.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=32:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
export FUZZ_DATA_DIR="$build/bin"

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_makeseeds" "$build/bin" "$seeds"
# Hand-written seeds of our own, and the regression inputs of the tests.
for d in "$root"/fuzz/seeds/*/; do
  [ -d "$d" ] && mkdir -p "$seeds/$(basename "$d")" && cp "$d"* "$seeds/$(basename "$d")/"
done

failed=()
rates=()
for exe in "$build"/fuzz/fuzz_*; do
  name=$(basename "$exe"); name=${name#fuzz_}
  [ -f "$exe" ] && [ -x "$exe" ] && [ "$name" != makeseeds ] || continue
  if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $name "* ]]; then continue; fi
  corpus="$build/corpus/$name"; findings="$build/findings/$name"; kept="$root/fuzz/corpus/$name"
  mkdir -p "$corpus" "$findings" "$seeds/$name"
  inputs=("$corpus" "$seeds/$name")
  [ -d "$kept" ] && inputs+=("$kept")
  echo "== $name: $seconds s"
  log="$build/fuzz-$name.log"
  start=$EPOCHREALTIME
  status=0
  { time "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=64 \
      -max_len="$maxLen" -purge_allocator_interval=-1 -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" > "$log" 2>&1 \
      || status=$?; } 2> "$build/fuzz-$name.time"
  if [ "$status" != 0 ]; then
    failed+=("$name")
    echo "   FAILED: see $log and $findings/"
    grep -m3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/   /' || true
  fi
  # Inputs per second over the whole run (loading the corpus included), and
  # per second of processor time: the machine may be busy with other work.
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  read -r user sys < "$build/fuzz-$name.time" || true
  rate=$(awk -v n="${units:-0}" -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", n / (b - a) }')
  cpu=$(awk -v n="${units:-0}" -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN { printf "%.0f", ((u + s) > 0 ? n / (u + s) : 0) }')
  echo "   ${units:-0} inputs, $rate inputs/s ($cpu per second of processor time)"
  rates+=("$(printf '%-16s %8s inputs/s %8s per processor second' "$name" "$rate" "$cpu")")
done

if [ "$update" = 1 ]; then
  echo "== updating fuzz/corpus/"
  for exe in "$build"/fuzz/fuzz_*; do
    name=$(basename "$exe"); name=${name#fuzz_}
    [ -f "$exe" ] && [ -x "$exe" ] && [ "$name" != makeseeds ] || continue
    if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $name "* ]]; then continue; fi
    kept="$root/fuzz/corpus/$name"; fresh="$build/merge/$name"; own="$root/fuzz/seeds/$name"
    rm -rf "$fresh"; mkdir -p "$fresh"
    # The hand-written seeds go in first, so that only what they miss is kept.
    [ -d "$own" ] && cp "$own"/* "$fresh/"
    sources=()
    for d in "$kept" "$build/corpus/$name" "$seeds/$name"; do [ -d "$d" ] && sources+=("$d"); done
    if ! "$exe" -merge=1 -max_len="$corpusMaxLen" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=64 \
        "$fresh" "${sources[@]}" > "$build/merge-$name.log" 2>&1; then
      echo "   $name: merge FAILED, see $build/merge-$name.log"
      failed+=("$name")
      continue
    fi
    [ -d "$own" ] && (cd "$own" && for f in *; do rm -f "$fresh/$f"; done)
    # The merge judged each input cut to the length: keep it as judged.
    find "$fresh" -type f -size +"$corpusMaxLen"c -exec truncate -s "$corpusMaxLen" {} +
    rm -rf "$kept"; mkdir -p "$kept"
    cp "$fresh"/* "$kept/" 2>/dev/null || true
    echo "   $name: $(ls "$kept" | wc -l) inputs, $(du -sk "$kept" | cut -f1) KB"
  done
  echo "   fuzz/corpus/: $(du -sk "$root/fuzz/corpus" | cut -f1) KB in all"
fi

echo "== inputs per second"
printf '   %s\n' "${rates[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]}"
  exit 1
fi
echo "fuzz.sh: no findings"
