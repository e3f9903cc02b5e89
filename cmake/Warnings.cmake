# Our own sources compile with JUCE's recommended warnings (the set its helper target holds for
# this compiler), a few more, and warnings as errors. JUCE's module sources, compiled into the
# same targets, keep their own flags.
function(velk_strict_warnings target)
    get_target_property(juce_warnings juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_OPTIONS "${juce_warnings};-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;-Werror")
endfunction()
