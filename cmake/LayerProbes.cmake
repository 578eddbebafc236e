# A wrong include between layers fails the build. Each probe is one file compiled as its layer is,
# left out of the normal build; the test LayerIncludes.AWrongIncludeFailsTheBuild builds each and
# passes only when the compiler stops on the named header as missing (so that a probe failing for
# another reason does not count), and when the probe that includes a header its layer links builds.
#
# name | layer | include line | builds or missing
set(VF_LAYER_PROBES
    "fx_includes_synth|fx|\"synth/SynthEngine.h\"|missing"
    "fx_includes_records|fx|\"records/ParameterChangeCount.h\"|builds"
    "synth_includes_arp|synth|\"arp/ArpEngine.h\"|missing"
    "synth_includes_core|synth|\"core/VirenFluxProcessor.h\"|missing"
    "records_includes_synth|records|\"synth/Warp.h\"|missing"
    "dsp_includes_records|dsp|\"records/NoteRecords.h\"|missing"
    "dsp_includes_juce|dsp|<juce_core/juce_core.h>|missing"
    "arp_includes_core|arp|\"core/ParameterText.h\"|missing"
    "presets_includes_core|presets|\"core/VirenFluxProcessor.h\"|missing"
    "presets_includes_ui_kit|presets|\"ui/kit/OmbrivaleTheme.h\"|missing"
    "core_includes_ui_editor|core|\"ui/editor/VirenFluxEditor.h\"|missing"
    "ui_kit_includes_ui_presets|ui_kit|\"ui/presets/PresetBar.h\"|missing"
    "platform_includes_records|platform|\"records/NoteRecords.h\"|missing")

set(VF_LAYER_PROBE_DIR "${CMAKE_CURRENT_BINARY_DIR}/layer-probes")
set(VF_LAYER_PROBE_CASES)
foreach(probe IN LISTS VF_LAYER_PROBES)
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 name)
    list(GET fields 1 layer)
    list(GET fields 2 include)
    list(GET fields 3 expected)
    file(CONFIGURE OUTPUT "${VF_LAYER_PROBE_DIR}/${name}.cpp" CONTENT "#include ${include}\n")
    add_library(vf_layer_probe_${name} OBJECT EXCLUDE_FROM_ALL "${VF_LAYER_PROBE_DIR}/${name}.cpp")
    target_link_libraries(vf_layer_probe_${name} PRIVATE vf_layer_${layer}_build)
    string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" header "${include}")
    list(APPEND VF_LAYER_PROBE_CASES "vf_layer_probe_${name}|${header}|${expected}")
endforeach()
# Commas between the cases: a test's arguments cannot carry semicolons.
string(REPLACE ";" "," VF_LAYER_PROBE_CASES "${VF_LAYER_PROBE_CASES}")

add_test(NAME LayerIncludes.AWrongIncludeFailsTheBuild
    COMMAND "${CMAKE_COMMAND}" -D "BUILD_DIR=${CMAKE_BINARY_DIR}" -D "CASES=${VF_LAYER_PROBE_CASES}"
            -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerProbes.cmake")
set_tests_properties(LayerIncludes.AWrongIncludeFailsTheBuild PROPERTIES LABELS layers TIMEOUT 600)
