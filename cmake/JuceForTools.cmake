# JUCE compiled once for the programs that are not the plug-in (the host tool, the bench host and the
# image generator), where each used to compile its own copy. They share one configuration: plug-in
# hosting on, no web browser, curl, FLAC or Ogg. The plug-in keeps its own copy, built with its
# plug-in definitions, which the tests, the gallery and the fuzzer link.
add_library(velk_juce_tools STATIC)

# The modules' sources are compiled into this library only; those who link it get their headers
# and definitions, not their sources again.
target_link_libraries(velk_juce_tools
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(velk_juce_tools
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1
    INTERFACE
        $<TARGET_PROPERTY:velk_juce_tools,COMPILE_DEFINITIONS>)

target_include_directories(velk_juce_tools INTERFACE $<TARGET_PROPERTY:velk_juce_tools,INCLUDE_DIRECTORIES>)
