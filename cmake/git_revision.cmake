# maze_git_revision(SOURCE_DIR OUT): the 12-digit git revision of the tree at SOURCE_DIR, or
# "unknown" when it is not a git checkout of its own.
#
#   cmake -DMAZE_REVISION_OF=DIR -P cmake/git_revision.cmake   prints it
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

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED MAZE_REVISION_OF)
    maze_git_revision(${MAZE_REVISION_OF} revision)
    message(NOTICE ${revision})
endif()
