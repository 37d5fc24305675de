# Builds the Debian source and binary packages the Debian way
# (dpkg-buildpackage, Debian's build flags) out of a copy of the source tree in
# STAGE, so that nothing is written beside the sources. It leaves the .dsc, the
# .deb, the .changes and the build log in STAGE, for `setup.sh deb` and for the
# package tests.
file(REMOVE_RECURSE ${STAGE})
set(tree ${STAGE}/sample-program)
file(MAKE_DIRECTORY ${tree})
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/* ${SOURCE_DIR}/.[!.]*)
foreach(entry ${entries})
    # Build folders and the repository itself are not sources.
    if(NOT entry MATCHES "^(build.*|\\.git)$")
        file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${tree})
    endif()
endforeach()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND dpkg-buildpackage -us -uc -j${cores}
                WORKING_DIRECTORY ${tree}
                RESULT_VARIABLE result
                OUTPUT_FILE ${STAGE}/build.log ERROR_FILE ${STAGE}/build.log)
if(NOT result EQUAL 0)
    file(READ ${STAGE}/build.log log)
    message(FATAL_ERROR "dpkg-buildpackage failed:\n${log}")
endif()
file(GLOB debs ${STAGE}/*.deb)
message("built: ${debs}")
