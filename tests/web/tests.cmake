# Checks of the WebAssembly build (this file is read in the emscripten build tree only).
if(NOT EMSCRIPTEN)
  return()
endif()

# The native build to compare with: ./test builds it first, in the folder named here.
set(AGESPRINT_NATIVE_BUILD_DIR "" CACHE PATH "Native build folder whose agesprint the node build is compared with")
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
if(AGESPRINT_NATIVE_BUILD_DIR)
  add_test(NAME web_same_game_natively_and_in_node
           COMMAND ${CMAKE_COMMAND} -DNATIVE=${AGESPRINT_NATIVE_BUILD_DIR}/app/agesprint -DNODE=${NODE_EXECUTABLE}
                   -DWASM=$<TARGET_FILE:agesprint> -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_BINARY_DIR}/same_game
                   -DSEED=1 -DSECONDS=600 -P ${CMAKE_CURRENT_LIST_DIR}/same_game.cmake)
  set_tests_properties(web_same_game_natively_and_in_node PROPERTIES LABELS web TIMEOUT 900)
endif()

# The page in headless Chromium; screenshots go beside the native build's (build/screens/web_*.png).
if(TARGET agesprint_web)
  if(AGESPRINT_NATIVE_BUILD_DIR)
    set(screens ${AGESPRINT_NATIVE_BUILD_DIR}/screens)
  else()
    set(screens ${CMAKE_BINARY_DIR}/screens)
  endif()
  add_test(NAME web_page_in_headless_chromium
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/browser_check.js --root ${CMAKE_BINARY_DIR}/web --screens ${screens})
  set_tests_properties(web_page_in_headless_chromium PROPERTIES LABELS web TIMEOUT 900)
  # The web app on a phone: installable, offline starts, transfer sizes, failures told, the host page.
  add_test(NAME web_app_on_a_phone COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/webapp_check.js --root ${CMAKE_BINARY_DIR}/web)
  set_tests_properties(web_app_on_a_phone PROPERTIES LABELS web TIMEOUT 600)
endif()

# The bundle server on its own.
add_test(NAME web_bundle_server COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/serve_check.js)
set_tests_properties(web_bundle_server PROPERTIES LABELS web TIMEOUT 60)
