# The Windows tests of the cross build run under wine.
#
# GoogleTest is built from Debian's sources for the cross compiler; every
# Windows program that ctest (or test discovery) starts goes through
# wine-run, which keeps the wine prefix inside the build folder; and one
# fixture starts the prefix's wineserver before the tests and ends it after.
find_program(VANTREL_WINE wine REQUIRED)
find_program(VANTREL_WINESERVER wineserver REQUIRED)
find_path(VANTREL_GOOGLETEST_SOURCES googletest/CMakeLists.txt PATHS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTREL_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# It defines GTest::gtest and GTest::gtest_main itself.

set(VANTREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE
               @ONLY)
# Targets made from here on run through it (test discovery included).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_test(NAME wine.start COMMAND ${CMAKE_BINARY_DIR}/wine-run --start)
add_test(NAME wine.stop COMMAND ${CMAKE_BINARY_DIR}/wine-run --stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
set(VANTREL_TEST_FIXTURES wine)

# Windows programs under wine see the host's root folder as drive Z:.
set(VANTREL_TEST_PATH_PREFIX "Z:")
