# The build's own description for --version and for finding installed files from the binary:
# the project's version, the git revision of the source tree ("unknown" outside a git checkout)
# and where the install puts the modules and the data, relative to the programs' folder, so an
# installed tree keeps working wherever its prefix is moved to.
include(GNUInstallDirs)

include(${CMAKE_CURRENT_LIST_DIR}/git_revision.cmake)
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
