# Screenshots of the game's screens under Xvfb (Mesa's software GL): the main menu, the HUD in a
# run, the end staircase, the success and the failure screen, written to <build>/screens/. The
# program skips itself with a message when no X server can be had.
if(TARGET render AND TARGET game)
  add_executable(screens_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/screens_capture.cpp)
  target_link_libraries(screens_capture PRIVATE game render test_support GTest::gtest_main)
  target_compile_options(screens_capture PRIVATE ${AGESPRINT_WARNINGS})
  target_compile_definitions(screens_capture PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                     AGESPRINT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME screens_capture COMMAND ${XVFB_RUN} -a -s "-screen 0 1200x2000x24" $<TARGET_FILE:screens_capture>)
  else()
    add_test(NAME screens_capture COMMAND screens_capture)
  endif()
  set_tests_properties(screens_capture PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" LABELS screens TIMEOUT 300)
endif()
