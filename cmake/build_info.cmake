# The build's own description for --version and for finding installed files from the binary:
# the project's version, the git revision of the source tree ("unknown" outside a git checkout)
# and where the install puts the modules and the data, relative to the programs' folder, so an
# installed tree keeps working wherever its prefix is moved to.
include(GNUInstallDirs)

function(maze_git_revision source_dir out)
    set(revision unknown)
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only the tree's own checkout counts: a source tarball unpacked inside another
        # repository is not that repository's revision.
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel
                        OUTPUT_VARIABLE top RESULT_VARIABLE failed
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT failed)
            file(REAL_PATH "${top}" top)
            file(REAL_PATH "${source_dir}" source)
        endif()
        if(NOT failed AND top STREQUAL source)
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --short=12 HEAD
                            OUTPUT_VARIABLE head RESULT_VARIABLE failed
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(NOT failed AND head)
                set(revision ${head})
            endif()
        endif()
    endif()
    set(${out} ${revision} PARENT_SCOPE)
endfunction()

maze_git_revision(${CMAKE_SOURCE_DIR} MAZE_REVISION)
# The game's programs go where a distribution keeps games; the ad server's with the other
# programs, its data (the seed and the pages) in a folder of its own, so it installs apart.
set(MAZE_GAME_INSTALL_DIR games CACHE STRING "Where the game's programs go, under the prefix")
set(MAZE_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/maze3d)
set(MAZE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/maze3d)
set(MAZE_SERVER_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/maze-adserver)
set(gameBin ${CMAKE_INSTALL_PREFIX}/${MAZE_GAME_INSTALL_DIR})
file(RELATIVE_PATH MAZE_MODULES_FROM_GAME ${gameBin} ${CMAKE_INSTALL_PREFIX}/${MAZE_MODULE_INSTALL_DIR})
file(RELATIVE_PATH MAZE_DATA_FROM_GAME ${gameBin} ${CMAKE_INSTALL_PREFIX}/${MAZE_DATA_INSTALL_DIR})
file(RELATIVE_PATH MAZE_DATA_FROM_SERVER ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${MAZE_SERVER_DATA_INSTALL_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.hpp.in
               ${CMAKE_BINARY_DIR}/generated/build_info.hpp @ONLY)

add_library(maze_build_info INTERFACE)
target_include_directories(maze_build_info INTERFACE ${CMAKE_BINARY_DIR}/generated)
