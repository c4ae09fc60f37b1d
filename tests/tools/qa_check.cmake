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
  string(FIND "${out}${err}" "settings/game.json:1:63: gameManager.runSpeed" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no error naming the file and field:\n${out}${err}")
  endif()
  expect("${WORK}/s.json" phase MAIN_MENU)
  expect("${WORK}/s.json" saved Level 4)

elseif(CASE STREQUAL "autoplay_replay")
  # The bot's run, screens and adverts included, is all in its recording: the replay ends where it did.
  run_game(--autoplay --seconds 270 --seed 1 --ads close --save "${WORK}/a" --record "${WORK}/run.jsonl"
           --dump-state "${WORK}/a.json")
  run_game(--save "${WORK}/b" --replay "${WORK}/run.jsonl" --dump-state "${WORK}/b.json")
  expect("${WORK}/a.json" events game_start 4)  # a few levels, lost and won, with no-thanks taps
  file(READ "${WORK}/a.json" a)
  file(READ "${WORK}/b.json" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the replay of the bot's run ended elsewhere:\n--- recorded\n${a}\n--- replayed\n${b}")
  endif()

elseif(CASE STREQUAL "levels")
  # --levels ends an autoplay run at its Nth success or failure screen, however long the levels
  # take (adverts watched to the end make them longer), and says how many it played.
  run_game(--autoplay --levels 3 --seed 2 --ads watch --save "${WORK}/save" --dump-state "${WORK}/s.json")
  if(NOT GAME_LOG MATCHES "Levels played to their end: 3 of 3")
    message(FATAL_ERROR "the run did not report its 3 levels:\n${GAME_LOG}")
  endif()
  expect("${WORK}/s.json" events brinekit_game_finished 3)
  value(phase "${WORK}/s.json" phase)
  if(NOT phase MATCHES "^(SUCCESS|FAILURE)$")
    message(FATAL_ERROR "the run went on past its third level's end (phase ${phase})")
  endif()

elseif(CASE STREQUAL "refusals")
  # Bad input stops the program with its documented status and a line naming the file and field,
  # and touches no save.
  file(WRITE "${WORK}/cut.jsonl" "{\"agesprint_recording\":1,\"frameTime\":0.0166,\"seed\":1}\n{\"frame\":0,\"touches\":[[0]]}\n")
  file(WRITE "${WORK}/slow.json" [=[[{"at": 1, "drag": [0, 0, 10, 10], "seconds": "slow"}]]=])
  set(cases
    "2|cut.jsonl: line 2: touches\\[0\\]: expected \\[finger, down, x, y\\]|--replay@${WORK}/cut.jsonl"
    "2|data folder '${WORK}/nowhere' does not exist|--data@${WORK}/nowhere"
    "2|--level needs a level number from 1 to 1000000|--level@2147483647"
    "2|--seconds needs a number of seconds from 0 to 1000000|--seconds@nan"
    "2|--skill \"nosuch\": no such skill in settings/balance.json \\(skilled, casual\\)|--autoplay@--skill@nosuch"
    "2|--frame-stats ${WORK}/nowhere/frames.csv: cannot be written|--frame-stats@${WORK}/nowhere/frames.csv"
    "3|slow.json: step \\[0\\].seconds: expected a number of seconds|--frames@2@--script@${WORK}/slow.json")
  foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    list(POP_FRONT parts status pattern)
    string(REPLACE "@" ";" parts "${parts}")
    execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" --save "${WORK}/save" ${parts}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL status)
      message(FATAL_ERROR "${parts}: exited with ${rc}, expected ${status}:\n${out}${err}")
    endif()
    if(NOT "${out}${err}" MATCHES "${pattern}")
      message(FATAL_ERROR "${parts}: no line matching '${pattern}':\n${out}${err}")
    endif()
    if(status EQUAL 2 AND EXISTS "${WORK}/save")
      message(FATAL_ERROR "${parts}: a refused start touched the save folder")
    endif()
  endforeach()

elseif(CASE STREQUAL "outside_text")
  # Text from outside the game (the language and cohort flags, which a page's ?lang= and ?cohort=
  # become, an unknown argument, a script's button and field names) reaches the log quoted,
  # escaped and cut short: here long values carrying a line break and a terminal escape.
  string(ASCII 27 esc)
  string(REPEAT "x" 300 filler)
  set(junk "EN\nwarning: forged${esc}[2J${filler}END-OF-JUNK")
  file(WRITE "${WORK}/steps.json"
       "[{\"at\": 0.1, \"tap\": \"No\\nsuch${filler}END-OF-JUNK\"}, {\"at\": 0.1, \"tap\": \"x\", \"forged\\u001b[2J${filler}END-OF-JUNK\": 1}]")
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" --save "${WORK}/save" --frames 30
                          --lang "${junk}" --cohort "${junk}" --script "${WORK}/steps.json"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" --save "${WORK}/save" "${junk}"
                  RESULT_VARIABLE rc2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
  set(log "${out}${err}${out2}${err2}")
  if(NOT rc EQUAL 3 OR NOT rc2 EQUAL 2)
    message(FATAL_ERROR "expected status 3 (failed steps) and 2 (refused argument), got ${rc} and ${rc2}:\n${log}")
  endif()
  foreach(shown
      "Unknown language \"EN\\nwarning: forged\\x1B[2Jxxx"
      "Cohort \"EN\\nwarning: forged\\x1B[2Jxxx"
      "unknown argument \"EN\\nwarning: forged\\x1B[2Jxxx"
      "nothing named \"No\\nsuchxxx"
      "step [1].\"forged\\x1B[2Jxxx"
      "xxx\"... (318 bytes)")
    string(FIND "${log}" "${shown}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "no line showing '${shown}':\n${log}")
    endif()
  endforeach()
  foreach(raw "END-OF-JUNK" "${esc}" "\nwarning: forged")
    string(FIND "${log}" "${raw}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "outside text reached the log raw or whole:\n${log}")
    endif()
  endforeach()

elseif(CASE STREQUAL "full_disk")
  # A player's save on a disk that is full at launch: the game plays on from it, moves nothing
  # aside, and the progress is still there once space is freed. Needs a tiny tmpfs (root).
  file(MAKE_DIRECTORY "${WORK}/disk")
  execute_process(COMMAND mount -t tmpfs -o size=256k tmpfs "${WORK}/disk" RESULT_VARIABLE mounted OUTPUT_QUIET ERROR_QUIET)
  if(NOT mounted EQUAL 0)
    message(STATUS "cannot mount a tmpfs here: skipped")
    return()
  endif()
  run_game(--frames 2 --level 5 --save "${WORK}/disk/s")
  execute_process(COMMAND dd if=/dev/zero of=${WORK}/disk/fill bs=4k OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" --seconds 3 --save "${WORK}/disk/s"
                  --dump-state "${WORK}/full.json" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE "${WORK}/disk/fill")
  file(GLOB aside "${WORK}/disk/s/*corrupt*")
  execute_process(COMMAND "${AGESPRINT}" --headless --data "${DATA}" --frames 2 --save "${WORK}/disk/s"
                  --dump-state "${WORK}/after.json" OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND umount "${WORK}/disk")
  if(NOT rc EQUAL 0 OR aside)
    message(FATAL_ERROR "the full disk was taken for damage (${rc}, ${aside}):\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "cannot be written" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line saying the save cannot be written:\n${out}${err}")
  endif()
  expect("${WORK}/full.json" currentLevel 5)
  expect("${WORK}/after.json" saved Level 5)

elseif(CASE STREQUAL "window_seconds")
  # --seconds ends a windowed run as it ends a headless one (on the test's own Xvfb).
  if("$ENV{DISPLAY}" STREQUAL "")
    message(STATUS "no X server: skipped")
    return()
  endif()
  execute_process(COMMAND "${AGESPRINT}" --data "${DATA}" --seconds 2 --save "${WORK}/save" --dump-state "${WORK}/s.json"
                          --frame-stats "${WORK}/frames.csv"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the windowed run did not end by itself (${rc}):\n${out}${err}")
  endif()
  if("${out}${err}" MATCHES "running headless")
    message(FATAL_ERROR "no window could be opened, so nothing was checked:\n${out}${err}")
  endif()
  expect("${WORK}/s.json" phase MAIN_MENU)
  # The frame-time report has every frame drawn, in order, with the quality in force and the phase
  # (none before the game scene is up); headless, each frame is the simulated clock's.
  function(expect_frame_stats file frame_pattern)
    file(STRINGS "${file}" lines)
    list(POP_FRONT lines header)
    if(NOT header STREQUAL "frame,ms,costMs,quality,phase,inPlay")
      message(FATAL_ERROR "${file}: header '${header}'")
    endif()
    list(LENGTH lines n)
    if(n LESS 10)
      message(FATAL_ERROR "${file}: ${n} frames in 2 s")
    endif()
    set(expected 1)
    foreach(line ${lines})
      if(NOT line MATCHES "^${expected},${frame_pattern},[0-2],(MAIN_MENU)?,0$")
        message(FATAL_ERROR "${file}: frame ${expected} reads '${line}'")
      endif()
      math(EXPR expected "${expected} + 1")
    endforeach()
  endfunction()
  expect_frame_stats("${WORK}/frames.csv" "[0-9]+\\.[0-9][0-9][0-9],([0-9]+\\.[0-9][0-9][0-9])?")
  run_game(--seconds 2 --save "${WORK}/headless" --frame-stats "${WORK}/headless.csv")
  expect_frame_stats("${WORK}/headless.csv" "16\\.667,")

else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()
