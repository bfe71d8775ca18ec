# tegami_add_test(NAME <target> SOURCES <files...> LIBRARIES <targets...> [QT]
#                 [LABELS <labels...>] [ENVIRONMENT <VAR=value>])
#
# One GoogleTest executable per subsystem, registered test by test with CTest.
# QT tests use the shared main of tests/support, which makes a QApplication on
# the offscreen platform so that no display is needed.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tegami_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} tegami_test_support_qt GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} tegami_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # One more variable for the tests' environment; a list would not survive
  # being handed on through gtest_discover_tests.
  set(extra_environment)
  if(T_ENVIRONMENT)
    string(REPLACE "=" "=set:" modification "${T_ENVIRONMENT}")
    set(extra_environment ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${extra_environment} LABELS "${labels}" TIMEOUT 300)
  # The same program once more as one process, three times over in a new
  # order each time (the seed is printed): a test that leans on another's
  # leftovers, or leaves its own behind, fails here although each passes alone.
  add_test(NAME ${T_NAME}.WholeRepeatedShuffled COMMAND ${T_NAME} --gtest_repeat=3 --gtest_shuffle)
  set_tests_properties(${T_NAME}.WholeRepeatedShuffled PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${extra_environment} LABELS "whole;${labels}" TIMEOUT 600)
endfunction()
