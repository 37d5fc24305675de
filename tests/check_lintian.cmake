# Builds the Debian package into a scratch folder and has Debian's own checker
# look at it: any error or warning fails, and nothing is overridden.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${STAGE}
                RESULT_VARIABLE result OUTPUT_QUIET)
file(GLOB debs ${STAGE}/*.deb)
if(NOT result EQUAL 0 OR NOT debs)
    message(FATAL_ERROR "cpack made no package")
endif()
execute_process(COMMAND lintian --fail-on error,warning --display-info --info ${debs}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian found errors or warnings")
endif()
