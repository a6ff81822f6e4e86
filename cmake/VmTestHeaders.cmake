# Precompiled headers for the test programs of the clang builds (the sanitizer builds). An
# unoptimised test unit there spends much of its time on the headers every test shares: GoogleTest,
# GoogleMock, fmt and the standard library. They are compiled once, by a target of their own built
# with the test programs' options, and every test program that links fmt and no Qt reuses them.
# GCC's units (build/, the tests at -Og) gained nothing: loading its much larger header image cost
# them as much as parsing the headers did.

set(VM_TEST_HEADERS
  <gmock/gmock.h> <gtest/gtest.h> <fmt/format.h>
  <algorithm> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <string> <thread> <vector>)

# vm_ccache_precompiled(<target>): ccache caches a compile that makes or uses a precompiled header
# only when told that the header's macros and its fresh time stamps may be trusted.
function(vm_ccache_precompiled target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher MATCHES "ccache")
    set(sloppiness pch_defines,time_macros,include_file_mtime,include_file_ctime)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
                                               "env;CCACHE_SLOPPINESS=${sloppiness};${launcher}")
  endif()
endfunction()

# vm_test_headers_target(<name> <libraries> <headers>): the target that compiles the headers. Its
# only source is empty: what it builds is the precompiled header.
function(vm_test_headers_target name libraries headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${libraries})
  vm_test_options(${name})
  target_precompile_headers(${name} PRIVATE ${headers})
  vm_ccache_precompiled(${name})
endfunction()

# vm_test_precompiled_headers(): gives the headers to each test program made so far that can use
# them. Called once every test program is defined and linked. A precompiled header is used only
# with the macros and code generation options it was made with, which come with what a program
# links: programs that link no fmt, or link Qt (its macros, position-independent code), go without.
function(vm_test_precompiled_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  get_property(programs GLOBAL PROPERTY VM_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    vm_link_closure(${program} closure)
    if(NOT "fmt::fmt" IN_LIST closure OR closure MATCHES "Qt6::")
      continue()
    endif()
    if(NOT TARGET vm_test_headers)
      vm_test_headers_target(vm_test_headers fmt::fmt "${VM_TEST_HEADERS}")
    endif()
    target_precompile_headers(${program} REUSE_FROM vm_test_headers)
    vm_ccache_precompiled(${program})
  endforeach()
endfunction()
