#!/usr/bin/env bash
# Sanitizer soak: the bot plays LEVELS levels in all, spread over every cohort and every advert
# outcome, with the sanitizer build (AddressSanitizer, LeakSanitizer, UBSan with float-cast-overflow).
#
#   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAGESPRINT_SANITIZE=ON
#   cmake --build build-asan -j8
#   scripts/soak.sh [LEVELS] [AGESPRINT]       (default 200 levels, build-asan/app/agesprint)
#
# Each run plays its share of the levels to their end (--levels: won or lost, a level lost and
# played again counting again) and stops there, whatever time they take. SOAK_JOBS runs at once
# (default 4). Fails on any sanitizer report, any run that does not end cleanly, or any run that
# played fewer levels than its share (a level the bot could not end within ten minutes of game).
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LEVELS="${1:-200}"
GAME="${2:-$ROOT/build-asan/app/agesprint}"
JOBS="${SOAK_JOBS:-4}"
[[ "$LEVELS" =~ ^[0-9]+$ ]] && [ "$LEVELS" -ge 1 ] || { echo "soak.sh: LEVELS must be a whole number of levels, 1 or more" >&2; exit 2; }
[ -x "$GAME" ] || { echo "soak.sh: no game at $GAME (build it first, see the top of this script)" >&2; exit 2; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/agesprint-soak-XXXXXX")"
COHORTS=("" "ControlV1.6" "NewNoEnv" "HighFrequencyAB" "LowFrequencyAB" "OnBoardingAdAB")
ADS=(watch close unavailable)
combos=$(( ${#COHORTS[@]} * ${#ADS[@]} ))

# The levels shared out exactly: the first LEVELS % combos runs play one more.
share() { echo $(( LEVELS / combos + ($1 <= LEVELS % combos ? 1 : 0) )); }

run() {
  local n="$1" cohort="$2" ads="$3" levels="$4" dir="$WORK/$1"
  mkdir -p "$dir"
  "$GAME" --headless --autoplay --levels "$levels" --seed "$n" --cohort "$cohort" --ads "$ads" --data "$ROOT/data" \
      --save "$dir/save" --dump-state "$dir/dump.json" >"$dir/out.log" 2>&1
  echo $? >"$dir/rc"
}

n=0
for cohort in "${COHORTS[@]}"; do
  for ads in "${ADS[@]}"; do
    n=$((n + 1))
    levels=$(share "$n")
    [ "$levels" -gt 0 ] || continue
    run "$n" "$cohort" "$ads" "$levels" &
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 0.5; done
  done
done
wait

failed=0
total=0
runs=0
n=0
for cohort in "${COHORTS[@]}"; do
  for ads in "${ADS[@]}"; do
    n=$((n + 1))
    levels=$(share "$n")
    [ "$levels" -gt 0 ] || continue
    runs=$((runs + 1))
    dir="$WORK/$n"
    played=$(grep -o 'Levels played to their end: [0-9]*' "$dir/out.log" | grep -o '[0-9]*$' || echo 0)
    reached=$(grep -o '"Level": *[0-9]*' "$dir/dump.json" 2>/dev/null | grep -o '[0-9]*$' || echo 1)
    seconds=$(grep -o 'Ran [0-9]* frames ([0-9.]* simulated' "$dir/out.log" | grep -o '([0-9.]*' | tr -d '(' || echo '?')
    total=$((total + ${played:-0}))
    reports=$(grep -cE 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$dir/out.log")
    status="ok"
    if [ "$(cat "$dir/rc")" != 0 ] || [ "$reports" != 0 ]; then
      status="FAILED (exit $(cat "$dir/rc"), $reports reports: $dir/out.log)"; failed=1
    elif [ "${played:-0}" -lt "$levels" ]; then
      status="FAILED (the bot could not end level $reached: $dir/out.log)"; failed=1
    fi
    printf 'cohort %-17s ads %-12s levels played %3s of %3s in %7s s, reached level %3s  %s\n' \
        "\"$cohort\"" "$ads" "${played:-0}" "$levels" "${seconds:-?}" "$reached" "$status"
  done
done
echo "$total levels played in $runs runs; sanitizer reports: $([ $failed = 0 ] && echo 0 || echo 'see above')"
[ "$total" -ge "$LEVELS" ] || { echo "fewer than $LEVELS levels were played" >&2; failed=1; }
[ $failed = 0 ] && rm -rf "$WORK"
exit $failed
