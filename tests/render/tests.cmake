# Renderer suites. render_check draws known scenes with the real renderer and reads the pixels back;
# it runs on its own Xvfb with Mesa's software rasteriser when Xvfb is there, and skips itself with a
# message when no X server can be had. render_units needs no display (fonts, sprites, sounds).
if(TARGET render)
  foreach(name render_check render_units)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/render/${name}.cpp)
    target_link_libraries(${name} PRIVATE render test_support GTest::gtest_main)
    target_compile_options(${name} PRIVATE ${AGESPRINT_WARNINGS})
    target_include_directories(${name} SYSTEM PRIVATE ${AGESPRINT_STB_INCLUDE_DIR})
    target_compile_definitions(${name} PRIVATE AGESPRINT_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  endforeach()
  agesprint_windowed_test(render_check 1280x1024x24 $<TARGET_FILE:render_check>)
  set_tests_properties(render_check PROPERTIES LABELS render)
  add_test(NAME render_units COMMAND render_units)
  set_tests_properties(render_units PROPERTIES LABELS render)
endif()
