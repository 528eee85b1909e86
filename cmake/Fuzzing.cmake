# For the libFuzzer targets in fuzz/: every target of the build gets the sanitizers the
# fuzzers bring, and coverage instrumentation so that the fuzzer sees into the code under
# test; system libraries stay uninstrumented. Included before the targets are made.
if(QUILLOMERE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzzers need clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(QUILLOMERE_SANITIZE)
    message(FATAL_ERROR "The fuzzers bring their own sanitizers: leave QUILLOMERE_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                      -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
endif()
