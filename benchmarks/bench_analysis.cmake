suite_benchmark(bench_analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_analysis.cpp ${CMAKE_CURRENT_SOURCE_DIR}/benchtiming.cpp LIBS analysis_ui)
