# Shared compile settings for every target of the project.
set(QL_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
  list(APPEND QL_WARNINGS -Wno-restrict)
endif()
if(DEFINED ENV{CI})
  list(APPEND QL_WARNINGS -Werror)
endif()

if(QL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(ql_target_defaults target)
  target_compile_options(${target} PRIVATE ${QL_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# ql_module(NAME core SOURCES ... DEPS ...): one engine or game module as a static library.
function(ql_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(ql_${M_NAME} STATIC ${M_SOURCES})
  ql_target_defaults(ql_${M_NAME})
  target_link_libraries(ql_${M_NAME} PUBLIC ${M_DEPS})
endfunction()

# ql_test(NAME core SOURCES ... DEPS ... [TIMEOUT seconds] [PROCESSORS n] [COST seconds]):
# one gtest binary registered with ctest. Tests that run several processes of their own say
# how many (PROCESSORS), so that ctest -j does not pile them up, and may need longer than
# 300 s. Long tests give their rough length (COST) so that a fresh build directory, which has
# no timings yet, starts them first instead of ending the run on them.
function(ql_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;PROCESSORS;COST" "SOURCES;DEPS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_PROCESSORS)
    set(T_PROCESSORS 1)
  endif()
  set(cost)
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  add_executable(test_${T_NAME} ${T_SOURCES})
  ql_target_defaults(test_${T_NAME})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${T_NAME} PRIVATE QL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                                                    QL_SOURCE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  # The prefix lets `ctest -R <module>` pick a module's tests.
  gtest_discover_tests(test_${T_NAME} TEST_PREFIX "${T_NAME}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${T_TIMEOUT} PROCESSORS ${T_PROCESSORS} ${cost})
endfunction()

# ql_bench(NAME core SOURCES ... DEPS ...): one Google Benchmark binary.
function(ql_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${B_NAME} ${B_SOURCES})
  ql_target_defaults(bench_${B_NAME})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so that
# modules can land independently of each other.
function(ql_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
