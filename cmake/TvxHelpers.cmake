# Small helpers shared by every folder's CMakeLists.txt.

# -Wall -Wextra on our own code; warnings become errors only with TVX_WERROR
# (scripts/build and CI set it), so a compiler's false alarm never breaks a
# user's or a packager's build.
function(tvx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TVX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC 12 and later, optimizing, report a -Wrestrict overlap inside
    # libstdc++'s own std::string code (char_traits::copy) for ordinary
    # expressions such as "x" + std::to_string(n): a false alarm of the
    # compiler's, not a fault of ours, that comes and goes with inlining and
    # cannot be kept out of every string concatenation, so it is off there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
        target_compile_options(${target} PRIVATE
            $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
    endif()
endfunction()

# Adds every direct child folder of the current source folder that carries a
# CMakeLists.txt, in name order. Layers, fuzz targets, benchmarks and tools
# are picked up this way, so adding one never touches a shared file.
function(tvx_add_subdirs)
    file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# tvx_add_gtest(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable, registered with CTest test by test. Windows run
# offscreen so the tests need no display. Every test has a time limit of its
# own, so that a test that hangs fails alone instead of holding up the run:
# the slowest take some 20 s on a busy machine.
function(tvx_add_gtest name)
    if(NOT TVX_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(TVX_SANITIZE)
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testsupport/SanitizerRuntime.cpp)
        target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
    tvx_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        TVX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TVX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        DISCOVERY_TIMEOUT 120
        # One value each: the properties reach set_tests_properties as one
        # list, where a value holding a ';' would be split into names.
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# A fuzz build instruments every target, not only the fuzz executables: the
# readers under test live in the libraries, and without coverage feedback and
# sanitizers there the fuzzer runs blind. Undefined behaviour stops the run,
# so the fuzzer keeps what it found.
if(TVX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
# A sanitizer build of the whole tree, for running every test under them:
# a fault or undefined behaviour ends the test that reached it.
elseif(TVX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# tvx_add_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# A libFuzzer target (LLVMFuzzerTestOneInput). With TVX_FUZZ and clang it is a
# real libFuzzer binary; otherwise it links a small runner that feeds it every
# file of its seed corpus, and CTest runs that over the corpus.
function(tvx_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(TVX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(${name} ${ARG_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/standalone_runner.cpp)
    endif()
    tvx_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY TVX_FUZZ_TARGETS ${name})
    if(TVX_BUILD_TESTS)
        # The corpus as a test: once through the runner, or in a fuzz build
        # once through libFuzzer (-runs=0 runs the corpus and stops), where
        # the sanitizers turn a finding into a failure.
        if(TVX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            add_test(NAME fuzz_corpus.${name} COMMAND ${name} -runs=0 -timeout=120 ${ARG_CORPUS})
        else()
            add_test(NAME fuzz_corpus.${name} COMMAND ${name} ${ARG_CORPUS})
        endif()
        set_tests_properties(fuzz_corpus.${name} PROPERTIES TIMEOUT 900 LABELS fuzz)
    endif()
endfunction()

# tvx_add_benchmark(<name> SOURCES ... [LIBS ...] [SMOKE])
# SMOKE registers a CTest test, bench_smoke.<name>, that runs every case of
# the benchmark once: it times nothing and only shows the cases still run.
function(tvx_add_benchmark name)
    cmake_parse_arguments(ARG "SMOKE" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tvx_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    if(ARG_SMOKE AND TVX_BUILD_TESTS)
        add_test(NAME bench_smoke.${name}
            COMMAND ${name} --benchmark_min_time=0 --benchmark_repetitions=1)
        set_tests_properties(bench_smoke.${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TVX_BENCH_SMOKE=1" TIMEOUT 600)
    endif()
endfunction()

# tvx_platform_layer(<layer> SOURCES ... [LIBS ...])
# Builds platform_<layer> and adds it to the `platform` umbrella target.
function(tvx_platform_layer layer)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(platform_${layer} STATIC ${ARG_SOURCES})
    tvx_warnings(platform_${layer})
    target_link_libraries(platform_${layer} PUBLIC ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY TVX_PLATFORM_LAYERS platform_${layer})
endfunction()

# tvx_glob_sources(<var> [EXCLUDE <regex>...])
# Every .cpp/.h below the current source folder, except those under a tests/
# folder. Folders that several developers add to list nothing by hand.
function(tvx_glob_sources var)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER found EXCLUDE REGEX "/tests/")
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "${pattern}")
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# tvx_add_test_folders(): adds every tests/ folder below the current source
# folder that carries a CMakeLists.txt.
function(tvx_add_test_folders)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(file IN LISTS lists)
        get_filename_component(dir ${file} DIRECTORY)
        if(dir MATCHES "/tests$")
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# tvx_program_library(<target> [LIBS ...] [EXCLUDE <regex>...])
# One folder of the program's layers as a static library: every source below
# the current folder (tests/ aside), linking only the layers beneath it
# (scripts/check-layers holds the includes to the same order). The folder's
# tests/ folders are added too.
function(tvx_program_library target)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    tvx_glob_sources(sources EXCLUDE ${ARG_EXCLUDE})
    add_library(${target} STATIC ${sources})
    tvx_warnings(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    tvx_add_test_folders()
endfunction()

# tvx_program_placeholder(<target> [LIBS ...])
# A layer whose folder holds no code yet: an interface target in its place,
# so the layers above link it already and the order stands.
function(tvx_program_placeholder target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
endfunction()
