# Runs after a test executable is built: lists its GoogleTest suites and writes one ctest test per
# suite, named <prefix><suite>, that runs the suite's tests in one process.
#
# Variables: EXE (the executable), PREFIX (the ctest name prefix), OUT (the file to write), ENV (the
# tests' environment, one NAME=value), RUNNER (scripts/run-suite.sh, which runs each suite), COSTS
# (cmake/SuiteCosts.txt: the longest suites' seconds, which ctest starts first).
execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${status}):\n${listing}\n${errors}")
endif()
# A suite's cost orders a run without ctest's own record: the costliest start first.
file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
foreach(cost_line IN LISTS cost_lines)
  if(cost_line MATCHES "^([^ ]+) ([0-9]+)$")
    set("cost_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()
# Parameter printouts may hold list separators; only suite lines matter.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends its name with a dot; test lines are indented.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([=[${PREFIX}${suite}]=] [=[${RUNNER}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES ENVIRONMENT [=[${ENV}]=])\n")
    if(DEFINED "cost_of_${PREFIX}${suite}")
      string(APPEND content "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES COST ${cost_of_${PREFIX}${suite}})\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
