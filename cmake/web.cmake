# The emscripten side of the build: the same engine, game and renderer compiled to WebAssembly.
# Debian's emscripten sees none of the system's CMake packages, so the header-only libraries come
# in through a folder of links to their system headers (never the whole /usr/include, which would
# shadow emscripten's own C library), SQLite is compiled from its amalgamation, and GoogleTest from
# the sources libgtest-dev ships. No threads, no ASYNCIFY: the browser drives the frames.

set(AGESPRINT_BENCH OFF CACHE BOOL "" FORCE)

set(AGESPRINT_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web_include)
file(MAKE_DIRECTORY ${AGESPRINT_WEB_INCLUDE})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian packages listed in scripts/common.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${AGESPRINT_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()
set(AGESPRINT_STB_INCLUDE_DIR ${AGESPRINT_WEB_INCLUDE}/stb)

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${AGESPRINT_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${AGESPRINT_WEB_INCLUDE})
add_library(Threads::Threads INTERFACE IMPORTED)

# SQLite from its amalgamation (scripts/common.sh fetches it into the build folder). One thread,
# no extensions; WAL needs shared memory the browser has not got, and the store falls back to a
# rollback journal by itself.
set(AGESPRINT_SQLITE_DIR "" CACHE PATH "Folder with the SQLite amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${AGESPRINT_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "AGESPRINT_SQLITE_DIR must name a folder with sqlite3.c (./test and ./play --web fetch it)")
endif()
add_library(sqlite3 STATIC ${AGESPRINT_SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3 SYSTEM PUBLIC ${AGESPRINT_SQLITE_DIR})
# Every byte of it is downloaded by each player, so features the store never asks for stay out
# (the JSON functions, UTF-16, shared caches, ...) and the library is built for size: a save is a
# few rows, never a hot path.
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL SQLITE_OMIT_LOAD_EXTENSION
                                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_DQS=0
                                           SQLITE_OMIT_JSON SQLITE_OMIT_UTF16 SQLITE_OMIT_SHARED_CACHE
                                           SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_COMPLETE SQLITE_OMIT_GET_TABLE
                                           SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_COMPILEOPTION_DIAGS
                                           SQLITE_OMIT_AUTHORIZATION SQLITE_OMIT_TRACE SQLITE_MAX_EXPR_DEPTH=0)
target_compile_options(sqlite3 PRIVATE -w -Os)
add_library(SQLite::SQLite3 ALIAS sqlite3)

# The game throws and catches (bad data files, out-of-range touches), so exceptions stay on, as
# WebAssembly's own exceptions: unlike the JavaScript-based kind they add no wrapper to every call
# that might throw, which keeps the download about 47 KB (brotli) smaller and calls cheaper. Every
# object must be built this way, GoogleTest included, so this comes before it.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# GoogleTest from the sources Debian ships beside its libraries.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest, ...

add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web_compat.h")
# Coroutines come from <experimental/coroutine> here (see the coroutine header's wrapper), and
# EM_ASM blocks name their arguments $0, $1, ...
list(APPEND AGESPRINT_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)

# Programs run by node (the headless game, the test suites): the real file system, the caller's
# environment and a real exit code.
function(agesprint_node_program target)
  set(pre ${CMAKE_SOURCE_DIR}/app/web/node_env.js)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 --pre-js ${pre})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre})
endfunction()
