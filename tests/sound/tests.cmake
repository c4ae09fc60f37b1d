# The game's sounds against the synthesiser: every clip the built game and its templates can play
# has a designed recipe, each recipe is clean and levelled, and the clips are the samples they
# always were (no display or sound device needed).
if(TARGET render)
  file(GLOB sound_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  target_sources(test_game PRIVATE ${sound_sources})
  agesprint_discover_tests(test_game tests/sound/ sound)
endif()
