# Registers a GoogleTest executable with ctest as one entry per test suite, when ctest starts
# (included through the folder's TEST_INCLUDE_FILES). Starting one process per test case costs
# far more than the tests themselves; one process per suite keeps the parallelism ctest needs
# while the entry name still says which suite failed and the output names the failing test.
#
# mv_gtest_suites(<executable> <prefix> <cache file> <working folder> <label> <threads suites>
#                 <tsan suites> <per-test suites>)
# Entries are named "<prefix>.<suite>" (a parameterised or typed suite keeps its instance
# prefix or index: "<prefix>.Cases/XmlIntText", "<prefix>.CellTreeEdges/0") and run the
# executable with --gtest_filter=<suite>.*. The list is cached beside the executable and made
# again whenever the executable is newer. Suites named in <threads suites> or <tsan suites> ("*":
# all) also carry the label "threads" or "tsan" (cmake/tsan_suites.cmake). A suite named in
# <per-test suites> (cmake/per_test_suites.cmake) has one entry per test instead,
# "<prefix>.<suite>.<test>", so that its long tests run side by side.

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

function(mv_gtest_suites executable prefix cache workdir label threads tsan per_test)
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

  # A change to the labelled suites makes the list again too.
  string(MD5 key "${threads}|${tsan}|${per_test}")
  string(SUBSTRING "${key}" 0 8 key)
  set(cache "${cache}.${key}")
  if(NOT EXISTS "${cache}" OR "${executable}" IS_NEWER_THAN "${cache}")
    set(listing "${cache}.json")
    file(REMOVE "${listing}")
    execute_process(COMMAND "${executable}" --gtest_list_tests "--gtest_output=json:${listing}"
                    WORKING_DIRECTORY "${workdir}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
    set(suites "")
    if(result EQUAL 0 AND EXISTS "${listing}")
      file(READ "${listing}" json)
      string(JSON count ERROR_VARIABLE json_error LENGTH "${json}" testsuites)
      if(NOT json_error AND count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
          string(JSON suite GET "${json}" testsuites ${i} name)
          list(APPEND suites "${suite}")
          # The tests of a suite run one per entry.
          mv_suite_named("${suite}" "${per_test}" named)
          if(named)
            set(tests_${i} "")
            string(JSON test_count LENGTH "${json}" testsuites ${i} testsuite)
            math(EXPR last_test "${test_count} - 1")
            foreach(j RANGE ${last_test})
              string(JSON test GET "${json}" testsuites ${i} testsuite ${j} name)
              list(APPEND tests_${i} "${test}")
            endforeach()
            set(tests_of_${suite} "${tests_${i}}")
          endif()
        endforeach()
      endif()
    endif()
    if(suites STREQUAL "")
      # The listing failed (the executable crashed or printed nothing usable): run it whole,
      # so the failure shows under its own name.
      set(content "add_test(\"${prefix}.ALL\" \"${executable}\")\n")
      string(APPEND content "set_tests_properties(\"${prefix}.ALL\" PROPERTIES ${quoted})\n")
    else()
      set(content "")
      foreach(suite IN LISTS suites)
        set(name "${prefix}.${suite}")
        set(labels "${label}")
        mv_suite_named("${suite}" "${threads}" named)
        if(named)
          list(APPEND labels threads)
        endif()
        mv_suite_named("${suite}" "${tsan}" named)
        if(named)
          list(APPEND labels tsan)
        endif()
        set(entries "${name}")
        set(filters "${suite}.*")
        if(DEFINED tests_of_${suite})
          set(entries "")
          set(filters "")
          foreach(test IN LISTS tests_of_${suite})
            list(APPEND entries "${name}.${test}")
            list(APPEND filters "${suite}.${test}")
          endforeach()
        endif()
        foreach(entry filter IN ZIP_LISTS entries filters)
          string(APPEND content "add_test(\"${entry}\" \"${executable}\" \"--gtest_filter=${filter}\")\n")
          string(APPEND content "set_tests_properties(\"${entry}\" PROPERTIES ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=1\" WORKING_DIRECTORY \"${workdir}\" LABELS \"${labels}\")\n")
        endforeach()
      endforeach()
    endif()
    file(WRITE "${cache}" "${content}")
  endif()
  include("${cache}")
endfunction()
