# The browser build's toolchain (cmake --preset web): Debian's emscripten, offline. Its package
# ships a prebuilt library cache; the build gets a copy of it made of symbolic links, in the
# build folder, so anything emscripten adds to its cache lands there and never in the system.
# Every compiler call goes through small wrappers that set what emscripten needs: the cache,
# and node's path to Debian's acorn (without it every optimised link fails).
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
if(NOT EXISTS /usr/bin/em++ OR NOT EXISTS ${EMSCRIPTEN_ROOT_PATH}/cache/sysroot)
    message(FATAL_ERROR "the browser build needs Debian's emscripten (apt-get install emscripten)")
endif()

set(MAZE_WEB_TOOLS ${CMAKE_BINARY_DIR}/web-tools)
set(MAZE_EM_CACHE ${CMAKE_BINARY_DIR}/em-cache)
if(NOT EXISTS ${MAZE_EM_CACHE}/sysroot)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR})
    execute_process(COMMAND cp -rs ${EMSCRIPTEN_ROOT_PATH}/cache ${MAZE_EM_CACHE}
                    RESULT_VARIABLE copied)
    if(NOT copied EQUAL 0)
        message(FATAL_ERROR "cannot copy emscripten's cache into ${MAZE_EM_CACHE}")
    endif()
endif()
foreach(tool emcc em++ emar emranlib)
    file(WRITE ${MAZE_WEB_TOOLS}/${tool}.in
         "#!/bin/sh\n"
         "export EM_CACHE='${MAZE_EM_CACHE}' EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs\n"
         "exec /usr/bin/${tool} \"$@\"\n")
    file(COPY_FILE ${MAZE_WEB_TOOLS}/${tool}.in ${MAZE_WEB_TOOLS}/${tool} ONLY_IF_DIFFERENT)
    file(CHMOD ${MAZE_WEB_TOOLS}/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_C_COMPILER ${MAZE_WEB_TOOLS}/emcc CACHE FILEPATH "emcc with the build's cache")
set(CMAKE_CXX_COMPILER ${MAZE_WEB_TOOLS}/em++ CACHE FILEPATH "em++ with the build's cache")
set(CMAKE_AR ${MAZE_WEB_TOOLS}/emar CACHE FILEPATH "emar with the build's cache")
set(CMAKE_RANLIB ${MAZE_WEB_TOOLS}/emranlib CACHE FILEPATH "emranlib with the build's cache")
set(ENV{EM_CACHE} ${MAZE_EM_CACHE})
set(ENV{EM_FROZEN_CACHE} "")
set(ENV{NODE_PATH} /usr/share/nodejs)

include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)
