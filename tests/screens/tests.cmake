# Screenshots of the game's screens: the main menu, the HUD in a run, the end staircase, the
# success and the failure screen.
agesprint_screen_capture(screens_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/screens_capture.cpp)
# The first minutes of a new player: the first levels' menus, a gate row behind the runner's
# label, the menu and HUD in a landscape window, a 9:20 phone and a 4:3 tablet, the first pay-out.
agesprint_screen_capture(first_minutes_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/first_minutes_capture.cpp 2600x2600x24)
# The road's hazards and machines: a car crossing, a jump section, a bridge building, the red zone,
# the cash machine and the vending machine's screen.
agesprint_screen_capture(hazards_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/hazards_capture.cpp)
# Levels 1, 10, 20 and 30 at the same moment drawn at every quality level, side by side in
# tools/dev/quality_sheet.sh's contact sheet; each lower level keeps the top level's picture.
agesprint_screen_capture(quality_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/quality_capture.cpp)
