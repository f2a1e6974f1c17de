# Fails when the GUI smoke test has a test function that no group runs, or a group names one
# that does not exist. PROGRAM: the test program; LISTED: the functions the groups run.
execute_process(COMMAND ${PROGRAM} -functions OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed: ${rc}")
endif()
string(REGEX MATCHALL "[A-Za-z0-9_]+\\(\\)" found "${out}")
list(TRANSFORM found REPLACE "\\(\\)" "")
list(SORT found)
set(listed ${LISTED})
list(SORT listed)
if(NOT found STREQUAL listed)
  message(FATAL_ERROR "GUI smoke test functions: ${found}\nrun by the groups: ${listed}")
endif()
