# Writes the checksum the compiler cache reads in place of the tests' precompiled header
# (pch_external_checksum): the header preprocessed without line markers, so it changes with the
# text of every header it pulls in and the compiler and flags, not with the clone's path.
# cmake -DCOMPILER=<c++> -DFLAGS=<flags> -DHEADER=<header> -DOUTPUT=<file.sum> -P test_pch_checksum.cmake
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${COMPILER} -std=c++20 -DGTEST_HAS_PTHREAD=1 ${flags} -x c++-header -E -P ${HEADER}
                OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "preprocessing ${HEADER} failed: ${errors}")
endif()
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE version)
string(SHA256 sum "${version}|${FLAGS}|${text}")
file(WRITE "${OUTPUT}" "${sum}\n")
