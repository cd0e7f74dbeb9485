# tarvo_add_tests(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per group; ctest runs it once with TARVO_TEST_DATA set.
function(tarvo_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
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
