# Installs into a scratch folder and checks that the program, its desktop entry,
# its icons, its manual page and its metadata are where the system looks for them.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
foreach(path
        bin/sample-program
        bin/sample-program-send
        share/applications/sample-program.desktop
        share/icons/hicolor/16x16/apps/sample-program.png
        share/icons/hicolor/32x32/apps/sample-program.png
        share/man/man1/sample-program.1.gz
        share/man/man1/sample-program-send.1.gz
        share/metainfo/org.example.sample_program.metainfo.xml
        share/doc/sample-program/changelog.gz
        share/doc/sample-program/copyright)
    if(NOT EXISTS ${STAGE}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
# The modules, in one folder, where the program finds them.
file(GLOB_RECURSE module ${STAGE}/lib*/sample-program-watch.so)
if(NOT module MATCHES "/sample-program/sample-program-watch\\.so$")
    message(FATAL_ERROR "not installed: the watch window's module")
endif()
get_filename_component(modules ${module} DIRECTORY)
if(NOT EXISTS ${modules}/sample-program-network.so)
    message(FATAL_ERROR "not installed beside the watch window's: the network line's module")
endif()
execute_process(COMMAND desktop-file-validate ${STAGE}/share/applications/sample-program.desktop
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed desktop entry is not valid")
endif()
