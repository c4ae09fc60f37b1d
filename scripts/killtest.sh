#!/usr/bin/env bash
# Kills the real game with SIGKILL at random moments while the bot plays, then starts it again and
# checks what a player would lose: nothing. One save folder carries over from trial to trial.
#
#   scripts/killtest.sh [TRIALS] [AGESPRINT] [DATA]     (default 100 trials, build/app/agesprint, data)
#
# Each trial: autoplay headless with --progress (one line a simulated second), SIGKILL after
# 0.2-4.2 s, then a one-frame restart with a state dump. It fails when the restart moved the save
# aside or logged it as unreadable, when the saved "Level" or "Coins" is below the last progress
# line before the kill, or when brinekit.json or a line of analytics.jsonl is not JSON.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TRIALS="${1:-100}"
GAME="${2:-$ROOT/build/app/agesprint}"
DATA="${3:-$ROOT/data}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/agesprint-kill-XXXXXX")"
SAVE="$WORK/save"
trap 'rm -rf "$WORK"' EXIT

fail() { echo "trial $trial: $*" >&2; echo "(files kept in $WORK.kept)" >&2; cp -r "$WORK" "$WORK.kept"; exit 1; }

# Every line of analytics.jsonl and brinekit.json must parse; CMake reads JSON without extra tools.
cat > "$WORK/check.cmake" <<'CM'
if(EXISTS "${SAVE}/brinekit.json")
  file(READ "${SAVE}/brinekit.json" doc)
  string(JSON t ERROR_VARIABLE err TYPE "${doc}")
  if(err)
    message(FATAL_ERROR "brinekit.json: ${err}")
  endif()
endif()
if(EXISTS "${SAVE}/analytics.jsonl")
  file(STRINGS "${SAVE}/analytics.jsonl" lines ENCODING UTF-8)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(JSON t ERROR_VARIABLE err TYPE "${line}")
    if(err OR NOT t STREQUAL "OBJECT")
      message(FATAL_ERROR "analytics.jsonl line ${n}: ${err}: ${line}")
    endif()
  endforeach()
endif()
CM

kills=0
for trial in $(seq 1 "$TRIALS"); do
  "$GAME" --headless --autoplay --progress --seconds 1000000 --seed "$trial" --data "$DATA" --save "$SAVE" \
      >"$WORK/run.log" 2>&1 &
  pid=$!
  sleep "$(( RANDOM % 4000 / 1000 )).$(( RANDOM % 1000 + 200 ))"
  kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null

  last=$(grep -E '^\[ *[0-9.]+ s\]' "$WORK/run.log" | tail -1)
  level=0; coins=0
  if [[ "$last" =~ level\ ([0-9]+)\ +coins\ (-?[0-9]+) ]]; then level=${BASH_REMATCH[1]}; coins=${BASH_REMATCH[2]}; fi

  "$GAME" --headless --frames 1 --data "$DATA" --save "$SAVE" --dump-state "$WORK/dump.json" >"$WORK/restart.log" 2>&1 \
    || fail "the restart failed: $(cat "$WORK/restart.log")"
  if grep -qE 'could not be read|kept it as|cannot be read|cannot be written' "$WORK/restart.log"; then
    fail "the save did not open cleanly: $(grep -E 'could not|kept it|cannot' "$WORK/restart.log")"
  fi
  ls "$SAVE" | grep -q 'corrupt' && fail "a file was moved aside: $(ls "$SAVE")"
  saved_level=$(grep -o '"Level": *[0-9-]*' "$WORK/dump.json" | grep -o -- '-\?[0-9]*$' || echo 1)
  saved_coins=$(grep -o '"Coins": *[0-9-]*' "$WORK/dump.json" | grep -o -- '-\?[0-9]*$' || echo 0)
  [ "${saved_level:-1}" -ge "$level" ] || fail "saved level $saved_level is below $level of the last progress line: $last"
  [ "${saved_coins:-0}" -ge "$coins" ] || fail "saved coins $saved_coins are below $coins of the last progress line: $last"
  cmake -DSAVE="$SAVE" -P "$WORK/check.cmake" >"$WORK/check.log" 2>&1 || fail "$(cat "$WORK/check.log")"
done
echo "$TRIALS trials, $kills killed mid-run: save intact, level ${saved_level} and ${saved_coins} coins never below the last progress line, analytics.jsonl ($(wc -l <"$SAVE/analytics.jsonl") lines) and brinekit.json readable"
