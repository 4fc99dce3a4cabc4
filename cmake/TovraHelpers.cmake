# The libraries are compiled a few sources at a time as one unit as well (TOVRA_UNITY_LIBS): most of
# a source's compile time goes into the headers it shares with its folder's other sources. A source
# that cannot share a unit with its neighbours (helpers of the same name and signature in two
# anonymous namespaces) says so with SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(TOVRA_UNITY_LIBS "Compile each library's sources in batches (unity build)" ON)
set(TOVRA_UNITY_LIB_BATCH 8 CACHE STRING "Library sources compiled together in one unit")
# tovra_unity(<target> <batch>): the target's sources compiled <batch> at a time as one unit.
function(tovra_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  # A type of a source's own (a test's fixture, a helper's state) that holds a type of the source's
  # anonymous namespace is, in the unit, a type of an included file: GCC would warn of each.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
function(tovra_library_unity target)
  if(TOVRA_UNITY_LIBS)
    tovra_unity(${target} ${TOVRA_UNITY_LIB_BATCH})
  endif()
endfunction()

# tovra_subsystem(<name> [DEPS <targets...>] [EXCLUDE <sources...>])
# One static library per subsystem folder, built from every .cpp file in the folder tree but the
# EXCLUDE ones (relative to the folder: sources built into a module of their own).
function(tovra_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
  endforeach()
  if(NOT _src)
    add_library(${name} INTERFACE)   # a folder with headers only (so far)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  tovra_library_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tovra_beside_model_module(<targets...>): the model reader loads its COLLADA module from the
# folder of the program that holds it (document/model/ColladaReaderModule.h), as the shipped
# programs find it in the program folder. A program built into another folder (a test, a tool, a
# benchmark) gets a link to the module in its own folder, one link per folder.
function(tovra_beside_model_module)
  if(NOT TARGET TovraDae)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT _dir)
      get_target_property(_dir ${target} BINARY_DIR)
    endif()
    get_target_property(_module_dir TovraDae LIBRARY_OUTPUT_DIRECTORY)
    if(_dir STREQUAL _module_dir)
      continue()
    endif()
    file(RELATIVE_PATH _relative ${PROJECT_BINARY_DIR} ${_dir})
    string(MAKE_C_IDENTIFIER "model_module_in_${_relative}" _link)
    if(NOT TARGET ${_link})
      add_custom_command(OUTPUT ${_dir}/libTovraDae.so
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:TovraDae> ${_dir}/libTovraDae.so
        DEPENDS TovraDae
        VERBATIM)
      add_custom_target(${_link} DEPENDS ${_dir}/libTovraDae.so)
    endif()
    add_dependencies(${target} ${_link})
  endforeach()
endfunction()

# Precompiled headers (TOVRA_PCH): the headers nearly every source of a test program includes are
# compiled once per target instead of once per source (the window-test programs add wx's). A
# source still includes what it uses, so a build without them (-DTOVRA_PCH=OFF) works the same.
# The window libraries have none: wx's precompiled headers cost their sources that draw with GL
# alone several times their own compile time.
set(TOVRA_TEST_PCH <gtest/gtest.h> <algorithm> <cmath> <filesystem> <fstream> <functional> <map> <memory>
    <sstream> <string> <unordered_map> <vector> CACHE INTERNAL "")
# muParser's headers come before wx's, as in every source that includes both: wx defines _UNICODE,
# which would turn muParser's strings wide.
set(TOVRA_WX_PCH <muParser.h> <wx/wx.h> <wx/grid.h> <wx/listctrl.h> <wx/notebook.h> <wx/treectrl.h> CACHE INTERNAL "")
# tovra_precompile(<target> [FROM <donor>] <headers...>): with FROM, the target uses the headers the
# donor target precompiled (the test programs of one kind share one donor instead of each making its
# own, most of a small test program's build).
function(tovra_precompile target)
  cmake_parse_arguments(ARG "" "FROM" "" ${ARGN})
  if(NOT TOVRA_PCH)
    return()
  endif()
  if(ARG_FROM AND TARGET ${ARG_FROM})
    target_precompile_headers(${target} REUSE_FROM ${ARG_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
  endif()
  # ccache caches a precompiled header's users only when the compiler preprocesses through it.
  if(TOVRA_CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# Test programs are compiled without optimisation and with line tables only (TOVRA_LIGHT_TESTS):
# most of a test source's compile time goes into optimising and describing the code GoogleTest's
# macros expand to, which runs once; the libraries under test keep the build type's flags.
option(TOVRA_LIGHT_TESTS "Compile the test programs' own sources at -O0 with line tables only" ON)
# The test programs are linked by lld where it is installed (gold otherwise), five times as fast
# as the system's default linker on programs of this size; the installed programs keep the default.
include(CheckLinkerFlag)
if(NOT DEFINED TOVRA_TEST_LINKER)
  foreach(_linker lld gold)
    check_linker_flag(CXX -fuse-ld=${_linker} TOVRA_LINKER_${_linker})
    if(TOVRA_LINKER_${_linker})
      set(TOVRA_TEST_LINKER ${_linker})
      break()
    endif()
  endforeach()
endif()
set(TOVRA_TEST_LINKER "${TOVRA_TEST_LINKER}" CACHE STRING "The linker of the test programs (lld, gold; empty: the default)")
function(tovra_test_flags target)
  if(TOVRA_LIGHT_TESTS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O0;-g1>")
  endif()
  get_target_property(_type ${target} TYPE)
  if(TOVRA_TEST_LINKER AND _type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -fuse-ld=${TOVRA_TEST_LINKER})
  endif()
endfunction()

# Test programs are compiled a few sources at a time as one unit (TOVRA_UNITY_TESTS): each test
# source spends most of its compile time reading the same headers of the libraries under test, so
# on a machine with few cores the suite builds in a fraction of the time. A test source keeps its
# helpers in an anonymous namespace of its own name or as static functions with unique names, so
# that it compiles beside the others; -DTOVRA_UNITY_TESTS=OFF compiles every source on its own.
option(TOVRA_UNITY_TESTS "Compile each test program's sources in batches (unity build)" ON)
set(TOVRA_UNITY_BATCH 8 CACHE STRING "Test sources compiled together in one unit")
function(tovra_test_unity target)
  if(TOVRA_UNITY_TESTS)
    tovra_unity(${target} ${TOVRA_UNITY_BATCH})
  endif()
endfunction()

# The headless test programs run in a few processes each (TOVRA_TEST_EACH_ALONE off): a test
# program's start (loading its libraries, registering its tests) costs 0.1-0.3 s, more than most of
# its tests take, and thousands of them took most of the suite's run on a machine with few cores.
# tovra_add_gtests(<program> [LABELS <labels...>] [PARTS <n>] [ALONE <suite patterns...>])
# registers <program>.<i>of<n> (<program> for one part): part i of n of its tests (GoogleTest's own sharding, tests dealt in
# turn), and <program>.<pattern> for each ALONE pattern: tests that read the state of the whole
# process (its heap, its memory settings), run in a process of their own and left out of the parts.
# A part fails when any of its tests fails; its output names them. One test alone:
# `build/tests/<folder>/<program> --gtest_filter=<Suite.Name>`; -DTOVRA_TEST_EACH_ALONE=ON
# registers every test as a CTest test of its own again (for `ctest -R <name>`).
# Software GL compiles its shaders when a window program first draws: the tests' programs keep them
# in one cache of the build folder's instead of each in its own user's cache, which starts empty
# (tests/TestEnvironment.cpp).
set(TOVRA_TEST_GL_CACHE "MESA_SHADER_CACHE_DIR=set:${CMAKE_BINARY_DIR}/test-gl-cache")
option(TOVRA_TEST_EACH_ALONE "Register each GoogleTest test as a CTest test run in its own process" OFF)
function(tovra_add_gtests program)
  cmake_parse_arguments(ARG "" "PARTS" "LABELS;ALONE" ${ARGN})
  set(_labels ${ARG_LABELS})
  if(NOT _labels)
    set(_labels unit)
  endif()
  if(TOVRA_TEST_EACH_ALONE)
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${_labels}" ENVIRONMENT_MODIFICATION "${TOVRA_TEST_GL_CACHE}")
    return()
  endif()
  set(_parts 1)
  if(ARG_PARTS)
    set(_parts ${ARG_PARTS})
  endif()
  set(_filter "*")
  if(ARG_ALONE)
    list(JOIN ARG_ALONE ":" _alone)
    set(_filter "-${_alone}")
    foreach(_pattern ${ARG_ALONE})
      string(REGEX REPLACE "[.*]+$" "" _name "${_pattern}")
      add_test(NAME ${program}.${_name} COMMAND ${program} --gtest_filter=${_pattern})
      set_tests_properties(${program}.${_name} PROPERTIES LABELS "${_labels}" ENVIRONMENT_MODIFICATION "${TOVRA_TEST_GL_CACHE}")
    endforeach()
  endif()
  math(EXPR _last "${_parts} - 1")
  foreach(_i RANGE ${_last})
    math(EXPR _n "${_i} + 1")
    set(_test ${program})
    if(_parts GREATER 1)
      set(_test ${program}.${_n}of${_parts})
    endif()
    add_test(NAME ${_test} COMMAND ${program} --gtest_filter=${_filter})
    set_tests_properties(${_test} PROPERTIES LABELS "${_labels}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_parts};GTEST_SHARD_INDEX=${_i}" ENVIRONMENT_MODIFICATION "${TOVRA_TEST_GL_CACHE}")
  endforeach()
endfunction()

# tovra_test(<name> [DEPS <targets...>] [LABELS <labels...>] [PARTS <n>] [ALONE <patterns...>])
# One GoogleTest program per folder under tests/, built from every .cpp file in it; PARTS and
# ALONE as for tovra_add_gtests.
function(tovra_test name)
  cmake_parse_arguments(ARG "" "PARTS" "DEPS;LABELS;ALONE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  tovra_beside_model_module(${name})
  tovra_precompile(${name} FROM tovra_test_pch ${TOVRA_TEST_PCH})
  tovra_test_flags(${name})
  tovra_test_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOVRA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  tovra_add_gtests(${name} LABELS ${ARG_LABELS} PARTS ${ARG_PARTS} ALONE ${ARG_ALONE})
endfunction()

# tovra_window_subsystem(<name> [MODEL_DEPS <targets...>] [DEPS <targets...>])
# A window-layer folder: the sources under any `model/` sub-folder include no window header and
# form <name>_model (tested headless, linked by unattended code paths if ever needed); the rest
# form <name>, the thin wxWidgets layer over it.
function(tovra_window_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;MODEL_DEPS" ${ARGN})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_model ${_all})
  list(FILTER _model INCLUDE REGEX "/model/")
  set(_window ${_all})
  list(FILTER _window EXCLUDE REGEX "/model/")
  if(_model)
    add_library(${name}_model STATIC ${_model})
    tovra_library_unity(${name}_model)
    target_include_directories(${name}_model PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_model PUBLIC ${ARG_MODEL_DEPS})
  else()
    add_library(${name}_model INTERFACE)
    target_include_directories(${name}_model INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_model INTERFACE ${ARG_MODEL_DEPS})
  endif()
  if(NOT TOVRA_BUILD_GUI)
    return() # only the model without the window layer
  endif()
  if(_window)
    add_library(${name} STATIC ${_window})
    tovra_library_unity(${name})
    # muParser's headers come before wx's in every unit, as in every source that includes both: wx
    # defines _UNICODE, which would turn muParser's strings wide.
    set_target_properties(${name} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <muParser.h>")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${name}_model ${ARG_DEPS} wx_gui)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${name}_model ${ARG_DEPS} wx_gui)
  endif()
endfunction()

# tovra_library_run_name(<variable> <fallback> <library files...>): the name a program loads the
# first shared library of the files by (libcurl.so.4 for /usr/lib/.../libcurl.so, the name its
# file's full name starts with), for a library loaded when first used instead of linked; the
# fallback when none of the files is a shared library.
function(tovra_library_run_name variable fallback)
  set(_name ${fallback})
  foreach(_file ${ARGN})
    if(_file MATCHES "\\.so")
      file(REAL_PATH "${_file}" _real)
      get_filename_component(_real_name "${_real}" NAME)
      if(_real_name MATCHES "^(lib[^.]+\\.so\\.[0-9]+)")
        set(_name ${CMAKE_MATCH_1})
        break()
      endif()
    endif()
  endforeach()
  set(${variable} ${_name} PARENT_SCOPE)
endfunction()

