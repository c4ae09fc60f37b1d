# Source checks that keep the game's results independent of the platform's libraries.
add_test(NAME portability_maths_from_the_engine
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_maths.cmake)
