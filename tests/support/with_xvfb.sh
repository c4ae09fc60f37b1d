#!/usr/bin/env bash
# Runs a command on an X server of its own, for the windowed tests and benchmarks:
#
#   tests/support/with_xvfb.sh [-s WxHxD] [--] COMMAND [ARGS...]      (default screen 1280x1024x24)
#
# Xvfb picks a free display itself (-displayfd), so programs started at the same moment never race
# for a number, and -noreset keeps it up between one window closing and the next opening (a reset
# drops connections made meanwhile). The command starts only once the server answers; it runs with
# AGESPRINT_OWN_DISPLAY=1, which tells the suites that a window that cannot open is a fault.
# Exits with the command's status, or 1 when no server could be started.
set -uo pipefail

screen=1280x1024x24
if [ "${1:-}" = "-s" ]; then
  screen="${2:?with_xvfb.sh: -s needs a screen such as 1080x1920x24}"
  shift 2
fi
[ "${1:-}" = "--" ] && shift
if [ $# -eq 0 ]; then
  echo "usage: with_xvfb.sh [-s WxHxD] [--] COMMAND [ARGS...]" >&2
  exit 2
fi
for tool in Xvfb xauth xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "with_xvfb.sh: $tool is missing (Debian packages xvfb, xauth, x11-utils)" >&2; exit 1; }
done

dir="$(mktemp -d "${TMPDIR:-/tmp}/agesprint-xvfb-XXXXXX")" || exit 1
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
  fi
}
trap 'stop_server; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server accepts the cookies in its file whatever display they name; the clients look theirs
# up by display number, which is added once the server has chosen it.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
export XAUTHORITY="$dir/auth"
: >"$XAUTHORITY" && xauth -q add :0 . "$cookie" || { echo "with_xvfb.sh: xauth could not write $XAUTHORITY" >&2; exit 1; }

display=""
for attempt in 1 2 3; do
  rm -f "$dir/ready"
  mkfifo "$dir/ready"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$dir/ready" >"$dir/xvfb.log" 2>&1 &
  server=$!
  # The number arrives once the server accepts connections; the pipe ends empty if it died first.
  number=""
  read -r -t 120 number <"$dir/ready"
  if [[ "$number" =~ ^[0-9]+$ ]]; then
    xauth -q add ":$number" . "$cookie"
    for _ in $(seq 50); do
      if xdpyinfo -display ":$number" >/dev/null 2>&1; then
        display=":$number"
        break
      fi
      sleep 0.2
    done
  fi
  [ -n "$display" ] && break
  echo "with_xvfb.sh: Xvfb did not start (attempt $attempt): $(tail -3 "$dir/xvfb.log" | tr '\n' ' ')" >&2
  stop_server
done
if [ -z "$display" ]; then
  echo "with_xvfb.sh: no X server could be started for $1" >&2
  exit 1
fi

unset WAYLAND_DISPLAY
DISPLAY="$display" AGESPRINT_OWN_DISPLAY=1 "$@"
status=$?
exit $status
