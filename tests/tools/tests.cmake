# The designers' level checker runs over the shipped data, and must refuse a broken layout with
# the file, element and field named.
if(TARGET levelcheck)
  add_test(NAME levelcheck_data COMMAND levelcheck --data ${CMAKE_SOURCE_DIR}/data)
  add_test(NAME levelcheck_refuses_bad_layout
           COMMAND levelcheck --data ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/fixtures/bad_layout.json)
  set_tests_properties(levelcheck_refuses_bad_layout PROPERTIES WILL_FAIL FALSE
    PASS_REGULAR_EXPRESSION "bad_layout.json:3:17: definition.startAge: expected an integer.*bad_layout.json:11:68: elements\\[0\\] \\(TrackPiece\\)\\.fields\\.length: expected a number.*bad_layout.json:12:18: elements\\[1\\]\\.template: unknown template \"NoSuchGate\".*bad_layout.json:13:44: elements\\[2\\] \\(TrackPiece\\)\\.distance: beyond the end of path 0.*bad_layout.json:13:59: elements\\[2\\] \\(TrackPiece\\)\\.fields\\.lenght: unknown field")
  # The hazards' and machines' fields are checked for what their elements can use.
  add_test(NAME levelcheck_refuses_bad_hazards
           COMMAND levelcheck --data ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/fixtures/bad_hazards.json)
  set_tests_properties(levelcheck_refuses_bad_hazards PROPERTIES
    PASS_REGULAR_EXPRESSION "bad_hazards.json:7:84: elements\\[0\\] \\(JumpObstacle\\)\\.fields\\.padCount: expected at least one pad.*bad_hazards.json:8:77: elements\\[1\\] \\(Bridge\\)\\.fields\\.layouts: expected plank layout indices below [0-9]+.*bad_hazards.json:9:77: elements\\[2\\] \\(RedZone\\)\\.fields\\.length: expected a positive number.*bad_hazards.json:10:86: elements\\[3\\] \\(ItemDispenser\\)\\.fields\\.item2IsAd: expected a boolean.*levelcheck: 4 problems")

  # Problems at their line and column, for tools: one JSON array.
  add_test(NAME levelcheck_json
           COMMAND levelcheck --data ${CMAKE_SOURCE_DIR}/data --format json ${CMAKE_CURRENT_LIST_DIR}/fixtures/bad_layout.json)
  set_tests_properties(levelcheck_json PROPERTIES
    PASS_REGULAR_EXPRESSION "^\\[.*\"column\": 17,.*\"element\": \"\",.*\"field\": \"definition.startAge\",.*\"file\": \"[^\"]*bad_layout.json\",.*\"line\": 3,.*\"message\": \"expected an integer, got a string\".*\"element\": \"elements\\[0\\] \\(TrackPiece\\)\",.*\"field\": \"fields.length\".*\\]")

  # The layout schema editors use: generated from the field tables, committed, valid for every
  # shipped layout, and refusing what levelcheck refuses (Debian's Python and its jsonschema).
  find_program(AGESPRINT_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  set(schema_check ${AGESPRINT_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check_schema.py)
  add_test(NAME layout_schema_current
           COMMAND ${schema_check} current $<TARGET_FILE:levelcheck> ${CMAKE_SOURCE_DIR}/data
                   ${CMAKE_SOURCE_DIR}/data/levels/layout.schema.json)
  add_test(NAME layout_schema_agrees
           COMMAND ${schema_check} agree $<TARGET_FILE:levelcheck> ${CMAKE_SOURCE_DIR}/data
                   ${CMAKE_SOURCE_DIR}/data/levels/layout.schema.json ${CMAKE_CURRENT_LIST_DIR}/fixtures/schema_cases.json
                   ${CMAKE_BINARY_DIR}/schema_cases)
endif()

# The balance tool on small layouts of our own: its flags, its table and CSV, its chart, and the
# bot's skills (a steadier player wins more; a skill of zeros is the plain bot; a skilled run replays).
if(TARGET balance AND TARGET agesprint)
  add_test(NAME balance_tool
           COMMAND ${CMAKE_COMMAND} -DBALANCE=$<TARGET_FILE:balance> -DAGESPRINT=$<TARGET_FILE:agesprint>
                   -DDATA=${CMAKE_SOURCE_DIR}/data -DFIXTURES=${CMAKE_CURRENT_LIST_DIR}/fixtures
                   -DWORK=${CMAKE_BINARY_DIR}/balance_check -P ${CMAKE_CURRENT_LIST_DIR}/balance_check.cmake)
  set_tests_properties(balance_tool PROPERTIES TIMEOUT 120)
endif()

# The level map: its drawing code, then the tool on a small layout of our own (with bot runs) and
# on the whole play list, and a refused layout.
if(TARGET levelmap AND TARGET agesprint)
  # The level map's suites run in test_game, with the map's own sources.
  file(GLOB levelmap_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/levelmap/*.cpp)
  target_sources(test_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/levelmap_test.cpp ${levelmap_sources})
  target_link_libraries(test_game PRIVATE balance_shared)
  target_include_directories(test_game SYSTEM PRIVATE ${AGESPRINT_STB_INCLUDE_DIR})
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/levelmap_test.cpp PROPERTIES
                              COMPILE_DEFINITIONS AGESPRINT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
  agesprint_discover_tests(test_game tests/tools/ tools)
  add_test(NAME levelmap_tool
           COMMAND ${CMAKE_COMMAND} -DLEVELMAP=$<TARGET_FILE:levelmap> -DAGESPRINT=$<TARGET_FILE:agesprint>
                   -DDATA=${CMAKE_SOURCE_DIR}/data -DFIXTURES=${CMAKE_CURRENT_LIST_DIR}/fixtures
                   -DWORK=${CMAKE_BINARY_DIR}/levelmap_check -P ${CMAKE_CURRENT_LIST_DIR}/levelmap_check.cmake)
  set_tests_properties(levelmap_tool PROPERTIES TIMEOUT 300)
endif()

# The program driven as QA drives it: flags, scripts, recordings and state dumps.
if(TARGET agesprint)
  foreach(case fresh_save failed_run replay bad_settings autoplay_replay levels refusals outside_text full_disk window_seconds)
    set(check ${CMAKE_COMMAND} -DAGESPRINT=$<TARGET_FILE:agesprint> -DDATA=${CMAKE_SOURCE_DIR}/data
              -DWORK=${CMAKE_BINARY_DIR}/qa/${case} -DCASE=${case} -P ${CMAKE_CURRENT_LIST_DIR}/qa_check.cmake)
    if(case STREQUAL "window_seconds")
      agesprint_windowed_test(qa_${case} 1080x1920x24 ${check})
    else()
      add_test(NAME qa_${case} COMMAND ${check})
    endif()
  endforeach()
endif()

# The real program killed with SIGKILL and started again: a few random kills while the bot plays
# and spends (scripts/killtest.sh 200 is the long run), and 40 kills timed at each of upgrade
# purchases, the shop's random buy and wins with their success screens.
if(TARGET agesprint)
  add_test(NAME kill_restart COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/killtest.sh 4 $<TARGET_FILE:agesprint> ${CMAKE_SOURCE_DIR}/data)
  add_test(NAME kill_timed COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/killtest.sh --timed 40 $<TARGET_FILE:agesprint> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(kill_restart PROPERTIES LABELS kill TIMEOUT 120)
  set_tests_properties(kill_timed PROPERTIES LABELS kill TIMEOUT 600)
endif()
