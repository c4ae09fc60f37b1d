# Renderer suites, in test_render. render_check draws known scenes with the real renderer and reads
# the pixels back; it runs on its own Xvfb with Mesa's software rasteriser when Xvfb is there, and
# skips itself with a message when no X server can be had. render_units needs no display (fonts,
# sprites, the synthesiser, the mesh grid).
if(TARGET render)
  agesprint_test_program(test_render render)
  target_sources(test_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render_check.cpp ${CMAKE_CURRENT_LIST_DIR}/render_units.cpp)
  target_include_directories(test_render SYSTEM PRIVATE ${AGESPRINT_STB_INCLUDE_DIR})
  agesprint_windowed_test(render_check 1280x1024x24 $<TARGET_FILE:test_render> --gtest_filter=@tests/render/render_check.cpp)
  set_tests_properties(render_check PROPERTIES LABELS render)
  add_test(NAME render_units COMMAND test_render --gtest_filter=@tests/render/render_units.cpp)
  set_tests_properties(render_units PROPERTIES LABELS render)
endif()
