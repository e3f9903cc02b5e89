# Applied to every target (ours and JUCE's), so instrumented and plain code never mix in one binary.
# VELK_WAIT_SCALE: how many times longer than in a plain build a test may wait for the program under test,
# which does the same work several times slower under a sanitizer.
if(VELK_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    set(VELK_WAIT_SCALE 3)
elseif(VELK_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    set(VELK_WAIT_SCALE 5)
elseif(NOT VELK_SANITIZER STREQUAL "")
    message(FATAL_ERROR "VELK_SANITIZER must be empty, address or thread (got '${VELK_SANITIZER}')")
else()
    set(VELK_WAIT_SCALE 1)
endif()
