# Runs the sample host without arguments (it solves its bundled model) and checks its
# exit code and what it prints: the status, the objective and the nonzero primal
# values with their names.
# With MODEL set it solves that file instead and checks the lines given in EXPECTED
# (a list).
if(NOT DEFINED EXPECTED)
  set(EXPECTED "Status: basic optimal\n" "Objective: 11\n" "  CHAIRS +3\n" "  TABLES +1\n")
endif()
execute_process(COMMAND ${PROGRAM} ${MODEL} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kavor_solve exited with ${rc}:\n${out}${err}")
endif()
foreach(expected ${EXPECTED})
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "kavor_solve output lacks '${expected}':\n${out}")
  endif()
endforeach()
