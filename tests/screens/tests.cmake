# Screenshots of the game's screens: the main menu, the HUD in a run, the end staircase, the
# success and the failure screen.
agesprint_screen_capture(screens_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/screens_capture.cpp)
# The first minutes of a new player: the first levels' menus, a gate row behind the runner's
# label, the menu and HUD in a landscape window, a 9:20 phone and a 4:3 tablet, the first pay-out.
agesprint_screen_capture(first_minutes_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/first_minutes_capture.cpp 2600x2600x24)
# The road's hazards and machines: a car crossing, a jump section, a bridge building, the red zone,
# the cash machine and the vending machine's screen.
agesprint_screen_capture(hazards_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/hazards_capture.cpp)
# Every screen of the tour in every language and in four screen shapes, with a contact sheet per
# language and shape in <build>/screens/tour/.
# One test per language, so the six run side by side.
if(TARGET render AND TARGET game)
  add_executable(tour_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/tour_capture.cpp)
  target_link_libraries(tour_capture PRIVATE game render test_support GTest::gtest_main)
  target_compile_options(tour_capture PRIVATE ${AGESPRINT_WARNINGS})
  target_compile_definitions(tour_capture PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                  AGESPRINT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  foreach(lang EN ES JA KO ZH_CN ZH_TW)
    agesprint_windowed_test(tour_capture_${lang} 2600x2600x24 $<TARGET_FILE:tour_capture> --gtest_filter=*/${lang})
    set_tests_properties(tour_capture_${lang} PROPERTIES LABELS screens)
  endforeach()
endif()
# Levels 1, 10, 20 and 30 at the same moment drawn at every quality level, side by side in
# tools/dev/quality_sheet.sh's contact sheet; each lower level keeps the top level's picture.
agesprint_screen_capture(quality_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/quality_capture.cpp)
