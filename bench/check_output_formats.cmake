# Runs one quick benchmark of app_bench in each display format and checks that standard output is in
# that format, as the benchmark library's own main gives it: -DBENCH=<path of app_bench>.
cmake_minimum_required(VERSION 3.19)

function(run_bench format out_var)
  execute_process(
    COMMAND ${BENCH} --benchmark_filter=^BM_LineDragStep$ --benchmark_min_time=0.01 --benchmark_format=${format}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "--benchmark_format=${format} ended with ${result}:\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_bench(json out)
string(JSON name ERROR_VARIABLE problem GET "${out}" benchmarks 0 name)
if(problem OR NOT name STREQUAL "BM_LineDragStep")
  message(FATAL_ERROR "--benchmark_format=json wrote no JSON report of BM_LineDragStep (${problem}):\n${out}")
endif()

run_bench(csv out)
if(NOT out MATCHES "^name,iterations,real_time,cpu_time,time_unit[^\n]*\n\"BM_LineDragStep\",[0-9]+,")
  message(FATAL_ERROR "--benchmark_format=csv wrote no CSV report of BM_LineDragStep:\n${out}")
endif()

run_bench(console out)
if(NOT out MATCHES "\nBM_LineDragStep +[0-9.]+ us +[0-9.]+ us +[0-9]+")
  message(FATAL_ERROR "--benchmark_format=console wrote no table of BM_LineDragStep:\n${out}")
endif()
