# Shared build rules: one static library per subsystem folder, its tests in
# the folder's tests/, its benchmarks in bench/.

# A static library in one archiver call (its symbol index included) after a plain rm: CMake's
# own rule starts `cmake -E rm`, the archiver and ranlib, three program starts that cost more CPU
# time than the archiving itself, and a build makes about sixty libraries.
set(CMAKE_CXX_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "<CMAKE_AR> qcs <TARGET> <LINK_FLAGS> <OBJECTS>")

add_library(mv_options INTERFACE)
target_compile_options(mv_options INTERFACE -Wall -Wextra)
target_include_directories(mv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(MV_WERROR)
  target_compile_options(mv_options INTERFACE -Werror)
endif()
# clang and GCC (the ThreadSanitizer build) link with lld when it is there: about a third of the
# CPU time of the default linker per test executable, and a build links a hundred of them.
find_program(MV_LLD ld.lld)
# One thread each: the build runs links side by side, and lld's threads take a third more CPU time
# for the same wall time of a test executable's link.
if(CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$" AND MV_LLD)
  target_link_options(mv_options INTERFACE -fuse-ld=lld -Wl,--threads=1)
endif()
if(MV_SANITIZE)
  # A target with MV_ADDRESS_ONLY set (the test files, see mv_test_flags) compiles with
  # AddressSanitizer alone; it still links both runtimes for the libraries it holds.
  target_compile_options(
    mv_options INTERFACE "-fsanitize=address$<$<NOT:$<BOOL:$<TARGET_PROPERTY:MV_ADDRESS_ONLY>>>:$<COMMA>undefined>"
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mv_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Executables at fixed addresses: the coverage tables and sanitizer metadata make about a
    # million relative relocations in a position-independent test executable, which the loader
    # applies at every start, and ctest starts one process per suite.
    target_link_options(mv_options INTERFACE -no-pie)
  endif()
endif()
# Unity builds: each target compiles its sources in batches, each batch one translation unit, so
# the headers they share are parsed once per batch. Every target gets this by default, new files
# included. A file that cannot share a batch (a name in its anonymous namespace that another file
# of the target also uses, a macro or using-directive it leaves behind) says so in its text (see
# mv_unity_exclusions) and compiles on its own.
# The batch files are written here rather than by CMake's own unity build: CMake's include each
# source by its absolute path, so a clone at another path misses the compiler cache for every
# batch. Ours include the sources relative to the root of the tree (see mv_finish_target).
# Large batches (each target is one today): a cold build takes a third less CPU time
# than in batches of 8, as each batch compiles the headers and the inline code they instantiate
# once. The largest batch needs about 1 GB of memory to compile.
option(MV_UNITY "Compile each target's sources in batches (unity build)" ON)
set(MV_UNITY_BATCH 128 CACHE STRING "Source files per unity batch")

# A source whose text holds a line starting "// Kept out of unity batches" compiles on its own.
# One holding a line starting "// Optimised under the sanitizers" (numeric work a real server runs
# every tick) compiles on its own at -O2 in the sanitizer build, still fully instrumented: at -O1
# its small accessors stay calls, and every test that starts a server pays for them.
function(mv_unity_exclusions)
  foreach(source IN LISTS ARGN)
    if(MV_SANITIZE AND source MATCHES "\\.cpp$")
      file(STRINGS ${source} hot REGEX "^// Optimised under the sanitizers" LIMIT_COUNT 1)
      if(hot)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -O2)
        continue()
      endif()
    endif()
    if(NOT MV_UNITY)
      continue()
    endif()
    file(STRINGS ${source} marker REGEX "^// Kept out of unity batches" LIMIT_COUNT 1)
    if(marker)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The test and benchmark targets' path definitions (NAME="/absolute/path" or
# NAME="$<TARGET_FILE:...>") become NAME=mv_path_NAME, a string defined in one generated source
# and declared in a generated header every source of the target includes: the command line, and
# with it the compiler cache's key, stays the same in every clone.
function(mv_path_definitions target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  set(kept "")
  set(declarations "")
  set(values "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(/[^\"]*|\\$<TARGET_FILE:[^\"]*>)\"$")
      set(name ${CMAKE_MATCH_1})
      list(APPEND kept "${name}=mv_path_${name}")
      string(APPEND declarations "extern const char mv_path_${name}[];\n")
      string(APPEND values "extern const char mv_path_${name}[] = \"${CMAKE_MATCH_2}\";\n")
    else()
      list(APPEND kept "${definition}")
    endif()
  endforeach()
  if(declarations STREQUAL "")
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  file(CONFIGURE OUTPUT ${folder}/mv_paths.h CONTENT "#pragma once\n${declarations}" @ONLY)
  file(GENERATE OUTPUT ${folder}/mv_paths.cpp CONTENT "#include \"mv_paths.h\"\n${values}")
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
  target_sources(${target} PRIVATE ${folder}/mv_paths.cpp)
  target_compile_options(${target} PRIVATE -include ${folder}/mv_paths.h)
endfunction()

# Headers that reach world/scene/c_scene.h, which holds every world system by value: each batch
# that includes it parses some seconds more. A target's sources that include one of them directly
# are batched together ahead of the rest, so that fewer of its batches parse the scene.
set(MV_UNITY_SCENE_HEADERS
    world/scene/c_scene.h
    world/scene/bench/save_bench_world.h
    world/scene/tests/scene_vehicle_pipeline_fixture.h
    server/events/tests/event_application_rig.h
    server/requests/tests/player_requests_test_support.h)

# The sources that include one of MV_UNITY_SCENE_HEADERS, then the others, each in listed order.
function(mv_unity_scene_first sources_var)
  string(REPLACE "." "\\." pattern "${MV_UNITY_SCENE_HEADERS}")
  string(REPLACE ";" "|" pattern "${pattern}")
  set(scene "")
  set(others "")
  foreach(source IN LISTS ${sources_var})
    file(STRINGS ${source} hit REGEX "^#include \"(${pattern})\"" LIMIT_COUNT 1)
    if(hit)
      list(APPEND scene ${source})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()
  set(${sources_var} ${scene} ${others} PARENT_SCOPE)
endfunction()

# The target's sources in batches of at most MV_UNITY_BATCH, in their listed order (as CMake's
# unity build does) after mv_unity_scene_first, each batch a generated file including them by their
# path from the tree's root (found through mv_options' include folder). Generated sources and
# sources marked SKIP_UNITY_BUILD_INCLUSION compile on their own.
function(mv_unity_batches target)
  if(NOT MV_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source ${source_dir}/${source})
    endif()
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" NORMALIZE generated)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE in_tree)
    if(generated OR NOT in_tree)
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    list(APPEND batchable ${source})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  mv_unity_scene_first(batchable)
  set(batch_files "")
  # As few batches as MV_UNITY_BATCH allows, of even sizes.
  math(EXPR batches "(${count} + ${MV_UNITY_BATCH} - 1) / ${MV_UNITY_BATCH}")
  math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  math(EXPR last "${batches} - 1")
  foreach(index RANGE ${last})
    math(EXPR first "${index} * ${size}")
    list(SUBLIST batchable ${first} ${size} batch)
    set(content "// Generated: one batch of ${target}'s sources.\n")
    foreach(source IN LISTS batch)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unity_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND batch_files ${file})
  endforeach()
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# Run once the folder's CMakeLists.txt is read, so what it sets after mv_library/mv_tests (source
# properties, definitions) is seen.
function(mv_finish_target target)
  mv_path_definitions(${target})
  mv_unity_batches(${target})
  get_target_property(pch ${target} MV_NEEDS_PCH)
  if(pch)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${pch} ${pch}.sum)
  endif()
endfunction()

function(mv_defer_finish target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mv_finish_target [[${target}]])")
endfunction()

option(MV_TSAN "Build with ThreadSanitizer" OFF)
if(MV_TSAN)
  if(MV_SANITIZE)
    message(FATAL_ERROR "MV_TSAN and MV_SANITIZE cannot be combined")
  endif()
  target_compile_options(mv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mv_options INTERFACE -fsanitize=thread)
endif()

# mv_library(<target> [<child folder>...])
# Static library of every source below the current folder, except tests/, gl_tests/,
# bench/, fuzz/ and child folders that carry their own CMakeLists.txt.
function(mv_library target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/(tests|gl_tests|bench|fuzz)/")
  foreach(child IN LISTS ARGN)
    list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${child}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  mv_unity_exclusions(${sources})
  mv_defer_finish(${target})
  target_link_libraries(${target} PUBLIC mv_options)
  mv_fuzz_instrument(${target})
endfunction()

# mv_tests(<library> [LIBS <extra>...])
# One GoogleTest executable of tests/*.cpp, registered with ctest as entries of a batch of short
# suites or of one long suite ("<library>.<Suite>[,<Suite>...]", labelled <library>); see
# gtest_suites.cmake.
set(MV_GTEST_SUITES ${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)
option(MV_TEST_PCH "Precompile GoogleTest's header for each test executable" ON)

function(mv_test_flags target)
  if(MV_SANITIZE OR MV_TSAN)
    # Under the sanitizers the optimiser takes two thirds of a test file's compile time (the
    # assertion macros and case tables make long functions), and at -O1 the compiler's bounds
    # warnings misread inlined string copies in test tables. Test files build unoptimised; the
    # libraries under test keep their flags, and everything stays instrumented.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(MV_SANITIZE)
    # Test files carry AddressSanitizer only: the undefined-behaviour checks of the libraries
    # under test stay, and those of the assertion code cost a test file over a quarter of its
    # compile time.
    set_property(TARGET ${target} PROPERTY MV_ADDRESS_ONLY ON)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity batch includes the test files, and GCC takes an included file for a header: a
    # fixture in a test file's anonymous namespace would then trip its header-only warning.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The precompiled header is made once (mv_test_pch). With clang the test targets read it through
# a plain -include-pch, and the compiler cache keys them on a checksum of the header's text
# (mv_test_pch_checksum) rather than on the file, which holds this clone's paths and times: a
# clone at another path then hits the cache for its test objects too. GCC takes CMake's own reuse.
function(mv_use_test_pch target)
  if(NOT TARGET mv_test_pch)
    add_library(mv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(mv_test_pch PRIVATE mv_options GTest::gtest)
    target_precompile_headers(mv_test_pch PRIVATE <gtest/gtest.h>)
    mv_test_flags(mv_test_pch)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/mv_test_pch.dir/cmake_pch.hxx.pch)
      set_property(GLOBAL PROPERTY MV_TEST_PCH_FILE ${pch})
      add_custom_command(
        OUTPUT ${pch}.sum
        COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
                "-DFLAGS=${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}}"
                -DHEADER=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/mv_test_pch.dir/cmake_pch.hxx
                -DOUTPUT=${pch}.sum -P ${PROJECT_SOURCE_DIR}/cmake/test_pch_checksum.cmake
        DEPENDS ${pch} ${PROJECT_SOURCE_DIR}/cmake/test_pch_checksum.cmake
        COMMENT "Checksum of the tests' precompiled header"
        VERBATIM)
      add_custom_target(mv_test_pch_checksum DEPENDS ${pch}.sum)
    endif()
  endif()
  get_property(pch GLOBAL PROPERTY MV_TEST_PCH_FILE)
  if(pch)
    add_dependencies(${target} mv_test_pch_checksum)
    target_compile_options(${target} PRIVATE -Winvalid-pch "SHELL:-Xclang -include-pch -Xclang ${pch}")
    # The sources are listed here before mv_finish_target batches them: each batch depends too.
    set_property(TARGET ${target} PROPERTY MV_NEEDS_PCH ${pch})
  else()
    target_precompile_headers(${target} REUSE_FROM mv_test_pch)
  endif()
endfunction()

# With ThreadSanitizer a test executable holding labelled suites compiles only the files that
# define one of them, and the files that define no suite at all (shared fixtures and helpers): the
# other suites never run there. "*" keeps every file.
function(mv_labelled_test_sources sources_var suites)
  list(REMOVE_ITEM suites "")
  if(NOT suites OR "*" IN_LIST suites)
    return()
  endif()
  list(JOIN suites "|" alternatives)
  set(kept "")
  foreach(source IN LISTS ${sources_var})
    file(READ ${source} text)
    if(text MATCHES "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\((${alternatives}) *," OR
       NOT text MATCHES "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

function(mv_tests library)
  if(NOT MV_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  get_property(threads GLOBAL PROPERTY MV_SUITES_threads_${library})
  get_property(tsan GLOBAL PROPERTY MV_SUITES_tsan_${library})
  if(MV_TSAN)
    mv_labelled_test_sources(test_sources "${threads};${tsan}")
  endif()
  set(target ${library}_tests)
  add_executable(${target} ${test_sources})
  mv_unity_exclusions(${test_sources})
  mv_defer_finish(${target})
  target_link_libraries(${target} PRIVATE ${library} ${arg_LIBS} GTest::gtest GTest::gmock
                                          GTest::gtest_main)
  # GoogleTest's headers cost a few seconds in every test file: parse them once for all test
  # executables (they share their flags; the definitions some add do not reach the header).
  if(MV_TEST_PCH)
    mv_use_test_pch(${target})
  endif()
  mv_test_flags(${target})
  get_property(per_test GLOBAL PROPERTY MV_SUITES_per_test_${library})
  get_property(apart GLOBAL PROPERTY MV_SUITES_apart_${library})
  get_property(soak GLOBAL PROPERTY MV_SUITES_soak_${library})
  set(own_entries ${per_test} ${apart} ${soak})
  if(MV_TSAN)
    # Only the labelled suites run under ThreadSanitizer, and only their files are built.
    set(own_entries "")
  endif()
  mv_labelled_suites_target(${target} "${threads}" "${tsan}" "${own_entries}")
  set(cache ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file}
       CONTENT "include(\"${MV_GTEST_SUITES}\")
set(MV_TSAN_SUITES_APART ${MV_TSAN})
mv_gtest_suites(\"$<TARGET_FILE:${target}>\" \"${library}\" \"${cache}\" \"${CMAKE_CURRENT_BINARY_DIR}\" \"${library}\" \"${threads}\" \"${tsan}\" \"${per_test}\" \"${apart}\" \"${soak}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Suites that ThreadSanitizer runs, named per library in cmake/tsan_suites.cmake and labelled
# for ctest: "threads" (the suites of our own threads: CI's short pass) and "tsan" (physics and
# end-to-end suites, which tools/dev.sh tsan adds). A named suite the executable lacks fails its
# link step, so a rename breaks the build rather than shrinking the run; a library without tests
# fails the configure step (mv_check_labelled_suites). The same naming serves "per_test" and
# "apart" (cmake/per_test_suites.cmake): suites registered with ctest as one entry per test, or as
# an entry of their own rather than in a batch of suites; and "soak": long runs with an entry of
# their own labelled "soak", run by tools/dev.sh soak and not by tools/dev.sh test.
# mv_label_suites(<threads|tsan|per_test|apart|soak> <library> <suite>... | *)   ("*": every suite of the library)
function(mv_label_suites label library)
  set_property(GLOBAL APPEND PROPERTY MV_SUITES_${label}_${library} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY MV_LABELLED_LIBRARIES ${library})
endfunction()

set(MV_CHECK_SUITES ${CMAKE_CURRENT_LIST_DIR}/check_suites.cmake)
if(MV_TESTS)
  # Every test executable holding a labelled suite (and the server the end-to-end ones start).
  add_custom_target(mv_threads_tests)
  add_custom_target(mv_tsan_tests)
endif()

function(mv_labelled_suites_target target threads tsan own_entries)
  if(NOT threads AND NOT tsan AND NOT own_entries)
    return()
  endif()
  if(threads)
    add_dependencies(mv_threads_tests ${target})
  endif()
  if(threads OR tsan)
    add_dependencies(mv_tsan_tests ${target})
  endif()
  set(named ${threads} ${tsan} ${own_entries})
  list(REMOVE_ITEM named "*")
  if(named)
    string(REPLACE ";" "," named "${named}")
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DSUITES=${named}
                               -P ${MV_CHECK_SUITES}
                       VERBATIM)
  endif()
endfunction()

function(mv_check_labelled_suites)
  if(NOT MV_TESTS)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY MV_LABELLED_LIBRARIES)
  list(REMOVE_DUPLICATES libraries)
  foreach(library IN LISTS libraries)
    if(NOT TARGET ${library}_tests)
      message(FATAL_ERROR "cmake/tsan_suites.cmake labels suites of ${library}, which has no tests")
    endif()
  endforeach()
  if(TARGET marlinvale_server)
    add_dependencies(mv_tsan_tests marlinvale_server)
  endif()
endfunction()

# mv_bench(<library> [LIBS <extra>...])
# One Google Benchmark executable of bench/*.cpp (not run by ctest).
function(mv_bench library)
  if(NOT MV_BENCH)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(NOT bench_sources)
    return()
  endif()
  add_executable(${library}_bench ${bench_sources})
  mv_unity_exclusions(${bench_sources})
  mv_defer_finish(${library}_bench)
  # A benchmark that calls bench_allocation_count() counts every heap allocation of its program.
  if(NOT TARGET mv_bench_allocation_counter)
    add_library(mv_bench_allocation_counter STATIC
                ${PROJECT_SOURCE_DIR}/cmake/bench_allocation_counter.cpp)
    target_include_directories(mv_bench_allocation_counter PUBLIC ${PROJECT_SOURCE_DIR}/cmake)
  endif()
  target_link_libraries(${library}_bench PRIVATE ${library} ${arg_LIBS} mv_bench_allocation_counter
                                                 benchmark::benchmark benchmark::benchmark_main)
endfunction()

# mv_fuzz(<library> [LIBS <extra>...] [SEEDS <folder>...] [RUN_OPTIONS <driver option>...])
# Each fuzz/<name>.cpp defines a libFuzzer entry point (LLVMFuzzerTestOneInput) and may have seed
# inputs in fuzz/<name>/. With MV_FUZZ (clang) the targets are real libFuzzer binaries
# (<library>_fuzz_<name>, run by hand). In the test build a library's targets share one executable,
# <library>_fuzz, with the standalone driver cmake/fuzz_driver.cpp in place of libFuzzer, and ctest
# runs each (entry <library>_fuzz_<name>) as a short smoke run: every seed input, then MV_FUZZ_RUNS
# random and mutated inputs from a fixed seed, the same inputs on every run. SEEDS adds seed folders
# of the tree (instead of fuzz/<name>/, when that does not exist); RUN_OPTIONS are passed to the
# driver (limits per input).
option(MV_FUZZ "Build the fuzz targets as libFuzzer binaries (clang)" OFF)
# The test build compiles the libraries and fuzz targets as the libFuzzer build does (coverage
# hooks the sanitizer runtime stubs out), so one clang build checks both; the libFuzzer runtime
# itself is linked only by MV_FUZZ.
option(MV_FUZZ_INSTRUMENT "Compile libraries and fuzz targets with -fsanitize=fuzzer-no-link (clang)" OFF)
if(MV_FUZZ OR MV_FUZZ_INSTRUMENT)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MV_FUZZ and MV_FUZZ_INSTRUMENT need clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
endif()
if(MV_FUZZ)
  target_compile_options(mv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
# Every fuzz target and only what they need, for a compile check: mv_fuzz_targets.
if(MV_FUZZ OR MV_TESTS)
  add_custom_target(mv_fuzz_targets)
endif()

function(mv_fuzz_instrument target)
  if(MV_FUZZ_INSTRUMENT AND NOT MV_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

set(MV_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/fuzz_driver.cpp)
# A count rather than a time: a loaded machine runs the same inputs (a failure repeats), and the
# slowest targets (a few hundred inputs a second under the sanitizers) stay near a second or two.
# Deep fuzzing is the fuzz preset's job. MV_FUZZ_SECONDS, when above 0, also stops each run after
# that many seconds.
set(MV_FUZZ_RUNS 256 CACHE STRING "Random and mutated inputs each fuzz target runs under ctest, after its seeds")
set(MV_FUZZ_SECONDS 0 CACHE STRING "When above 0, the seconds after which a fuzz target's ctest run stops")
if(MV_TESTS AND NOT MV_FUZZ)
  # The driver is compiled once and linked into every fuzz target of the test build.
  add_library(mv_fuzz_driver OBJECT ${MV_FUZZ_DRIVER})
  target_link_libraries(mv_fuzz_driver PRIVATE mv_options)
endif()

function(mv_fuzz library)
  if(NOT MV_FUZZ AND NOT MV_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "LIBS;SEEDS;RUN_OPTIONS" ${ARGN})
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  if(NOT fuzz_sources)
    return()
  endif()
  if(NOT MV_FUZZ)
    # The test build links one executable per library, holding each of its entry points under a
    # name of its own (one link in place of one per target); `--target <name>` picks one.
    set(group ${library}_fuzz)
    set(table ${CMAKE_CURRENT_BINARY_DIR}/${group}_entries.cpp)
    set(declarations "")
    set(rows "")
    # With unity builds the entry table and every target of the library are one translation unit.
    set(batch "")
  endif()
  foreach(source IN LISTS fuzz_sources)
    get_filename_component(name ${source} NAME_WE)
    set(target ${library}_fuzz_${name})
    if(MV_FUZZ)
      add_executable(${target} ${source})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      add_dependencies(mv_fuzz_targets ${target})
      mv_defer_finish(${target})
      target_link_libraries(${target} PRIVATE ${library} ${arg_LIBS})
      continue()
    endif()
    if(MV_UNITY)
      # Compiled in the library's batch, below, under the same name.
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      string(APPEND batch "#define LLVMFuzzerTestOneInput mv_fuzz_entry_${name}\n#include \"${relative}\"\n"
                          "#undef LLVMFuzzerTestOneInput\n")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON HEADER_FILE_ONLY ON)
    else()
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON COMPILE_DEFINITIONS
                                                       LLVMFuzzerTestOneInput=mv_fuzz_entry_${name})
    endif()
    string(APPEND declarations "extern \"C\" int mv_fuzz_entry_${name}(const std::uint8_t*, std::size_t);\n")
    string(APPEND rows "    {\"${name}\", mv_fuzz_entry_${name}},\n")
    set(seed_folders ${arg_SEEDS})
    if(NOT seed_folders OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
      list(PREPEND seed_folders ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    endif()
    add_test(NAME ${target}
             COMMAND ${group} --target ${name} --seed 1 --runs ${MV_FUZZ_RUNS} --seconds ${MV_FUZZ_SECONDS}
                     ${arg_RUN_OPTIONS} ${seed_folders})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1" LABELS fuzz)
  endforeach()
  if(MV_FUZZ)
    return()
  endif()
  file(CONFIGURE OUTPUT ${table} CONTENT "// Generated: the fuzz entry points of ${library}.
#include \"cmake/fuzz_entries.h\"

${declarations}
extern const mv_fuzz_entry mv_fuzz_entries[] = {
${rows}};
extern const std::size_t mv_fuzz_entry_count = std::size(mv_fuzz_entries);
${batch}" @ONLY)
  add_executable(${group} ${fuzz_sources} ${table} $<TARGET_OBJECTS:mv_fuzz_driver>)
  mv_fuzz_instrument(${group})
  add_dependencies(mv_fuzz_targets ${group})
  mv_defer_finish(${group})
  target_link_libraries(${group} PRIVATE ${library} ${arg_LIBS})
endfunction()

# mv_fuzz_definitions(<library> <name> <definition>...)
# Compile definitions for the fuzz target fuzz/<name>.cpp of <library> (in the test build, for the
# executable holding the library's fuzz targets).
function(mv_fuzz_definitions library name)
  if(TARGET ${library}_fuzz_${name})
    target_compile_definitions(${library}_fuzz_${name} PRIVATE ${ARGN})
  elseif(TARGET ${library}_fuzz)
    target_compile_definitions(${library}_fuzz PRIVATE ${ARGN})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/tsan_suites.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/per_test_suites.cmake)

# mv_gl_tests(<library> [DIR <folder>] [NAME <executable>] [LIBS <extra>...])
# One GoogleTest executable of gl_tests/*.cpp (or <folder>/*.cpp) drawing on a real OpenGL context, registered as one
# ctest entry labelled "gl". It needs a display: tools/dev.sh test runs the "gl" entries under one
# Xvfb with Mesa's software rasteriser. Leaks inside the system's GL and X libraries are suppressed
# by library name (cmake/gl_leak_suppressions.txt); ours never are. NAME gives a second executable of
# the same library another name (default <library>_gl_tests). Pictures that differ are written
# to the build folder's gl_test_output/.
set(MV_GL_LEAK_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/gl_leak_suppressions.txt)
function(mv_gl_tests library)
  if(NOT MV_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "DIR;NAME" "LIBS" ${ARGN})
  if(NOT arg_DIR)
    set(arg_DIR gl_tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${arg_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${library}_gl_tests)
  if(arg_NAME)
    set(target ${arg_NAME})
  endif()
  add_executable(${target} ${sources})
  mv_unity_exclusions(${sources})
  mv_defer_finish(${target})
  target_link_libraries(${target} PRIVATE ${library} ${arg_LIBS} GTest::gtest GTest::gtest_main)
  if(MV_TEST_PCH)
    mv_use_test_pch(${target})
  endif()
  mv_test_flags(${target})
  set(output ${PROJECT_BINARY_DIR}/gl_test_output)
  file(MAKE_DIRECTORY ${output})
  target_compile_definitions(${target} PRIVATE MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MV_GL_TEST_OUTPUT="${output}")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(
    ${target}
    PROPERTIES LABELS gl ENVIRONMENT
               "LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${MV_GL_LEAK_SUPPRESSIONS}")
endfunction()
