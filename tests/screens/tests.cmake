# Screenshots of the game's screens: the main menu, the HUD in a run, the end staircase, the
# success and the failure screen.
agesprint_screen_capture(screens_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/screens_capture.cpp)
