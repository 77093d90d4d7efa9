# tarvel_module(<folder> [ALSO folders...] [DEPS libs...] [TEST_DEPS libs...])
#
# Declares the static library of one source folder (its name is the folder
# path with "/" replaced by "_") from the folder's own .cpp files, and, when
# tests/<folder>/ holds .cpp files, its GoogleTest executable registered with
# ctest under the prefix "<library>.".
#
# ALSO names further folders of the same subsystem whose classes and the
# first folder's call each other (game/components beside game/state): their
# sources join the library, and each keeps its own test executable and
# ctest prefix (game_components.).
function(tarvel_module dir)
  cmake_parse_arguments(M "" "" "ALSO;DEPS;TEST_DEPS" ${ARGN})
  string(REPLACE "/" "_" lib "${dir}")
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  foreach(extra IN LISTS M_ALSO)
    file(GLOB extra_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${extra}/*.cpp")
    list(APPEND srcs ${extra_srcs})
  endforeach()
  # A folder without sources yet declares nothing; modules that list it
  # as a dependency simply do without it until it exists.
  if(NOT srcs)
    return()
  endif()
  add_library(${lib} STATIC ${srcs})
  target_include_directories(${lib} PUBLIC "${CMAKE_SOURCE_DIR}")
  foreach(d IN LISTS M_DEPS)
    if(TARGET ${d})
      target_link_libraries(${lib} PUBLIC ${d})
    endif()
  endforeach()

  if(NOT TARVEL_TESTS)
    return()
  endif()
  foreach(tdir IN ITEMS ${dir} ${M_ALSO})
    tarvel_module_tests(${tdir} ${lib} ${M_TEST_DEPS})
  endforeach()
endfunction()

# The test executable of tests/<folder>/, linked against <library>.
function(tarvel_module_tests dir lib)
  string(REPLACE "/" "_" name "${dir}")
  file(GLOB tsrcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp")
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_include_directories(${name}_tests PRIVATE "${CMAKE_SOURCE_DIR}")
  foreach(d IN LISTS ARGN)
    if(TARGET ${d})
      target_link_libraries(${name}_tests PRIVATE ${d})
    endif()
  endforeach()
  target_link_libraries(${name}_tests PRIVATE ${lib} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    TARVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARVEL_BUNDLE_DIR="${CMAKE_SOURCE_DIR}/bundle")
  gtest_discover_tests(${name}_tests
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "BUNDLE_DIR=${CMAKE_SOURCE_DIR}/bundle;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()
