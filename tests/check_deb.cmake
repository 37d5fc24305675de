# Checks the package that build_deb.cmake made in DEB_DIR: what it holds (at
# least these files; other programs of the project may join them), what it
# depends on, and, unpacked into STAGE, its desktop entry and its AppStream
# metadata.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(GLOB debs ${DEB_DIR}/sample-program_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "no package in ${DEB_DIR}")
endif()

execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE contents)
foreach(path
        ./usr/bin/sample-program
        ./usr/bin/sample-program-send
        ./usr/share/applications/sample-program.desktop
        ./usr/share/icons/hicolor/16x16/apps/sample-program.png
        ./usr/share/icons/hicolor/32x32/apps/sample-program.png
        ./usr/share/man/man1/sample-program.1.gz
        ./usr/share/man/man1/sample-program-send.1.gz
        ./usr/share/metainfo/org.example.sample_program.metainfo.xml
        ./usr/share/doc/sample-program/changelog.gz
        ./usr/share/doc/sample-program/copyright
        ./usr/share/doc/sample-program/examples/70-serial-ports.rules)
    if(NOT contents MATCHES " ${path}\n")
        message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
    endif()
endforeach()

# The watch window's and the network line's modules, in the architecture's
# library folder.
foreach(module watch network)
    if(NOT contents MATCHES " \\./usr/lib/[^/\n]+/sample-program/sample-program-${module}\\.so\n")
        message(FATAL_ERROR "the package lacks the module sample-program-${module}.so:\n${contents}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb --field ${debs} Depends OUTPUT_VARIABLE depends)
# Debian 13 renamed Qt's core library for its 64-bit time (libqt6core6t64).
foreach(package "libqt6core6(t64)?" libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6charts6
        "libqt6network6(t64)?" fonts-liberation2 fonts-dejavu-core)
    if(NOT depends MATCHES "(^|[ ,])${package}([ ,(]|$)")
        message(FATAL_ERROR "the package does not depend on ${package}: ${depends}")
    endif()
endforeach()
# Without the Wayland plugin the program still runs, through XWayland; without
# Qt's translations Qt's own texts (--help's headings, Qt SerialPort's reasons)
# stay English in another language.
execute_process(COMMAND dpkg-deb --field ${debs} Recommends OUTPUT_VARIABLE recommends)
if(NOT recommends MATCHES "^qt6-wayland, qt6-translations-l10n\n$")
    message(FATAL_ERROR "the package should recommend qt6-wayland and qt6-translations-l10n alone: ${recommends}")
endif()

execute_process(COMMAND dpkg-deb --extract ${debs} ${STAGE}/root RESULT_VARIABLE result)
execute_process(COMMAND desktop-file-validate ${STAGE}/root/usr/share/applications/sample-program.desktop
                RESULT_VARIABLE valid)
if(NOT result EQUAL 0 OR NOT valid EQUAL 0)
    message(FATAL_ERROR "the unpacked desktop entry is missing or not valid")
endif()
execute_process(COMMAND appstreamcli validate --no-net
                        ${STAGE}/root/usr/share/metainfo/org.example.sample_program.metainfo.xml
                RESULT_VARIABLE valid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT valid EQUAL 0)
    message(FATAL_ERROR "the AppStream metadata is not valid:\n${report}")
endif()

# The newest changelog entry is the package's own version.
execute_process(COMMAND dpkg-deb --field ${debs} Version
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND gzip -dc ${STAGE}/root/usr/share/doc/sample-program/changelog.gz
                OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^sample-program \\(([^)]*)\\)" OR NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "the changelog's newest entry is not version ${version}:\n${changelog}")
endif()
