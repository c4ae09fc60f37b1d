#!/usr/bin/env bash
# Kills the real game with SIGKILL while the bot plays and spends its coins, starts it again and
# checks what a player would lose: nothing.
#
#   scripts/killtest.sh [TRIALS] [AGESPRINT] [DATA]           random kills (default 100 trials)
#   scripts/killtest.sh --timed [KILLS] [AGESPRINT] [DATA]    kills timed at purchases and wins
#
# Random: a save folder carries over from trial to trial (a new player every ten). Each trial the
# bot plays headless (--autoplay-buys: it also buys characters and upgrades) and is killed after
# 0.2-4.2 s.
# Timed: a first run from a fresh save with 20000 coins lists every commit the game makes; then
# that run is repeated from the same fresh save and killed by AGESPRINT_KILL_AT at chosen points,
# KILLS of each kind (default 40): inside and just after the commits of upgrade purchases, of
# the shop's random buy (and during its spin), and of wins and their pay-outs (and on the success
# screens between them).
#
# The game prints its save journal with --progress (app/save_journal.h): the progress the file
# holds when opened and after each commit. After every kill the restart must open with exactly
# the progress of the last commit the killed run completed, or of the one it was inside: level,
# coins, the four upgrades, the selected and the owned characters, the pending reward. Every commit
# must change only what its action may: an upgrade takes its price and adds its level, a buy takes
# the price and grants and selects its character, a win moves the level on with its reward
# pending, a pay-out or a start pays that reward and clears it. A reward found pending is paid by
# the restart exactly once. The save is never moved aside or reported unreadable, and
# brinekit.json and every line of analytics.jsonl stay JSON.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MODE=random
if [ "${1:-}" = "--timed" ]; then MODE=timed; shift; fi
COUNT="${1:-$([ "$MODE" = timed ] && echo 40 || echo 100)}"
GAME="${2:-$ROOT/build/app/agesprint}"
DATA="${3:-$ROOT/data}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/agesprint-kill-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

trial=0
fail() { echo "trial $trial: $*" >&2; rm -rf "$WORK.kept"; cp -r "$WORK" "$WORK.kept"; echo "(files kept in $WORK.kept)" >&2; exit 1; }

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

# A progress summary ("Level=3 Coins=120 ... owned=0,4") into the associative array named $1.
parse() {
  local -n into="$1"; into=(); local word
  for word in $2; do into["${word%%=*}"]="${word#*=}"; done
}
# A number of array $1 at key $2, the key's default ($3, else 0) for "-".
num() { local -n of="$1"; local v="${of[$2]:-?}"; [ "$v" = "-" ] && v="${3:-0}"; NUM="$v"; }
upgrade_key() {
  case "$1" in TIME) KEY=UpgradeTimeLevel ;; MULTIPLIER) KEY=UpgradeMultiplierLevel ;;
               STAIRS) KEY=UpgradeStairsLevel ;; DEATHAGE) KEY=UpgradeDeathAgeLevel ;; *) KEY="?" ;; esac
}
# Whether arrays B and A agree on every key but the ones named.
same_but() {
  local k skip
  for k in "${!B[@]}"; do
    for skip in "$@"; do [ "$k" = "$skip" ] && continue 2; done
    [ "${B[$k]}" = "${A[$k]:-}" ] || return 1
  done
}
has_item() { local -n of="$1"; [[ ",${of[owned]}," == *",$2,"* ]]; }

