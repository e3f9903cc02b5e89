# The libFuzzer build: clang only. Every target is instrumented for coverage and checked by
# AddressSanitizer and UBSan; only the fuzzer executable links libFuzzer's own main.
if(VELK_BUILD_FUZZER)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELK_BUILD_FUZZER needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT VELK_SANITIZER STREQUAL "")
        message(FATAL_ERROR "VELK_BUILD_FUZZER brings its own sanitizers; leave VELK_SANITIZER empty")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
