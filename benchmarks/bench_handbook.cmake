suite_benchmark(bench_handbook SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_handbook.cpp ${CMAKE_CURRENT_SOURCE_DIR}/benchtiming.cpp LIBS handbook_model)
