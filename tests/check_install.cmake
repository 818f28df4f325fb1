# Installs the build into a fresh prefix and checks what a user gets there.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(file bin/bricks share/man/man6/bricks.6 share/applications/bricks.desktop
        share/icons/hicolor/scalable/apps/bricks.svg share/icons/hicolor/16x16/apps/bricks.png
        share/icons/hicolor/256x256/apps/bricks.png)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/bricks.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=bricks --fit")
  message(FATAL_ERROR "the menu entry runs '${exec}', not bricks --fit")
endif()
# Stripped: no symbol table and no debug information left in the program.
file(STRINGS "${PREFIX}/bin/bricks" sections REGEX "^\\.(symtab|debug_info)$")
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
  file(STRINGS "${PREFIX}-unstripped/bin/bricks" kept REGEX "^\\.debug_info$")
  if(NOT installed EQUAL 0 OR NOT kept)
    message(FATAL_ERROR "cmake --install without --strip stripped bricks (status ${installed})")
  endif()
endif()
execute_process(COMMAND "${PREFIX}/bin/bricks" INPUT_FILE /dev/null
                RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
if(NOT status EQUAL 1 OR NOT said MATCHES "needs a terminal")
  message(FATAL_ERROR "the installed bricks without a terminal gave ${status}: ${said}")
endif()
