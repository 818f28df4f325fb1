# Debian's compiler and linker flags for the Debian package, set before any
# target is made, so that every folder's targets are built with them.
# A distribution's build (debhelper) hands them over in the environment,
# which CMake has taken already; only a build without them asks
# dpkg-buildflags, with every hardening option unless the builder chose its
# own (DEB_BUILD_MAINT_OPTIONS).
if(NOT DEFINED ENV{CXXFLAGS} AND NOT DEFINED ENV{LDFLAGS})
  set(options hardening=+all)
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${options}" dpkg-buildflags --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE failed
                    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags failed (${failed}): the Debian package needs Debian's dpkg-dev")
    endif()
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
endif()
