# Helpers shared by every room.

# zb_test(NAME src... [LIBS lib...] [DEPENDS target...] [NOMAIN])
# One test program per area; CTest runs it under Wine through the emulator.
# Tests start in the output folder, where every library and .ds file lies.
function(zb_test name)
  cmake_parse_arguments(T "NOMAIN" "" "LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  if(T_NOMAIN)
    target_link_libraries(${name} PRIVATE gmock ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE gmock gtest_main ${T_LIBS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # Each program on an X display of its own (see on-own-display.sh), under Wine.
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/on-own-display.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
      $<TARGET_FILE:${name}> --gtest_color=no
    WORKING_DIRECTORY ${ZB_OUT})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# zb_library(NAME SHARED|MODULE src... DEF file.def [SUFFIX .ds])
# A deliverable: a library exported by name and ordinal through its .def file.
function(zb_library name kind)
  cmake_parse_arguments(L "" "DEF;SUFFIX;OUTPUT_NAME" "" ${ARGN})
  add_library(${name} ${kind} ${L_UNPARSED_ARGUMENTS} ${L_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(L_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${L_SUFFIX})
  endif()
  if(L_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${L_OUTPUT_NAME})
  endif()
  # Undecorated stdcall names come from the .def file alone.
  target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
  # What the statically linked run time takes at each load goes back when the
  # library is freed.
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/runtime/runtime_release.cpp)
  target_link_options(${name} PRIVATE -Wl,--wrap=pthread_mutex_lock -Wl,--wrap=pthread_mutex_unlock)
endfunction()

# zb_room(DIR): one room found by a glob over a folder of rooms (devices/*,
# tests/*, devframe/*). Every room builds itself, so a folder without its
# CMakeLists.txt is a mistake, not a room to pass over.
macro(zb_room dir)
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    message(FATAL_ERROR "${dir} has no CMakeLists.txt: every folder here is a room that builds itself")
  endif()
  add_subdirectory(${dir})
endmacro()
