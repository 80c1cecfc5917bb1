#!/usr/bin/env bash
# Builds the fuzz targets of the parsers (clang, libFuzzer, ASan and UBSan) in build-fuzz/ and
# runs each for the given number of seconds, starting from its seeds in tests/fuzz/seeds/<name>/.
#
#   scripts/run-fuzz.sh [seconds per target, default 60] [target ...]
#   targets: cp932 jetsql csv ini xml exif (default all)
#
# New inputs gather in build-fuzz/fuzz/corpus/<name>/; what a run finds (crash-*, timeout-*,
# leak-*, oom-*) is left in build-fuzz/fuzz/findings/<name>/ and fails the script. A finding is
# replayed with build-fuzz/fuzz/fuzz_<name> <file>, and becomes a fixture of a normal test.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(cp932 jetsql csv ini xml exif)

bash scripts/install-deps.sh
need=()
for p in clang libclang-rt-14-dev llvm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build-fuzz}
SAN="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only"
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DRZ_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DBUILD_BENCHMARKS=OFF
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" --target fuzz_targets

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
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
