# The checks the process-level suites share: a script file from a template whose @WORK@ names the
# scratch folder, and a value of a state dump by its JSON path, compared with what it should be.
#   include(${CMAKE_CURRENT_LIST_DIR}/../support/dump_checks.cmake)

function(script name text)
  string(REPLACE "@WORK@" "${WORK}" text "${text}")
  file(WRITE "${WORK}/${name}" "${text}")
endfunction()

# value(<out> <file> <json path...>) and expect(<file> <json path...> <expected>), as CMake reads JSON.
function(value out file)
  file(READ "${file}" doc)
  string(JSON v ERROR_VARIABLE error GET "${doc}" ${ARGN})
  if(error)
    message(FATAL_ERROR "${file}: ${ARGN}: ${error}")
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

function(expect file)
  set(args ${ARGN})
  list(POP_BACK args expected)
  value(v "${file}" ${args})
  if(NOT "${v}" STREQUAL "${expected}")
    message(FATAL_ERROR "${file}: ${args} is '${v}', expected '${expected}'")
  endif()
endfunction()
