# Shared build rules: one static library per subsystem folder, its tests in
# the folder's tests/, its benchmarks in bench/.

add_library(mv_options INTERFACE)
target_compile_options(mv_options INTERFACE -Wall -Wextra)
target_include_directories(mv_options INTERFACE ${PROJECT_SOURCE_DIR})
if(MV_WERROR)
  target_compile_options(mv_options INTERFACE -Werror)
endif()
if(MV_SANITIZE)
  target_compile_options(mv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(mv_options INTERFACE -fsanitize=address,undefined)
endif()

# mv_library(<target> [<child folder>...])
# Static library of every source below the current folder, except tests/,
# bench/, fuzz/ and child folders that carry their own CMakeLists.txt.
function(mv_library target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|fuzz)/")
  foreach(child IN LISTS ARGN)
    list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${child}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC mv_options)
endfunction()

# mv_tests(<library> [LIBS <extra>...])
# One GoogleTest executable of tests/*.cpp, registered with ctest.
function(mv_tests library)
  if(NOT MV_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${library}_tests ${test_sources})
  target_link_libraries(${library}_tests PRIVATE ${library} ${arg_LIBS} GTest::gtest GTest::gmock
                                                 GTest::gtest_main)
  gtest_discover_tests(${library}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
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
  target_link_libraries(${library}_bench PRIVATE ${library} ${arg_LIBS} benchmark::benchmark
                                                 benchmark::benchmark_main)
endfunction()
