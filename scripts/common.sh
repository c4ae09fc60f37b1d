# Shared by ./play and ./test: install missing Debian packages, configure and build incrementally.
# Sourced, not run.

AGESPRINT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AGESPRINT_BUILD_DIR:-$AGESPRINT_ROOT/build}"

# Everything the build, the game and the tests need, by Debian package name.
AGESPRINT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core fonts-droid-fallback
  libsqlite3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang libclang-rt-14-dev
)

ensure_packages() {
  local missing=()
  local p
  for p in "${AGESPRINT_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null || { echo "apt-get update failed" >&2; return 1; }
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null || { echo "apt-get install failed" >&2; return 1; }
  else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The fuzz harnesses, built with clang in their own folder, each run for a few seconds.
run_fuzzers() {
  FUZZ_JOBS="${FUZZ_JOBS:-4}" "$AGESPRINT_ROOT/scripts/fuzz.sh" "${1:-5}"
}

configure_and_build() {
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$AGESPRINT_ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${AGESPRINT_CMAKE_ARGS[@]}" >/dev/null || return 1
  fi
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@" || return 1
}
