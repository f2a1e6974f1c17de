# Fails when the simulated unit or the benchmarks' reference client takes anything from the
# program: a quoted #include that names a file under src/, a directory of src/ on a target's
# include path, or a program library among a target's link libraries. A fault in the
# program's codecs would then be made on both sides of the line, and the tests would pass with it.
#
#   cmake -DSOURCE_DIR=<repo> -DINCLUDES=<dir|dir..> -DLIBRARIES=<lib|lib..> -P standsalone.cmake

file(GLOB files ${SOURCE_DIR}/tools/unitsim/*.h ${SOURCE_DIR}/tools/unitsim/*.cpp
     ${SOURCE_DIR}/bench/referenceupload.*)
set(faults "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    if(EXISTS ${SOURCE_DIR}/src/${name})
      string(APPEND faults "${f} includes the program's ${name}\n")
    endif()
  endforeach()
endforeach()

string(REPLACE "|" ";" includes "${INCLUDES}")
foreach(dir IN LISTS includes)
  if(dir MATCHES "^${SOURCE_DIR}/src(/|$)")
    string(APPEND faults "the program's ${dir} is on an include path\n")
  endif()
endforeach()

string(REPLACE "|" ";" libraries "${LIBRARIES}")
foreach(lib IN LISTS libraries)
  if(lib MATCHES "^tarnwell_")
    string(APPEND faults "${lib} is linked\n")
  endif()
endforeach()

list(LENGTH files count)
if(count LESS 10)
  string(APPEND faults "only ${count} source files found under ${SOURCE_DIR}\n")
endif()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS "${count} files checked: nothing of the program")
