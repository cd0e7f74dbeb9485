set(TARVO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The test framework's header, and Qt's for the window tests, precompiled once
# per build tree and shared by every test target of the kind: parsing them was
# a large part of each test source's compile time. Compilers that do not take
# the shared header for a source compile the header text instead.
function(tarvo_share_test_headers name libs)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  set(headers <gtest/gtest.h> <filesystem> <string> <vector>)
  if("Qt6::Test" IN_LIST libs)
    set(holder tarvo_qt_test_headers)
    # Not <QTest>: its build-folder macro differs from folder to folder.
    list(APPEND headers ${TARVO_CMAKE_DIR}/qt_headers.h)
    set(holder_libs GTest::gtest Qt6::Widgets)
  else()
    set(holder tarvo_test_headers)
    set(holder_libs GTest::gtest)
  endif()
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT EXCLUDE_FROM_ALL ${TARVO_CMAKE_DIR}/empty.cpp)
    target_link_libraries(${holder} PRIVATE ${holder_libs})
    target_precompile_headers(${holder} PRIVATE ${headers})
    # Compiled like the test executables that take it.
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${holder} PRIVATE -fPIE)
  endif()
  target_precompile_headers(${name} REUSE_FROM ${holder})
  tarvo_quiet_pch_warnings(${name})
endfunction()

# From a precompiled header GCC 12 no longer treats the standard string code
# as a system header's and reports its known false bounds and overlap
# warnings on string concatenation at -O2.
function(tarvo_quiet_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict)
  endif()
endfunction()

# tarvo_test_only(<targets...>)
# Left out of the default build; the target tarvo_tests builds them.
function(tarvo_test_only)
  set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  set_property(GLOBAL APPEND PROPERTY TARVO_TEST_TARGETS ${ARGN})
endfunction()

# The test programs that run longest under the sanitizers: each of their
# longest tests runs as a ctest test of its own ("program:Suite.Test"), the
# program keeps the rest, so that the parts run side by side; with about how
# many seconds each part takes there on two cores ("*": the rest, or the whole
# of a test that is not split), so that ctest starts the longest first.
set(TARVO_SANITIZER_TEST_SECONDS
  golden_images * 40
  ide_gui_tests * 31
  tiger_lib_tests TigerCorruptedLibrary.EveryDamagedWordIsError103NeverAnInternalError 26
  tiger_lib_tests * 9
  transputer_stmt_tests RandomProgramTest.ProcessesComputeWhatTheirSourceMeans 33
  transputer_stmt_tests * 8
  sharc_expr_tests ExactDivision.VariableDivisorsGiveTheTruncatedQuotient 7
  sharc_expr_tests * 7
  fuzz_tiger_statement_seeds * 23
  mibo_emit_tests MiboModeSearchEquivalenceOfStatements.GeneratedPrograms 19
  mibo_emit_tests * 23
  sharc_opt_tests ProgramValues.RandomProcessesKeepTheirValuesAtEveryPriorityAndPlace 5
  sharc_opt_tests * 22
  fenrik_window_tests * 20
  libraries_double_tests * 19
  zentrel_window_tests * 19
  fenrik_acquisition_tests NumberPattern.MillionsOfRandomValuesAsTheFormerFormatterWroteThem 18
  fenrik_acquisition_tests * 18
  mibo_lib_tests * 17
  libraries_program_tests * 17
  ide_gui_scenario_tests * 16
  orvel_program_tests * 15
  tiger_expr_tests * 13
  core_tests * 12
  mibo_builtins_tests * 10
  sharc_image_tests * 9
  fuzz_image_load_seeds * 9
  orvel_examples_tests * 9)

# The seconds of `test`'s "*" entry there, or "".
function(tarvo_sanitizer_seconds test out)
  set(result "")
  list(LENGTH TARVO_SANITIZER_TEST_SECONDS count)
  foreach(at RANGE 0 ${count} 3)
    if(at LESS count)
      list(SUBLIST TARVO_SANITIZER_TEST_SECONDS ${at} 3 entry)
      list(POP_FRONT entry program part seconds)
      if(program STREQUAL test AND part STREQUAL "*")
        set(result ${seconds})
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Tests that wait for threads with time limits, which a thread checker makes
# many times slower: ctest runs them one at a time, the others beside them.
set(TARVO_ONE_AT_A_TIME_TESTS "" CACHE STRING "Test programs that ctest runs only one at a time")

