add_test(NAME layering_no_graphics_in_engine_or_game
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
# The check itself, on small trees of our own: a ring between two game folders, and a game file
# including the renderer, are refused for what they are.
set(layering_ring_refusal "flow.h:[ \n]+#include[ \n]+\"game/ui/screen.h\" \\(game/ui/ comes after game/core/")
set(layering_draws_refusal "gate.h:[ \n]+#include[ \n]+\"render/scene_pass.h\" \\(the game never draws")
foreach(tree ring draws)
  add_test(NAME layering_refuses_${tree}
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}/layering/fixtures/${tree}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
  set_tests_properties(layering_refuses_${tree} PROPERTIES PASS_REGULAR_EXPRESSION "${layering_${tree}_refusal}")
endforeach()
