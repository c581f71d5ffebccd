suite_benchmark(bench_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_readers.cpp ${CMAKE_CURRENT_SOURCE_DIR}/benchtiming.cpp LIBS readers_model)
