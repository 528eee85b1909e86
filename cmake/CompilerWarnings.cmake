# Warnings for the project's own targets; third-party headers stay quiet as system includes.
function(quillomere_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(QUILLOMERE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
