suite_benchmark(bench_matmedix SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_matmedix.cpp ${CMAKE_CURRENT_SOURCE_DIR}/benchtiming.cpp LIBS repertory_ui)
