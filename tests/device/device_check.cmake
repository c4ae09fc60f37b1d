# Runs the agesprint program headless as a device without internet, or opened by a survey link.
#   cmake -DAGESPRINT=<exe> -DTOKEN=<survey_token> -DDATA=<data dir> -DWORK=<scratch dir> -DCASE=<name>
#         -P device_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_game)
  execute_process(COMMAND "${AGESPRINT}" --headless ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "agesprint ${ARGN} exited with ${rc}:\n${out}${err}")
  endif()
  set(GAME_LOG "${out}${err}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/dump_checks.cmake)

if(CASE STREQUAL "offline_gate")
  # One game allowed offline: the first run starts, the second meets the pop-up, which keeps the
  # play button out of reach, shakes its try-again button while offline and closes once online.
  file(COPY "${DATA}/" DESTINATION "${WORK}/data")
  file(READ "${WORK}/data/settings/remote.json" remote)
  string(JSON remote SET "${remote}" FlightModeConfig AllowedGames 1)
  file(WRITE "${WORK}/data/settings/remote.json" "${remote}")
  script(script.json [=[[
   {"at": 2.0, "tap": "PlayButton"},
   {"at": 2.5, "dump": "@WORK@/first.json"},
   {"at": 3.0, "die": true},
   {"at": 6.5, "tap": "RetryButton"},
   {"at": 9.0, "tap": "PlayButton"},
   {"at": 9.5, "dump": "@WORK@/popup.json"},
   {"at": 9.8, "dump": "@WORK@/blocked.json"},
   {"at": 10.0, "tap": "TryAgainButton"},
   {"at": 10.1, "dump": "@WORK@/shaking.json"},
   {"at": 11.0, "dump": "@WORK@/still.json"},
   {"at": 11.5, "online": true},
   {"at": 12.0, "tap": "TryAgainButton"},
   {"at": 12.5, "dump": "@WORK@/closed.json"},
   {"at": 13.0, "tap": "PlayButton"},
   {"at": 14.0, "dump": "@WORK@/playing.json"}]]=])
  run_game(--offline --data "${WORK}/data" --save "${WORK}/save" --seconds 14.5 --script "${WORK}/script.json")

  expect("${WORK}/first.json" phase GAME)
  expect("${WORK}/first.json" device online OFF)
  expect("${WORK}/popup.json" phase MAIN_MENU)
  expect("${WORK}/popup.json" device offlinePopUp ON)
  expect("${WORK}/popup.json" events offline_mode_popup 1)
  # Under the pop-up the play button cannot be tapped, so it is not listed (a script tap would fail).
  file(READ "${WORK}/popup.json" doc)
  string(JSON listed GET "${doc}" buttons)
  if(listed MATCHES "\"PlayButton\"")
    message(FATAL_ERROR "the play button is listed as tappable under the offline pop-up: ${listed}")
  endif()
  expect("${WORK}/blocked.json" phase MAIN_MENU)
  expect("${WORK}/blocked.json" events game_start 1)
  expect("${WORK}/blocked.json" events offline_mode_popup 1)
  foreach(dump shaking still)
    file(READ "${WORK}/${dump}.json" doc)
    string(JSON offset_${dump} GET "${doc}" device tryAgainOffset)
  endforeach()
  if(offset_shaking EQUAL 0 OR NOT offset_still EQUAL 0)
    message(FATAL_ERROR "the try-again button should shake while offline and rest after (${offset_shaking}, ${offset_still})")
  endif()
  expect("${WORK}/shaking.json" device offlinePopUp ON)
  expect("${WORK}/still.json" device offlinePopUp ON)
  expect("${WORK}/closed.json" device offlinePopUp OFF)
  expect("${WORK}/closed.json" device online ON)
  expect("${WORK}/closed.json" events offline_mode_ingame_popup_off 1)
  expect("${WORK}/playing.json" phase GAME)
  expect("${WORK}/playing.json" events game_start 2)

elseif(CASE STREQUAL "launch_link")
  # A player back from the survey: the desktop starts the game with the link as its argument.
  file(WRITE "${WORK}/save/brinekit.json" [=[{"gameCount": 4, "cohort": null, "userId": "qa-player-1"}]=])
  execute_process(COMMAND "${TOKEN}" "${DATA}/settings/survey.json" qa-player-1 OUTPUT_VARIABLE token
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT token MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "no token could be made (${rc}): ${token}")
  endif()
  # The shipped records keep the survey switched off: a link then pays nothing.
  run_game(--data "${DATA}" --save "${WORK}/save" --seconds 3 --dump-state "${WORK}/off.json"
           "agesprint://redeem?t=${token}")
  set(logs "${GAME_LOG}")
  expect("${WORK}/off.json" totalCoins 0)
  expect("${WORK}/off.json" survey reward OFF)
  file(READ "${WORK}/off.json" doc)
  string(JSON paid ERROR_VARIABLE none GET "${doc}" prefs 12_Trait_module_completed)
  if(NOT none)
    message(FATAL_ERROR "a switched-off survey marked its reward as paid")
  endif()

  file(COPY "${DATA}/" DESTINATION "${WORK}/data")
  file(READ "${WORK}/data/settings/remote.json" remote)
  string(JSON remote SET "${remote}" SurveyConfig Enabled true)
  file(WRITE "${WORK}/data/settings/remote.json" "${remote}")
  set(DATA "${WORK}/data")
  run_game(--data "${DATA}" --save "${WORK}/save" --seconds 3 --dump-state "${WORK}/paid.json"
           "agesprint://redeem?t=${token}")
  string(APPEND logs "${GAME_LOG}")
  expect("${WORK}/paid.json" totalCoins 1000)
  expect("${WORK}/paid.json" prefs 12_Trait_module_completed 1)
  expect("${WORK}/paid.json" survey reward ON)
  expect("${WORK}/paid.json" events 12_traits_module_completed 1)

  # Again with the same link, then malformed ones from a script: nothing more is paid.
  script(links.json [=[[
   {"at": 1.5, "deeplink": "agesprint://redeem?t=zz"},
   {"at": 1.6, "deeplink": "agesprint://redeem"},
   {"at": 1.7, "deeplink": "agesprint://other?t=00"},
   {"at": 1.8, "deeplink": ""}]]=])
  run_game(--data "${DATA}" --save "${WORK}/save" --seconds 3 --open-url "agesprint://redeem?t=${token}"
           --script "${WORK}/links.json" --dump-state "${WORK}/again.json")
  string(APPEND logs "${GAME_LOG}")
  expect("${WORK}/again.json" totalCoins 1000)
  expect("${WORK}/again.json" survey reward OFF)

  file(READ "${DATA}/settings/survey.json" settings)
  string(JSON live GET "${settings}" liveTokenKey)
  string(JSON test GET "${settings}" testTokenKey)
  foreach(secret "${token}" "${live}" "${test}")
    string(FIND "${logs}" "${secret}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the log holds a secret of the survey")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()
