# The libraries the tests are built with. A missing one stops the configure
# step with the Debian package that provides it, so that a build never passes
# for want of the tests it did not build. A builder who means to go without
# them says so: then the tests that need a missing library are not built, and
# one test in their place reports itself skipped, so that CTest's summary says
# what was left out and why.
option(BRICKS_SKIP_MISSING_TEST_DEPENDENCIES
       "Build without the tests whose library is missing; a skipped CTest test says which" OFF)

# NAME is missing, PACKAGE is the Debian package with it, WHAT the tests that
# need it. The stand-in test is missing.NAME.
function(bricks_missing_test_dependency name package what)
  set(reason "${name} not found (Debian: ${package}): ${what} are not built")
  if(NOT BRICKS_SKIP_MISSING_TEST_DEPENDENCIES)
    message(FATAL_ERROR "${reason}. Install ${package}, or configure with "
                        "-DBRICKS_SKIP_MISSING_TEST_DEPENDENCIES=ON to build without them.")
  endif()
  message(WARNING "${reason}")
  # CTest counts a test whose output matches SKIP_REGULAR_EXPRESSION as skipped.
  add_test(NAME missing.${name} COMMAND ${CMAKE_COMMAND} -E echo "${reason}")
  set_tests_properties(missing.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "not found \\(Debian: ")
endfunction()
