# Precompiled headers for the test programs. Most of the time a test file takes to compile goes to
# the headers every test shares: GoogleTest, GoogleMock, fmt and the standard library, and for the
# window tests Qt's widgets. Each set is compiled once, by a target of its own built with the test
# programs' options, and every test program that links what the set needs reuses it.

set(VM_TEST_HEADERS
  <gmock/gmock.h> <gtest/gtest.h> <fmt/format.h>
  <algorithm> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <string> <thread> <vector>)
set(VM_TEST_QT_HEADERS
  <QApplication> <QImage> <QLabel> <QPainter> <QPointer> <QPushButton> <QString> <QTimer>
  <QWidget>)

# vm_ccache_precompiled(<target>): ccache caches a compile that makes or uses a precompiled header
# only when told that the header's macros and its fresh time stamps may be trusted.
function(vm_ccache_precompiled target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${launcher}")
  endif()
endfunction()

# vm_test_headers_target(<name> <libraries> <headers>): the target that compiles one set. Its only
# source is empty: what it builds is the precompiled header.
function(vm_test_headers_target name libraries headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${libraries})
  vm_test_options(${name})
  target_precompile_headers(${name} PRIVATE ${headers})
  vm_ccache_precompiled(${name})
endfunction()

# vm_test_precompiled_headers(): gives each test program made so far the set that fits it. Called
# once every test program is defined and linked. A precompiled header is used only with the macros
# and code generation options it was made with, which come with what a program links: the widget
# set goes to the programs that link Qt's widgets, the plain set to those that link no Qt, and a
# program linking only part of Qt gets neither.
function(vm_test_precompiled_headers)
  get_property(programs GLOBAL PROPERTY VM_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    vm_link_closure(${program} closure)
    if(NOT "fmt::fmt" IN_LIST closure)
      continue()
    endif()
    if("Qt6::Widgets" IN_LIST closure)
      set(host vm_test_qt_headers)
    elseif(NOT closure MATCHES "Qt6::")
      set(host vm_test_headers)
    else()
      continue()
    endif()
    if(NOT TARGET ${host})
      if(host STREQUAL "vm_test_qt_headers")
        vm_test_headers_target(${host} "fmt::fmt;Qt6::Widgets"
                               "${VM_TEST_HEADERS};${VM_TEST_QT_HEADERS}")
      else()
        vm_test_headers_target(${host} fmt::fmt "${VM_TEST_HEADERS}")
      endif()
    endif()
    target_precompile_headers(${program} REUSE_FROM ${host})
    vm_ccache_precompiled(${program})
  endforeach()
endfunction()

