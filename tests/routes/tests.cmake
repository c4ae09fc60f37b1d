# Screenshots of the track's branches and climbs as a player meets them: a fork, the partner's
# side track, a stack of babies, an escalator ride and the blocks of a wall climb.
agesprint_screen_capture(routes_capture ${CMAKE_CURRENT_SOURCE_DIR}/routes/routes_capture.cpp)
