# Runs PROGRAM on the file INPUT and fails unless its standard output and standard error are the
# files EXPECTED.out and EXPECTED.err and its exit status is STATUS.
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${INPUT} OUTPUT_VARIABLE output
                ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED}.out expected_output)
file(READ ${EXPECTED}.err expected_errors)
if(NOT output STREQUAL expected_output)
  message(FATAL_ERROR "standard output differs from ${EXPECTED}.out:\n${output}")
endif()
if(NOT errors STREQUAL expected_errors)
  message(FATAL_ERROR "standard error differs from ${EXPECTED}.err:\n${errors}")
endif()
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
