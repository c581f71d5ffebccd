suite_benchmark(bench_repertory SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_repertory.cpp LIBS repertory_model)
