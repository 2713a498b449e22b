# Compiles the VST3 module with a patched copy of JUCE's VST3 client; cmake/juce-vst3-client.patch
# says what the patch mends. Debian's JUCE sources stay untouched: the client is copied into the
# build folder, patched there, and the client target's source is pointed at the copy.

set(k407_client_sha256 "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9")
set(k407_client_patch "${PROJECT_SOURCE_DIR}/cmake/juce-vst3-client.patch")

get_target_property(k407_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(k407_client_module "${k407_juce_modules}/juce_audio_plugin_client")

file(SHA256 "${k407_client_module}/VST3/juce_VST3_Wrapper.cpp" k407_client_found_sha256)

if(NOT k407_client_found_sha256 STREQUAL k407_client_sha256)
    message(FATAL_ERROR "The VST3 client at ${k407_client_module}/VST3/juce_VST3_Wrapper.cpp is not the JUCE 7.0.5 "
                        "source that cmake/juce-vst3-client.patch was written for (SHA-256 ${k407_client_found_sha256}). "
                        "Port the patch to this JUCE version and update the checksum in cmake/JuceVst3ClientPatch.cmake.")
endif()

find_program(K407_PATCH_EXECUTABLE patch REQUIRED)

set(k407_client_staging "${CMAKE_BINARY_DIR}/juce_vst3_client/staging")
set(k407_client_patched "${CMAKE_BINARY_DIR}/juce_vst3_client/patched")

file(REMOVE_RECURSE "${k407_client_staging}")
file(COPY "${k407_client_module}/juce_audio_plugin_client_VST3.cpp" "${k407_client_module}/VST3"
     DESTINATION "${k407_client_staging}/juce_audio_plugin_client")

set(k407_client_wrapper "${k407_client_staging}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
file(READ "${k407_client_wrapper}" k407_client_text)
string(REPLACE "\r\n" "\n" k407_client_text "${k407_client_text}")
file(WRITE "${k407_client_wrapper}" "${k407_client_text}")

execute_process(COMMAND "${K407_PATCH_EXECUTABLE}" -p1 --batch --forward --no-backup-if-mismatch
                        -d "${k407_client_staging}/juce_audio_plugin_client" -i "${k407_client_patch}"
                RESULT_VARIABLE k407_patch_result OUTPUT_VARIABLE k407_patch_output ERROR_VARIABLE k407_patch_output)

if(NOT k407_patch_result EQUAL 0)
    message(FATAL_ERROR "cmake/juce-vst3-client.patch does not apply to ${k407_client_module}:\n${k407_patch_output}")
endif()

# Only changed files are replaced, so a new configuration does not rebuild the client.
file(GLOB_RECURSE k407_client_files RELATIVE "${k407_client_staging}" "${k407_client_staging}/*")

foreach(k407_client_file IN LISTS k407_client_files)
    get_filename_component(k407_client_folder "${k407_client_patched}/${k407_client_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${k407_client_folder}")
    file(COPY_FILE "${k407_client_staging}/${k407_client_file}" "${k407_client_patched}/${k407_client_file}" ONLY_IF_DIFFERENT)
endforeach()

get_target_property(k407_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(k407_client_entry "${k407_client_module}/juce_audio_plugin_client_VST3.cpp")
list(FIND k407_client_sources "${k407_client_entry}" k407_client_entry_index)

if(k407_client_entry_index EQUAL -1)
    message(FATAL_ERROR "The VST3 client target does not compile ${k407_client_entry}; found: ${k407_client_sources}")
endif()

list(REMOVE_AT k407_client_sources ${k407_client_entry_index})
list(APPEND k407_client_sources "${k407_client_patched}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${k407_client_sources})

# The client's "../utility/..." includes then find the module's own files, which the rest of the
# client also includes by their module path.
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${k407_client_module}/VST3")
