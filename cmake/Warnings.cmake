# Our own sources compile with warnings as errors; JUCE's module sources, compiled into the same
# targets, keep their own flags.
function(velk_strict_warnings target)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;-Werror")
endfunction()
