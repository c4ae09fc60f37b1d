# The game's sounds against the synthesiser: every clip the built game and its templates can play
# has a designed recipe (no display or sound device needed).
if(TARGET render AND TARGET game)
  add_executable(sound_check ${CMAKE_CURRENT_SOURCE_DIR}/sound/sound_check.cpp)
  target_link_libraries(sound_check PRIVATE game render test_support GTest::gtest_main)
  target_compile_options(sound_check PRIVATE ${AGESPRINT_WARNINGS})
  target_compile_definitions(sound_check PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                 AGESPRINT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(sound_check DISCOVERY_TIMEOUT 60 PROPERTIES LABELS sound)
endif()
