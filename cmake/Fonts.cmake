# The editor's four typefaces, compiled into the module as FontResources (made by
# tools/fonts/make_font_subsets.py, committed with their licence texts in resources/fonts/).
juce_add_binary_data(VirenFluxFonts
    HEADER_NAME FontResources.h
    NAMESPACE FontResources
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSansJP-Subset.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSansJP-Bold-Subset.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/JetBrainsMono-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/JetBrainsMono-Bold-Subset.ttf")

target_link_libraries(VirenFlux PRIVATE VirenFluxFonts)
