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

configure_and_build() {
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$AGESPRINT_ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${AGESPRINT_CMAKE_ARGS[@]}" >/dev/null || return 1
  fi
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@" || return 1
}

# The same build for someone waiting on it: one line that counts the build's steps (a line per
# tenth when the output is not a terminal) instead of minutes of silence or pages of compiler
# lines; the whole log is shown only when the build fails.
build_with_progress() {
  local log
  log="$(mktemp "${TMPDIR:-/tmp}/agesprint-build.XXXXXX")"
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    echo "First build of Age Sprint in $BUILD_DIR: this takes a few minutes."
    echo "Configuring..."
  fi
  local tty=0
  [ -t 1 ] && tty=1
  set +e
  configure_and_build "$@" 2>&1 | tee "$log" | awk -v tty="$tty" '
    function show(done, total) {
      if (total < 10) return  # cmake re-checking its own files, not the build
      if (total != last_total) { last_total = total; next_pct = 0 }
      pct = int(done * 100 / total)
      if (tty) { printf "\rBuilding: %d of %d steps (%d%%)", done, total, pct; fflush() }
      else if (pct >= next_pct) { printf "Building: %d of %d steps (%d%%)\n", done, total, pct; fflush(); next_pct = pct - pct % 10 + 10 }
      shown = 1
    }
    /^\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2, length($1) - 2), n, "/"); if (n[2] > 0) show(n[1], n[2]); next }
    /^\[ *[0-9]+%\]/ { p = $0; sub(/^\[ */, "", p); sub(/%.*/, "", p); show(p, 100); next }
    END { if (shown && tty) printf "\n" }'
  local status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "The build failed; its log follows." >&2
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  fi
  rm -f "$log"
}
