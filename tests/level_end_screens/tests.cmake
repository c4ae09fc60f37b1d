# Screenshots of the level ends: the wheel of fortune with its screen, and the grave's burial.
agesprint_screen_capture(level_end_capture ${CMAKE_CURRENT_SOURCE_DIR}/level_end_screens/level_end_capture.cpp)
