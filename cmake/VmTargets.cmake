# Helpers that give every library, test and benchmark of the project the same settings.

include(VmHeaderCheck)

function(vm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(VM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vm_library(<name> SOURCES ... [DEPS ...]): one static library per folder of src/.
function(vm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vm_warnings(${name})
  if(VM_FUZZ)
    # Coverage for the fuzzers, which link these libraries.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  vm_header_check_later()
endfunction()

# The program's own modules (platform/core/LoadableModule.h): built beside the program, installed
# under the library folder. A program looks for them only beside itself and in the library folder
# seen from there, so every other program of the build (tests, benchmarks, fuzz targets) gets links
# to them in its own folder (vm_module_links).
include(GNUInstallDirs)
set(VM_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/src/app)
set(VM_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/velmorasdr)

# vm_module(<target> <file name> SOURCES ... [LIBS ...]): a module the program loads when first
# needed. It needs nothing of the program: everything it uses is its own or its libraries'.
function(vm_module target fileName)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  vm_warnings(${target})
  if(VM_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  elseif(NOT VM_SANITIZE)
    # (The sanitizers' runtime is the program's.)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${fileName} SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${VM_MODULE_BUILD_DIR})
  install(TARGETS ${target} LIBRARY DESTINATION ${VM_MODULE_INSTALL_DIR})
  set_property(GLOBAL APPEND PROPERTY VM_MODULE_FILES ${fileName}.so)
endfunction()

# vm_module_links(): relative links in the current build folder to each module of the program
# (those made so far: src/ comes before tests/ and bench/), for the programs built here.
function(vm_module_links)
  get_property(files GLOBAL PROPERTY VM_MODULE_FILES)
  if(CMAKE_CURRENT_BINARY_DIR STREQUAL VM_MODULE_BUILD_DIR)
    return()
  endif()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  foreach(file IN LISTS files)
    file(RELATIVE_PATH module ${CMAKE_CURRENT_BINARY_DIR} ${VM_MODULE_BUILD_DIR}/${file})
    file(CREATE_LINK ${module} ${CMAKE_CURRENT_BINARY_DIR}/${file} SYMBOLIC)
  endforeach()
endfunction()

# vm_test_each_case(<var>): whether test cases are registered one by one in this build.
function(vm_test_each_case var)
  if(VM_TEST_EACH_CASE AND NOT VM_SANITIZE)
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# vm_test_options(<target>): what every test program compiles with, GoogleTest and GoogleMock.
# The tests' own code is optimised only as far as it stays quick to compile; the code under test
# keeps its build type's optimisation. A Debug build (the sanitizer builds) keeps the optimisation
# level it was configured with: clang reads -Og as -O1, which doubled the compile time of the
# unoptimised AddressSanitizer build's tests. Each compiles with -pthread, which some libraries'
# flags bring and others do not, so that all of them share one set of precompiled headers
# (cmake/VmTestHeaders.cmake).
function(vm_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  vm_warnings(${target})
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og> -pthread)
endfunction()

# vm_test(<name> [SERIAL] [SHARDS <n>] SOURCES ... [DEPS ...] [LABELS ...] [EMULATOR <script>]
# [COST <s>]): one GoogleTest program, registered with CTest as one test (with VM_TEST_EACH_CASE
# outside a sanitizer build, each of its cases). Label "tsan" marks the tests that the
# ThreadSanitizer script runs. SERIAL runs the program with no other test beside it (programs that
# play through a real-time audio server), labelled "realtime" (when registered whole). SHARDS runs
# it as n programs side by side, each with its share of the cases (tests/run_together.sh): for a
# program whose cases wait (SERIAL ones) or whose cases compute long enough in a sanitizer build to
# hold up the run's end. EMULATOR runs the program, and each case, through a script (namespaces of
# the test's own). COST gives the seconds a long program takes (as a loaded machine ran it): CTest
# starts the costliest first (a fresh build has no times of its own yet), so that none of them
# starts last and holds up the run's end.
function(vm_test name)
  cmake_parse_arguments(ARG "SERIAL" "EMULATOR;COST;SHARDS" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_EMULATOR)
    # Read when the cases are discovered, so set before: the program and its cases run under it.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_EMULATOR})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vm_test_options(${name})
  vm_module_links()
  set_property(GLOBAL APPEND PROPERTY VM_TEST_PROGRAMS ${name})
  vm_test_each_case(each_case)
  if(each_case)
    set(props TIMEOUT 300)
  else()
    set(props TIMEOUT 1200)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  # `vm_tsan_tests` builds just the programs that scripts/tsan.sh runs.
  if("tsan" IN_LIST ARG_LABELS)
    if(NOT TARGET vm_tsan_tests)
      add_custom_target(vm_tsan_tests)
    endif()
    add_dependencies(vm_tsan_tests ${name})
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_COST)
    list(APPEND props COST ${ARG_COST})
  endif()
  if(ARG_SHARDS AND NOT each_case)
    set(wrapper -)
    if(ARG_EMULATOR)
      set(wrapper ${ARG_EMULATOR})
    endif()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/run_together.sh ${ARG_SHARDS}
                                  $<TARGET_FILE:${name}> ${wrapper})
    set_tests_properties(${name} PROPERTIES ${props})
  elseif(NOT each_case)
    if(ARG_EMULATOR)
      add_test(NAME ${name} COMMAND ${ARG_EMULATOR} $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES ${props})
  endif()
  if(ARG_SERIAL AND NOT each_case)
    set_property(TEST ${name} APPEND PROPERTY LABELS realtime)
  endif()
  if(each_case)
    # Every parameterised case is named, so its name alone is the test's name (no printed
    # parameter).
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES ${props})
  endif()
endfunction()

# vm_bench(<name> SOURCES ... [DEPS ...]): a benchmark, built by the target `vm_benches` and not by
# `all` (scripts/test.sh builds them beside the tests).
function(vm_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  if(NOT TARGET vm_benches)
    add_custom_target(vm_benches)
  endif()
  add_dependencies(vm_benches ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  vm_warnings(${name})
  vm_module_links()
endfunction()

# vm_fuzz(<program> TARGETS <name>... SOURCES ... [DEPS ...]): libFuzzer targets, built only when
# VM_FUZZ is ON (clang), with the build's sanitizers: one program holding every harness, and beside
# it a link to it under each target's name, by which the program picks the harness it runs.
# scripts/sanitize.sh runs every target for a while, with the seed inputs in
# tests/fuzz/corpus/<name>/ when that folder exists.
function(vm_fuzz program)
  if(NOT VM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "TARGETS;SOURCES;DEPS" ${ARGN})
  add_executable(${program} ${ARG_SOURCES})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${program} PRIVATE ${ARG_DEPS})
  target_compile_options(${program} PRIVATE -fsanitize=fuzzer)
  target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  vm_warnings(${program})
  vm_module_links()
  foreach(name IN LISTS ARG_TARGETS)
    file(CREATE_LINK ${program} ${CMAKE_CURRENT_BINARY_DIR}/${name} SYMBOLIC)
  endforeach()
endfunction()

# vm_link_closure(<target> <out-var>): every library that <target> links, directly or through the
# targets it links (PUBLIC and PRIVATE alike: a static library carries both to whoever links it).
# Imported targets of another folder are listed by name and not followed.
function(vm_link_closure target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<" OR link IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${link})
      if(TARGET "${link}")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# vm_forbid_links(<target> <library>...): the configure fails when <target> links any of the
# libraries, directly or through another. Call it once every library is defined.
function(vm_forbid_links target)
  vm_link_closure(${target} closure)
  foreach(library IN LISTS ARGN)
    if(library IN_LIST closure)
      message(FATAL_ERROR "${target} must not link ${library}; it does through: ${closure}")
    endif()
  endforeach()
endfunction()

# vm_forbid_includes(<folder> <prefix>): the configure fails when a source or header of
# src/<folder> includes a header under src/<prefix>/.
function(vm_forbid_includes folder prefix)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} found REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${prefix}/")
    if(found)
      message(FATAL_ERROR "${file} must not include a header of src/${prefix}: ${found}")
    endif()
  endforeach()
endfunction()
