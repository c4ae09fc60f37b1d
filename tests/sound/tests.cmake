# The game's sounds against the synthesiser: every clip the built game and its templates can play
# has a designed recipe (no display or sound device needed).
if(TARGET render)
  target_sources(test_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sound_check.cpp)
  agesprint_discover_tests(test_game tests/sound/ sound)
endif()
