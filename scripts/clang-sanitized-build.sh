# Sourced by the scripts that build with clang under the sanitizers (run-fuzz.sh,
# run-tests-sanitized.sh): installs clang and its runtime when missing, and configures a
# separate build folder once.

# Installs the project's dependencies, then clang, its sanitizer runtime and llvm where missing.
ensure_clang_toolchain() {
  bash scripts/install-deps.sh
  local need=() p
  for p in clang libclang-rt-14-dev llvm; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    local SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
}

# configure_clang_sanitized <build dir> <compile flags> [more cmake arguments ...]
# Configures <build dir> with clang (Release, Ninja when there is one, no benchmarks) unless it
# is configured already; the executables link the ASan and UBSan runtimes.
configure_clang_sanitized() {
  local dir=$1 san=$2
  shift 2
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      "$@" -DBUILD_BENCHMARKS=OFF
  fi
}
