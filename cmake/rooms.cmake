# Folder = library = floor. No target sees the source tree as a whole: each library shows the
# headers of its own folders (or, where a folder is shared, of its own files) through an include
# root of its own in the build tree, rooms/<library>/, which holds links named after those
# folders and files. A library reaches another one's headers only by linking it, so an include
# across floors that the libraries do not link fails to compile, and every header keeps its
# spelling from the top of the tree ("ads/mediation/publi_controller.hpp").
#
# maze_room(<target> <path>... [PRIVATE <path>...]): the target shows <path>s (folders or
# headers, from the top of the source tree) to itself and to whatever links it; PRIVATE ones only
# to itself.

set(MAZE_ROOMS ${CMAKE_BINARY_DIR}/rooms)

function(maze_room target)
    cmake_parse_arguments(R "" "" "PRIVATE" ${ARGN})
    set(root ${MAZE_ROOMS}/${target})
    foreach(path IN LISTS R_UNPARSED_ARGUMENTS R_PRIVATE)
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
            message(FATAL_ERROR "maze_room(${target}): no ${path} in the source tree")
        endif()
    endforeach()
    if(R_UNPARSED_ARGUMENTS)
        maze_room_links(${root} ${R_UNPARSED_ARGUMENTS})
        target_include_directories(${target} PUBLIC ${root})
    endif()
    if(R_PRIVATE)
        maze_room_links(${root}-private ${R_PRIVATE})
        target_include_directories(${target} PRIVATE ${root}-private)
    endif()
endfunction()

# Links <root>/<path> to the source tree's <path>, each one's parent folders made real, so a
# linked folder shows only itself and not its neighbours.
function(maze_room_links root)
    file(REMOVE_RECURSE ${root})
    foreach(path IN LISTS ARGN)
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
endfunction()
