#!/usr/bin/env bash
# Builds the fuzz targets of the parsers (clang, libFuzzer, ASan and UBSan) in build-fuzz/ and
# runs each for the given number of seconds, starting from its seeds in tests/fuzz/seeds/<name>/.
#
#   scripts/run-fuzz.sh [seconds per target, default 60] [target ...]
#   targets: the names after "fuzz_" (cp932, xml, smallimage ...); by default every target the
#            build declares (build-fuzz/fuzz/targets.txt, written by tests/fuzz/CMakeLists.txt)
#
# New inputs gather in build-fuzz/fuzz/corpus/<name>/; what a run finds (crash-*, timeout-*,
# leak-*, oom-*) is left in build-fuzz/fuzz/findings/<name>/ and fails the script. A finding is
# replayed with build-fuzz/fuzz/fuzz_<name> <file>, and becomes a fixture of a normal test.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")

. scripts/clang-sanitized-build.sh
ensure_clang_toolchain

BUILD_DIR=${BUILD_DIR:-build-fuzz}
configure_clang_sanitized "$BUILD_DIR" \
  "-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only" \
  -DRZ_FUZZ=ON
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" --target fuzz_targets
if [ ${#TARGETS[@]} -eq 0 ]; then
  mapfile -t TARGETS < <(sed -n 's/^fuzz_//p' "$BUILD_DIR/fuzz/targets.txt")
  [ ${#TARGETS[@]} -gt 0 ] || { echo "No fuzz targets listed in $BUILD_DIR/fuzz/targets.txt" >&2; exit 1; }
fi

# intercept_tls_get_addr=0: the runtime of clang up to 16 takes a thread-local block of a loaded
# library whose address ends in 0x010 for an old glibc header and reads a wrong range from
# before it; LeakSanitizer's thread scanner then crashes at exit ("Tracer caught signal 11").
# max_allocation_size_mb with allocator_may_return_null: an allocation a header asks for beyond
# what any input of -max_len can fill (libpng takes a chunk's claimed length, up to 2 GiB, before
# reading it) fails as it would on a machine without the memory, instead of filling pages under
# the checker until the run's timeout; a real hang still shows as a timeout.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:allocator_may_return_null=1:max_allocation_size_mb=512"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
out="$PWD/$BUILD_DIR/fuzz"
failed=()
for t in "${TARGETS[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  echo "== fuzz_$t for ${SECONDS_EACH} s"
  if ! "$out/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -max_len=16384 -print_final_stats=1 \
       -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "tests/fuzz/seeds/$t" 2>"$out/$t.log"; then
    failed+=("$t")
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$out/$t.log" || true
  if ls "$out/findings/$t" | grep -q .; then
    failed+=("$t")
    ls "$out/findings/$t"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')(logs in $out/<name>.log)"
  exit 1
fi
echo "No findings."
