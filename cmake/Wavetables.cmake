# The wavetable bank: generated at build time by tools/wavetables (never committed; which build of
# the generator runs: cmake/HostTools.cmake) and compiled into the module as the binary resource
# WavetableResources::wavetables_bin.
set(VF_WAVETABLE_BANK "${CMAKE_BINARY_DIR}/resources/wavetables.bin")

# juce_add_binary_data wants its input to exist when CMake configures. A fresh build tree gets an
# empty placeholder, which the first build replaces: the command leaves a stamp, which a fresh tree
# lacks, so it runs even when the generator is older than the placeholder (another tree's).
if(NOT EXISTS "${VF_WAVETABLE_BANK}")
    file(WRITE "${VF_WAVETABLE_BANK}" "")
endif()

add_custom_command(OUTPUT "${VF_WAVETABLE_BANK}.stamp"
    BYPRODUCTS "${VF_WAVETABLE_BANK}"
    COMMAND "${VF_WAVETABLES_COMMAND}" --bank "${VF_WAVETABLE_BANK}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${VF_WAVETABLE_BANK}.stamp"
    DEPENDS "${VF_WAVETABLES_COMMAND}"
    COMMENT "Generating the wavetable bank"
    VERBATIM)

juce_add_binary_data(VirenFluxWavetables
    HEADER_NAME WavetableResources.h
    NAMESPACE WavetableResources
    SOURCES "${VF_WAVETABLE_BANK}")

# JUCE re-encodes only when its list of files changes; make it follow the bank's content too.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_VirenFluxWavetables/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${VF_WAVETABLE_BANK}.stamp")

target_link_libraries(VirenFlux PRIVATE VirenFluxWavetables)
