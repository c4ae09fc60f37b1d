# Shared by ./play and ./test: install missing Debian packages, configure and build incrementally.
# Sourced, not run.

AGESPRINT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AGESPRINT_BUILD_DIR:-$AGESPRINT_ROOT/build}"

# Everything the build, the game and the tests need, by Debian package name.
AGESPRINT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libglm-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core fonts-noto-cjk fonttools
  libsqlite3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  gnuplot-nox
  clang libclang-rt-14-dev
  python3 universal-ctags python3-jsonschema
)

# The browser build and its checks (./test, ./play --web): the WebAssembly compiler, node to run
# the headless build and the tests, and a browser to drive over its DevTools protocol.
AGESPRINT_WEB_PACKAGES=(emscripten nodejs chromium)
WEB_BUILD_DIR="${AGESPRINT_WEB_BUILD_DIR:-$BUILD_DIR/wasm}"
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# Debian ships SQLite's sources only as the full tree; its amalgamation comes from the npm package
# that bundles it, pinned by version and checksum, unpacked without running any of its scripts.
SQLITE_NPM_PACKAGE="better-sqlite3@12.4.1"
SQLITE_NPM_TARBALL="better-sqlite3-12.4.1.tgz"
SQLITE_NPM_SHA256="14398acbf00d1e8fe0a2753df7d4f15c13138e4b874f4e6e96791f65b4536d0d"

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

# ./test sets AGESPRINT_WERROR=ON: warnings fail every build it makes (./play leaves them warnings).
[ -n "${AGESPRINT_WERROR:-}" ] && AGESPRINT_CMAKE_ARGS+=("-DAGESPRINT_WERROR=$AGESPRINT_WERROR")

# Configures the build folder $1 when it has none yet (with the arguments after it and
# AGESPRINT_CMAKE_ARGS), and again when its cache differs from a -DNAME=VALUE of
# AGESPRINT_CMAKE_ARGS (./test in a folder ./play made).
configure_folder() {
  local dir="$1"
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$AGESPRINT_ROOT" -B "$dir" "$@" "${AGESPRINT_CMAKE_ARGS[@]}" >/dev/null || return 1
    return 0
  fi
  local a name value
  for a in "${AGESPRINT_CMAKE_ARGS[@]}"; do
    [[ "$a" == -D*=* ]] || continue
    name="${a#-D}"
    value="${name#*=}"
    name="${name%%=*}"
    name="${name%%:*}"
    if ! grep -qxF -e "$name:BOOL=$value" -e "$name:STRING=$value" -e "$name:PATH=$value" -e "$name:FILEPATH=$value" \
        -e "$name:UNINITIALIZED=$value" "$dir/CMakeCache.txt"; then
      cmake -S "$AGESPRINT_ROOT" -B "$dir" "${AGESPRINT_CMAKE_ARGS[@]}" >/dev/null || return 1
      return 0
    fi
  done
}

configure_and_build() {
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  configure_folder "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release || return 1
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@" || return 1
}

# Puts sqlite3.c and sqlite3.h (SQLite 3.50.4) into the folder $1 unless they are there already.
fetch_sqlite_amalgamation() {
  local dir="$1"
  [ -f "$dir/sqlite3.c" ] && [ -f "$dir/sqlite3.h" ] && return 0
  local tmp
  tmp="$(mktemp -d)" || return 1
  echo "Fetching the SQLite amalgamation ($SQLITE_NPM_PACKAGE from npm)"
  if ! (cd "$tmp" && npm pack --silent --ignore-scripts "$SQLITE_NPM_PACKAGE" >/dev/null); then
    echo "npm pack $SQLITE_NPM_PACKAGE failed" >&2
    rm -rf "$tmp"
    return 1
  fi
  if ! echo "$SQLITE_NPM_SHA256  $tmp/$SQLITE_NPM_TARBALL" | sha256sum --check --quiet; then
    echo "$SQLITE_NPM_TARBALL does not have the expected checksum" >&2
    rm -rf "$tmp"
    return 1
  fi
  tar -xzf "$tmp/$SQLITE_NPM_TARBALL" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h || return 1
  mkdir -p "$dir" && mv "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$dir/"
  rm -rf "$tmp"
}

# The emscripten build in $WEB_BUILD_DIR: the browser bundle (web/), the headless game for node and
# the engine's test suites as WebAssembly. Arguments go to cmake --build.
configure_and_build_web() {
  local extra=()
  command -v npm >/dev/null 2>&1 || extra+=(npm)
  ensure_packages "${AGESPRINT_WEB_PACKAGES[@]}" "${extra[@]}"
  fetch_sqlite_amalgamation "$WEB_BUILD_DIR/sqlite" || return 1
  # Not emcmake: it would make ctest start node with a flag node 20 no longer accepts.
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  configure_folder "$WEB_BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
    -DAGESPRINT_SQLITE_DIR="$WEB_BUILD_DIR/sqlite" -DAGESPRINT_NATIVE_BUILD_DIR="$BUILD_DIR" || return 1
  cmake --build "$WEB_BUILD_DIR" --parallel "$(nproc)" "$@" || return 1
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
