# Runs the sample host without arguments (it solves its bundled model) and checks its
# exit code and what it prints: the status, the objective and the nonzero primal
# values with their names.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kavor_solve exited with ${rc}:\n${out}${err}")
endif()
foreach(expected "Status: basic optimal\n" "Objective: 11\n" "  CHAIRS +3\n" "  TABLES +1\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "kavor_solve output lacks '${expected}':\n${out}")
  endif()
endforeach()
