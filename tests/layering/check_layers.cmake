# The layers of the code, checked on every #include of engine/, render/ and game/:
#   - the engine stays headless and the game never draws: no GL, GLFW or OpenAL header under
#     engine/ or game/; the engine includes nothing of the game, the renderer or the program; the
#     renderer and the game include nothing of the program, and the renderer nothing of the game;
#   - the game's folders come in one order, lowest first (GAME_ORDER): a file includes its own
#     folder and the folders before it only. So no two folders include each other, directly or
#     round a ring (a ring needs an include against the order), and a new folder must take a place.
#   cmake -DROOT=<tree> -P check_layers.cmake
set(GAME_ORDER services config core runner track level_end camera ui meta assembly)

file(GLOB_RECURSE engine_files ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
file(GLOB_RECURSE render_files ${ROOT}/render/*.h ${ROOT}/render/*.cpp)
file(GLOB_RECURSE game_files ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
set(bad "")

# forbid(<files> <regex of included paths> <why>)
function(forbid files regex why)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${regex}")
    if(lines)
      list(APPEND bad "${f}: ${lines} (${why})")
    endif()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
endfunction()

forbid("${engine_files};${game_files}" "(GL|GLES[0-9]*|EGL|GLFW|AL|KHR)/" "no graphics or sound headers")
forbid("${engine_files}" "(game|render|app)/" "the engine knows nothing above it")
forbid("${render_files}" "(game|app)/" "the renderer reads the scene, never the game")
forbid("${game_files}" "(render|app)/" "the game never draws and knows no program")

foreach(f ${game_files})
  file(RELATIVE_PATH rel ${ROOT}/game ${f})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  list(FIND GAME_ORDER "${folder}" rank)
  if(rank EQUAL -1)
    if(rel MATCHES "/")
      list(APPEND bad "${f}: game/${folder}/ has no place in the game's folder order")
    endif()
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line ${lines})
    string(REGEX MATCH "\"game/([^/\"]+)/" m "${line}")
    set(to "${CMAKE_MATCH_1}")
    list(FIND GAME_ORDER "${to}" to_rank)
    if(to_rank GREATER rank)
      list(APPEND bad "${f}: ${line} (game/${to}/ comes after game/${folder}/ in the order)")
    elseif(to_rank EQUAL -1 AND NOT to STREQUAL "")
      list(APPEND bad "${f}: ${line} (game/${to}/ has no place in the order)")
    endif()
  endforeach()
endforeach()

if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "Layering broken (game/ folders, lowest first: ${GAME_ORDER}):\n${msg}")
endif()
message(STATUS "Layering OK")
