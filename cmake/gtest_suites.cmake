# Registers a GoogleTest executable with ctest when ctest starts (included through the folder's
# TEST_INCLUDE_FILES). Every test process of the sanitizer build pays about a third of a CPU
# second before and after its tests (the sanitizer runtime's start, GoogleTest's registration of
# every test, the leak scan at exit), more than most suites' own tests cost. So the short suites of
# an executable share a process: one entry runs a batch of suites with one --gtest_filter, and the
# suites that are long, or start the server program, keep one entry (or one per test) each, so that
# ctest still spreads the load over its jobs.
#
# mv_gtest_suites(<executable> <prefix> <cache file> <working folder> <label> <threads suites>
#                 <tsan suites> <per-test suites> <apart suites> <soak suites>)
# Entries are named "<prefix>.<suite>[,<suite>...]" after the suites they run (a parameterised or
# typed suite keeps its instance prefix or index: "<prefix>.Cases/XmlIntText",
# "<prefix>.CellTreeEdges/0"); a failure's output names the failing test. A batch holds at most
# MV_BATCH_SUITES suites and, unless it holds one suite, MV_BATCH_TESTS tests and MV_BATCH_NAME
# characters of names, of one executable and one set of labels. A suite runs on its own entry when it is named in <apart suites>
# (cmake/per_test_suites.cmake: long suites, and suites starting the server outside the files below)
# or when its tests lie in a "*_end_to_end_test.cpp" file (the real-server suites). A suite named in
# <per-test suites> has one entry per test instead, "<prefix>.<suite>.<test>", so that its long
# tests run side by side. Suites named in <threads suites> or <tsan suites> ("*": all) also carry
# the label "threads" or "tsan" (cmake/tsan_suites.cmake); the "threads" suites share batches only
# with each other, and so do the "tsan" suites, which run apart in the ThreadSanitizer build
# (MV_TSAN_SUITES_APART), where they are long. Suites named in <soak suites> (long runs that only
# the full stretch shows) have an entry of their own labelled "soak" alone, which the "test" preset
# leaves out and the "soak" preset (tools/dev.sh soak) runs.
# The entries are cached beside the executable and made again whenever the executable, the named
# suites or this file change.

set(MV_BATCH_SUITES 10)
set(MV_BATCH_TESTS 80)
# ctest pads every line of its report to the longest name.
set(MV_BATCH_NAME 160)
set(MV_GTEST_SUITES_FILE "${CMAKE_CURRENT_LIST_FILE}")

# Whether <suite> is one of <names> ("*" names all; a typed or parameterised suite is named
# without its index or instance prefix: "TransportCommandQueue" for "TransportCommandQueue/0").
function(mv_suite_named suite names out)
  set(found FALSE)
  foreach(name IN LISTS names)
    if(name STREQUAL "*")
      set(found TRUE)
    elseif(suite STREQUAL name OR suite MATCHES "^${name}/" OR suite MATCHES "/${name}$")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Appends to <content> the ctest entry <name> running <executable> with <filter>.
macro(mv_suites_entry name filter labels)
  string(APPEND content "add_test(\"${name}\" \"${executable}\" \"--gtest_filter=${filter}\")\n")
  string(APPEND content "set_tests_properties(\"${name}\" PROPERTIES ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=1\" WORKING_DIRECTORY \"${workdir}\" LABELS \"${labels}\")\n")
endmacro()