# Whether a commit named ACTION may turn progress B into A; sets WHY when not.
legal() {
  local action="$1" n cb ca before after pending owed
  WHY=""
  num B Coins; cb=$NUM; num A Coins; ca=$NUM
  case "$action" in
    upgrade\ *)
      upgrade_key "${action#upgrade }"
      num B "$KEY"; before=$NUM; num A "$KEY"; after=$NUM
      [ "$ca" -lt "$cb" ] || { WHY="the upgrade took no coins"; return; }
      [ "$after" -eq $((before + 1)) ] || { WHY="the upgrade did not raise $KEY by one"; return; }
      same_but Coins "$KEY" || WHY="the upgrade changed more than its price and level" ;;
    buy\ *)
      n="${action#buy }"
      [ "$ca" -lt "$cb" ] || { WHY="the character was not paid for"; return; }
      if has_item B "$n" || ! has_item A "$n"; then WHY="character $n was not granted"; return; fi
      [ "${A[SelectedCharacterID]}" = "$n" ] || { WHY="character $n was not selected"; return; }
      same_but Coins SelectedCharacterID owned || WHY="the buy changed more than its price and character" ;;
    win\ *)
      n="${action#win }"
      num B Level 1; before=$NUM; num A Level 1; after=$NUM
      [ "$before" -eq "$n" ] && [ "$after" -eq $((n + 1)) ] || { WHY="the win of level $n did not move the level from $n to $((n + 1))"; return; }
      num A PendingReward; pending=$NUM
      if [ "$pending" -gt 0 ] && [ "${A[PendingRewardLevel]}" != "$n" ]; then WHY="the pending reward names another level"; return; fi
      num B PendingReward; owed=$NUM
      [ "$ca" -eq $((cb + owed)) ] || { WHY="the win changed the coins"; return; }
      same_but Level Coins PendingReward PendingRewardLevel || WHY="the win changed more than the level and its reward" ;;
    reward\ *|restart\ reward)
      num B PendingReward; owed=$NUM
      [ "${A[PendingReward]}" = "-" ] || { WHY="the pay-out left a reward pending"; return; }
      if [ "$action" = "restart reward" ]; then
        [ "$ca" -eq $((cb + owed)) ] || { WHY="the start paid $((ca - cb)) coins for a pending $owed"; return; }
      else
        [ "$ca" -ge $((cb + owed)) ] || { WHY="the pay-out paid $((ca - cb)) coins, below the pending $owed"; return; }
      fi
      same_but Coins PendingReward PendingRewardLevel || WHY="the pay-out changed more than the coins" ;;
    "command line") ;;  # --level and --coins
    *)
      # Anything else (a dispenser purchase, a gift, a switch) leaves level, upgrades and reward,
      # and only a purchase takes coins.
      local k
      for k in Level UpgradeTimeLevel UpgradeMultiplierLevel UpgradeStairsLevel UpgradeDeathAgeLevel PendingReward PendingRewardLevel; do
        [ "${B[$k]}" = "${A[$k]}" ] || { WHY="\"$action\" changed $k"; return; }
      done
      [ "$action" = dispenser ] || [ "$ca" -ge "$cb" ] || WHY="\"$action\" took coins" ;;
  esac
}

