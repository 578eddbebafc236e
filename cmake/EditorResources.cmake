# The editor's own drawings compiled into the module: the header logo (EditorResources::virenfluxlogo_svg).
juce_add_binary_data(VirenFluxEditorResources
    HEADER_NAME EditorResources.h
    NAMESPACE EditorResources
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/resources/logo/virenfluxlogo.svg")

target_link_libraries(VirenFlux PRIVATE VirenFluxEditorResources)
