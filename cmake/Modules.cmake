# One static library per core subsystem, its sources taken from its folder, so that
# work on one subsystem never has to touch the build files of another.
# FOLDER names the folder when it is not the module's name; EXCLUDE leaves out subfolders
# that are modules of their own.
function(tk6200_core_module name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;SYSTEM_LIBS;EXCLUDE" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ARG_FOLDER}/${excluded}/")
  endforeach()
  if(NOT sources)
    add_library(tk6200_${name} INTERFACE)
    target_include_directories(tk6200_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(tk6200_${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
    return()
  endif()
  add_library(tk6200_${name} STATIC ${sources})
  target_include_directories(tk6200_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
  target_link_libraries(tk6200_${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
endfunction()

# One GoogleTest program per test folder.
function(tk6200_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  # Tests of what only one system has live in its subfolder (linux/, windows/) or are named
  # in TK6200_LINUX_ONLY_TESTS.
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "/linux/")
    foreach(linuxOnly IN LISTS TK6200_LINUX_ONLY_TESTS)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${linuxOnly})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/windows/")
  endif()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tk6200_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator every start costs seconds: one test per program, not per case.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "TK6200_TEST_BIN=$<TARGET_FILE_DIR:tk6200>;WINEDEBUG=-all")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "TK6200_TEST_BIN=$<TARGET_FILE_DIR:tk6200>")
  endif()
endfunction()
