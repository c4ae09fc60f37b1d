#!/usr/bin/env bash
# Sanitizer soak: the bot plays LEVELS levels in all, spread over every cohort and every advert
# outcome, with the sanitizer build (AddressSanitizer, LeakSanitizer, UBSan with float-cast-overflow).
#
#   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAGESPRINT_SANITIZE=ON
#   cmake --build build-asan -j8
#   scripts/soak.sh [LEVELS] [AGESPRINT]       (default 200 levels, build-asan/app/agesprint)
#
# SOAK_JOBS runs at once (default 4). Fails on any sanitizer report, any run that does not end
# cleanly, or fewer levels started than asked.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LEVELS="${1:-200}"
GAME="${2:-$ROOT/build-asan/app/agesprint}"
JOBS="${SOAK_JOBS:-4}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/agesprint-soak-XXXXXX")"
COHORTS=("" "ControlV1.6" "NewNoEnv" "HighFrequencyAB" "LowFrequencyAB" "OnBoardingAdAB")
ADS=(watch close unavailable)
combos=$(( ${#COHORTS[@]} * ${#ADS[@]} ))
per=$(( (LEVELS + combos - 1) / combos ))
seconds=$(( per * 70 ))  # a level, won or lost, takes about a minute of game time

run() {
  local n="$1" cohort="$2" ads="$3" dir="$WORK/$1"
  mkdir -p "$dir"
  "$GAME" --headless --autoplay --seconds "$seconds" --seed "$n" --cohort "$cohort" --ads "$ads" --data "$ROOT/data" \
      --save "$dir/save" --dump-state "$dir/dump.json" >"$dir/out.log" 2>&1
  echo $? >"$dir/rc"
}

n=0
for cohort in "${COHORTS[@]}"; do
  for ads in "${ADS[@]}"; do
    n=$((n + 1))
    run "$n" "$cohort" "$ads" &
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 0.5; done
  done
done
wait

failed=0
total=0
n=0
for cohort in "${COHORTS[@]}"; do
  for ads in "${ADS[@]}"; do
    n=$((n + 1))
    dir="$WORK/$n"
    started=$(grep -o '"game_start": *[0-9]*' "$dir/dump.json" 2>/dev/null | grep -o '[0-9]*$' || echo 0)
    won=$(grep -o '"Level": *[0-9]*' "$dir/dump.json" 2>/dev/null | grep -o '[0-9]*$' || echo 1)
    total=$((total + ${started:-0}))
    reports=$(grep -cE 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$dir/out.log")
    status="ok"
    if [ "$(cat "$dir/rc")" != 0 ] || [ "$reports" != 0 ]; then status="FAILED (exit $(cat "$dir/rc"), $reports reports: $dir/out.log)"; failed=1; fi
    printf 'cohort %-16s ads %-12s levels started %3s, reached level %3s  %s\n' "\"$cohort\"" "$ads" "$started" "$won" "$status"
  done
done
echo "$total levels started in $combos runs of $seconds s; sanitizer reports: $([ $failed = 0 ] && echo 0 || echo 'see above')"
[ "$total" -ge "$LEVELS" ] || { echo "fewer than $LEVELS levels were played" >&2; failed=1; }
[ $failed = 0 ] && rm -rf "$WORK"
exit $failed
