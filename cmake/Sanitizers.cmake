if(VILTAR_SANITIZE)
    set(viltar_sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_compile_options(${viltar_sanitizer_flags})
    add_link_options(${viltar_sanitizer_flags})
endif()
