# AddressSanitizer and UndefinedBehaviorSanitizer for every target when QUILLOMERE_SANITIZE is on.
if(QUILLOMERE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
