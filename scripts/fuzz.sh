#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/, seeds them from the demo data
# and runs each for SECONDS (default 60), one after the other.
#
# Exits non-zero when any harness reports a crash, a leak, a hang (an input
# taking over 30 s; inputs are at most 256 KB and read in well under a
# second, the margin is for a busy machine), a memory overrun (over 2 GB in
# all, or one allocation of over 64 MB: more than 256 bytes for each byte of
# the input means memory multiplied by the file) or any sanitizer report. The input that caused it is saved as
#   build-fuzz/findings/<harness>/<crash|leak|timeout|oom>-<hash>
# and can be replayed with  build-fuzz/fuzz/fuzz_<harness> <file>.
# Inputs that reached new code stay in build-fuzz/corpus/<harness>/ for the
# next run. FUZZ_ONLY="rtfreader mhtarchive" runs only the harnesses named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

"$root/scripts/setup.sh"

gen=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" -o -f "$build/build.ninja" ] && gen=(-G Ninja)
# A debug build at -O1: Qt's and the standard library's own checks stay on.
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" \
  -DSUITE_FUZZ=ON ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers demo_data

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:${ASAN_OPTIONS:-}"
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
for exe in "$build"/fuzz/fuzz_*; do
  name=$(basename "$exe"); name=${name#fuzz_}
  [ -f "$exe" ] && [ -x "$exe" ] && [ "$name" != makeseeds ] || continue
  if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $name "* ]]; then continue; fi
  corpus="$build/corpus/$name"; findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings" "$seeds/$name"
  echo "== $name: $seconds s"
  if ! "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=64 \
      -max_len=262144 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$seeds/$name" > "$build/fuzz-$name.log" 2>&1; then
    failed+=("$name")
    echo "   FAILED: see $build/fuzz-$name.log and $findings/"
    grep -m3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$build/fuzz-$name.log" | sed 's/^/   /' || true
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz-$name.log" | sed 's/^/   /' || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]}"
  exit 1
fi
echo "fuzz.sh: no findings"
