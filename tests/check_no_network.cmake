# The window programs load no Qt Network at start, not even through another
# library: their network line is a module, loaded when a network port is first
# used, so that their start-up does not pay for it.
#   cmake -DPROGRAMS=<program;...> -P check_no_network.cmake
foreach(program ${PROGRAMS})
    execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ldd failed on ${program}")
    endif()
    if(libraries MATCHES "libQt6Network")
        message(FATAL_ERROR "${program} loads Qt Network at start:\n${libraries}")
    endif()
endforeach()
