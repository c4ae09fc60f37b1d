# Plays one of our fixture layouts headless and checks the state dumps and the analytics log.
#   cmake -DAGESPRINT=<exe> -DDATA=<data dir> -DFIXTURES=<layouts> -DWORK=<scratch dir> -DCASE=<name>
#         -P run_check.cmake
# The game reads a copy of the shipped data with our layouts added and listed as its levels
# (level 1 RunSkull, 2 RunCheckpoint, 3 RunFull, 4 RunCars, 5 RunJump, 6 RunAtm); the shipped files
# are never touched.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/" DESTINATION "${WORK}/data")
file(GLOB layouts "${FIXTURES}/*.json")
file(COPY ${layouts} DESTINATION "${WORK}/data/levels/LevelsRedZone")
file(READ "${WORK}/data/settings/game.json" settings)
string(JSON settings SET "${settings}" gameManager levelNamesRedZone
            "[\"RunSkull\", \"RunCheckpoint\", \"RunFull\", \"RunCars\", \"RunJump\", \"RunAtm\"]")
file(WRITE "${WORK}/data/settings/game.json" "${settings}")

# play(<save dir> <flags...>): one headless run on the overlay; a non-zero exit fails the check.
function(play save)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${WORK}/data" --save "${WORK}/${save}" --seed 1 ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint ${ARGN} exited with ${rc}:\n${out}${err}")
  endif()
  # A refused settings file or layout would quietly play some other level.
  string(REGEX MATCH "(settings/game\\.json|LevelsRedZone/Run[A-Za-z]+\\.json):[^\n]*" refused "${out}${err}")
  if(refused)
    message(FATAL_ERROR "the overlay was refused: ${refused}")
  endif()
endfunction()

# A script file from a template whose @WORK@ names the scratch folder.
function(script name text)
  string(REPLACE "@WORK@" "${WORK}" text "${text}")
  file(WRITE "${WORK}/${name}" "${text}")
endfunction()

function(value out file)
  file(READ "${file}" doc)
  string(JSON v ERROR_VARIABLE error GET "${doc}" ${ARGN})
  if(error)
    message(FATAL_ERROR "${file}: ${ARGN}: ${error}")
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

function(expect file)
  set(args ${ARGN})
  list(POP_BACK args expected)
  value(v "${file}" ${args})
  if(NOT "${v}" STREQUAL "${expected}")
    message(FATAL_ERROR "${file}: ${args} is '${v}', expected '${expected}'")
  endif()
endfunction()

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
