# The page's files alone, ready for a static host, in DIST_DIR: every
# reference between them carries the version as a query (?v=VERSION), so no
# browser mixes a cached file of one release with another, and each file has
# its gzip -9 copy beside it (FILE.gz) for servers that send those.
#
#   cmake -DPAGE_DIR=build-web -DDIST_DIR=build-web/dist -DVERSION=1.0.0 -P web/dist.cmake
set(files index.html page.js fit.js notice.js page.css favicon.svg bricks.js bricks.wasm
          xterm.js xterm.css BricksHangul.woff2 BricksHangul-OFL.txt)
# Each file's references to the others, as they are written in it.
set(refs_index.html "\"favicon.svg\"" "\"xterm.css\"" "\"page.css\"" "\"notice.js\"" "\"page.js\"")
set(refs_page.js "'./xterm.js'" "'./bricks.js'" "'./fit.js'")
set(refs_page.css "\"BricksHangul.woff2\"")
set(refs_bricks.js "\"bricks.wasm\"")

file(REMOVE_RECURSE ${DIST_DIR})
file(MAKE_DIRECTORY ${DIST_DIR})
foreach(name ${files})
  if(DEFINED refs_${name})
    file(READ ${PAGE_DIR}/${name} text)
    foreach(ref ${refs_${name}})
      string(REGEX REPLACE "^(.)(.*)(.)$" "\\1\\2?v=${VERSION}\\3" versioned "${ref}")
      string(FIND "${text}" "${ref}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${name} no longer refers to ${ref}")
      endif()
      string(REPLACE "${ref}" "${versioned}" text "${text}")
    endforeach()
    file(WRITE ${DIST_DIR}/${name} "${text}")
  else()
    file(COPY ${PAGE_DIR}/${name} DESTINATION ${DIST_DIR})
  endif()
  execute_process(COMMAND gzip -9 -n -k -f ${DIST_DIR}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
