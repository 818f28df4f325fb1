# The page's files alone, ready for a static host, in DIST_DIR: every
# reference between them carries the version as a query (?v=VERSION), so no
# browser mixes a cached file of one release with another, and each file has
# its gzip -9 copy beside it (FILE.gz) where that is smaller and its Brotli
# copy at the highest quality (FILE.br) for servers that send those; the
# font, WOFF2 and so Brotli already, has neither, and the PNG pictures,
# deflated already, have no .br. The
# service worker (sw.js) gets the version and the list of the files it keeps
# offline, by their versioned addresses: all but itself, the preview and the
# font's licence, which the page never asks for. The scripts are minified
# (minify.mjs, run by NODE) once their references are versioned. PYTHON is a
# python3 with the brotli module.
#
#   cmake -DPAGE_DIR=build-web -DDIST_DIR=build-web/dist -DVERSION=1.0.0 -DPYTHON=/usr/bin/python3 \
#         -DNODE=/usr/bin/node -P web/tools/dist.cmake
cmake_minimum_required(VERSION 3.16)  # as the project's: IN_LIST and the rest
set(files index.html page.js fit.js notice.js page.css favicon.svg bricks.js bricks.wasm
          xterm.js xterm.css BricksHangul.woff2 BricksHangul-OFL.txt
          manifest.webmanifest sw.js icon-192.png icon-512.png icon-maskable.png preview.png)
set(not_kept_offline sw.js preview.png BricksHangul-OFL.txt)
set(modules page.js fit.js bricks.js xterm.js)
set(scripts notice.js sw.js)
# Each file's references to the others, as they are written in it.
set(refs_index.html "\"favicon.svg\"" "\"xterm.css\"" "\"page.css\"" "\"notice.js\"" "\"page.js\""
                    "\"manifest.webmanifest\"" "\"xterm.js\"" "\"bricks.js\"" "\"fit.js\"" "\"bricks.wasm\""
                    "\"BricksHangul.woff2\"" "\"preview.png\"")
set(refs_page.js "'./xterm.js'" "'./bricks.js'" "'./fit.js'" "'./sw.js'")
set(refs_manifest.webmanifest "\"icon-192.png\"" "\"icon-512.png\"" "\"icon-maskable.png\"")
set(refs_page.css "\"BricksHangul.woff2\"")
set(refs_bricks.js "\"bricks.wasm\"")

# The service worker's version and files, as sw.js expects them written.
set(kept "")
foreach(name ${files})
  if(name STREQUAL "index.html")
    list(APPEND kept "'index.html'")
  elseif(NOT name IN_LIST not_kept_offline)
    list(APPEND kept "'${name}?v=${VERSION}'")
  endif()
endforeach()
list(JOIN kept ", " kept)
# (No semicolons: they would split CMake's lists.)
set(writes_sw.js "const VERSION = ''" "const VERSION = '${VERSION}'" "const FILES = []" "const FILES = [${kept}]")

file(REMOVE_RECURSE ${DIST_DIR})
file(MAKE_DIRECTORY ${DIST_DIR})
# Each file, versioned and minified, then its compressed copies.
function(minify kind name)
  execute_process(COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/minify.mjs ${kind} ${DIST_DIR}/${name}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
# Replaces FROM by TO in the variable TEXT_VAR, the text of file NAME; a
# file that no longer holds FROM stops the build, as the page would break.
function(replace_held text_var name from to)
  string(FIND "${${text_var}}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name} no longer holds ${from}")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${${text_var}}")
  set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()
# A compressed copy is kept only where it is smaller than the file: a host
# would send the larger one (the font's gzip copy, WOFF2 being Brotli already).
function(keep_if_smaller name suffix)
  file(SIZE ${DIST_DIR}/${name} plain)
  file(SIZE ${DIST_DIR}/${name}${suffix} packed)
  if(NOT packed LESS plain)
    file(REMOVE ${DIST_DIR}/${name}${suffix})
  endif()
endfunction()
foreach(name ${files})
  if(DEFINED refs_${name} OR DEFINED writes_${name})
    file(READ ${PAGE_DIR}/${name} text)
    foreach(ref ${refs_${name}})
      string(REGEX REPLACE "^(.)(.*)(.)$" "\\1\\2?v=${VERSION}\\3" versioned "${ref}")
      replace_held(text ${name} "${ref}" "${versioned}")
    endforeach()
    set(writes ${writes_${name}})
    while(writes)
      list(POP_FRONT writes from to)
      replace_held(text ${name} "${from}" "${to}")
    endwhile()
    file(WRITE ${DIST_DIR}/${name} "${text}")
  else()
    file(COPY ${PAGE_DIR}/${name} DESTINATION ${DIST_DIR})
  endif()
  if(name IN_LIST modules)
    minify(module ${name})
  elseif(name IN_LIST scripts)
    minify(script ${name})
  endif()
  execute_process(COMMAND gzip -9 -n -k -f ${DIST_DIR}/${name} COMMAND_ERROR_IS_FATAL ANY)
  keep_if_smaller(${name} .gz)
  if(NOT name MATCHES "\\.(woff2|png)$")
    execute_process(
      COMMAND ${PYTHON} -c "import brotli, sys; data = open(sys.argv[1], 'rb').read(); open(sys.argv[1] + '.br', 'wb').write(brotli.compress(data, quality=11))"
              ${DIST_DIR}/${name}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
