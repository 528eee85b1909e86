# Warnings for the project's own targets; third-party headers stay quiet as system includes.
# The list is cmake_template's, with the sign and conversion warnings it shares.
set(QUILLOMERE_CLANG_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough)
set(QUILLOMERE_GCC_WARNINGS
  ${QUILLOMERE_CLANG_WARNINGS} -Wmisleading-indentation -Wduplicated-cond -Wduplicated-branches -Wlogical-op
  -Wuseless-cast -Wsuggest-override)

function(quillomere_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE ${QUILLOMERE_GCC_WARNINGS})
  else()
    target_compile_options(${target} PRIVATE ${QUILLOMERE_CLANG_WARNINGS})
  endif()
  if(QUILLOMERE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
