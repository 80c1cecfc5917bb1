#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan/, apart from the normal build) and runs every test. Any sanitizer finding fails its
# test: UBSan halts on the first one, LeakSanitizer fails the process at exit. The run ends with
# the number of findings and fails unless every test passed with none.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/clang-sanitized-build.sh
ensure_clang_toolchain

BUILD_DIR=${BUILD_DIR:-build-asan}
configure_clang_sanitized "$BUILD_DIR" \
  "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"

supp="$PWD/tests/sanitizers"
# intercept_tls_get_addr=0: the runtime of clang up to 16 takes a thread-local block of a loaded
# library whose address ends in 0x010 for an old glibc header and reads a wrong range from
# before it; LeakSanitizer's thread scanner then crashes at exit ("Tracer caught signal 11").
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:intercept_tls_get_addr=0:suppressions=$supp/asan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}

log="$PWD/$BUILD_DIR/sanitized-tests.log"
start=$(date +%s)
rc=0
# The sanitized code runs several times slower: every entry's limit (set from its normal cost)
# stretches with it.
(cd "$BUILD_DIR" && RZ_TEST_LIMIT_SCALE=${RZ_TEST_LIMIT_SCALE:-5} QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" \
   --timeout 900 --output-log "$log") || rc=$?
findings=$(grep -cE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log" || true)
echo "Sanitized run: $(( $(date +%s) - start )) s, ${findings} sanitizer finding(s); log: $log"
[ "$rc" -eq 0 ] && [ "$findings" -eq 0 ]
