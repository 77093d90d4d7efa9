# Runs after a test executable is built: lists its GoogleTest suites and writes the ctest tests that
# run them, each long suite alone and the short ones in groups (see below).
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
set(suites "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends its name with a dot; test lines are indented.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Under the sanitizers a process of the shared library costs seconds of CPU before its first test
# (the loader relocates every pointer of the sanitizers' metadata), so the short suites of one
# executable run together, a group at a time, in one process: the test's name lists its suites
# ("<prefix><suite>+<suite>...") and GoogleTest's report names the suite of any failed test. A suite
# whose recorded cost reaches the group's budget runs alone. A suite without a record counts as a
# short one.
set(group_budget 120)
set(unrecorded_cost 10)
# Each test is stopped at a limit, so that a suite that hangs (a crash that leaves a program or a tool
# waiting) fails on its own, soon, rather than holding the whole run to CI's limit. The limit follows the
# test's own recorded cost, generous for a machine whose every core is busy: three times that cost, and
# never less than ten minutes. The floor is for the short suites and groups, whose cost says least about a
# busy machine: groups of program checks recorded at about 100 s took over 300 s with every core busy
# five times over, and a check whose rig wait runs out takes three minutes for that wait alone. So every
# suite that takes minutes must have its cost recorded (cmake/SuiteCosts.txt): one without a record
# counts as a short one.
set(timeout_factor 3)
set(timeout_floor 600)
set(content "")
set(group "")
set(group_cost 0)
macro(write_test names cost)
  set(test_name "")
  set(filter "")
  foreach(member IN ITEMS ${names})
    if(test_name STREQUAL "")
      set(test_name "${PREFIX}${member}")
      set(filter "${member}.*")
    else()
      string(APPEND test_name "+${member}")
      string(APPEND filter ":${member}.*")
    endif()
  endforeach()
  math(EXPR timeout "${cost} * ${timeout_factor}")
  if(timeout LESS timeout_floor)
    set(timeout ${timeout_floor})
  endif()
  string(APPEND content
    "add_test([=[${test_name}]=] [=[${RUNNER}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${test_name}]=] PROPERTIES ENVIRONMENT [=[${ENV}]=] COST ${cost} TIMEOUT ${timeout})\n")
endmacro()
foreach(suite IN LISTS suites)
  if(DEFINED "cost_of_${PREFIX}${suite}")
    set(cost "${cost_of_${PREFIX}${suite}}")
  else()
    set(cost ${unrecorded_cost})
  endif()
  if(cost GREATER_EQUAL group_budget)
    write_test("${suite}" ${cost})
    continue()
  endif()
  math(EXPR next_cost "${group_cost} + ${cost}")
  if(NOT group STREQUAL "" AND next_cost GREATER group_budget)
    write_test("${group}" ${group_cost})
    set(group "")
    set(next_cost ${cost})
  endif()
  list(APPEND group "${suite}")
  set(group_cost ${next_cost})
endforeach()
if(NOT group STREQUAL "")
  write_test("${group}" ${group_cost})
endif()
file(WRITE "${OUT}" "${content}")
