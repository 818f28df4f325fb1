# Installs the build into a fresh prefix and checks what a user gets there.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... [-DGAMES_LAYOUT=ON -DINSTALL_PREFIX=...] -P check_install.cmake
# The games layout (BRICKS_GAMES_LAYOUT) puts the program in PREFIX/games, and
# its menu entry names it under the prefix the build was configured with.
# EMULATOR (a list: qemu-user and its arguments) runs the installed program
# when it was built for another processor.
if(GAMES_LAYOUT)
  set(program games/bricks)
  set(menu_exec "Exec=${INSTALL_PREFIX}/games/bricks --fit")
else()
  set(program bin/bricks)
  set(menu_exec "Exec=bricks --fit")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(file ${program} share/man/man6/bricks.6 share/applications/bricks.desktop
        share/icons/hicolor/scalable/apps/bricks.svg share/icons/hicolor/16x16/apps/bricks.png
        share/icons/hicolor/256x256/apps/bricks.png)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/bricks.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL menu_exec)
  message(FATAL_ERROR "the menu entry runs '${exec}', not '${menu_exec}'")
endif()
# Stripped: no symbol table and no debug information left in the program.
file(STRINGS "${PREFIX}/${program}" sections REGEX "^\\.(symtab|debug_info)$")
if(sections)
  message(FATAL_ERROR "the installed bricks is not stripped: it has ${sections}")
endif()
# Without --strip the program keeps what the build gave it, for a packager
# that keeps debug information apart (nostrip, a -dbgsym package).
file(STRINGS "${BUILD_DIR}/bricks" built REGEX "^\\.debug_info$")
if(built)
  file(REMOVE_RECURSE "${PREFIX}-unstripped")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}-unstripped"
                  RESULT_VARIABLE installed OUTPUT_QUIET)
  file(STRINGS "${PREFIX}-unstripped/${program}" kept REGEX "^\\.debug_info$")
  if(NOT installed EQUAL 0 OR NOT kept)
    message(FATAL_ERROR "cmake --install without --strip stripped bricks (status ${installed})")
  endif()
endif()
execute_process(COMMAND ${EMULATOR} "${PREFIX}/${program}" INPUT_FILE /dev/null
                RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
if(NOT status EQUAL 1 OR NOT said MATCHES "needs a terminal")
  message(FATAL_ERROR "the installed bricks without a terminal gave ${status}: ${said}")
endif()
