# What every screen shows, in every language and screen shape, measured with the game's own fonts
# (no window needed): no character without a glyph, every word from the locale tables, labels on
# the screen and clear of each other and of the numbers a player reads.
if(TARGET render)
  target_sources(test_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp)
  agesprint_discover_tests(test_game tests/texts/ texts)
endif()
