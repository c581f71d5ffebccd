suite_benchmark(bench_office SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_office.cpp LIBS cardfile_model)
target_compile_definitions(bench_office PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
