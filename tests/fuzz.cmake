# Builds the libFuzzer targets with clang (a project of their own, see
# fuzz/CMakeLists.txt) and runs each for a fixed number of inputs, starting from
# the seeds kept in the repository. New inputs and any crash go to a scratch
# folder, never into the seeds.
#   cmake -DSOURCE=<repo> -DBINARY=<folder> -DCLANGXX=<clang++> -DRUNS=<n> -P fuzz.cmake
foreach(var SOURCE BINARY CLANGXX RUNS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# clang links libFuzzer's runtime in, which is a package of its own.
execute_process(COMMAND ${CLANGXX} --print-runtime-dir OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB fuzzer_runtime ${runtime}/libclang_rt.fuzzer-*.a)
if(NOT fuzzer_runtime)
    message("SKIP: not installed: clang's libFuzzer runtime (libclang-rt-14-dev), in ${runtime}")
    return()
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/fuzz -B ${BINARY} -G Ninja
            -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    RESULT_VARIABLE status)
if(status)
    message(FATAL_ERROR "configuring the fuzz targets failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE status)
if(status)
    message(FATAL_ERROR "building the fuzz targets failed")
endif()

foreach(target reply command telnet)
    set(scratch ${BINARY}/run-${target})
    file(REMOVE_RECURSE ${scratch})
    file(MAKE_DIRECTORY ${scratch}/corpus)
    execute_process(
        COMMAND ${BINARY}/fuzz_${target} -runs=${RUNS} -seed=1 -artifact_prefix=${scratch}/
                ${scratch}/corpus ${SOURCE}/fuzz/seeds/${target}
        RESULT_VARIABLE status)
    if(status)
        message(FATAL_ERROR "fuzz_${target} found an input that breaks it: see ${scratch}")
    endif()
endforeach()
