# Screenshots of the game's screens: the main menu, the HUD in a run, the end staircase, the
# success and the failure screen.
agesprint_screen_capture(screens_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/screens_capture.cpp)
# The road's hazards and machines: a car crossing, a jump section, a bridge building, the red zone,
# the cash machine and the vending machine's screen.
agesprint_screen_capture(hazards_capture ${CMAKE_CURRENT_SOURCE_DIR}/screens/hazards_capture.cpp)
