# One file of a layer that includes HEADER, compiled as the layer's own files
# are: with its folder for its own headers and the include path its library
# has. EXPECT=builds: it must compile; EXPECT=fails: it must fail for want of
# the header, which is what an include across the seam meets.
#   cmake -DCOMPILER=... -DLAYER_DIR=... -DINCLUDES=a|b -DHEADER=x.h -DEXPECT=fails -DPROBE=file -P probe.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -iquote ${LAYER_DIR})
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()
file(WRITE ${PROBE} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} ${PROBE}
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} is within the layer's reach, yet a file including it does not build:\n${errors}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${HEADER} is across the seam, yet a file of ${LAYER_DIR} including it builds")
elseif(NOT errors MATCHES "No such file|file not found")
  message(FATAL_ERROR "the probe failed for another reason than the header's absence:\n${errors}")
endif()