set(TARVO_SANITIZER_ROUND_SHARE 4 CACHE STRING "One in how many rounds the long random tests run under the sanitizers")

# tarvo_add_tests(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per group; ctest runs it once with TARVO_TEST_DATA set.
# Built by the target tarvo_tests, not by the default build.
function(tarvo_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tarvo_test_only(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tarvo_share_test_headers(${name} "${T_LIBS}")
  target_include_directories(${name} PRIVATE ${TARVO_CMAKE_DIR}/include)
  set(environment
    "TARVO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;TARVO_BIN=${CMAKE_BINARY_DIR}/bin;QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${TARVO_CMAKE_DIR}/test_fonts.conf")
  # Under the sanitizers the long random tests run a quarter of their rounds
  # (test_rounds.h).
  if(TARVO_SANITIZE)
    list(APPEND environment "TARVO_TEST_ROUND_SHARE=${TARVO_SANITIZER_ROUND_SHARE}")
  endif()
  set(apart)
  set(rest_cost)
  if(TARVO_SANITIZE)
    list(LENGTH TARVO_SANITIZER_TEST_SECONDS count)
    foreach(at RANGE 0 ${count} 3)
      if(at LESS count)
        list(SUBLIST TARVO_SANITIZER_TEST_SECONDS ${at} 3 entry)
        list(POP_FRONT entry program test seconds)
        if(program STREQUAL name AND test STREQUAL "*")
          set(rest_cost COST ${seconds})
        elseif(program STREQUAL name)
          list(APPEND apart ${test})
          add_test(NAME ${name}:${test} COMMAND ${name} --gtest_filter=${test})
          # A name that no longer names a test fails here rather than runs nothing.
          set_tests_properties(${name}:${test} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}" COST ${seconds}
            FAIL_REGULAR_EXPRESSION "Running 0 tests")
        endif()
      endif()
    endforeach()
  endif()
  if(apart)
    list(JOIN apart ":" apart)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${apart})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}" ${rest_cost})
  if(name IN_LIST TARVO_ONE_AT_A_TIME_TESTS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK tarvo_timed_threads)
  endif()
endfunction()

# Every test that opens windows takes the platform, fonts, locale and style
# of cmake/qt_test_environment.cpp, wherever it is started from.
function(tarvo_hermetic_window_tests tests)
  if(NOT TARGET Qt6::Widgets)
    return()
  endif()
  add_library(tarvo_qt_test_environment OBJECT EXCLUDE_FROM_ALL ${TARVO_CMAKE_DIR}/qt_test_environment.cpp)
  target_compile_definitions(tarvo_qt_test_environment PRIVATE
    TARVO_TEST_FONTS="${TARVO_CMAKE_DIR}/test_fonts.conf")
  set_target_properties(tarvo_qt_test_environment PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(tarvo_qt_test_environment PRIVATE -fPIE)
  foreach(t IN LISTS tests)
    tarvo_uses_qt_widgets(${t} qt)
    if(qt)
      target_link_libraries(${t} PRIVATE tarvo_qt_test_environment)
    endif()
  endforeach()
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

# tarvo_fast_allocator(<targets...>)
# A build allocates and frees hundreds of thousands of line texts. glibc's
# allocator hands them out scattered over the heap, and on a large program
# every optimiser pass then waits for memory (the 20,000-line processes ran
# 1.4-1.8 times slower per line than the 2,000-line ones, 1.2 with jemalloc).
# Not with a sanitizer, which brings an allocator of its own.
function(tarvo_fast_allocator)
  if(NOT TARVO_JEMALLOC OR TARVO_SANITIZE OR TARVO_FUZZ OR CMAKE_CXX_FLAGS MATCHES "sanitize")
    return()
  endif()
  find_library(TARVO_JEMALLOC_LIBRARY NAMES jemalloc libjemalloc.so.2)
  if(NOT TARVO_JEMALLOC_LIBRARY)
    message(STATUS "jemalloc not found: the compilers use the C library's allocator")
    return()
  endif()
  foreach(target IN LISTS ARGN)
    # Kept even where nothing of the program names it: it replaces malloc.
    target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed ${TARVO_JEMALLOC_LIBRARY}
                                            -Wl,--pop-state)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/port/allocator_settings.cpp)
  endforeach()
