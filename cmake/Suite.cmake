# Helpers shared by every subsystem's CMakeLists.

# suite_model_library(name SOURCES ... LIBS ...): a headless library. It may use
# QtCore and QtGui, never QtWidgets.
function(suite_model_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC suite_flags Qt6::Core Qt6::Gui ${A_LIBS})
  set_property(TARGET ${name} PROPERTY SUITE_MODEL ON)
  # A model library must stay free of widgets: fail the configure if it asks for them.
  foreach(lib IN LISTS A_LIBS)
    if(lib MATCHES "Widgets|_ui$")
      message(FATAL_ERROR "${name} is a model library and may not link ${lib}")
    endif()
  endforeach()
endfunction()

# suite_ui_library(name SOURCES ... LIBS ...): widgets over a model library.
function(suite_ui_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC suite_flags Qt6::Widgets ${A_LIBS})
endfunction()

# suite_test(name SOURCES ... LIBS ... [WIDGETS]): a QtTest executable run by CTest.
# Widget tests run on the offscreen platform.
function(suite_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE suite_flags Qt6::Test ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    SUITE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    SUITE_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus"
    SUITE_BIN_DIR="${SUITE_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  # Each test program gets a temp folder of its own: the programs keep their
  # plain copies and lock files in one per-user folder under it, and tests
  # running side by side (ctest -j) must not delete each other's files.
  set(tmp ${CMAKE_BINARY_DIR}/testtmp/${name})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TMPDIR=${tmp};QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"
    TIMEOUT 300)
endfunction()

# suite_benchmark(name SOURCES ... LIBS ...): a program that prints name: value lines.
function(suite_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  target_link_libraries(${name} PRIVATE suite_flags ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    SUITE_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
endfunction()
