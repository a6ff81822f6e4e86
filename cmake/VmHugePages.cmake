# The build's compilers and linkers run on transparent huge pages (cmake/VmHugePages.c, preloaded
# through the compile and link rules, and glibc's malloc asked for them with its tunable). On this
# project's machines the kernel gives huge pages only on request, and each 4 KiB page a compiler
# touches first costs a fault of the virtual machine: a third of a header unit's time went on
# faults, and on huge pages GCC compiled a test unit with a fifth less processor time and clang
# with an eighth less. The request changes nothing that is built. -DVM_HUGE_PAGES=OFF builds
# without it.
option(VM_HUGE_PAGES "Run the compilers and linkers on transparent huge pages" ON)
if(VM_HUGE_PAGES AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(shim ${CMAKE_BINARY_DIR}/vm-huge-pages.so)
  execute_process(
    COMMAND ${CMAKE_C_COMPILER} -O2 -shared -fPIC -o ${shim} ${CMAKE_CURRENT_LIST_DIR}/VmHugePages.c
            -ldl
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(result EQUAL 0)
    set(launch "env LD_PRELOAD=${shim} GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "${launch}")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${launch}")
  else()
    message(STATUS "Compilers without huge pages: ${error}")
  endif()
endif()