endfunction()

# Every target of the build tree, depth first over the folders.
function(tarvo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvo_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's targets that `target` links or depends on, directly.
function(tarvo_direct_dependencies target out)
  get_target_property(type ${target} TYPE)
  set(deps)
  set(props LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props INTERFACE_LINK_LIBRARIES)
  else()
    set(props INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
  endif()
  foreach(prop IN LISTS props)
    get_target_property(values ${target} ${prop})
    if(NOT values)
      continue()
    endif()
    foreach(value IN LISTS values)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" value "${value}")
      if(TARGET ${value})
        get_target_property(imported ${value} IMPORTED)
        if(NOT imported)
          list(APPEND deps ${value})
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

# Whether `target` compiles against Qt Widgets, directly or through what it links publicly.
function(tarvo_uses_qt_widgets target out)
  set(result OFF)
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(values ${target} ${prop})
    if(NOT values)
      continue()
    endif()
    foreach(value IN LISTS values)
      if(value STREQUAL "Qt6::Widgets")
        set(result ON)
      elseif(TARGET ${value} AND NOT value MATCHES "::")
        get_target_property(type ${value} TYPE)
        if(NOT type STREQUAL "UTILITY")
          tarvo_uses_qt_widgets(${value} sub)
          if(sub)
            set(result ON)
          endif()
        endif()
      endif()
      if(result)
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The targets `start` reaches through their dependencies, themselves included.
function(tarvo_reached start out)
  set(reached)
  set(queue ${start})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${t})
    tarvo_direct_dependencies(${t} deps)
    list(APPEND queue ${deps})
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# With the fuzzers: the targets whose code a fuzzer runs, which alone need
# the fuzzers' coverage (it adds a quarter to a source's compile time). The
# Qt code shares one precompiled header, which is compiled with the coverage
# or without: with it if a fuzzer runs any of that code.
function(tarvo_fuzzed_targets all out)
  set(reached)
  set(queue)
  foreach(t IN LISTS all)
    get_target_property(options ${t} LINK_OPTIONS)
    if(options MATCHES "-fsanitize=fuzzer(;|$)")
      list(APPEND queue ${t})
    endif()
  endforeach()
  tarvo_reached("${queue}" reached)
  set(qt_covered OFF)
  foreach(t IN LISTS reached)
    tarvo_uses_qt_widgets(${t} qt)
    if(qt)
      set(qt_covered ON)
    endif()
  endforeach()
  if(qt_covered)
    foreach(t IN LISTS all)
      tarvo_uses_qt_widgets(${t} qt)
      if(qt)
        list(APPEND reached ${t})
      endif()
    endforeach()
  endif()
  set(${out} ${reached} PARENT_SCOPE)
  set(${out}_qt ${qt_covered} PARENT_SCOPE)
endfunction()

# The sources of test programs whose own code does most of the work (a
# simulated processor, a reference formatter run over millions of values,
# the SHARC and TigerSHARC machines that run the compilers' text, the
# transputer evaluator that runs their code, the SHARC differential tests'
# own comparisons of the random programs' texts):
# compiled like the code under test.
set(TARVO_BUSY_TEST_SOURCES compiler/libraries/tests/executor.cpp
    fenrik/acquisition/tests/number_pattern_tests.cpp compiler/tiger/tests/support/text_machine.cpp
    compiler/sharc/tests/support/sharc_text_machine.cpp compiler/sharc/tests/opt/opt_differential_tests.cpp
    compiler/transputer/tests/support/evaluator.cpp)

# TARVO_CHECKED_CODE_FLAGS: compile options for the code the tests exercise,
# every target but the test programs. TARVO_TEST_CODE_FLAGS: those of the
# test programs' own sources, mostly assertions, which take up to twice as
# long to compile optimised and run about as fast without. A sanitizer tree
# compiled without optimisation runs its tests several times slower.
set(TARVO_CHECKED_CODE_FLAGS "" CACHE STRING "Compile options for every target but the test programs")
set(TARVO_TEST_CODE_FLAGS "" CACHE STRING "Compile options for the test programs' own sources")
# TARVO_CHECKED_CODE_TARGETS: where set, only these targets take the checked
# code's options (the libraries the long tests run; none that uses Qt, whose
# shared precompiled header keeps the options of the rest).
set(TARVO_CHECKED_CODE_TARGETS "" CACHE STRING "The targets that take TARVO_CHECKED_CODE_FLAGS (empty: all)")
# The inliner's room in the compilers' batches under GCC: their programs run
# faster, and each batch takes a third longer to compile. A build that only
# runs the tests, which time nothing, can do without.
option(TARVO_UNITY_INLINING "Let GCC inline in the compilers' batches as in single sources" ON)
function(tarvo_apply_code_flags all tests covered)
  # What the busy test sources are compiled with: the checked code's options,
  # or where only the tests' own are changed, the build's optimisation.
  set(busy_flags ${TARVO_CHECKED_CODE_FLAGS})
  if(NOT busy_flags AND TARVO_TEST_CODE_FLAGS)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(REGEX MATCHALL "(^| )-O[^ ]*" busy_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    list(TRANSFORM busy_flags STRIP)
    list(APPEND busy_flags -O0)
    list(GET busy_flags 0 busy_flags)
  endif()
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # The shared test headers are compiled like the test programs that take them.
    if(NOT t IN_LIST tests AND NOT t MATCHES "^tarvo_(qt_)?test_headers$")
      if(TARVO_CHECKED_CODE_FLAGS AND (NOT TARVO_CHECKED_CODE_TARGETS OR t IN_LIST TARVO_CHECKED_CODE_TARGETS))
        target_compile_options(${t} PRIVATE ${TARVO_CHECKED_CODE_FLAGS})
      endif()
      if(TARVO_FUZZ AND NOT t IN_LIST covered)
        target_compile_options(${t} PRIVATE -fno-sanitize=fuzzer-no-link)
      endif()
      continue()
    endif()
    if(TARVO_TEST_CODE_FLAGS)
      target_compile_options(${t} PRIVATE ${TARVO_TEST_CODE_FLAGS})
    endif()
    # The fuzzers' coverage serves only the code they run, not the tests'
    # own: a quarter of these sources' compile time.
    get_target_property(options ${t} LINK_OPTIONS)
    if(TARVO_FUZZ AND NOT options MATCHES "-fsanitize=fuzzer(;|$)")
      target_compile_options(${t} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
    if(NOT busy_flags)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative IN_LIST TARVO_BUSY_TEST_SOURCES)
        # On its own: a batch or the shared header would carry the test's options.
        set_source_files_properties(${source} TARGET_DIRECTORY ${t} PROPERTIES
          COMPILE_OPTIONS "${busy_flags}" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Where the checked code is optimised and the test programs' own is not (or
# less: the gcc tree's test sources), the two share the inline functions and templates both use (the strings' and the
# containers'), and the linker keeps the copy it meets first: the test
# program's, unoptimised, which the checked code then calls too. The checked
# static libraries a test program links come first, whole, so that their
# copies serve both (the compilers' long tests ran in half the time).
function(tarvo_checked_code_first tests)
  if(NOT TARVO_CHECKED_CODE_TARGETS OR NOT (TARVO_CHECKED_CODE_FLAGS OR TARVO_TEST_CODE_FLAGS))
    return()
  endif()
  foreach(t IN LISTS tests)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    set(seen)
    set(first)
    get_target_property(queue ${t} LINK_LIBRARIES)
    while(queue)
      list(POP_FRONT queue d)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
      if(NOT TARGET ${d} OR d IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${d})
      get_target_property(imported ${d} IMPORTED)
      get_target_property(dtype ${d} TYPE)
      if(imported OR NOT dtype MATCHES "^(STATIC|INTERFACE)_LIBRARY$")
        continue()
      endif()
      if(dtype STREQUAL "STATIC_LIBRARY" AND d IN_LIST TARVO_CHECKED_CODE_TARGETS)
        list(APPEND first "$<TARGET_FILE:${d}>")
      endif()
      get_target_property(more ${d} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND queue ${more})
      endif()
    endwhile()
    if(first)
      list(JOIN first " " first)
      target_link_options(${t} PRIVATE "SHELL:-Wl,--whole-archive ${first} -Wl,--no-whole-archive")
    endif()
  endforeach()
endfunction()

# The code that takes no other precompiled header takes the standard headers
# of std_headers.h, precompiled once per kind of compile (library or
# program, with the checked code's options or not, benchmark) and shared by
# every target of the kind: a compiler takes a precompiled header only if it
# was compiled with the same optimisation, sanitizers and position
# independence. Not in optimised code under GCC 12, which then inlines the
# standard string code differently and reports false bounds and overflow
# warnings inside it.
function(tarvo_share_std_headers all tests)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(optimised "(^|[ ;])-O([1-9sgz]|fast)?([ ;]|$)")
  set(gcc_optimised OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" MATCHES "${optimised}")
    set(gcc_optimised ON)
  endif()
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    # The fuzzers' own coverage and a library's hidden symbols are options a
    # shared header would have to be compiled with too.
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t IN_LIST tests OR reuse OR own OR t MATCHES "^tarvo_.*headers" OR options MATCHES "-fsanitize=fuzzer(;|$)"
       OR visibility)
      continue()
    endif()
    tarvo_uses_qt_widgets(${t} qt)
    if(qt)
      continue()
    endif()
    set(kind lib)
    if(type STREQUAL "EXECUTABLE")
      set(kind program)
    endif()
    if(TARVO_CHECKED_CODE_FLAGS AND (NOT TARVO_CHECKED_CODE_TARGETS OR t IN_LIST TARVO_CHECKED_CODE_TARGETS))
      string(APPEND kind _checked)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND "${TARVO_CHECKED_CODE_FLAGS}" MATCHES "${optimised}")
        continue()
      endif()
    elseif(gcc_optimised)
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if("benchmark::benchmark" IN_LIST libs)
      string(APPEND kind _bench)
    endif()
    if(options MATCHES "-fno-sanitize=fuzzer-no-link")
      string(APPEND kind _uncovered)
    endif()
    set(holder tarvo_std_headers_${kind})
    if(NOT TARGET ${holder})
      add_library(${holder} OBJECT EXCLUDE_FROM_ALL ${TARVO_CMAKE_DIR}/empty.cpp)
      set(headers ${TARVO_CMAKE_DIR}/std_headers.h)
      if(kind MATCHES "_bench")
        # Found in the benchmarks' folder, which is not this one.
        if(NOT TARGET benchmark::benchmark)
          find_package(benchmark REQUIRED)
        endif()
        target_link_libraries(${holder} PRIVATE benchmark::benchmark)
        set(headers ${TARVO_CMAKE_DIR}/bench_headers.h)
      endif()
      target_precompile_headers(${holder} PRIVATE ${headers})
      if(kind MATCHES "^program")
        set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${holder} PRIVATE -fPIE)
      endif()
      if(kind MATCHES "_checked")
        target_compile_options(${holder} PRIVATE ${TARVO_CHECKED_CODE_FLAGS})
      endif()
      if(kind MATCHES "_uncovered")
        target_compile_options(${holder} PRIVATE -fno-sanitize=fuzzer-no-link)
      endif()
    endif()
    target_precompile_headers(${t} REUSE_FROM ${holder})
  endforeach()
endfunction()

# After every module: the tests and the libraries only they use leave the
# default build (target tarvo_tests builds them), and the Qt objects share
# one precompiled Qt header.
function(tarvo_finish_build)
  if(TARGET Qt6::Widgets)
    tarvo_add_tests(qt_test_environment_tests SOURCES ${TARVO_CMAKE_DIR}/tests/qt_test_environment_tests.cpp
      LIBS Qt6::Widgets Qt6::Test)
  endif()
  tarvo_collect_targets(${CMAKE_SOURCE_DIR} all)
  get_property(tests GLOBAL PROPERTY TARVO_TEST_TARGETS)
  tarvo_hermetic_window_tests("${tests}")
  add_custom_target(tarvo_tests)
  if(tests)
    add_dependencies(tarvo_tests ${tests})
  endif()

  # What the default build reaches from its programs, shared libraries and
  # custom targets; a static or object library outside it serves only tests.
  set(reached)
  set(queue)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(NOT t IN_LIST tests AND NOT excluded AND NOT type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND queue ${t})
    endif()
  endforeach()
  tarvo_reached("${queue}" reached)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|OBJECT)_LIBRARY$" AND NOT t IN_LIST reached)
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  # A fuzzer is built when it is run: by scripts/fuzz.sh, or by tarvo_tests
  # when ctest runs it over its seeds. The modules' harnesses run over their
  # seeds in their modules' tests.
  foreach(t IN LISTS all)
    get_target_property(options ${t} LINK_OPTIONS)
    if(options MATCHES "-fsanitize=fuzzer(;|$)")
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()

  # The compilers' and the simulated device's sources share most of their
  # headers: compiled in batches they take a third to a half of the time.
  # A tree that batches every target (CI's, a unity check's) builds all of
  # it once, and larger batches parse those headers fewer times: 14 sources
  # take a sixth (optimised) to a quarter (unoptimised) less than twice 8;
  # elsewhere a change rebuilds a batch of 8.
  # A batch size given to CMake holds for them too (0 puts a library's
  # sources in one batch, which shows any two same-named file-local helpers).
  set(batch 8)
  if(CMAKE_UNITY_BUILD)
    set(batch 14)
  endif()
  if(DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  endif()
  foreach(t tarvo_sharc tarvo_tiger tarvo_transputer tarvo_mibo tarvo32)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
      # A batch is a large unit for GCC's inliner, which would then leave the
      # small string helpers out of line and the compilers a tenth (the Mibo
      # final pass a third) slower.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND TARVO_UNITY_INLINING)
        target_compile_options(${t} PRIVATE --param=inline-unit-growth=400)
      endif()
    endif()
  endforeach()
  set(covered)
  set(covered_qt ON)
  if(TARVO_FUZZ)
    tarvo_fuzzed_targets("${all}" covered)
  endif()
  tarvo_apply_code_flags("${all}" "${tests}" "${covered}")
  tarvo_checked_code_first("${tests}")

  # In a batch every source is an included file, so GCC takes a test fixture
  # in a source's anonymous namespace for one in a header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(t IN LISTS all)
      get_target_property(type ${t} TYPE)
      get_target_property(unity ${t} UNITY_BUILD)
      if(unity AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
    endforeach()
  endif()

  tarvo_share_std_headers("${all}" "${tests}")

  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" OR NOT TARGET Qt6::Widgets)
    return()
  endif()
  # Qt Widgets' headers make up most of what each window source compiles.
  # Qt has every object that uses it compiled with -fPIC, so one header
  # serves the libraries and the programs.
  add_library(tarvo_qt_headers OBJECT EXCLUDE_FROM_ALL ${TARVO_CMAKE_DIR}/empty.cpp)
  target_link_libraries(tarvo_qt_headers PRIVATE Qt6::Widgets)
  target_precompile_headers(tarvo_qt_headers PRIVATE ${TARVO_CMAKE_DIR}/qt_headers.h <string> <vector>)
  if(TARVO_CHECKED_CODE_FLAGS AND NOT TARVO_CHECKED_CODE_TARGETS)
    target_compile_options(tarvo_qt_headers PRIVATE ${TARVO_CHECKED_CODE_FLAGS})
  endif()
  if(TARVO_FUZZ AND NOT covered_qt)
    target_compile_options(tarvo_qt_headers PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t IN_LIST tests OR reuse OR own)
      continue()
    endif()
    tarvo_uses_qt_widgets(${t} qt)
    if(NOT qt)
      continue()
    endif()
    target_precompile_headers(${t} REUSE_FROM tarvo_qt_headers)
    tarvo_quiet_pch_warnings(${t})
  endforeach()
endfunction()
