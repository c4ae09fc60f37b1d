# The level map as a designer runs it: a small layout of our own with seeded bot runs, the whole
# play list with its contact sheet, and a refused layout.
#   cmake -DLEVELMAP=<exe> -DAGESPRINT=<exe> -DDATA=<data dir> -DFIXTURES=<dir> -DWORK=<scratch dir>
#         -P levelmap_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

# levelmap(<status> <flags...>): the tool's output in LEVELMAP_OUT; another exit status fails.
function(levelmap status)
  execute_process(COMMAND "${LEVELMAP}" --game "${AGESPRINT}" --data "${DATA}" --jobs 4 ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "levelmap ${ARGN} exited with ${rc}, expected ${status}:\n${out}${err}")
  endif()
  set(LEVELMAP_OUT "${out}${err}" PARENT_SCOPE)
endfunction()

# A PNG of the page's width and a height a phone can scroll through.
function(check_picture file min_height max_height)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} was not written:\n${LEVELMAP_OUT}")
  endif()
  file(READ "${file}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG image")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT width EQUAL 1080 OR height LESS ${min_height} OR height GREATER ${max_height})
    message(FATAL_ERROR "${file} is ${width}x${height}, expected 1080 wide and ${min_height} to ${max_height} high")
  endif()
endfunction()

levelmap(0 --out "${WORK}/one" --skill casual,skilled "${FIXTURES}/levelmap/MapFork.json")
check_picture("${WORK}/one/MapFork.png" 900 3000)
if(NOT LEVELMAP_OUT MATCHES "1 picture and 2 bot runs")
  message(FATAL_ERROR "the layout was not played at both skills:\n${LEVELMAP_OUT}")
endif()

levelmap(0 --out "${WORK}/all" --all)
check_picture("${WORK}/all/contact_sheet.png" 2000 6000)
file(GLOB pages "${WORK}/all/level*.png")
list(LENGTH pages count)
file(READ "${DATA}/settings/game.json" settings)
string(JSON listed LENGTH "${settings}" gameManager levelNamesRedZone)
if(NOT count EQUAL listed)
  message(FATAL_ERROR "${count} level pictures for the ${listed} levels of the play list:\n${LEVELMAP_OUT}")
endif()
list(GET pages 0 first)
check_picture("${first}" 900 4000)

levelmap(1 --out "${WORK}/bad" --no-runs "${FIXTURES}/bad_layout.json")
if(NOT LEVELMAP_OUT MATCHES "bad_layout.json(:[0-9]+:[0-9]+)?: definition.startAge: expected an integer")
  message(FATAL_ERROR "the refused layout's problem not named:\n${LEVELMAP_OUT}")
endif()
levelmap(2 --all 3)
