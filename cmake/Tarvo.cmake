set(TARVO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The test framework's header, and Qt's for the window tests, precompiled once
# per build tree and shared by every test target of the kind: parsing them was
# a large part of each test source's compile time. Compilers that do not take
# the shared header for a source compile the header text instead.
function(tarvo_share_test_headers name libs)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(headers <gtest/gtest.h> <filesystem> <string> <vector>)
  if("Qt6::Test" IN_LIST libs)
    set(holder tarvo_qt_test_headers)
    # Not <QTest>: its build-folder macro differs from folder to folder.
    list(APPEND headers <QtWidgets>)
    set(holder_libs GTest::gtest Qt6::Widgets)
  else()
    set(holder tarvo_test_headers)
    set(holder_libs GTest::gtest)
  endif()
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT ${TARVO_CMAKE_DIR}/empty.cpp)
    target_link_libraries(${holder} PRIVATE ${holder_libs})
    target_precompile_headers(${holder} PRIVATE ${headers})
    # Compiled like the test executables that take it.
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${holder} PRIVATE -fPIE)
  endif()
  target_precompile_headers(${name} REUSE_FROM ${holder})
  # From a precompiled header GCC 12 no longer treats the standard string code
  # as a system header's and reports its known false bounds and overlap
  # warnings on string concatenation at -O2.
  target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                         -Wno-restrict)
endfunction()

# tarvo_add_tests(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per group; ctest runs it once with TARVO_TEST_DATA set.
function(tarvo_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tarvo_share_test_headers(${name} "${T_LIBS}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TARVO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;TARVO_BIN=${CMAKE_BINARY_DIR}/bin;QT_QPA_PLATFORM=offscreen"
    TIMEOUT 600)
endfunction()

# tarvo_add_fuzzer(<name> SOURCES <files...> LIBS <libs...>)
# A libFuzzer harness, built only with -DTARVO_FUZZ=ON and clang.
function(tarvo_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(TARVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
endfunction()
