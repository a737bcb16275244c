# Runs every benchmark once, briefly, with a temporary folder of its own,
# and fails when anything is left in that folder afterwards.
# Expects BENCH (the benchmark program) and WORK (a folder it may own).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}" "${BENCH}" --benchmark_min_time=0.001
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the benchmarks failed (${result}):\n${output}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${WORK}" "${WORK}/*")
file(REMOVE_RECURSE "${WORK}")
if(left)
  message(FATAL_ERROR "the benchmarks left files in their temporary folder: ${left}")
endif()
