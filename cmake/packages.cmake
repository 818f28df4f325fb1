# Installing bricks and packing it: the manual page made from its template,
# the install layout, and CPack's packages.
#
#   cmake --install build --prefix P     P/bin/bricks, P/share/man/man6/bricks.6,
#                                        the desktop entry and the icons under P/share
#                                        (--strip: the program without its debug data)
#   -DBRICKS_GAMES_LAYOUT=ON             P/games/bricks, the rest as above, the menu
#                                        entry starting P/games/bricks (the layout a
#                                        distribution's build asks for, packaging/debian)
#   -DBRICKS_DEBIAN_PACKAGE=ON, then cmake --build B --target package
#                                        B/bricks_1.0.0_<arch>.deb for /usr, in the games
#                                        layout, with its gzipped manual and documents
#   a Windows build, cmake --build B --target package
#                                        B/bricks-1.0.0-win64.zip
#
# With SOURCE_DATE_EPOCH set (the package tests, tests/packages, take the
# last commit's time) two builds of a package in different folders are the
# same bytes.

# The manual page is read as it stands (man -l doc/bricks.6); it names the
# version it describes, which must be this one.
file(STRINGS doc/bricks.6 manual_title LIMIT_COUNT 1)
if(NOT manual_title MATCHES "^\\.TH BRICKS 6 \"[0-9-]+\" \"bricks ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "doc/bricks.6: the title line does not name bricks ${PROJECT_VERSION}: ${manual_title}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/bricks.6)
configure_file(doc/bricks.6 ${CMAKE_BINARY_DIR}/bricks.6 COPYONLY)

# A copy of a text file with Windows line ends.
function(bricks_copy_with_crlf source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# Files gzipped the way Debian wants them: best compression, no name or time stamp.
function(bricks_gzip target)
  set(outputs)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${CMAKE_BINARY_DIR}/gzipped/${name}
                       COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/gzipped/${name}
                       DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The menu entry, which opens the game in a terminal, and its icon in the
# hicolor theme: the SVG and a PNG at each size (packaging/make-icons).
function(bricks_install_desktop_entry exec datadir)
  set(BRICKS_DESKTOP_EXEC ${exec})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/bricks.desktop.in ${CMAKE_BINARY_DIR}/bricks.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/bricks.desktop DESTINATION ${datadir}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/bricks.svg DESTINATION ${datadir}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/bricks-${size}.png
            DESTINATION ${datadir}/icons/hicolor/${size}x${size}/apps RENAME bricks.png)
  endforeach()
endfunction()

set(CPACK_PACKAGE_NAME bricks)
set(CPACK_PACKAGE_VENDOR "the bricks authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brick-breaking game for an 80x25 text terminal")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip: bricks.exe, README.txt and LICENSE.txt side by side at its top.
  bricks_copy_with_crlf(${CMAKE_SOURCE_DIR}/packaging/README-windows.txt ${CMAKE_BINARY_DIR}/README.txt)
  bricks_copy_with_crlf(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
  install(TARGETS bricks RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
elseif(BRICKS_DEBIAN_PACKAGE)
  # The games layout under /usr, and what a .deb carries that a distribution's
  # tools would make: the gzipped manual, the copyright and the changelog, whose
  # latest entry names this version.
  file(STRINGS packaging/changelog latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^bricks \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the latest entry is not bricks (${PROJECT_VERSION}): ${latest}")
  endif()
  bricks_gzip(debian_files ${CMAKE_BINARY_DIR}/bricks.6 ${CMAKE_SOURCE_DIR}/packaging/changelog)
  install(TARGETS bricks RUNTIME DESTINATION games)
  install(FILES ${CMAKE_BINARY_DIR}/gzipped/bricks.6.gz DESTINATION share/man/man6)
  install(FILES packaging/copyright packaging/README ${CMAKE_BINARY_DIR}/gzipped/changelog.gz
          DESTINATION share/doc/bricks)
  bricks_install_desktop_entry(/usr/games/bricks share)  # CPack's prefix, not the install's
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the bricks authors <bricks@example.org>")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three rows of bricks fill the top of a walled field; a ball flies about
it, and the player keeps it in play with a paddle at the bottom, moved
with the j and l keys. Every brick struck is worth 10 points; 300 points
win, and five balls lost end the game. The title and the closing
messages are in Korean.")
  include(CPack)
  # The package's own tests (ctest --preset deb), and no other: the package
  # target builds everything first, and the unit tests belong to no package.
  enable_testing()
  add_subdirectory(tests/packages)
elseif(BRICKS_GAMES_LAYOUT)
  # The games layout alone: the distribution's tools compress the manual and
  # add the copyright and the changelog.
  install(TARGETS bricks RUNTIME DESTINATION games)
  install(FILES ${CMAKE_BINARY_DIR}/bricks.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  bricks_install_desktop_entry(${CMAKE_INSTALL_PREFIX}/games/bricks ${CMAKE_INSTALL_DATADIR})
else()
  install(TARGETS bricks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/bricks.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  bricks_install_desktop_entry(bricks ${CMAKE_INSTALL_DATADIR})
endif()
