# Screenshots of the meta loop: the characters side by side, the shop, the gradual unlock at 60 %
# and 100 %, the fortune cookie with its boosts and the settings pop-up.
agesprint_screen_capture(meta_capture ${CMAKE_CURRENT_SOURCE_DIR}/meta/meta_capture.cpp)
