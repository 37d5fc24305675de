# Debian's checkers on the packages that build_deb.cmake made in STAGE: lintian
# at every level on the .changes (only the commented overrides in debian/ may
# silence a tag), blhc on the build log (every compile and link line had
# Debian's build and hardening flags), and hardening-check on each program.
file(GLOB changes ${STAGE}/*.changes)
file(GLOB debs ${STAGE}/sample-program_*.deb)
if(NOT changes OR NOT debs)
    message(FATAL_ERROR "no package in ${STAGE}")
endif()
set(failed FALSE)
# The Standards-Version is Debian 13's, which Debian 12's lintian does not know.
execute_process(COMMAND lintian -I --pedantic --fail-on error,warning,info,pedantic
                        --suppress-tags newer-standards-version ${changes}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("lintian: ${report}")
if(NOT result EQUAL 0)
    set(failed TRUE)
endif()
execute_process(COMMAND blhc ${STAGE}/build.log
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("blhc: ${report}")
if(NOT result EQUAL 0)
    set(failed TRUE)
endif()
# Fortified calls are blhc's to check (the compiler leaves a call alone when
# it can prove it safe); control-flow protection and stack-clash protection
# are not among Debian 12's flags. Branch protection is AArch64's, which
# Debian 13's checker asks for on every architecture.
file(REMOVE_RECURSE ${STAGE}/hardening)
execute_process(COMMAND dpkg-deb --extract ${debs} ${STAGE}/hardening)
file(GLOB programs ${STAGE}/hardening/usr/bin/*)
set(not_required --nofortify --nocfprotection)
execute_process(COMMAND hardening-check --help OUTPUT_VARIABLE usage ERROR_VARIABLE usage)
if(usage MATCHES "--nobranchprotection")
    list(APPEND not_required --nobranchprotection)
endif()
execute_process(COMMAND hardening-check ${not_required} ${programs}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("hardening-check: ${report}")
if(NOT result EQUAL 0 OR NOT programs)
    set(failed TRUE)
endif()
if(failed)
    message(FATAL_ERROR "Debian's checkers found faults in the package")
endif()
