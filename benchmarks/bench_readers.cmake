suite_benchmark(bench_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_readers.cpp LIBS readers_model)
