# Plays one of our fixture layouts headless and checks the state dumps and the analytics log.
#   cmake -DAGESPRINT=<exe> -DDATA=<data dir> -DFIXTURES=<layouts> -DWORK=<scratch dir> -DCASE=<name>
#         -P run_check.cmake
# The game reads a copy of the shipped data with our layouts added and listed as its levels
# (level 1 RunSkull, 2 RunCheckpoint, 3 RunFull, 4 RunCars, 5 RunJump, 6 RunAtm); the shipped files
# are never touched. The cases of what happens between levels (shop_unlock, settings_switches)
# play the shipped levels.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/" DESTINATION "${WORK}/data")
file(GLOB layouts "${FIXTURES}/*.json")
file(COPY ${layouts} DESTINATION "${WORK}/data/levels/LevelsRedZone")
file(READ "${WORK}/data/settings/game.json" settings)
if(NOT CASE MATCHES "^(shop_unlock|settings_switches)$")
  string(JSON settings SET "${settings}" gameManager levelNamesRedZone
              "[\"RunSkull\", \"RunCheckpoint\", \"RunFull\", \"RunCars\", \"RunJump\", \"RunAtm\"]")
endif()
file(WRITE "${WORK}/data/settings/game.json" "${settings}")

# play(<save dir> <flags...>): one headless run on the overlay; a non-zero exit fails the check.
function(play save)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${WORK}/data" --save "${WORK}/${save}" --seed 1 ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint ${ARGN} exited with ${rc}:\n${out}${err}")
  endif()
  # One line per haptic pulse drowns what a player running the game needs to read.
  string(FIND "${out}${err}" "Haptic" haptic)
  if(NOT haptic EQUAL -1)
    message(FATAL_ERROR "agesprint ${ARGN} printed haptic pulses without --verbose")
  endif()
  # A refused settings file or layout would quietly play some other level.
  string(REGEX MATCH "(settings/game\\.json|LevelsRedZone/Run[A-Za-z]+\\.json):[^\n]*" refused "${out}${err}")
  if(refused)
    message(FATAL_ERROR "the overlay was refused: ${refused}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/dump_checks.cmake)

# expect_between(<file> <json path...> <low> <high>): a number within [low, high].
function(expect_between file)
  set(args ${ARGN})
  list(POP_BACK args high)
  list(POP_BACK args low)
  value(v "${file}" ${args})
  if(v LESS low OR v GREATER high)
    message(FATAL_ERROR "${file}: ${args} is ${v}, expected ${low} … ${high}")
  endif()
endfunction()

# The "game_finish" lines of a save folder's analytics log.
function(finishes out save)
  set(lines "")
  if(EXISTS "${WORK}/${save}/analytics.jsonl")
    file(STRINGS "${WORK}/${save}/analytics.jsonl" lines REGEX "\"name\":\"game_finish\"")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# expect_one_finish(<save dir> <cause>): exactly one "game_finish", with that death cause.
function(expect_one_finish save cause)
  finishes(finish ${save})
  list(LENGTH finish count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one game_finish, got ${count}: ${finish}")
  endif()
  string(JSON got GET "${finish}" params death_cause)
  if(NOT got STREQUAL cause)
    message(FATAL_ERROR "game_finish with death cause '${got}', expected '${cause}': ${finish}")
  endif()
endfunction()

if(CASE STREQUAL "skull_death")
  # The skull stands right of the middle: a runner steered there dies on it, one left alone runs by.
  set(steps [=[[{"at": 2.0, "tap": "PlayButton"},
   @DRAG@
   {"at": 9.0, "dump": "@WORK@/@SAVE@-end.json"}]]=])
  foreach(save steered straight)
    if(save STREQUAL "steered")
      string(REPLACE "@DRAG@" [=[{"at": 3.0, "drag": [540, 500, 760, 500], "seconds": 0.5},]=] text "${steps}")
    else()
      string(REPLACE "@DRAG@" "" text "${steps}")
    endif()
    string(REPLACE "@SAVE@" "${save}" text "${text}")
    script(${save}-script.json "${text}")
    play(${save} --level 1 --seconds 9.5 --script "${WORK}/${save}-script.json")
  endforeach()

  expect("${WORK}/straight-end.json" phase GAME)
  expect("${WORK}/straight-end.json" runners 0 isDead OFF)
  finishes(none straight)
  if(none)
    message(FATAL_ERROR "a runner that missed the skull finished its run: ${none}")
  endif()

  expect("${WORK}/steered-end.json" phase FAILURE)
  expect("${WORK}/steered-end.json" runners 0 isDead ON)
  expect("${WORK}/steered-end.json" events game_finish 1)
  expect_one_finish(steered killed_by_obstacle)

elseif(CASE STREQUAL "checkpoint_revive")
  # Cash, a death pool, the checkpoint at 20, then cash, a pill and a skull in the middle: the revive
  # data is what the run had at the flag, not what it had when it died.
  script(run.json [=[[{"at": 2.0, "tap": "PlayButton"},
   {"at": 3.0, "dump": "@WORK@/before.json"},
   {"at": 5.8, "dump": "@WORK@/after.json"},
   {"at": 11.0, "dump": "@WORK@/failed.json"}]]=])
  play(save --level 2 --seconds 11.5 --script "${WORK}/run.json")

  expect_between("${WORK}/before.json" revive distance 0 0)
  expect("${WORK}/failed.json" phase FAILURE)
  expect("${WORK}/failed.json" runners 0 isDead ON)
  value(flagAge "${WORK}/after.json" runners 0 ageMonths)
  value(flagCoins "${WORK}/after.json" currentCoins)
  if(flagAge LESS_EQUAL 200 OR flagCoins LESS_EQUAL 0)
    message(FATAL_ERROR "the run reached the flag without its pool age or its cash (${flagAge} months, ${flagCoins})")
  endif()
  foreach(dump after failed)
    expect_between("${WORK}/${dump}.json" revive distance 18.5 20.5)
    expect("${WORK}/${dump}.json" revive age ${flagAge})
    expect("${WORK}/${dump}.json" revive coins ${flagCoins})
  endforeach()
  value(deathAge "${WORK}/failed.json" runners 0 ageMonths)
  value(deathCoins "${WORK}/failed.json" currentCoins)
  if(deathAge EQUAL flagAge OR deathCoins EQUAL flagCoins)
    message(FATAL_ERROR "the layout should change age and coins after the flag (${deathAge}, ${deathCoins})")
  endif()

elseif(CASE STREQUAL "autoplay_course")
  # Gate rows closed and with an open lane, portals, the four pools, pills and a heart, cash, a
  # checkpoint and skulls, fixed and moving: the bot plays it from the menu to the end, alive.
  play(save --level 3 --autoplay --dump-state "${WORK}/end.json")
  expect("${WORK}/end.json" phase SUCCESS)
  expect("${WORK}/end.json" runners 0 isDead OFF)
  value(coins "${WORK}/end.json" currentCoins)
  if(coins LESS_EQUAL 0)
    message(FATAL_ERROR "the bot won without earning at a gate or picking up cash")
  endif()
  finishes(finish save)
  if(finish)
    message(FATAL_ERROR "a won run reported a finish with a death: ${finish}")
  endif()
  file(STRINGS "${WORK}/save/analytics.jsonl" won REGEX "\"name\":\"brinekit_game_finished\".*\"won\":true")
  if(NOT won)
    message(FATAL_ERROR "the services layer was not told of a won game")
  endif()

elseif(CASE STREQUAL "wheel_respin")
  # Level 3 has the wheel of fortune before the staircase: the bot runs there, the script spins it
  # and takes the respin for a video watched to the end; the respin's outcome is the one granted.
  script(run.json [=[[{"at": 0, "ads": "earned"},
   {"at": 1, "tap": "TapToSpin", "within": 120},
   {"at": 1, "tap": "RespinButton", "within": 150}]]=])
  play(save --level 3 --autoplay --script "${WORK}/run.json" --dump-state "${WORK}/end.json")
  expect("${WORK}/end.json" phase SUCCESS)
  expect("${WORK}/end.json" wheel state finished)
  expect("${WORK}/end.json" wheel spins 2)
  value(result "${WORK}/end.json" wheel result)
  expect("${WORK}/end.json" wheel granted ${result})
  file(STRINGS "${WORK}/save/analytics.jsonl" respin REGEX "\"name\":\"brinekit_rewarded\".*\"earned\":true.*\"placement\":\"spin_wheel\"")
  list(LENGTH respin count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one earned respin video, got ${count}")
  endif()
  file(STRINGS "${WORK}/save/analytics.jsonl" offered REGEX "\"type\":\"RespinWOFButton\"")
  if(NOT offered)
    message(FATAL_ERROR "the respin offer was never reported shown")
  endif()

elseif(CASE STREQUAL "shop_unlock")
  # From a fresh save in the default cohort the bot wins levels until the first gradual unlock is
  # full and takes it for a watched video (cookie screens on the way); then the player opens the
  # shop, earns coins with the video, buys a random character, picks another and picks it again,
  # and the next level runs with it.
  # (The wheel of fortune from level 3 on makes each level some ten seconds longer.)
  play(save --autoplay --ads watch --seconds 800 --dump-state "${WORK}/unlocked.json")
  expect_between("${WORK}/unlocked.json" currentLevel 7 99)
  expect("${WORK}/unlocked.json" saved Item_1 ON)
  expect("${WORK}/unlocked.json" saved SelectedCharacterID 1)
  expect("${WORK}/unlocked.json" selectedCharacter 1)
  expect("${WORK}/unlocked.json" runners 0 character RunnerGirl)
  expect("${WORK}/unlocked.json" events skin_purchase 1)
  expect_between("${WORK}/unlocked.json" events chinese_cookie 1 99)

  script(buy.json [=[[{"at": 2.0, "tap": "ShopButton"},
   {"at": 2.8, "tap": "ShopRVButton"},
   {"at": 9.0, "dump": "@WORK@/before.json"},
   {"at": 9.1, "tap": "BuyButton"},
   {"at": 14.0, "dump": "@WORK@/bought.json"}]]=])
  play(save --ads watch --seconds 14.5 --script "${WORK}/buy.json")
  expect("${WORK}/before.json" phase SHOP)
  value(before "${WORK}/before.json" totalCoins)
  value(after "${WORK}/bought.json" totalCoins)
  value(savedAfter "${WORK}/bought.json" saved Coins)
  value(price "${WORK}/data/settings/shop.json" buyPrice)
  math(EXPR paid "${before} - ${after}")
  if(NOT paid EQUAL price OR NOT savedAfter EQUAL after)
    message(FATAL_ERROR "the purchase took ${paid} coins (saved ${savedAfter} of ${after}), the price is ${price}")
  endif()
  value(bought "${WORK}/bought.json" selectedCharacter)
  if(bought LESS 2)
    message(FATAL_ERROR "the random purchase chose character ${bought}, which was owned already")
  endif()
  expect("${WORK}/bought.json" saved "Item_${bought}" ON)
  expect("${WORK}/bought.json" saved SelectedCharacterID ${bought})
  string(JSON look GET "${settings}" gameManager characterTemplates ${bought})

  # Back to the boy and then the new character again, each chosen with a tap and the shop closed.
  script(pick.json [=[[{"at": 2.0, "tap": "ShopButton"},
   {"at": 2.6, "tap": "ShopItemButton0"},
   {"at": 3.0, "tap": "CloseButton"},
   {"at": 5.0, "dump": "@WORK@/boy.json"},
   {"at": 5.2, "tap": "ShopButton"},
   {"at": 5.8, "tap": "ShopItemButton@N@"},
   {"at": 6.2, "tap": "CloseButton"},
   {"at": 8.0, "dump": "@WORK@/closed.json"}]]=])
  file(READ "${WORK}/pick.json" text)
  string(REPLACE "@N@" "${bought}" text "${text}")
  file(WRITE "${WORK}/pick.json" "${text}")
  play(save --seconds 8.5 --script "${WORK}/pick.json")
  expect("${WORK}/boy.json" selectedCharacter 0)
  expect("${WORK}/boy.json" runners 0 character RunnerBoy)
  expect("${WORK}/closed.json" phase MAIN_MENU)
  expect("${WORK}/closed.json" selectedCharacter ${bought})
  expect("${WORK}/closed.json" saved SelectedCharacterID ${bought})
  expect("${WORK}/closed.json" runners 0 character "${look}")

  play(save --autoplay --seconds 8 --dump-state "${WORK}/next.json")
  expect("${WORK}/next.json" phase GAME)
  expect("${WORK}/next.json" runners 0 character "${look}")

elseif(CASE STREQUAL "settings_switches")
  # Sound and haptics switched off in the settings pop-up: nothing sounds or pulses in the run that
  # follows, nor after a restart; a player who leaves them on hears and feels the run.
  script(off.json [=[[{"at": 1.5, "tap": "SettingsButton"},
   {"at": 2.2, "tap": "SoundToggle"},
   {"at": 2.5, "tap": "HapticToggle"},
   {"at": 2.8, "tap": "CloseSettingsButton"},
   {"at": 3.5, "autoplay": true}]]=])
  play(off --level 2 --seconds 40 --script "${WORK}/off.json" --dump-state "${WORK}/off.json.end")
  play(off --autoplay --seconds 40 --dump-state "${WORK}/restart.json")
  play(on --level 2 --autoplay --seconds 40 --dump-state "${WORK}/on.json")
  # Before the switch the menu's music and the settings button's tap sounded; nothing after it.
  expect_between("${WORK}/off.json.end" audioPlays 0 2)
  expect("${WORK}/restart.json" audioPlays 0)
  foreach(dump off.json.end restart.json)
    expect("${WORK}/${dump}" phase GAME)
    expect("${WORK}/${dump}" saved SoundOff ON)
    expect("${WORK}/${dump}" saved VibrateOff ON)
    expect("${WORK}/${dump}" audioVoices 0)
    expect("${WORK}/${dump}" hapticPulses 0)
  endforeach()
  expect_between("${WORK}/on.json" audioPlays 1 100000)
  expect_between("${WORK}/on.json" hapticPulses 1 100000)

elseif(CASE STREQUAL "car_death" OR CASE STREQUAL "jump_fall")
  # A runner that keeps to the middle meets the parked car (or misses the pads, all on the far
  # right); the bot, steering as a player would, dodges the parked and the moving cars (or lands on
  # every pad) and finishes.
  if(CASE STREQUAL "car_death")
    set(level 4)
    set(cause car)
  else()
    set(level 5)
    set(cause fall)
  endif()
  script(straight.json [=[[{"at": 2.0, "tap": "PlayButton"}, {"at": 8.0, "dump": "@WORK@/straight-end.json"}]]=])
  play(straight --level ${level} --seconds 8.5 --script "${WORK}/straight.json")
  expect("${WORK}/straight-end.json" phase FAILURE)
  expect("${WORK}/straight-end.json" runners 0 isDead ON)
  expect("${WORK}/straight-end.json" events game_finish 1)
  expect_one_finish(straight ${cause})

  play(steered --level ${level} --autoplay --dump-state "${WORK}/steered-end.json")
  expect("${WORK}/steered-end.json" phase SUCCESS)
  expect("${WORK}/steered-end.json" runners 0 isDead OFF)
  finishes(finish steered)
  if(finish)
    message(FATAL_ERROR "a runner steered well reported a finish with a death: ${finish}")
  endif()

elseif(CASE STREQUAL "atm_deal")
  # Twelve cash down the middle, then the runner steps up to the cash machine on the right. A
  # watched video doubles the run's coins once and lets the runner go; a closed one, or none to be
  # had, changes nothing and the runner runs on.
  script(run.json [=[[{"at": 2.0, "tap": "PlayButton"},
   {"at": 5.6, "drag": [540, 500, 720, 500], "seconds": 0.3},
   {"at": 6.2, "dump": "@WORK@/@ADS@-before.json"},
   {"at": 11.0, "dump": "@WORK@/@ADS@-mid.json"},
   {"at": 17.0, "dump": "@WORK@/@ADS@-after.json"}]]=])
  file(READ "${WORK}/run.json" steps)
  foreach(ads watch close unavailable)
    string(REPLACE "@ADS@" "${ads}" text "${steps}")
    file(WRITE "${WORK}/${ads}.json" "${text}")
    play(${ads} --level 6 --seconds 17.5 --ads ${ads} --script "${WORK}/${ads}.json")
    value(before "${WORK}/${ads}-before.json" currentCoins)
    if(before LESS_EQUAL 100)
      message(FATAL_ERROR "${ads}: the run reached the machine without its cash (${before})")
    endif()
    file(STRINGS "${WORK}/${ads}/analytics.jsonl" videos REGEX "\"placement\":\"atm\"")
    list(LENGTH videos asked)
    if(ads STREQUAL "watch")
      math(EXPR doubled "2 * ${before}")
      expect("${WORK}/${ads}-after.json" currentCoins ${doubled})
      set(expectedVideos 1)
    else()
      expect("${WORK}/${ads}-mid.json" currentCoins ${before})
      expect("${WORK}/${ads}-after.json" currentCoins ${before})
      if(ads STREQUAL "close")
        set(expectedVideos 1)
      else()
        set(expectedVideos 0)
      endif()
    endif()
    if(NOT asked EQUAL expectedVideos)
      message(FATAL_ERROR "${ads}: ${asked} cash-machine videos asked for, expected ${expectedVideos}")
    endif()
    # Let go: well past the machine (at 46) and still running.
    expect("${WORK}/${ads}-after.json" phase GAME)
    expect("${WORK}/${ads}-after.json" runners 0 isDead OFF)
    expect_between("${WORK}/${ads}-after.json" runners 0 distanceTravelled 55 121)
  endforeach()

else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()
