# The game's fonts, cut at build time to the characters its texts use (tools/fonts/subset_fonts.py,
# Debian's fonttools): the two DejaVu Sans faces and the CJK face, in <build>/fonts. The desktop
# game reads them from there (render/font.cpp); the browser bundle packs the Latin faces with the
# data and keeps the CJK face apart, fetched when first needed. A text edit re-cuts them.
# Debian's own Python, the one its fonttools is installed for (a python3 earlier on PATH may lack it).
find_program(AGESPRINT_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PYFTSUBSET pyftsubset)
if(NOT PYFTSUBSET OR NOT AGESPRINT_FONT_PYTHON)
  message(FATAL_ERROR "pyftsubset or /usr/bin/python3 is missing: install fonttools (scripts/common.sh does)")
endif()

set(AGESPRINT_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(AGESPRINT_FONTS ${AGESPRINT_FONT_DIR}/DejaVuSans.ttf ${AGESPRINT_FONT_DIR}/DejaVuSans-Bold.ttf
                    ${AGESPRINT_FONT_DIR}/NotoSansCJK-Bold.ttf)
set(font_text_dirs data game app render engine)
set(font_texts)
set(font_text_args)
foreach(dir ${font_text_dirs})
  list(APPEND font_text_args --texts ${CMAKE_SOURCE_DIR}/${dir})
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.json ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(APPEND font_texts ${texts})
endforeach()
set(font_script ${CMAKE_SOURCE_DIR}/tools/fonts/subset_fonts.py)
add_custom_command(
  OUTPUT ${AGESPRINT_FONTS}
  COMMAND ${AGESPRINT_FONT_PYTHON} ${font_script} --out ${AGESPRINT_FONT_DIR} ${font_text_args}
  DEPENDS ${font_script} ${font_texts}
  COMMENT "Cutting the fonts to the game's characters"
  VERBATIM)
add_custom_target(agesprint_fonts ALL DEPENDS ${AGESPRINT_FONTS})
