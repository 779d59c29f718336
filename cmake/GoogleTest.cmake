# GoogleTest for the tests: Debian's library on Linux.
find_package(GTest REQUIRED)
include(GoogleTest)
