# Sanitizer builds, each in a build folder of its own (scripts/test.sh
# --sanitize, scripts/fuzz.sh): every target, the Qt moc code included, is
# compiled with AddressSanitizer and UndefinedBehaviorSanitizer, and any
# undefined behaviour stops the program like a crash.
option(SUITE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The fuzzing harnesses of fuzz/ (clang only): the libraries also get
# libFuzzer's coverage instrumentation.
option(SUITE_FUZZ "Build the libFuzzer harnesses of fuzz/ (clang)" OFF)

if(SUITE_SANITIZE OR SUITE_FUZZ)
  set(SUITE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${SUITE_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
