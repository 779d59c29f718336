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
  # The test programs cannot run at build time; ctest lists their cases
  # under the emulator (wine) when it runs them.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
