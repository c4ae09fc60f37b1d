# What every screen shows, in every language and screen shape, measured with the game's own fonts
# (no window needed): no character without a glyph, every word from the locale tables, labels on
# the screen and clear of each other and of the numbers a player reads.
if(TARGET render AND TARGET game)
  add_executable(screen_texts ${CMAKE_CURRENT_SOURCE_DIR}/texts/screen_texts.cpp)
  target_link_libraries(screen_texts PRIVATE game render test_support GTest::gtest_main)
  target_compile_options(screen_texts PRIVATE ${AGESPRINT_WARNINGS})
  target_compile_definitions(screen_texts PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                  AGESPRINT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(screen_texts DISCOVERY_TIMEOUT 60 PROPERTIES LABELS texts TIMEOUT 600)
endif()
