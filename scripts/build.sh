#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/: everything, or the targets
# given as arguments (run-main.sh builds only "programs"). It builds with every core unless
# CMAKE_BUILD_PARALLEL_LEVEL names how many jobs to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  # RZ_CONFIGURE: further configure options of a new build folder (the test command's).
  read -r -a EXTRA <<< "${RZ_CONFIGURE:-}"
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} "${EXTRA[@]}"
fi
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${TARGETS[@]}"
