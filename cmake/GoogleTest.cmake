# GoogleTest for the tests: Debian's library on Linux; for the Windows cross
# build it is compiled from Debian's sources (package googletest).
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
else()
  set(ZELVORA_GOOGLETEST_SOURCE /usr/src/googletest
      CACHE PATH "GoogleTest sources compiled for the target")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZELVORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The sources define GTest::gtest, GTest::gtest_main, GTest::gmock and
  # GTest::gmock_main, as find_package does on Linux.

  include(GoogleTest)
  # The test programs cannot be run at build time to list their cases, so
  # each program is one test, run whole under the emulator.
  function(gtest_discover_tests target)
    add_test(NAME ${target} COMMAND ${target})
  endfunction()
endif()
