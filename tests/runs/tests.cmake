# Whole runs of the headless game on small layouts of our own: a death at a skull, a checkpoint's
# revive data, the bot playing a layout with every core track element to the end, a level-3 run
# that spins the wheel of fortune and respins it for a video, a car death and a fall in a jump
# section (and the same stretches played well), and the cash machine's deal; and on the shipped
# levels, the meta loop from a fresh save to a bought character, and the settings switches.
if(TARGET agesprint)
  foreach(case skull_death checkpoint_revive autoplay_course wheel_respin car_death jump_fall atm_deal shop_unlock settings_switches)
    add_test(NAME run_${case}
             COMMAND ${CMAKE_COMMAND} -DAGESPRINT=$<TARGET_FILE:agesprint> -DDATA=${CMAKE_SOURCE_DIR}/data
                     -DFIXTURES=${CMAKE_CURRENT_LIST_DIR}/fixtures -DWORK=${CMAKE_BINARY_DIR}/runs/${case}
                     -DCASE=${case} -P ${CMAKE_CURRENT_LIST_DIR}/run_check.cmake)
    set_tests_properties(run_${case} PROPERTIES LABELS runs TIMEOUT 300)
  endforeach()
endif()
