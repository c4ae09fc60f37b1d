# Runs the agesprint program headless the way QA does and checks its state dumps.
#   cmake -DAGESPRINT=<exe> -DDATA=<data dir> -DWORK=<scratch dir> -DCASE=<name> -P qa_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_game)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(GAME_RC "${rc}" PARENT_SCOPE)
  set(GAME_LOG "${out}${err}" PARENT_SCOPE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint ${ARGN} exited with ${rc}:\n${out}${err}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/dump_checks.cmake)

function(expect_missing file)
  file(READ "${file}" doc)
  string(JSON value ERROR_VARIABLE error GET "${doc}" ${ARGN})
  if(NOT error)
    message(FATAL_ERROR "${file}: ${ARGN} should be missing but is '${value}'")
  endif()
endfunction()

if(CASE STREQUAL "fresh_save")
  run_game(--seconds 3 --save "${WORK}/save" --dump-state "${WORK}/s.json")
  expect("${WORK}/s.json" phase MAIN_MENU)
  expect("${WORK}/s.json" currentLevel 1)
  expect("${WORK}/s.json" totalCoins 0)
  expect("${WORK}/s.json" saved Item_0 ON)
  expect_missing("${WORK}/s.json" saved Gender)
  expect("${WORK}/s.json" buttons 0 PlayButton)

elseif(CASE STREQUAL "failed_run")
  # Play, die, leave the failure screen: one start and one finish reach the event log.
  file(WRITE "${WORK}/script.json" [=[
[{"at": 2.0, "tap": "PlayButton"},
 {"at": 4.0, "die": true},
 {"at": 7.5, "dump": "@WORK@/failure.json"},
 {"at": 8.0, "tap": "RetryButton"}]
]=])
  file(READ "${WORK}/script.json" script)
  string(REPLACE "@WORK@" "${WORK}" script "${script}")
  file(WRITE "${WORK}/script.json" "${script}")
  run_game(--seconds 10 --save "${WORK}/save" --script "${WORK}/script.json" --dump-state "${WORK}/end.json")
  expect("${WORK}/failure.json" phase FAILURE)
  expect("${WORK}/failure.json" runners 0 isDead ON)
  expect("${WORK}/end.json" phase MAIN_MENU)
  expect("${WORK}/end.json" events game_start 1)
  expect("${WORK}/end.json" events game_finish 1)
  file(STRINGS "${WORK}/save/analytics.jsonl" finish REGEX "\"name\":\"game_finish\"")
  string(FIND "${finish}" "\"death_cause\":\"killed_by_obstacle\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "game_finish without its death cause: ${finish}")
  endif()

elseif(CASE STREQUAL "replay")
  # A recorded run replayed with its seed ends in the same state.
  file(WRITE "${WORK}/script.json" [=[
[{"at": 2.0, "tap": "PlayButton"},
 {"at": 3.0, "drag": [540, 500, 760, 500], "seconds": 0.5},
 {"at": 4.5, "ads": "closed"},
 {"at": 5.0, "die": true}]
]=])
  run_game(--seconds 9 --seed 7 --save "${WORK}/a" --script "${WORK}/script.json" --record "${WORK}/run.jsonl"
           --dump-state "${WORK}/a.json")
  run_game(--save "${WORK}/b" --replay "${WORK}/run.jsonl" --dump-state "${WORK}/b.json")
  file(READ "${WORK}/a.json" a)
  file(READ "${WORK}/b.json" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the replay ended elsewhere:\n--- recorded\n${a}\n--- replayed\n${b}")
  endif()

elseif(CASE STREQUAL "bad_settings")
  # A malformed settings file is named with its field; the game runs on and the save is kept.
  file(COPY "${DATA}/" DESTINATION "${WORK}/data")
  file(WRITE "${WORK}/data/settings/game.json" [=[{"gameManager": {"levelNamesRedZone": ["Level1"], "runSpeed": "fast"}}]=])
  run_game(--seconds 1 --save "${WORK}/save" --level 4 --dump-state "${WORK}/first.json")
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${WORK}/data" --seconds 3 --save "${WORK}/save"
                  --dump-state "${WORK}/s.json" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint stopped over a bad settings file (${rc}):\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "settings/game.json: gameManager.runSpeed" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no error naming the file and field:\n${out}${err}")
  endif()
  expect("${WORK}/s.json" phase MAIN_MENU)
  expect("${WORK}/s.json" saved Level 4)

else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()
