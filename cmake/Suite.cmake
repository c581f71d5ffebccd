# Helpers shared by every subsystem's CMakeLists.

# Real third-party data that tests and benchmarks read when it is there; a
# build outside the usual folder layout names it at configure time.
set(SUITE_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/corpus" CACHE PATH "Folder of the test corpus")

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

# suite_test(name SOURCES ... LIBS ... [GROUPS g1 g2 ...]): a QtTest executable run by CTest.
# Widget tests run on the offscreen platform. With GROUPS the program is
# registered once per group (name_g1 runs "name g1", a test function or a
# list of them), so that ctest -j runs the groups side by side.
function(suite_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;GROUPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE suite_flags Qt6::Test ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    SUITE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    SUITE_CORPUS_DIR="${SUITE_CORPUS_DIR}"
    SUITE_BIN_DIR="${SUITE_BIN_DIR}")
  set(tests)
  if(A_GROUPS)
    foreach(group ${A_GROUPS})
      string(REPLACE " " ";" functions "${group}")
      list(GET functions 0 first)
      add_test(NAME ${name}_${first} COMMAND ${name} ${functions})
      list(APPEND tests ${name}_${first})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  # Each test program gets a temp folder of its own: the programs keep their
  # plain copies and lock files in one per-user folder under it, and tests
  # running side by side (ctest -j) must not delete each other's files.
  foreach(test ${tests})
    set(tmp ${CMAKE_BINARY_DIR}/testtmp/${test})
    file(MAKE_DIRECTORY ${tmp})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TMPDIR=${tmp};QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"
      TIMEOUT 300)
  endforeach()
endfunction()

# suite_benchmark(name SOURCES ... LIBS ...): a program that prints name: value lines.
function(suite_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  target_link_libraries(${name} PRIVATE suite_flags ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    SUITE_CORPUS_DIR="${SUITE_CORPUS_DIR}")
endfunction()
