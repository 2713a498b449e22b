# The plug-in. juce_add_plugin makes two targets: K407VRXTape, a static library that holds the
# system's own code and the JUCE modules (compiled once), and K407VRXTape_VST3, the module that
# links it. The tests link the same static library.

set(k407_formats VST3)
if(K407_AAX_SDK_PATH AND (APPLE OR WIN32))
    juce_set_aax_sdk_path("${K407_AAX_SDK_PATH}")
    list(APPEND k407_formats AAX)
endif()

juce_add_plugin(K407VRXTape
    COMPANY_NAME "Quorvane"
    PRODUCT_NAME "K407 VRX Tape"
    VERSION 1.0.2
    BUNDLE_ID "com.Quorvane.K407VRXTape"
    PLUGIN_MANUFACTURER_CODE Qorv
    PLUGIN_CODE Yvmt
    FORMATS ${k407_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CAN_REPLACE_VST2 FALSE
    VST3_CATEGORIES Fx Delay Distortion Dynamics Mastering
    AAX_CATEGORY AAX_ePlugInCategory_Dynamics AAX_ePlugInCategory_Delay AAX_ePlugInCategory_Harmonic AAX_ePlugInCategory_Effect
    COPY_PLUGIN_AFTER_BUILD FALSE)

include(cmake/JuceVst3ClientPatch.cmake)

file(GLOB_RECURSE k407_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/core/*.cpp"
    "${PROJECT_SOURCE_DIR}/dsp/*.cpp"
    "${PROJECT_SOURCE_DIR}/gui/*.cpp")
target_sources(K407VRXTape PRIVATE ${k407_sources})

target_include_directories(K407VRXTape PUBLIC "${PROJECT_SOURCE_DIR}")

target_compile_definitions(K407VRXTape
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_DISABLE_JUCE_VERSION_PRINTING=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1)

target_link_libraries(K407VRXTape
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        ZLIB::ZLIB PNG::PNG JPEG::JPEG)

# Warnings for the system's own sources only; JUCE's sources keep their own settings.
set_source_files_properties(${k407_sources} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")

# The saturators' vector sine must round every product exactly as the platform's scalar sine does.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/dsp/K_518.cpp" APPEND PROPERTY COMPILE_OPTIONS "-ffp-contract=off")

# Lets code outside the plug-in target (tests, benchmarks) include JUCE the way the plug-in does.
target_include_directories(K407VRXTape INTERFACE
    "$<TARGET_PROPERTY:K407VRXTape,INCLUDE_DIRECTORIES>")
target_compile_definitions(K407VRXTape INTERFACE
    "$<TARGET_PROPERTY:K407VRXTape,COMPILE_DEFINITIONS>")

set(K407_VST3_BUNDLE "$<TARGET_FILE_DIR:K407VRXTape_VST3>/../.." CACHE INTERNAL "")

# The editor's generated images and typeface (tools/resourcegen).
target_link_libraries(K407VRXTape PRIVATE k407_resources)

# The editor finds faces for characters its embedded typeface lacks through fontconfig.
if(UNIX AND NOT APPLE)
    find_package(Fontconfig REQUIRED)
    target_link_libraries(K407VRXTape PRIVATE Fontconfig::Fontconfig)
endif()
