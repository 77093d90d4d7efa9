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
  tarvel_unity(${lib})
  if(TARVEL_LIBRARY_OPTIMIZE)
    target_compile_options(${lib} PRIVATE ${TARVEL_LIBRARY_OPTIMIZE})
  endif()
  target_include_directories(${lib} PUBLIC "${CMAKE_SOURCE_DIR}")
  foreach(d IN LISTS M_DEPS)
    if(TARGET ${d})
      target_link_libraries(${lib} PUBLIC ${d})
      get_target_property(imported ${d} IMPORTED)
      if(imported)
        set_property(GLOBAL APPEND PROPERTY TARVEL_OUTSIDE_LIBS ${d})
      endif()
    endif()
  endforeach()
  if(TARVEL_ONE_LIBRARY)
    set_target_properties(${lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    set_property(GLOBAL APPEND PROPERTY TARVEL_MODULE_LIBS ${lib})
  endif()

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
  tarvel_unity(${name}_tests)
  # Test code leaves out the sanitizer's null and alignment checks: at -O0 they guard every member
  # access and were a quarter to two fifths of the test build's compile time. A null access in a test
  # still stops it (AddressSanitizer reports the fault); the game's and engine's code keeps them.
  if(TARVEL_SANITIZE)
    target_compile_options(${name}_tests PRIVATE -fno-sanitize=alignment,null)
  endif()
  target_include_directories(${name}_tests PRIVATE "${CMAKE_SOURCE_DIR}")
  foreach(d IN LISTS ARGN)
    if(TARGET ${d})
      target_link_libraries(${name}_tests PRIVATE ${d})
    endif()
  endforeach()
  # In the one-library build the shared library comes first on the link line: it defines every
  # module's symbols, so the module archives after it (named for their include folders and
  # definitions) contribute no code.
  if(TARVEL_ONE_LIBRARY)
    target_link_libraries(${name}_tests PRIVATE tarvel_modules)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${lib} GTest::gmock GTest::gtest_main)
  tarvel_use_source_paths(${name}_tests)
  tarvel_register_suites(${name}_tests "${name}." "BUNDLE_DIR=${CMAKE_SOURCE_DIR}/bundle")
endfunction()

# Gives a test or benchmark executable TARVEL_FIXTURES_DIR and TARVEL_BUNDLE_DIR. They name
# functions of one small library instead of carrying the source folder on every command line,
# so the compiler cache serves a clone of the tree in another folder.
function(tarvel_use_source_paths target)
  if(NOT TARGET tarvel_source_paths)
    add_library(tarvel_source_paths STATIC "${CMAKE_SOURCE_DIR}/tests/support/SourcePaths.cpp")
    target_include_directories(tarvel_source_paths PRIVATE "${CMAKE_SOURCE_DIR}")
    target_compile_definitions(tarvel_source_paths PRIVATE TARVEL_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  endif()
  target_link_libraries(${target} PRIVATE tarvel_source_paths)
  target_compile_options(${target} PRIVATE -include tests/support/SourcePaths.h)
  target_compile_definitions(${target} PRIVATE
    "TARVEL_FIXTURES_DIR=::testsupport::fixturesDir()"
    "TARVEL_BUNDLE_DIR=::testsupport::bundleDir()")
endfunction()

# Unity builds: a target's sources compile in batches of sixteen, which parses the shared headers and
# instantiates the shared templates once per batch instead of once per file (two batches of eight
# cost about half again as much as the same sixteen files in one, above all in sanitized test code).
# Every target builds so; a target listed here would build file by file (for files whose local
# helpers share names, until those helpers are folded).
set(TARVEL_NO_UNITY)
function(tarvel_unity target)
  if(TARVEL_UNITY AND NOT target IN_LIST TARVEL_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # A batch includes its sources, so the compiler takes each for a header and warns that test
    # fixtures in a file's anonymous namespace are bases of test classes; within one batch that is
    # exactly what the file meant.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Registers the ctest tests of a test executable: a long suite runs alone ("<prefix><suite>"), short
# suites run together ("<prefix><suite>+<suite>..."), so `ctest -R '^game_core\.'` still picks one
# module. Under the sanitizers a process costs about two seconds of CPU to start and end, which per
# test, and then per short suite, was much of the test run (cmake/TestSuites.cmake).
set(TARVEL_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake")
function(tarvel_register_suites target prefix environment)
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXE=$<TARGET_FILE:${target}>" "-DPREFIX=${prefix}" "-DOUT=${suites}"
            "-DENV=${environment}" "-DRUNNER=${CMAKE_SOURCE_DIR}/scripts/run-suite.sh"
            "-DCOSTS=${CMAKE_SOURCE_DIR}/cmake/SuiteCosts.txt" -P "${TARVEL_SUITES_SCRIPT}"
    BYPRODUCTS "${suites}"
    VERBATIM)
  file(WRITE "${include}"
    "if(EXISTS \"${suites}\")\n"
    "  include(\"${suites}\")\n"
    "else()\n"
    "  add_test([=[${prefix}NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

# tarvel_one_library(): after every module is declared, links all module archives whole into one
# shared library, tarvel_modules. Every test executable of the sanitized build used to carry a
# static copy of nearly the whole game (about 400 MB each under the sanitizers, 11 GB for the
# build); against the shared library each carries only its tests, and the build links one large
# file instead of fifty.
function(tarvel_one_library)
  if(NOT TARVEL_ONE_LIBRARY)
    return()
  endif()
  get_property(libs GLOBAL PROPERTY TARVEL_MODULE_LIBS)
  get_property(outside GLOBAL PROPERTY TARVEL_OUTSIDE_LIBS)
  list(REMOVE_DUPLICATES outside)
  set(stub "${CMAKE_BINARY_DIR}/tarvel_modules.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// The shared library's code comes from the module archives linked whole.\n")
  endif()
  add_library(tarvel_modules SHARED "${stub}")
  set(archives)
  foreach(lib IN LISTS libs)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  add_dependencies(tarvel_modules ${libs})
  target_link_libraries(tarvel_modules PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
  target_link_libraries(tarvel_modules PUBLIC ${outside})
  # The sanitizers' metadata carries millions of pointers: packed, their relocations take a
  # megabyte instead of over a hundred.
  target_link_options(tarvel_modules PRIVATE -Wl,-z,pack-relative-relocs)
endfunction()
