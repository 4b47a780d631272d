# JUCE is compiled once into a static library that every target of ours links,
# so a change in our code never recompiles the framework.

set(MAROVISTA_JUCE_CORE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_devices)

set(MAROVISTA_JUCE_GUI_MODULES
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_dsp)

add_library(marovista_juce STATIC)

if(MAROVISTA_CORE_ONLY)
    target_link_libraries(marovista_juce PRIVATE ${MAROVISTA_JUCE_CORE_MODULES})
else()
    # Debian's JUCE decodes pictures and fonts with the system libraries; they must come
    # after the framework on the link line.
    pkg_check_modules(JUCE_GRAPHICS_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg freetype2 fontconfig)
    target_link_libraries(marovista_juce
        PRIVATE ${MAROVISTA_JUCE_CORE_MODULES} ${MAROVISTA_JUCE_GUI_MODULES}
        PUBLIC PkgConfig::JUCE_GRAPHICS_LIBS)
endif()

# Not JUCE's recommended configuration flags: they add "-g -O0" to every Debug compile after
# our own options, which brought full debug information back into the sanitizer build that
# asks for line tables only; the build types' own flags say the same otherwise.
target_link_libraries(marovista_juce
    PUBLIC
        PkgConfig::AUDIOLIBS
        Threads::Threads)

target_compile_definitions(marovista_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

# Consumers see the same include paths and module flags the library was built with.
target_include_directories(marovista_juce INTERFACE
    $<TARGET_PROPERTY:marovista_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(marovista_juce INTERFACE
    $<TARGET_PROPERTY:marovista_juce,COMPILE_DEFINITIONS>)

# The framework's own warnings are not ours to fix.
set_target_properties(marovista_juce PROPERTIES CXX_VISIBILITY_PRESET default)
target_compile_options(marovista_juce PRIVATE -w)

# JUCE 7.0.5's FLAC decoder shifts negative samples left, which every compiler does as
# two's complement; the sanitizer would stop every FLAC import on it.
if(MAROVISTA_SANITIZE MATCHES "undefined")
    target_compile_options(marovista_juce PRIVATE -fno-sanitize=shift-base)
endif()