function(mv_gtest_suites executable prefix cache workdir label threads tsan per_test apart soak)
  # An entry standing for the whole executable carries the labels of all its suites.
  set(all_labels "${label}")
  if(threads)
    list(APPEND all_labels threads)
  endif()
  if(tsan)
    list(APPEND all_labels tsan)
  endif()
  set(quoted "ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=1\" WORKING_DIRECTORY \"${workdir}\" LABELS \"${all_labels}\"")
  if(NOT EXISTS "${executable}")
    # Not built: one entry that fails and says so, instead of silently running nothing.
    add_test("${prefix}.NOT_BUILT" "${executable}")
    set_tests_properties("${prefix}.NOT_BUILT" PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
                         WORKING_DIRECTORY "${workdir}" LABELS "${all_labels}")
    return()
  endif()

  # A change to the named suites or to how entries are made makes the list again too.
  file(MD5 "${MV_GTEST_SUITES_FILE}" rules)
  string(MD5 key "${threads}|${tsan}|${per_test}|${apart}|${soak}|${MV_TSAN_SUITES_APART}|${rules}")
  string(SUBSTRING "${key}" 0 8 key)
  set(cache "${cache}.${key}")
  if(NOT EXISTS "${cache}" OR "${executable}" IS_NEWER_THAN "${cache}")
    set(listing "${cache}.json")
    file(REMOVE "${listing}")
    execute_process(COMMAND "${executable}" --gtest_list_tests "--gtest_output=json:${listing}"
                    WORKING_DIRECTORY "${workdir}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
    set(content "")
    set(count 0)
    if(result EQUAL 0 AND EXISTS "${listing}")
      file(READ "${listing}" json)
      string(JSON count ERROR_VARIABLE json_error LENGTH "${json}" testsuites)
      if(json_error)
        set(count 0)
      endif()
    endif()
    if(count EQUAL 0)
      # The listing failed (the executable crashed or printed nothing usable): run it whole,
      # so the failure shows under its own name.
      string(APPEND content "add_test(\"${prefix}.ALL\" \"${executable}\")\n")
      string(APPEND content "set_tests_properties(\"${prefix}.ALL\" PROPERTIES ${quoted})\n")
    else()
      # The open batch of each set of labels ("batch_<key>_*"), and the keys that have one.
      set(keys "")
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON suite GET "${json}" testsuites ${i} name)
        string(JSON test_count LENGTH "${json}" testsuites ${i} testsuite)
        set(labels "${label}")
        mv_suite_named("${suite}" "${threads}" named)
        if(named)
          list(APPEND labels threads)
        endif()
        mv_suite_named("${suite}" "${per_test}" per_test_named)
        mv_suite_named("${suite}" "${apart}" alone)
        mv_suite_named("${suite}" "${tsan}" named)
        if(named)
          # Physics, whole scenes and servers: long under ThreadSanitizer, where they run apart;
          # other builds batch them with each other (the label keeps them apart from the rest).
          list(APPEND labels tsan)
          if(MV_TSAN_SUITES_APART)
            set(alone TRUE)
          endif()
        endif()
        string(JSON file ERROR_VARIABLE json_error GET "${json}" testsuites ${i} testsuite 0 file)
        set(real_program FALSE)
        if(file MATCHES "_end_to_end_test\\.cpp$")
          set(alone TRUE)
          set(real_program TRUE)
        endif()

        mv_suite_named("${suite}" "${soak}" soak_named)
        if(soak_named)
          mv_suites_entry("${prefix}.${suite}" "${suite}.*" "soak")
        elseif(per_test_named)
          math(EXPR last_test "${test_count} - 1")
          foreach(j RANGE ${last_test})
            string(JSON test GET "${json}" testsuites ${i} testsuite ${j} name)
            mv_suites_entry("${prefix}.${suite}.${test}" "${suite}.${test}" "${labels}")
          endforeach()
        elseif(alone)
          mv_suites_entry("${prefix}.${suite}" "${suite}.*" "${labels}")
          if(real_program)
            # A real server keeps several threads busy and its suites check paces and motions that a
            # loaded machine disturbs: it takes all of ctest's jobs (ctest caps the count at -j), so
            # it runs alone.
            string(APPEND content "set_tests_properties(\"${prefix}.${suite}\" PROPERTIES PROCESSORS 64)\n")
          endif()
        else()
          string(REPLACE ";" "_" key "${labels}")
          list(FIND keys "${key}" known)
          if(known EQUAL -1)
            list(APPEND keys "${key}")
            set(batch_${key}_suites "")
            set(batch_${key}_tests 0)
            set(batch_${key}_labels "${labels}")
          endif()
          list(LENGTH batch_${key}_suites held)
          math(EXPR tests "${batch_${key}_tests} + ${test_count}")
          set(names ${batch_${key}_suites} "${suite}")
          list(JOIN names "," names)
          string(LENGTH "${names}" name_length)
          if(held GREATER 0 AND (held GREATER_EQUAL MV_BATCH_SUITES OR tests GREATER MV_BATCH_TESTS
                                 OR name_length GREATER MV_BATCH_NAME))
            # Full: it becomes an entry and the suite opens the next batch.
            list(JOIN batch_${key}_suites "," names)
            list(JOIN batch_${key}_suites ".*:" filter)
            mv_suites_entry("${prefix}.${names}" "${filter}.*" "${labels}")
            set(batch_${key}_suites "")
            set(tests ${test_count})
          endif()
          list(APPEND batch_${key}_suites "${suite}")
          set(batch_${key}_tests ${tests})
        endif()
      endforeach()
      foreach(key IN LISTS keys)
        if(batch_${key}_suites)
          list(JOIN batch_${key}_suites "," names)
          list(JOIN batch_${key}_suites ".*:" filter)
          mv_suites_entry("${prefix}.${names}" "${filter}.*" "${batch_${key}_labels}")
        endif()
      endforeach()
    endif()
    file(WRITE "${cache}" "${content}")
  endif()
  include("${cache}")
endfunction()
