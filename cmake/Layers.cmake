# The system's code in layers. Each folder is an object library compiled into the shared-code
# target (VirenFlux), and each sees only its own folder and the folders of the layers it links
# (and of the layers those link): an include of any other layer fails to compile ("No such file").
#
# The source root is on no layer's include path. A layer's include root is a folder of the build
# tree that holds one link named after its source folder (layers/synth/synth -> <source>/synth),
# so "synth/Voice.h" resolves only where synth is linked. The table in docs/architecture.md
# lists the same links.

set(VF_LAYER_ROOT "${CMAKE_BINARY_DIR}/layers")

# How every layer is compiled: the shared code's own options. The layers that use JUCE also take
# the shared code's include path (JUCE's module headers, those of the libraries it links and of the
# resources compiled into the module, none of our folders) and its definitions.
add_library(vf_layer_options INTERFACE)
target_compile_options(vf_layer_options INTERFACE -Wall -Wextra)
if(NOT VF_SANITIZE)
    target_link_libraries(vf_layer_options INTERFACE juce::juce_recommended_config_flags)
endif()
add_library(vf_layer_juce INTERFACE)
target_include_directories(vf_layer_juce INTERFACE $<TARGET_PROPERTY:VirenFlux,INCLUDE_DIRECTORIES>)
target_compile_definitions(vf_layer_juce INTERFACE $<TARGET_PROPERTY:VirenFlux,COMPILE_DEFINITIONS>)

# vf_add_layer(<name> <folder> [NO_JUCE] [OWN_HEADERS] [LINKS <layer>...])
# Makes vf_layer_<name>: the folder's *.cpp, compiled into the shared code. Its include roots
# (its own and, through vf_layer_<link>_includes, those of the layers it links) and options are
# vf_layer_<name>_build, which the layer probes of cmake/LayerProbes.cmake compile with too.
# OWN_HEADERS: the files include system headers whose macros must not reach one another (each
# compiles alone, not in the batches below).
function(vf_add_layer name folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "NO_JUCE;OWN_HEADERS" "" "LINKS")
    set(root "${VF_LAYER_ROOT}/${name}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)

    add_library(vf_layer_${name}_includes INTERFACE)
    target_include_directories(vf_layer_${name}_includes INTERFACE "${root}")
    foreach(link IN LISTS arg_LINKS)
        target_link_libraries(vf_layer_${name}_includes INTERFACE vf_layer_${link}_includes)
    endforeach()
    add_library(vf_layer_${name}_build INTERFACE)
    target_link_libraries(vf_layer_${name}_build INTERFACE vf_layer_${name}_includes vf_layer_options)
    if(NOT arg_NO_JUCE)
        target_link_libraries(vf_layer_${name}_build INTERFACE vf_layer_juce)
    endif()

    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    add_library(vf_layer_${name} OBJECT ${sources})
    target_link_libraries(vf_layer_${name} PRIVATE vf_layer_${name}_build)
    target_sources(VirenFlux PRIVATE $<TARGET_OBJECTS:vf_layer_${name}>)
    # A layer's files compile in batches of eight: JUCE's headers, most of a file's compile time,
    # are read once per batch (names at file scope are then shared within a batch: keep them apart).
    # GCC takes a file of a batch for a header, where a type in an unnamed namespace inside another
    # would be a fault: in a source file it is the right place.
    if(NOT arg_OWN_HEADERS)
        set_target_properties(vf_layer_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        target_compile_options(vf_layer_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    # The lane kernels (each instantiates one kernel source for its lane count) and the reverb's
    # line network (options of its own by pragma) compile alone.
    set(alone ${sources})
    list(FILTER alone INCLUDE REGEX "(Lanes[A-Z][A-Za-z0-9]*|FdnLines)\\.cpp$")
    if(alone)
        set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()

    # The lane kernels built for AVX2, whichever layer holds them (never with fused multiply-adds,
    # so that every path rounds alike); they run only where the processor has it.
    list(FILTER sources INCLUDE REGEX "Avx2\\.cpp$")
    if(sources AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
        set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma;-ffp-contract=off")
    endif()
endfunction()

# Bottom to top; a layer links only layers above it in this list.
vf_add_layer(dsp dsp NO_JUCE)
vf_add_layer(platform platform OWN_HEADERS)
vf_add_layer(records records LINKS dsp)
vf_add_layer(fx fx LINKS dsp records)
vf_add_layer(synth synth LINKS dsp records fx)
vf_add_layer(arp arp LINKS records platform)
vf_add_layer(presets presets LINKS records platform)
vf_add_layer(core core LINKS dsp records synth arp presets platform)
vf_add_layer(ui_kit ui/kit LINKS records synth arp core platform)
vf_add_layer(ui_presets ui/presets LINKS core presets ui_kit)
vf_add_layer(ui_editor ui/editor LINKS core synth ui_kit ui_presets)

# The resources' headers are generated while building: every layer waits for them (a fresh tree
# would otherwise compile a reader of the bank before its header exists).
function(vf_layers_wait_for)
    foreach(layer dsp platform records fx synth arp presets core ui_kit ui_presets ui_editor)
        add_dependencies(vf_layer_${layer} ${ARGN})
    endforeach()
endfunction()
