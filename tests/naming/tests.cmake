# The naming convention of the README holds for every C++ identifier, and the script that applies
# it rewrites only identifiers: its fixture comes out as expected, and a rename that would hide a
# member is refused with nothing written.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME naming_convention
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/dev/rename_identifiers.py --check)
  # The rename reads the system headers a Ninja build includes, to tell another library's names from ours.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    add_test(NAME naming_rename_fixture
             COMMAND ${CMAKE_COMMAND} -DPYTHON=$<TARGET_FILE:Python3::Interpreter> -DROOT=${CMAKE_SOURCE_DIR}
                     -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/naming_fixture
                     -P ${CMAKE_CURRENT_LIST_DIR}/check_rename.cmake)
    set_tests_properties(naming_rename_fixture PROPERTIES LABELS naming)
  endif()
  set_tests_properties(naming_convention PROPERTIES LABELS naming)
endif()
