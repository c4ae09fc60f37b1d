# Runs tools/dev/rename_identifiers.py on copies of the fixture trees beside this file.
set(script ${ROOT}/tools/dev/rename_identifiers.py)
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})

file(COPY ${here}/fixture/ DESTINATION ${WORK}/fixture)
execute_process(COMMAND ${PYTHON} ${script} --apply --root ${WORK}/fixture --build-dir ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fixture was not renamed:\n${out}${err}")
endif()
file(GLOB_RECURSE expected RELATIVE ${here}/expected ${here}/expected/*)
foreach(f ${expected})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${here}/expected/${f} ${WORK}/fixture/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    file(READ ${WORK}/fixture/${f} got)
    message(FATAL_ERROR "${f} differs from tests/naming/expected/${f}; it came out as:\n${got}")
  endif()
endforeach()

file(COPY ${here}/collision/ DESTINATION ${WORK}/collision)
execute_process(COMMAND ${PYTHON} ${script} --apply --root ${WORK}/collision --build-dir ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT out MATCHES "would hide the member Clash::delay")
  message(FATAL_ERROR "a parameter renamed onto a member was not refused:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${here}/collision/game/clash.h ${WORK}/collision/game/clash.h
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "a refused rename still rewrote game/clash.h")
endif()
