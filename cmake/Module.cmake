# tarvel_module(<folder> [DEPS libs...] [TEST_DEPS libs...])
#
# Declares the static library of one source folder (its name is the folder
# path with "/" replaced by "_") from the folder's own .cpp files, and, when
# tests/<folder>/ holds .cpp files, its GoogleTest executable registered with
# ctest under the prefix "<library>.".
function(tarvel_module dir)
  cmake_parse_arguments(M "" "" "DEPS;TEST_DEPS" ${ARGN})
  string(REPLACE "/" "_" lib "${dir}")
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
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
  file(GLOB tsrcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp")
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${lib}_tests ${tsrcs})
  target_include_directories(${lib}_tests PRIVATE "${CMAKE_SOURCE_DIR}")
  foreach(d IN LISTS M_TEST_DEPS)
    if(TARGET ${d})
      target_link_libraries(${lib}_tests PRIVATE ${d})
    endif()
  endforeach()
  target_link_libraries(${lib}_tests PRIVATE ${lib} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${lib}_tests PRIVATE
    TARVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARVEL_BUNDLE_DIR="${CMAKE_SOURCE_DIR}/bundle")
  gtest_discover_tests(${lib}_tests
    TEST_PREFIX "${lib}."
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "BUNDLE_DIR=${CMAKE_SOURCE_DIR}/bundle")
endfunction()
