# Makes what the packaging tests read, once for the whole test run (a CTest fixture): the
# install into a scratch prefix, or the Debian packages.
#
#   cmake -DBUILD=DIR -DOUT=DIR -DWHAT=install|packages -P make.cmake
file(REMOVE_RECURSE ${OUT})
if(WHAT STREQUAL "install")
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
else()
    execute_process(COMMAND cpack --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
endif()
if(failed)
    message(FATAL_ERROR "making the ${WHAT} failed: ${failed}")
endif()
