suite_benchmark(bench_cardfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cardfile.cpp ${CMAKE_CURRENT_SOURCE_DIR}/benchtiming.cpp LIBS cardfile_model cardfile_ui)