# Reads a run's journal. Sets OPENED (the progress found), DONE (after the last completed
# commit), INFLIGHT (a commit written but not completed, or empty), LAST_ACTION, REWARD_OWED (1
# between a win and its pay-out: the success screens); fails on a commit its action may not make.
read_journal() {
  local log="$1" prev="" line n action summary
  OPENED=""; DONE=""; INFLIGHT=""; LAST_ACTION=""
  local pending_n="" pending_action="" pending_summary=""
  REWARD_OWED=0
  while IFS= read -r line; do
    if [[ "$line" =~ ^save\ opened:\ (.*)$ ]]; then
      OPENED="${BASH_REMATCH[1]}"; DONE="$OPENED"; prev="$OPENED"
    elif [[ "$line" =~ ^save\ \#([0-9]+)\ frame\ [0-9]+\ (.*):\ (Level=.*)$ ]]; then
      pending_n="${BASH_REMATCH[1]}"; pending_action="${BASH_REMATCH[2]}"; pending_summary="${BASH_REMATCH[3]}"
      parse B "$prev"; parse A "$pending_summary"; legal "$pending_action"
      [ -z "$WHY" ] || fail "commit #$pending_n \"$pending_action\": $WHY
  before: $prev
  after:  $pending_summary"
    elif [[ "$line" =~ ^saved\ \#([0-9]+)$ ]]; then
      [ "${BASH_REMATCH[1]}" = "$pending_n" ] || fail "journal out of order at $line"
      DONE="$pending_summary"; prev="$pending_summary"; LAST_ACTION="$pending_action"; pending_n=""
      case "$pending_action" in win\ *) REWARD_OWED=1 ;; reward\ *) REWARD_OWED=0 ;; esac
    fi
  done < <(grep -E '^(save |saved )' "$log")
  [ -n "$OPENED" ] || fail "no save journal in $log"
  [ -n "$pending_n" ] && INFLIGHT="$pending_summary" && LAST_ACTION="$pending_action"
  return 0
}

# Restarts the game on SAVE after a kill whose run log is KILLED and checks the save. Sets AFTER
# to the progress the restart left (the next run must open with it).
restart_and_check() {
  local save="$1" killed="$2"
  read_journal "$killed"
  local done="$DONE" inflight="$INFLIGHT"
  "$GAME" --headless --frames 30 --progress --data "$DATA" --save "$save" --dump-state "$WORK/dump.json" >"$WORK/restart.log" 2>&1 \
    || fail "the restart failed: $(cat "$WORK/restart.log")"
  if grep -qE 'could not be read|kept it as|cannot be read|cannot be written' "$WORK/restart.log"; then
    fail "the save did not open cleanly: $(grep -E 'could not|kept it|cannot' "$WORK/restart.log")"
  fi
  ls "$save" | grep -q 'corrupt' && fail "a file was moved aside: $(ls "$save")"
  read_journal "$WORK/restart.log"
  if [ "$OPENED" != "$done" ] && { [ -z "$inflight" ] || [ "$OPENED" != "$inflight" ]; }; then
    fail "the restart found progress no completed action left:
  found:     $OPENED
  completed: $done${inflight:+
  or:        $inflight}"
  fi
  parse A "$OPENED"; num A PendingReward
  if [ "$NUM" -gt 0 ]; then
    grep -qE "^save #[0-9]+ frame [0-9]+ restart reward: " "$WORK/restart.log" || fail "the restart did not pay the pending $NUM coins"
    PAID_AT_RESTART=$((PAID_AT_RESTART + 1))
  fi
  [ -z "$INFLIGHT" ] || fail "the restart left a commit unfinished"
  AFTER="$DONE"
  cmake -DSAVE="$save" -P "$WORK/check.cmake" >"$WORK/check.log" 2>&1 || fail "$(cat "$WORK/check.log")"
}

declare -A A=() B=()
PAID_AT_RESTART=0
if [ "$MODE" = random ]; then
  # A new player every ten trials, so the purchases of a young save keep coming.
  AFTER=""
  kills=0; purchases=0; wins=0; screens=0; inside=0
  for trial in $(seq 1 "$COUNT"); do
    SAVE="$WORK/save-$(( (trial - 1) / 10 ))"
    [ -d "$SAVE" ] || AFTER=""
    "$GAME" --headless --autoplay-buys --progress --seconds 1000000 --seed "$trial" --data "$DATA" --save "$SAVE" \
        >"$WORK/run.log" 2>&1 &
    pid=$!
    sleep "$(( RANDOM % 4000 / 1000 )).$(( RANDOM % 1000 + 200 ))"
    kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
    wait "$pid" 2>/dev/null
    read_journal "$WORK/run.log"
    [ -z "$AFTER" ] || [ "$OPENED" = "$AFTER" ] || fail "the run opened other progress than the last restart left:
  opened: $OPENED
  left:   $AFTER"
    purchases=$((purchases + $(grep -cE '^save #[0-9]+ frame [0-9]+ (upgrade|buy) ' "$WORK/run.log")))
    wins=$((wins + $(grep -cE '^save #[0-9]+ frame [0-9]+ win ' "$WORK/run.log")))
    screens=$((screens + REWARD_OWED))
    [ -z "$INFLIGHT" ] || inside=$((inside + 1))
    restart_and_check "$SAVE" "$WORK/run.log"
  done
  echo "$COUNT of $COUNT trials clean ($kills killed mid-run, $inside inside a commit): $purchases purchases and $wins wins" \
       "played, $screens kills on the success screens with the reward pending, $PAID_AT_RESTART pending rewards paid" \
       "once by the restart"
  exit 0
fi

# Timed kills. The first run lists every commit with its frame.
ARGS=(--headless --autoplay-buys --progress --seconds 1200 --seed 3 --coins 20000 --level 3 --data "$DATA")
"$GAME" "${ARGS[@]}" --save "$WORK/scout" >"$WORK/scout.log" 2>&1 || fail "the listing run failed: $(tail -5 "$WORK/scout.log")"
trial=scout
read_journal "$WORK/scout.log"
declare -a points=()
commits() { grep -E "^save #[0-9]+ frame [0-9]+ $1" "$WORK/scout.log" | sed -E 's/^save #([0-9]+) frame ([0-9]+) .*/\1 \2/'; }
# Up to COUNT points of a kind, taken evenly from the list on stdin.
take() { awk -v n="$1" '{ l[NR] = $0 } END { if (NR == 0) exit; for (i = 0; i < n; i++) print l[int(i * NR / n) + 1] }'; }
# Kill points as "kind serial point": the commit aimed at (its serial) and where the run dies.
upgrades=$(commits 'upgrade ' | while read -r c f; do echo "upgrade $c commit:$c"; echo "upgrade $c committed:$c"; done | take "$COUNT")
buys=$(commits 'buy ' | while read -r c f; do
  echo "buy $c commit:$c"; echo "buy $c committed:$c"
  for d in 30 90 150 210; do echo "buy $c frame:$((f + d))"; done  # the spin takes about four seconds
done | take "$COUNT")
win_commits=$(commits 'win ')
reward_frames=$(commits 'reward ' | awk '{print $2}')
wins=$(commits '(win|reward) ' | while read -r c f; do echo "win $c commit:$c"; echo "win $c committed:$c"; done
  paste <(echo "$win_commits") <(echo "$reward_frames") | while read -r c w r; do
    [ -n "$c" ] && [ -n "$r" ] || continue
    for k in 1 2 3 4 5; do echo "win $c frame:$((w + (r - w) * k / 6))"; done  # on the success screens
  done)
wins=$(echo "$wins" | take "$COUNT")
for kind in upgrade buy win; do
  n=$(printf '%s\n' "$upgrades" "$buys" "$wins" | grep -c "^$kind ")
  [ "$n" -ge "$COUNT" ] || fail "the listing run offers only $n kill points at ${kind}s"
done

declare -A hits=()
trial=0
while read -r kind target point; do
  [ -n "$kind" ] || continue
  trial=$((trial + 1))
  SAVE="$WORK/save-$trial"
  { AGESPRINT_KILL_AT="$point" "$GAME" "${ARGS[@]}" --save "$SAVE" >"$WORK/run.log" 2>&1; } 2>/dev/null
  rc=$?
  [ $rc -eq 137 ] || fail "AGESPRINT_KILL_AT=$point: the run was not killed (exit $rc)"
  restart_and_check "$SAVE" "$WORK/run.log"
  # The run went as the listing did up to the commit aimed at, and a kill at a commit came there.
  aimed=$(grep -E "^save #$target frame " "$WORK/scout.log")
  last=$(grep -E '^save #' "$WORK/run.log" | tail -1)
  if grep -qxF "$aimed" "$WORK/run.log" && { [[ "$point" == frame:* ]] || [ "$last" = "$aimed" ]; }; then
    hits[$kind]=$(( ${hits[$kind]:-0} + 1 ))
  fi
  rm -rf "$SAVE"
done < <(printf '%s\n' "$upgrades" "$buys" "$wins")
for kind in upgrade buy win; do
  [ "${hits[$kind]:-0}" -ge "$COUNT" ] || fail "only ${hits[$kind]:-0} of $COUNT kills landed at ${kind}s"
done
echo "$trial timed kills, every restart clean: ${hits[upgrade]} at upgrade purchases, ${hits[buy]} at the shop's buy" \
     "and spin, ${hits[win]} at wins, pay-outs and on the success screens; $PAID_AT_RESTART pending rewards paid once by the restart"
