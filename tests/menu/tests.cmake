# Screenshots of the main menu as a returning player sees it (upgrade cards, the start-younger
# offer, the balance, the boy/girl switch of games without the shop, the development panel), drawn
# under Xvfb by the real renderer and written to <build>/screens/. Skips itself without an X server.
if(TARGET render AND TARGET game)
  add_executable(menu_capture ${CMAKE_CURRENT_SOURCE_DIR}/menu/menu_capture.cpp)
  target_link_libraries(menu_capture PRIVATE game render test_support GTest::gtest_main)
  target_compile_options(menu_capture PRIVATE ${AGESPRINT_WARNINGS})
  target_compile_definitions(menu_capture PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                  AGESPRINT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME menu_capture COMMAND ${XVFB_RUN} -a -s "-screen 0 1200x2000x24" $<TARGET_FILE:menu_capture>)
  else()
    add_test(NAME menu_capture COMMAND menu_capture)
  endif()
  set_tests_properties(menu_capture PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" LABELS screens TIMEOUT 300)
endif()
